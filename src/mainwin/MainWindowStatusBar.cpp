// The main window's status bar: its ten panels, each a label a screen reader reads whole.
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
// the bar has no room for all panels they narrow, each down to the first characters of its
// text and an ellipsis, and never overlap; a panel kept `whole` (the peak readout) narrows no
// further than its text. The label's text stays whole for a screen reader.
class PanelLabel : public QLabel {
public:
    PanelLabel(int width, bool whole, QWidget* parent) : QLabel(parent), width_(width), whole_(whole) {}
    QSize sizeHint() const override {
        const QSize text = QLabel::sizeHint();
        return {std::max(width_, text.width()), text.height()};
    }
    QSize minimumSizeHint() const override {
        const QSize full = QLabel::minimumSizeHint();
        if (whole_ || text().isEmpty()) return full;
        const int cut = fontMetrics().horizontalAdvance(text().left(kLeastChars) + QChar(0x2026)) +
                        (full.width() - fontMetrics().horizontalAdvance(text()));
        return {std::min(full.width(), cut), full.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        drawFrame(&p);
        const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        p.setPen(palette().color(foregroundRole()));
        p.drawText(r, static_cast<int>(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }

private:
    static constexpr int kLeastChars = 4;   // what a narrowed panel still shows of its text
    int width_;
    bool whole_;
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
