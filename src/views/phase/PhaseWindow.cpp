#include "views/phase/PhaseWindow.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <cmath>
#include <exception>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/NumText.h"
#include "views/common/InvertLines.h"
#include "views/common/LabelDrag.h"
#include "views/common/ViewRoutines.h"

namespace tq::phase {

namespace {
QPointer<frmFasa>& instance() {
    static QPointer<frmFasa> w;
    return w;
}

QRgb colorOf(const std::string& text) { return views::rgbOfColorText(text); }
int whole(double v) { return static_cast<int>(views::PixelOf(v)); }

// ---- what the window tells the main window ----

// The window has loaded or come to the front (ActiveView is set): its toolbar, menus and
// status texts.
void tellActive() { notices().ViewActivated(View::Phase); }
// The window is closing (PhOpen is cleared).
void tellClosed() { notices().ViewClosed(View::Phase); }

constexpr int kBorder = 2;
// picText: the caption box left of the plot.
constexpr int kCaptionWidth = 17;
constexpr int kCaptionHeight = 200;
// Design size of the window (12060 x 9690 twips).
constexpr int kDesignWidth = 804;
constexpr int kDesignHeight = 646;
} // namespace

frmFasa::frmFasa() : ViewWindow(View::Phase, QStringLiteral("Phase")) {
    picF_ = new views::PlotCanvas(this, kBorder);
    picF_->setAccessibleName(QStringLiteral("Phase plot"));
    watchPlot();
    picText_ = new views::PlotCanvas(this, 0);
    picText_->setOuterGeometry(5, 0, kCaptionWidth, kCaptionHeight);
    HS_ = new QScrollBar(Qt::Horizontal, this);
    HS_->setRange(0, 0);
    HS_->hide();

    for (auto& l : lblX_) l = makeLabel(this);
    for (auto& l : lblY_) l = makeLabel(this);
    lblSX_ = makeLabel(this);
    lblSX_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblSX_->show();
    lblHz_ = makeLabel(this);
    lblDeg_ = makeLabel(this);
    views::MarkTransient(lblHz_);   // the crosshair's readouts, shown while the button is held
    views::MarkTransient(lblDeg_);
    for (auto& l : lblSText_) {
        l = makeLabel(picF_);
        watchScreenText(l);
    }
    crosshair_ = new views::InvertLines(picF_, 2);
    // Every trace step, whoever asked for it: the hidden bar and the phase curve follow. The
    // player's First and End start the plot afresh.
    stepped_ = notices().SpectrumComputed.answer([this](const StepReport& s) {
        if (!loaded_ || instance() != this) return;
        switch (s.kind) {
        case StepKind::First:
        case StepKind::End: picF_->setBackColor(colorOf(cs().st.F_BackColor)); [[fallthrough]];
        case StepKind::Scroll:
        case StepKind::Play: {
            const QSignalBlocker guard(HS_);
            HS_->setValue(cs().ct.CurTrace);
            Draw_s();
            break;
        }
        case StepKind::Reload: {
            // A new transform length: new scales, and the bar on the position reached; with
            // its settings applied, on the new back colour.
            if (s.concerns(View::Phase)) picF_->setBackColor(colorOf(cs().st.F_BackColor));
            UpdateFasa();
            const QSignalBlocker guard(HS_);
            HS_->setMaximum(cs().ct.ScrollMax);
            HS_->setValue(cs().ct.CurTrace);
            break;
        }
        case StepKind::Settings:
            // The Phase window's settings applied (or those of the spectrum while it is in
            // front): the plot cleared, its grid and the phase curve.
            if (!s.concerns(View::Phase)) break;
            picF_->setBackColor(colorOf(cs().st.F_BackColor));
            DrawGrid();
            Draw_s();
            break;
        case StepKind::References:
            // The reference slots changed: curves built anew from new data, grid and curves.
            if (!s.concerns(View::Phase)) break;
            if (s.refsChanged(RefBuilt)) refPoints();
            if (s.refs != RefColour) DrawGrid();
            Draw_s();
            break;
        case StepKind::Display:
            // A colour or the grid: the plot cleared with its grid for a new back colour or a
            // grid switched on; the curve, which draws the grid lines in their colour (or wipes
            // them in the back colour), in every case.
            if (!s.concerns(View::Phase)) break;
            if (s.displayChanged(DisplayBack | DisplayGridOn)) DrawGrid();
            Draw_s();
            break;
        default: break;
        }
    });
}

frmFasa::~frmFasa() {
    if (instance() == this) instance() = nullptr;
}

void frmFasa::placeLabel(QLabel* l, const AxisLabel& a) {
    ViewWindow::placeLabel(l, a.text, a.left, a.top, a.width);
    l->setVisible(a.shown);
}

// ---- lifecycle ----

void frmFasa::Form_Load() {
    auto& ws = cs().ws;
    ws.PhOpen = kTrue;
    ws.ActiveView = View::Phase;
    ws.PhRefOn = kFalse;   // opening the window switches the phase references off
    tellActive();
    for (int i = 0; i <= 8; ++i) lblY_[static_cast<size_t>(i)]->setText(QString::number(180 - 45 * i));
    {
        const QSignalBlocker guard(HS_);   // the bar starts where the trace is
        HS_->setMaximum(cs().ct.ScrollMax);
        HS_->setValue(cs().ct.CurTrace);
    }
    loaded_ = true;
}

void frmFasa::Form_Activate() {
    cs().ws.ActiveView = View::Phase;
    tellActive();
}

void frmFasa::Form_Unload() {
    cs().ws.PhOpen = kFalse;
    tellClosed();
    if (instance() == this) instance() = nullptr;
}

// ---- layout and grid ----

void frmFasa::Form_Resize() {
    if (!loaded_) return;
    try {
        const QSize o = outerSize();
        const Layout l = LayoutOnResize(o.width(), o.height());
        // A plot without width, or too low for a middle row, is not laid out: nothing is drawn.
        if (!l.usable()) return;
        layout_ = l;
        picF_->setOuterGeometry(whole(l.picLeft), whole(l.picTop), whole(l.picWidth), whole(l.picHeight));
        lblSX_->setGeometry(whole(l.picLeft), whole(l.sxTop), whole(l.picWidth),
                            static_cast<int>(std::ceil(labelHeight())));
        dec_ = Decimate(cs().sp.PhaseCount, layout_.PlotW);
        DrawGrid();
        phasePts_.clear();
        picF_->setBackColor(colorOf(cs().st.F_BackColor));
        Draw_s();
        txtText_ = "Phase (degrees)";
        views::ShowY_text(picText_->image(), txtText_);
        picText_->move(5, whole(l.picTop + l.picHeight / 2 - picText_->height() / 2.0));
        picText_->update();
    } catch (const std::exception&) {   // a failed layout keeps what the window shows
    }
}

void frmFasa::DrawGrid() {
    picF_->setBackColor(colorOf(cs().st.F_BackColor));
    axis_ = phase::DrawGrid(layout_, cs().sp.MaxFreq, labelHeight(), labelWidth());
    for (int i = 0; i <= 8; ++i) placeLabel(lblY_[static_cast<size_t>(i)], axis_.yLabels[static_cast<size_t>(i)]);
    for (int i = 0; i < kXLabels; ++i) placeLabel(lblX_[static_cast<size_t>(i)], axis_.xLabels[static_cast<size_t>(i)]);
    lblSX_->setText(QString::fromStdString(axis_.caption));
    update();
}

// ---- drawing ----

void frmFasa::Draw_s() {
    ++drawCount_;
    if (cs().ws.PhRefOn == kTrue) CreateRef();
    else DrawFasa();
}

void frmFasa::DrawFasa() {
    if (!layout_.usable()) return;
    const auto& c = cs();
    const QRgb back = colorOf(c.st.F_BackColor);
    if (!phasePts_.empty()) picF_->drawPolyline(phasePts_, back);
    QRgb grid = 0;
    const bool gridLines = c.st.F_ShowGrid == 1 || c.st.F_ShowGrid == 0;
    if (c.st.F_ShowGrid == 1) grid = colorOf(c.st.F_GridColor);
    else if (c.st.F_ShowGrid == 0) grid = back;
    if (gridLines) {
        for (float x : axis_.GridX)
            picF_->drawLine(views::PixelOf(x), 0, views::PixelOf(x), layout_.PlotH, grid);
        for (float y : axis_.GridY)
            picF_->drawLine(0, views::PixelOf(y), layout_.PlotW, views::PixelOf(y), grid);
    }
    phasePts_ = PhasePoints(c.sp.SpPhase, c.sp.PhaseCount, dec_, layout_.HalfH);
    picF_->drawPolyline(phasePts_, colorOf(c.st.F_LineColor));
    if (c.ws.PhRefOn == kTrue) {
        if (c.ws.Ph1On == kTrue) picF_->drawPolyline(refPts1_, colorOf(c.st.Ph1Color));
        if (c.ws.Ph2On == kTrue) picF_->drawPolyline(refPts2_, colorOf(c.st.Ph2Color));
    }
}

void frmFasa::CreateRef() {
    refPoints();
    DrawFasa();
}

void frmFasa::refPoints() {
    const auto& c = cs();
    if (layout_.usable()) {
        if (c.ws.Ph1On == kTrue)
            refPts1_ = RefPoints(c.ws.Ph1Data, c.ws.Ph1Count, c.ws.Ph1MaxFreq, c.sp.MaxFreq, layout_.PlotW,
                                 layout_.PlotH);
        if (c.ws.Ph2On == kTrue)
            refPts2_ = RefPoints(c.ws.Ph2Data, c.ws.Ph2Count, c.ws.Ph2MaxFreq, c.sp.MaxFreq, layout_.PlotW,
                                 layout_.PlotH);
    }
}

// A new data set or transform length: new scales, and the grid and labels of the new frequency
// range on a cleared plot, so nothing of the previous data set stays.
void frmFasa::UpdateFasa() {
    if (!layout_.usable()) return;
    layout_.HalfH = views::CLng(layout_.picHeight / 2);
    dec_ = Decimate(cs().sp.PhaseCount, layout_.PlotW);
    DrawGrid();
    phasePts_.clear();
    Draw_s();
}

void frmFasa::InvertText() {
    if (auto inv = views::InvertColorText(cs().st.F_BackColor)) cs().ws.InvColor = *inv;
}

QImage frmFasa::PrintNu() { return views::PrintNu(this); }

// ---- events ----

void frmFasa::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    for (const Tick& t : axis_.ticks)
        if (t.shown) p.drawLine(QPointF(t.x1, t.y1), QPointF(t.x2, t.y2));
}

