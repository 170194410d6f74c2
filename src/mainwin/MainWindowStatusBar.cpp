// The main window's status bar: its ten panels, each a label a screen reader reads whole.
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <algorithm>

#include "mainwin/MainWindow.h"

namespace tq {

namespace {

// Initial widths of the status panels in twips (15 twips are one pixel).
constexpr int kPanelTwips[MainWindow::kStatusPanels] = {1500, 1500, 1500, 1600, 2500,
                                                        3000, 2000, 2000, 2500, 1440};

// A status-bar panel: its initial width, or the width of its text when that is longer. When
// the bar has no room for all panels they narrow, each down to the first kLeastChars characters
// of its text and an ellipsis, and where even that leaves the bar too little room, down to the
// first kFewestChars; they never overlap. A panel kept `whole` (the peak readout) narrows no
// further than its text. The label's text stays whole for a screen reader.
class PanelLabel : public QLabel {
public:
    PanelLabel(int width, bool whole, QWidget* parent) : QLabel(parent), width_(width), whole_(whole) {
        parent->installEventFilter(this);
    }
    QSize sizeHint() const override {
        const QSize text = QLabel::sizeHint();
        return {std::max(width_, text.width()), text.height()};
    }
    QSize minimumSizeHint() const override {
        return {leastWidth(narrow_ ? kFewestChars : kLeastChars), QLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawFrame(&p);
        const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        p.setPen(palette().color(foregroundRole()));
        p.drawText(r, static_cast<int>(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
    // Once the bar has laid its panels out: they are narrow while together they have less room
    // than their first kLeastChars characters need (that room is the bar's, whatever they show).
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Resize && e->type() != QEvent::LayoutRequest) return false;
        int room = 0, needed = 0;
        for (const PanelLabel* l : parentWidget()->findChildren<PanelLabel*>(Qt::FindDirectChildrenOnly)) {
            room += l->width();
            needed += l->leastWidth(kLeastChars);
        }
        if ((room < needed) != narrow_) {
            narrow_ = !narrow_;
            updateGeometry();
        }
        return false;
    }

private:
    // The width that shows the first `chars` characters of the text and an ellipsis.
    int leastWidth(int chars) const {
        const int full = QLabel::minimumSizeHint().width();
        if (whole_ || text().isEmpty()) return full;
        const int cut = fontMetrics().horizontalAdvance(text().left(chars) + QChar(0x2026)) +
                        (full - fontMetrics().horizontalAdvance(text()));
        return std::min(full, cut);
    }
    static constexpr int kLeastChars = 4, kFewestChars = 1;   // what a narrowed panel still shows
    int width_;
    bool whole_;
    bool narrow_ = false;
};

} // namespace

// ---- Status bar ---------------------------------------------------------------------------

void MainWindow::buildStatusBar() {
    QStatusBar* sb = statusBar();
    sb->setObjectName("SB");
    panels_.assign(kStatusPanels + 1, nullptr);
    for (int i = 1; i <= kStatusPanels; ++i) {
        auto* l = new PanelLabel(kPanelTwips[i - 1] / 15, i == static_cast<int>(StatusPanel::Peak), sb);
        l->setObjectName(QString("SBPanel%1").arg(i));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setTextFormat(Qt::PlainText);
        sb->addWidget(l, i == kStatusPanels ? 1 : 0);
        panels_[i] = l;
    }
    setStatusPanel(StatusPanel::Maker, QString::fromUtf8(kMaker));
}

// The one place where a panel's name becomes its place in the bar.
static int placeOf(StatusPanel panel) { return static_cast<int>(panel); }

void MainWindow::setStatusPanel(StatusPanel panel, const QString& text) {
    const int i = placeOf(panel);
    if (i >= 1 && i <= kStatusPanels) panels_[i]->setText(text);
}

QString MainWindow::statusPanel(StatusPanel panel) const {
    const int i = placeOf(panel);
    return i >= 1 && i <= kStatusPanels ? panels_[i]->text() : QString();
}

void MainWindow::clearStatusPanels(StatusPanel first, StatusPanel last) {
    for (int i = placeOf(first); i <= placeOf(last); ++i) setStatusPanel(static_cast<StatusPanel>(i), "");
}

} // namespace tq
