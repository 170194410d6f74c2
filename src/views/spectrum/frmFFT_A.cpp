#include "views/spectrum/frmFFT_A.h"

#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <cmath>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/NumText.h"
#include "core/TraceGeometry.h"
#include "core/WindowHooks.h"
#include "engine/Engine.h"
#include "engine/TraceStep.h"
#include "views/common/LabelDrag.h"
#include "views/common/OverlayShapes.h"
#include "views/common/TraceBarKeys.h"
#include "views/common/ViewHost.h"
#include "views/common/ViewRoutines.h"
#include "views/phase/PhaseWindow.h"
#include "views/spectrum/MarkerListDialog.h"

namespace tq::spectrum {

namespace {
QPointer<frmFFT_A>& instance() {
    static QPointer<frmFFT_A> w;
    return w;
}

QRgb colorOf(const std::string& text) { return views::rgbOfColorText(text); }

bool dataSetLoaded() { return !cs().ds.TempFile.empty(); }

int whole(double v) { return static_cast<int>(PixelOf(v)); }

// picText: the caption box left of the plot.
constexpr int kCaptionWidth = 17;
constexpr int kCaptionHeight = 200;

// The GPR filter's band-edge offset for the data set: two bin widths.
void setGprEdgeOffset() {
    auto& c = cs();
    if (c.ds.FFTSize > 0 && c.st.NewDS != 0)
        c.ws.GPREdgeOffset = c.ds.SampleRate / (c.ds.FFTSize / 2.0) / c.st.NewDS;
}
} // namespace

frmFFT_A::frmFFT_A() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Spectrum"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setFont(views::viewFont(9));

    picFFT_ = new views::PlotCanvas(this, kPlotBorder);
    picFFT_->setFont(views::viewFont(8.25));
    picText_ = new views::PlotCanvas(this, 0);
    picText_->setOuterGeometry(5, 0, kCaptionWidth, kCaptionHeight);
    HS_ = new QScrollBar(Qt::Horizontal, this);
    HS_->setRange(0, 0);
    views::UseTraceBarKeys(HS_);
    HS_->setAccessibleName(QStringLiteral("Trace"));
    connect(HS_, &QScrollBar::valueChanged, this, [this](int v) { HS_Change(v); });

    auto makeLabel = [](QWidget* parent) { return views::NewViewLabel(parent); };
    for (auto& l : lblX_) l = makeLabel(this);
    for (auto& l : lblY_) l = makeLabel(this);
    lblSX_ = makeLabel(this);
    lblSX_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblSX_->show();
    lblAbout_ = makeLabel(this);
    lblAbout_->show();
    lblM_ = makeLabel(this);
    lblMyFr_ = makeLabel(this);
    for (auto& l : lblSText_) {
        l = makeLabel(picFFT_);
        l->installEventFilter(this);
    }
    dragger_ = new views::LabelDragger(this, picFFT_);
    makeTools();
    // New reference lists are drawn: the span lists with the spectrum, the whole lists
    // through Draw_ref.
    refLists_ = notices().ReferenceListsBuilt.answer([this](bool span) {
        if (span) Draw_s();
        else Draw_ref();
    });
    makeReadouts();
    // Every trace step and recompute, whoever asked for it, and what the player does.
    stepped_ = notices().SpectrumComputed.answer([this](const StepReport& s) { FollowStep(s); });
    playerActs_ = notices().PlayerActs.answer([this](tq::PlayerAct a) { FollowPlayer(a); });
}

frmFFT_A::~frmFFT_A() {
    if (instance() == this) instance() = nullptr;
}

QSize frmFFT_A::outerSize() const {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub->size();
    return size();
}

double frmFFT_A::labelHeight() const { return QFontMetricsF(font()).height(); }

TextWidth frmFFT_A::labelWidth() const {
    QFont f = font();
    return [f](const std::string& s) {
        return QFontMetricsF(f).horizontalAdvance(QString::fromStdString(s));
    };
}

