#include "views/common/TraceBarGroove.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace tq::views {

namespace {

// What the groove's pixels follow from: its size, orientation, direction, state, active
// controls and pixel ratio, and every colour of the palette (the palette's own key changes with
// each window, its colours do not). False where a brush is more than a colour.
bool grooveKey(const QStyleOptionSlider& bar, qreal dpr, QString& key) {
    key = QStringLiteral("tq-groove-%1x%2-%3-%4-%5-%6-%7-")
              .arg(bar.rect.width())
              .arg(bar.rect.height())
              .arg(int(bar.orientation))
              .arg(int(bar.direction))
              .arg(int(bar.state))
              .arg(int(bar.activeSubControls))
              .arg(dpr);
    key.reserve(key.size() + 9 * QPalette::NColorGroups * QPalette::NColorRoles);
    for (int g = 0; g < QPalette::NColorGroups; ++g)
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const QBrush& b = bar.palette.brush(QPalette::ColorGroup(g), QPalette::ColorRole(r));
            if (b.style() != Qt::SolidPattern && b.style() != Qt::NoBrush) return false;
            key += QString::number(b.color().rgba(), 16);
            key += QLatin1Char(',');
        }
    return true;
}

class CachedGrooveStyle : public QProxyStyle {
public:
    explicit CachedGrooveStyle(QStyle* base) : QProxyStyle(base) {}

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* w) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(opt);
        if (cc != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarGroove) || opt->rect.isEmpty() ||
            baseStyle()->styleHint(SH_ScrollBar_Transient, opt, w))
            return QProxyStyle::drawComplexControl(cc, opt, p, w);
        const qreal dpr = p->device() ? p->device()->devicePixelRatio() : 1.0;
        QString key;
        if (!grooveKey(*bar, dpr, key)) return QProxyStyle::drawComplexControl(cc, opt, p, w);
        QPixmap groove;
        if (!QPixmapCache::find(key, &groove)) {
            groove = QPixmap(opt->rect.size() * dpr);
            groove.setDevicePixelRatio(dpr);
            groove.fill(Qt::transparent);
            QPainter gp(&groove);
            QStyleOptionSlider only = *bar;
            only.rect = QRect(QPoint(0, 0), opt->rect.size());
            only.subControls = SC_ScrollBarGroove;
            baseStyle()->drawComplexControl(cc, &only, &gp, w);
            gp.end();
            QPixmapCache::insert(key, groove);
        }
        p->drawPixmap(opt->rect.topLeft(), groove);
        QStyleOptionSlider rest = *bar;
        rest.subControls &= ~SC_ScrollBarGroove;
        baseStyle()->drawComplexControl(cc, &rest, p, w);
    }
};

// One style for every trace bar, on a style of the application's kind; it goes with the
// application.
QStyle* cachedGrooveStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        QStyle* base = QStyleFactory::create(QApplication::style()->name());
        style = new CachedGrooveStyle(base);
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void UseCachedGroove(QScrollBar* bar) {
    if (bar) bar->setStyle(cachedGrooveStyle());
}

} // namespace tq::views
