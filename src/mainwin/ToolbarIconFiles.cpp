// The toolbar's icons from the pictures the build drew into the resources.
#include <QFile>
#include <QIconEngine>
#include <QPainter>

#include "mainwin/ToolbarIcons.h"

// The pictures are compiled into this static library: registering them here keeps the linker
// from dropping them.
static void registerToolbarIcons() { Q_INIT_RESOURCE(toolbar); }

namespace tq {

namespace {

QString resourceOf(const QString& tag, int size) { return QStringLiteral(":/toolbar/") + toolbarIconFile(tag, size); }

// An icon whose pictures are read when it is first drawn (most buttons are hidden at
// start-up, and the library reads a picture as soon as it is added to an icon). Drawn, it is
// the icon of its pictures in every way.
class ResourceIconEngine : public QIconEngine {
public:
    explicit ResourceIconEngine(QString tag) : tag_(std::move(tag)) {}

    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        icon().paint(p, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        for (int s : kToolbarIconSizes)
            if (size == QSize(s, s)) return size;   // a size the icon has a picture of
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int s : kToolbarIconSizes) sizes << QSize(s, s);
        return sizes;
    }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("tq-toolbar"); }
    QIconEngine* clone() const override { return new ResourceIconEngine(tag_); }

private:
    const QIcon& icon() {
        if (icon_.isNull())
            for (int s : kToolbarIconSizes) icon_.addFile(resourceOf(tag_, s), QSize(s, s));
        return icon_;
    }

    QString tag_;
    QIcon icon_;
};

} // namespace

QIcon toolbarIcon(const QString& tag) {
    static const bool registered = (registerToolbarIcons(), true);
    (void)registered;
    if (!QFile::exists(resourceOf(tag, kToolbarIconSize))) return {};
    return QIcon(new ResourceIconEngine(tag));
}

} // namespace tq