void frmFFT_A::placeLabel(QLabel* l, const AxisLabel& a) {
    l->setText(QString::fromStdString(a.text));
    l->setGeometry(whole(a.left), whole(a.top), static_cast<int>(std::ceil(a.width)),
                   static_cast<int>(std::ceil(labelHeight())));
    l->setVisible(a.shown);
}

// ---- lifecycle ----

void frmFFT_A::Form_Load() {
    try {
        auto& c = cs();
        c.ws.FirstResize = kTrue;
        c.ws.SpOpen = kTrue;
        c.ws.ActiveView = View::Spectrum;
        notices().ViewActivated(View::Spectrum);
        c.sp.RefOn = c.sp.Ref1On = c.sp.Ref2On = kFalse;
        c.sp.BoxFilterOn = c.sp.AutotuneOn = c.sp.WhiteOn = kFalse;
        c.st.WView = kWViewWhole;
        c.ws.MarkersFixed = kFalse;
        setGprEdgeOffset();
        if (c.st.YLinear == kTrue) {
            for (int i = 0; i <= 9; ++i) {
                lblY_[i]->setText(i == 0 ? QStringLiteral("1.0")
                                         : QString::fromStdString(NumText(1.0f - 0.1f * i)));
                lblY_[i]->adjustSize();
                lblY_[i]->show();
            }
        }
        for (int i = 1; i <= 10; ++i) lblX_[i]->show();
        // The plot, the draw-list width and the scroll bar as the resize lays them out.
        QSize o = outerSize();
        layout_ = LayoutOnResize(o.width() * 15, o.height() * 15, false);
        picFFT_->setOuterGeometry(whole(layout_.picLeft), whole(layout_.picTop),
                                  whole(layout_.picWidth), whole(layout_.picHeight));
        c.sp.DrawPoints = layout_.DrawPoints;
        HS_->setGeometry(whole(layout_.hsLeft), whole(layout_.hsTop), whole(layout_.hsWidth),
                         whole(layout_.hsHeight));
        HS_->setMaximum(c.ct.ScrollMax);
        int32_t cur = std::clamp<int32_t>(c.ct.CurTrace, HS_->minimum(), HS_->maximum());
        c.ct.CurTrace = cur;
        HS_->setValue(cur);
        HS_->setEnabled(c.ds.NoTraces != 1);
        loaded_ = true;
    } catch (const std::exception&) {   // a failed load leaves the window as far as it got
    }
}

void frmFFT_A::Form_Activate() {
    auto& c = cs();
    c.ws.ActiveView = View::Spectrum;
    c.ws.SpOpen = kTrue;
    notices().ViewActivated(View::Spectrum);
}

void frmFFT_A::Form_Unload() {
    if (unloading_) return;
    unloading_ = true;
    auto& c = cs();
    try {
        c.ws.SpOpen = kFalse;
        c.ws.BredOn = kFalse;
        c.sp.SpanMode = kFalse;
        NoMarkers();
        notices().ViewClosed(View::Spectrum);
        c.sp.RefOn = c.sp.Ref1On = c.sp.Ref2On = kFalse;
    } catch (const std::exception&) {   // closing goes on whatever failed: the window still goes
    }
    if (instance() == this) instance() = nullptr;
}

void frmFFT_A::closeEvent(QCloseEvent* e) {
    Form_Unload();
    e->accept();
}

void frmFFT_A::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Form_Resize();
}

void frmFFT_A::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !parentWidget()) Form_Activate();
    QWidget::changeEvent(e);
}

void frmFFT_A::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (isVisible()) Form_Resize();
}

// ---- layout ----

void frmFFT_A::ShowMaximizedIn(QMdiSubWindow* sub) {
    holdLayout_ = true;
    sub->showMaximized();
    holdLayout_ = false;
    Form_Resize();
}