void frmFasa::plotMouse(Qt::MouseButtons buttons, QPointF pos) {
    MouseX_ = static_cast<float>(pos.x());
    MouseY_ = static_cast<float>(pos.y());
    if (buttons != Qt::LeftButton) return;
    const int x = whole(MouseX_), y = whole(MouseY_);
    crosshair_->setLine(1, QLine(0, y, layout_.PlotW, y));
    crosshair_->setLine(0, QLine(x, 0, x, layout_.PlotH));
    crosshair_->setLineVisible(0, true);
    crosshair_->setLineVisible(1, true);
    const auto& c = cs();
    lblHz_->setText(QString::fromStdString(MouseFreq(c.st.DrSet, c.sp.MaxFreq, c.sp.BinWidth, c.ds.Sp_Samples,
                                                     MouseX_, static_cast<float>(layout_.picWidth))));
    lblDeg_->setText(QString::fromStdString(MouseDeg(layout_.picHeight, MouseY_)));
    lblHz_->adjustSize();
    lblHz_->move(whole(layout_.picLeft + layout_.picWidth - lblHz_->width()),
                 whole(layout_.picTop - lblHz_->height()));
    lblDeg_->adjustSize();
    lblDeg_->move(lblHz_->x() - lblDeg_->width() - 5, whole(layout_.picTop - lblDeg_->height()));
    lblHz_->show();
    lblDeg_->show();
}

void frmFasa::plotMouseUp() {
    crosshair_->setLineVisible(0, false);
    crosshair_->setLineVisible(1, false);
    lblHz_->hide();
    lblDeg_->hide();
}

bool frmFasa::plotMouseEvent(const PlotMouse& m) {
    // A press reports the button pressed, a move the buttons held.
    if (m.kind == PlotMouse::Kind::Release) plotMouseUp();
    else plotMouse(m.kind == PlotMouse::Kind::Move ? m.buttons : Qt::MouseButtons(m.button), m.pos);
    return false;
}

// ---- the one window ----

frmFasa* phaseWindow() { return instance().data(); }

frmFasa* LoadPhase() { return views::loadView(instance(), {kDesignWidth, kDesignHeight}); }

void ShowPhase() { views::showView(instance(), {kDesignWidth, kDesignHeight}); }

QWidget* frmFasa::textPlot() const { return picF_; }

} // namespace tq::phase