void frmFFT_A::Form_Resize() {
    if (!loaded_ || holdLayout_) return;
    try {
        auto& c = cs();
        auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
        bool minimized = sub ? sub->isMinimized() : isMinimized();
        QSize o = outerSize();
        layout_ = LayoutOnResize(o.width() * 15, o.height() * 15, minimized);
        c.ws.ResizeDone = kFalse;
        picFFT_->setOuterGeometry(whole(layout_.picLeft), whole(layout_.picTop),
                                  whole(layout_.picWidth), whole(layout_.picHeight));
        c.sp.DrawPoints = layout_.DrawPoints;
        HS_->setGeometry(whole(layout_.hsLeft), whole(layout_.hsTop), whole(layout_.hsWidth),
                         whole(layout_.hsHeight));
        lblMyFr_->adjustSize();
        lblMyFr_->move(whole(layout_.picLeft + layout_.picWidth - lblMyFr_->width()),
                       whole(layout_.picTop - lblMyFr_->height()));
        lblAbout_->adjustSize();
        lblAbout_->move(whole(layout_.picLeft), whole(layout_.picTop - lblAbout_->height()));
        lblM_->move(whole(layout_.picLeft), lblAbout_->y() + lblAbout_->height() + 2);
        picText_->move(5, whole(layout_.picTop + layout_.picHeight / 2 - picText_->height() / 2.0));
        lblSX_->setGeometry(whole(layout_.picLeft), whole(layout_.sxTop), whole(layout_.picWidth),
                            static_cast<int>(std::ceil(labelHeight())));
        // A window too small for a plot draws nothing until it is enlarged.
        if (!layout_.usable() || !dataSetLoaded()) return;
        SamToWidth();
        Resized();
        if (c.sp.RefOn == kTrue) SamToWidth_Ref();
    } catch (const std::exception&) {   // a failed layout keeps what the window shows
    }
}

void frmFFT_A::scaleValues() {
    auto& c = cs();
    scales_ = ComputeScales(picFFT_->innerWidth(), layout_.picWidth, layout_.PlotWidth,
                            layout_.PlotHeight, c.sp.DrawCount, c.ds.FullScale, c.st.PlotRange,
                            c.st.Offset_Lin, c.ds.FFTSize);
    c.ws.LogBins = scales_.LogBins;
}

void frmFFT_A::verticalCaption(const std::string& text) {
    txtText_ = text;
    views::ShowY_text(picText_->image(), text);
    picText_->update();
}

void frmFFT_A::ShowCaption() {
    const auto& c = cs();
    verticalCaption(YCaption(c.st.YLinear == kTrue, c.st.ShowdBFS == kTrue, DivValue_));
}

void frmFFT_A::Resized() {
    auto& c = cs();
    if (!layout_.usable()) return;
    // No draw list yet: the current trace is computed for the plot's width first.
    if (c.sp.DrawCount == 0) {
        c.sp.DrawPoints = CLng(layout_.picWidth / 2);
        FyllSpData();
    }
    if (auto v = RaisedOffsetLog(c.ws.FirstResize == kTrue, c.st.Offset_Log, c.sp.PeakdB))
        c.st.Offset_Log = *v;
    c.ws.FirstResize = kFalse;
    scaleValues();
    picText_->setVisible(picText_->height() < layout_.PlotHeight);
    setTopdB();
    float shownDiv = DivValue_;
    verticalCaption(YCaption(c.st.YLinear == kTrue, c.st.ShowdBFS == kTrue, DivValue_));
    curve_.clear();
    picFFT_->setBackColor(colorOf(c.st.FFT_BackColor));
    DrawGrid();
    Draw_s();
    if (c.ws.LevelOn == kTrue) VisaDb();
    // The caption shows the division of the grid just drawn, also at the first layout.
    if (DivValue_ != shownDiv)
        verticalCaption(YCaption(c.st.YLinear == kTrue, c.st.ShowdBFS == kTrue, DivValue_));
    c.ws.FreqUnit = FreqUnitOf(c.sp.PeakFreq);
    if (c.st.DSOn == 0) ShowMax();
    lblAbout_->move(whole(layout_.picLeft), whole(layout_.picTop - lblAbout_->height()));
    c.ws.ResizeDone = kTrue;
    if (c.ws.AllOpen == kTrue && c.ws.PhOpen == kTrue)
        if (phase::frmFasa* ph = phase::phaseWindow(); ph && ph->outerSize() == outerSize()) c.ws.AllOpen = kFalse;
    update();
}

// ---- axes and grid ----

void frmFFT_A::DrawGrid() {
    auto& c = cs();
    picFFT_->setBackColor(colorOf(c.st.FFT_BackColor));
    TextWidth w = labelWidth();
    XAxis x = c.st.DrSet == FreqAxis::Log
                  ? DrawXLog(c.sp.MaxFreq, c.sp.BinWidth, c.ds.Sp_Samples, layout_.picLeft,
                             layout_.picTop, layout_.picWidth, layout_.picHeight, layout_.PlotWidth, w)
                  : DrawXLin(c.sp.SpanMode == kTrue, c.sp.MaxFreq, c.st.WView, c.sp.SpanStart, c.sp.SpanWidth,
                             layout_.picLeft, layout_.picTop, layout_.picHeight, layout_.PlotWidth,
                             layout_.hsHeight, w);
    for (int i = 0; i < kXLabels; ++i) placeLabel(lblX_[i], x.labels[i]);
    xTicks_ = x.ticks;
    XGrid_ = x.XGrid;
    lblSX_->setText(QString::fromStdString(x.caption));
    if (x.FrUnit) c.ws.FrUnit = *x.FrUnit;

    YAxis y = c.st.YLinear == kTrue
                  ? DrawYLin(c.st.Offset_Lin, layout_.picLeft, layout_.picTop, layout_.PlotHeight,
                             labelHeight(), w)
                  : DrawYdB(c.st.ShowdBFS == kTrue, c.st.Offset_Log, c.st.PlotRange, layout_.picLeft,
                            layout_.picTop, layout_.picHeight, layout_.PlotHeight, labelHeight(), w);
    for (int i = 0; i < kYLabels; ++i) {
        if (static_cast<size_t>(i) < y.labels.size()) placeLabel(lblY_[i], y.labels[i]);
        else lblY_[i]->hide();
    }
    yTicks_ = y.ticks;
    YGrid_ = y.YGrid;
    DivValue_ = y.DivValue;
    update();
}

void frmFFT_A::drawGridLines(bool logAxis, bool onlyShown) {
    auto& c = cs();
    QRgb color;
    if (c.st.FFT_ShowGrid == 1) color = colorOf(c.st.FFT_GridColor);
    else if (c.st.FFT_ShowGrid == 0 && !onlyShown) color = colorOf(c.st.FFT_BackColor);
    else return;
    size_t nx = XGrid_.size();
    if (!logAxis && nx > 0) --nx;  // the right-edge entry of the linear axis gets no line
    for (size_t i = 0; i < nx; ++i) DrawLine(XGrid_[i], 0, XGrid_[i], layout_.PlotHeight, color);
    for (size_t i = 1; i < YGrid_.size(); ++i) DrawLine(0, YGrid_[i], layout_.PlotWidth, YGrid_[i], color);
}

void frmFFT_A::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, QRgb color) {
    picFFT_->drawLine(x1, y1, x2, y2, color);
}

// ---- curve ----

CurveInput frmFFT_A::curveInput(bool logAxis) const {
    auto& c = cs();
    CurveInput in;
    in.amp = &c.sp.DrawAmp;
    in.logx = &c.sp.DrawLogX;
    in.DrawCount = c.sp.DrawCount;
    in.logAxis = logAxis;
    in.yLinear = c.st.YLinear == kTrue;
    in.XStepLin = scales_.XStepLin;
    in.XPerDecade = scales_.XPerDecade;
    in.YPerUnitPct = scales_.YPerUnitPct;
    in.TopdB = c.sp.TopdB;
    in.PlotHeight = layout_.PlotHeight;
    in.PlotRange = c.st.PlotRange;
    return in;
}

void frmFFT_A::Draw_s() {
    auto& c = cs();
    if (!layout_.usable()) return;
    ++drawCount_;
    const bool stacked = c.st.ModeFFT == FftMode::Stacked;
    const bool logAxis = c.st.DrSet == FreqAxis::Log;
    if (c.sp.SpanMode == kTrue) {
        if (stacked) {
            DrawStacked(logAxis, true);
        } else {
            if (!logAxis) picFFT_->setBackColor(colorOf(c.st.FFT_BackColor));
            DrawSpan();
        }
    } else if (stacked) {
        DrawStacked(logAxis, false);
    } else {
        DrawLin(logAxis);
    }
    if (c.ws.MarkersOn == kTrue) NyttPosY();
}

float frmFFT_A::setTopdB() {
    auto& c = cs();
    c.sp.TopdB = c.st.ShowdBFS == kTrue ? static_cast<float>(c.st.Offset_Log)
                                        : static_cast<float>(c.sp.PeakdB);
    return c.sp.TopdB;
}

void frmFFT_A::eraseCurve() {
    if (!curve_.empty()) picFFT_->drawPolyline(curve_, colorOf(cs().st.FFT_BackColor));
    curve_.clear();
}

void frmFFT_A::drawPolylineCurve(const std::vector<Pt>& pts) {
    curve_.clear();
    curve_.reserve(pts.size());
    for (const Pt& p : pts) curve_.push_back({p.x, p.y});
    picFFT_->drawPolyline(curve_, colorOf(cs().st.FFT_LineColor));
}

void frmFFT_A::drawSegments(const std::vector<Seg>& segs) {
    const QRgb line = colorOf(cs().st.FFT_LineColor);
    for (const Seg& s : segs) DrawLine(s.x1, s.y1, s.x2, s.y2, line);
}

// The renderers of the full spectrum on the linear and the logarithmic axis. A line curve is
// erased by drawing the previous polyline again in the back colour; bars and reference curves
// clear the plot.
void frmFFT_A::DrawLin(bool logAxis) {
    auto& c = cs();
    const QRgb back = colorOf(c.st.FFT_BackColor);
    eraseCurve();
    setTopdB();
    if (c.sp.RefOn == kTrue) {
        picFFT_->setBackColor(back);
        Draw_ref_nu();
        drawRefCurves();
    }
    if (c.st.AS_Bar == CurveStyle::Bar && c.sp.RefOn == kFalse) picFFT_->setBackColor(back);
    if (!logAxis) ShowMax();
    drawGridLines(logAxis, false);
    CurveInput in = curveInput(logAxis);
    if (c.st.AS_Bar == CurveStyle::Line) drawPolylineCurve(LinePoints(in));
    else drawSegments(BarSegments(in));
}

SpanInput frmFFT_A::spanInput() const {
    auto& c = cs();
    SpanInput in;
    in.amp = &c.sp.SpanDrawAmp;
    in.SpanDrawCount = c.sp.SpanDrawCount;
    in.yLinear = c.st.YLinear == kTrue;
    in.LinScale = scales_.YPerUnitPct;
    in.TopdB = c.sp.TopdB;
    in.PlotWidth = layout_.PlotWidth;
    in.PlotHeight = layout_.PlotHeight;
    in.PlotRange = c.st.PlotRange;
    return in;
}

// The span view: the span list spread evenly over the plot width.
void frmFFT_A::DrawSpan() {
    auto& c = cs();
    if (c.st.AS_Bar == CurveStyle::Bar) picFFT_->setBackColor(colorOf(c.st.FFT_BackColor));
    eraseCurve();
    drawGridLines(false, false);
    if (c.sp.SpanDrawCount <= 1) return;  // a list of one point to draw: the grid only
    setTopdB();
    SpanInput in = spanInput();
    if (c.st.AS_Bar == CurveStyle::Line) drawPolylineCurve(SpanLinePoints(in));
    else drawSegments(SpanBarSegments(in));
    if (c.sp.RefOn == kTrue) {
        Draw_refspan_nu();
        drawRefCurves();
    }
}

// Stacked mode: every curve stays on the plot until it is cleared; the grid is drawn again
// over the stack only while it is shown.
void frmFFT_A::DrawStacked(bool logAxis, bool span) {
    auto& c = cs();
    drawGridLines(span ? false : logAxis, true);
    setTopdB();
    const bool bars = c.st.AS_Bar == CurveStyle::Bar;
    const bool refs = c.sp.RefOn == kTrue;
    if (refs && !span) {
        Draw_ref_nu();
        drawRefCurves();
    }
    drawSegments(span ? StackedSpanSegments(spanInput(), bars) : StackedSegments(curveInput(logAxis), bars));
    if (refs && span) {
        Draw_refspan_nu();
        drawRefCurves();
    }
}

void frmFFT_A::ShowMax() {
    try {
        auto& c = cs();
        PeakTexts t = PeakReadout(c.sp.PeakFreq, c.sp.PeakdB, c.st.ShowdBFS == kTrue);
        notices().PeakFound(t.panel);
        lblAbout_->setText(QString::fromStdString(t.label));
        lblAbout_->adjustSize();
        lblAbout_->move(whole(layout_.picLeft), lblAbout_->y());
    } catch (const std::exception&) {   // no readout this time; the next trace writes it
    }
}

// ---- trace scrolling and refresh ----

void frmFFT_A::HS_Change(int value) {
    // While the player plays the bar is its own: a move by hand only shows the peak again, and
    // the next step puts the bar back on the current trace.
    if (PlayLoops() == 0) ScrollNu(value);
    ShowMax();
}

// The step to position p; this window, like every open view, follows it when it is computed.
void frmFFT_A::ScrollNu(int p) { StepTo(p, StepKind::Scroll); }

// The bar on the current trace and the peak readout of its spectrum. A bar set to follow a step
// is no step of its own. A player frame first lowers (raises) a trace beyond the bar's range to
// its end.
void frmFFT_A::showPosition(bool playerFrame) {
    auto& c = cs();
    if (playerFrame) c.ct.CurTrace = std::clamp<int32_t>(c.ct.CurTrace, HS_->minimum(), HS_->maximum());
    {
        const QSignalBlocker guard(HS_);
        HS_->setValue(c.ct.CurTrace);
    }
    ShowMax();
}

void frmFFT_A::DrawTimer() {
    showPosition(true);
    Draw_s();
}

void frmFFT_A::FollowStep(const StepReport& s) {
    if (!loaded_ || instance() != this) return;
    auto& c = cs();
    bool grid = false, draw = false, range = false;
    switch (s.kind) {
    case StepKind::Scroll:
        // The first spectrum of a plot not yet laid out lays it out first.
        if (c.ws.ResizeDone == kFalse) Resized();
        showPosition(false);
        draw = true;
        break;
    case StepKind::First:
        // First starts a stack afresh.
        if (c.st.ModeFFT == FftMode::Stacked) picFFT_->setBackColor(colorOf(c.st.FFT_BackColor));
        [[fallthrough]];
    case StepKind::Play:
    case StepKind::End:
        showPosition(true);
        draw = true;
        break;
    case StepKind::Filter:
        // The amplitude range has followed the processed spectrum: the grid too.
        draw = true;
        range = grid = s.followRange;
        break;
    case StepKind::Span: grid = draw = true; break;
    case StepKind::Gain:
    case StepKind::None: break;
    }
    // Autotune moves the span with the peak of each trace: the frequency axis follows it.
    if (c.sp.AutotuneOn == kTrue && c.sp.SpanMode == kTrue && layout_.usable()) grid = draw = true;
    if (grid) DrawGrid();
    if (s.kind == StepKind::Span && c.sp.RefOn == kTrue) SamToWidth_Ref();
    if (draw) Draw_s();
    // The level line keeps its level on the new range.
    if (range && c.ws.LevelOn == kTrue) VisaDb();
}

void frmFFT_A::FollowPlayer(tq::PlayerAct a) {
    if (!loaded_ || instance() != this) return;
    auto& c = cs();
    switch (a) {
    case tq::PlayerAct::Rew:
    case tq::PlayerAct::Fwd:
        c.ws.MarkersFixed = kFalse;
        [[fallthrough]];
    case tq::PlayerAct::First:
    case tq::PlayerAct::End:
        // Marker placing ends; the markers placed stay.
        if (c.ws.MarkersOn == kTrue) LeavePlacing();
        break;
    case tq::PlayerAct::Pause:
        ShowMax();
        if (c.sp.AnActive == kTrue) NewValue();
        if (c.st.ModeFFT != FftMode::Stacked) {   // a stack stays
            picFFT_->setBackColor(colorOf(c.st.FFT_BackColor));
            Draw_s();
        }
        break;
    case tq::PlayerAct::Stopped: ShowMax(); break;
    }
}

void frmFFT_A::HSMaxCh() {
    BigFile();
    HS_->setMaximum(cs().ct.ScrollMax);
    HS_->setEnabled(cs().ds.NoTraces != 1);
    if (cs().st.ModeFFT == FftMode::Average) HS_->setValue(0);
}

namespace {
// The division of the amplitude axis as its labels read: label 1 minus label 2.
float labelDivision(QLabel* l1, QLabel* l2) {
    return static_cast<float>(Val(l1->text().toStdString()) - Val(l2->text().toStdString()));
}
} // namespace

void frmFFT_A::UpdateFFT_A() {
    auto& c = cs();
    scaleValues();
    setTopdB();
    if (c.ws.LevelOn == kTrue) VisaDb();
    HS_->setValue(0);
    DrawGrid();
    picFFT_->setBackColor(colorOf(c.st.FFT_BackColor));
    Draw_s();
    HSMaxCh();
    ShowMax();
    verticalCaption(YCaption(c.st.YLinear == kTrue, c.st.ShowdBFS == kTrue,
                             labelDivision(lblY_[1], lblY_[2])));
    setGprEdgeOffset();
}

void frmFFT_A::FromSettings() {
    auto& c = cs();
    ComputeSpectrum();
    scaleValues();
    setTopdB();
    DrawGrid();
    verticalCaption(YCaption(c.st.YLinear == kTrue, c.st.ShowdBFS == kTrue,
                             labelDivision(lblY_[1], lblY_[2])));
    if (c.ws.LevelOn == kTrue) VisaDb();
    picFFT_->setBackColor(colorOf(c.st.FFT_BackColor));
    if (c.sp.RefOn == kTrue) {
        callHook(hooks().ReferenseAktivate);
        if (c.sp.SpanMode == kTrue) GenDrawSpan_Ref();
        else GenDraw_Ref();
    }
    Draw_s();
}

// ---- inverse colours ----

void frmFFT_A::InvertText() {
    if (auto inv = views::InvertColorText(cs().st.FFT_BackColor)) cs().ws.InvColor = *inv;
}

// The markers take the inverse of the plot's back colour.
void frmFFT_A::Invert() {
    try {
        InvertText();
        const QRgb inv = colorOf(cs().ws.InvColor);
        for (QLabel* l : lblMC_) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, QColor::fromRgb(inv));
            l->setPalette(p);
        }
        for (int i = 0; i <= kMaxMarkers; ++i)
            for (int shape : {lnCL_[size_t(i)], lnCR_[size_t(i)], SelM_[size_t(i)]}) overlay_->setColor(shape, inv);
    } catch (const std::exception&) {   // the markers keep their colours
    }
}

// ---- events ----

void frmFFT_A::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    for (const auto* ticks : {&xTicks_, &yTicks_})
        for (const Tick& t : *ticks)
            if (t.shown) p.drawLine(QPointF(t.x1, t.y1), QPointF(t.x2, t.y2));
}

void frmFFT_A::mousePressEvent(QMouseEvent* e) {
    lblMyFr_->hide();  // a click on the window outside the plot
    QWidget::mousePressEvent(e);
}

void frmFFT_A::mouseMoveEvent(QMouseEvent* e) {
    if (dragger_->dragging()) dragger_->move(e->globalPosition().toPoint(), e->buttons());
    QWidget::mouseMoveEvent(e);
}

void frmFFT_A::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && dragger_->dragging()) dragger_->drop();
    QWidget::mouseReleaseEvent(e);
}

bool frmFFT_A::eventFilter(QObject* obj, QEvent* ev) {
    // The plot's own mouse events (not those of a screen text being dragged over it) drive
    // the crosshair and the markers and go no further.
    if (obj == picFFT_ && !dragger_->dragging()) {
        const QEvent::Type t = ev->type();
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseMove || t == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(ev);
            const QPointF at = me->position() - QPointF(kPlotBorder, kPlotBorder);
            try {
                if (t == QEvent::MouseButtonPress) plotMouseDown(me->button(), at);
                else if (t == QEvent::MouseMove) plotMouseMove(me->buttons(), at);
                else plotMouseUp();
            } catch (const std::exception&) {   // a failed mouse action ends quietly; the event stays handled
            }
            return true;
        }
        return QWidget::eventFilter(obj, ev);
    }
    for (int i = 0; i < static_cast<int>(lblSText_.size()); ++i) {
        if (obj != lblSText_[i]) continue;
        if (ev->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(ev);
            labelIndex_ = static_cast<int16_t>(i);
            if (me->button() == Qt::LeftButton) {
                dragger_->begin(lblSText_[i], me->globalPosition().toPoint());
                return true;
            }
        }
    }
    return QWidget::eventFilter(obj, ev);
}

// ---- the one window ----

frmFFT_A* spectrumWindow() { return instance().data(); }

frmFFT_A* LoadSpectrum() {
    if (instance()) return instance();
    auto* w = new frmFFT_A;
    instance() = w;
    if (QMdiArea* host = views::viewHost()) {
        QMdiSubWindow* sub = host->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setMinimumSize(209, 216);  // 3132 x 3240 twips
        sub->resize(828, 616);          // 12420 x 9240 twips when restored from maximised
        QObject::connect(host, &QMdiArea::subWindowActivated, w, [w, sub](QMdiSubWindow* s) {
            if (s == sub) w->Form_Activate();
        });
        w->Form_Load();
        w->ShowMaximizedIn(sub);
    } else {
        w->resize(828, 616);  // 12420 x 9240 twips
        w->Form_Load();
        w->show();
    }
    return instance();
}

void ShowSpectrum() {
    if (frmFFT_A* w = spectrumWindow()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
            if (QMdiArea* host = sub->mdiArea()) host->setActiveSubWindow(sub);
        } else {
            w->activateWindow();
        }
        return;
    }
    LoadSpectrum();
}

void Resized() {
    frmFFT_A* w = spectrumWindow();
    if (!w) {
        w = LoadSpectrum();
        // Its first layout has drawn the plot already.
        if (w && cs().ws.ResizeDone == kTrue) return;
    }
    if (w) w->Resized();
}

bool ComputeSpectrum() {
    if (!FyllSpData()) return false;
    if (cs().ws.ResizeDone == kFalse) Resized();
    return true;
}

QWidget* frmFFT_A::textPlot() const { return picFFT_; }

} // namespace tq::spectrum
