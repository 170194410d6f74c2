#include "views/spectrum/SpectrumWindow.h"

#include <QEvent>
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
#include "engine/Engine.h"
#include "engine/TraceStep.h"
#include "views/common/LabelDrag.h"
#include "views/common/OverlayShapes.h"
#include "views/common/TraceBarGroove.h"
#include "views/common/TraceBarKeys.h"
#include "views/common/ViewHost.h"
#include "views/common/ViewRoutines.h"
#include "views/spectrum/MarkerListDialog.h"
#include "views/spectrum/SpectrumCrosshair.h"
#include "views/spectrum/SpectrumCurve.h"
#include "views/spectrum/SpectrumLevelLine.h"
#include "views/spectrum/SpectrumMarkerSet.h"
#include "views/spectrum/SpectrumReadoutPanel.h"
#include "views/spectrum/SpectrumRefPlot.h"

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

frmFFT_A::frmFFT_A() : ViewWindow(View::Spectrum, QStringLiteral("Spectrum")) {
    picFFT_ = new views::PlotCanvas(this, kPlotBorder);
    picFFT_->setFont(views::viewFont(8.25));
    picText_ = new views::PlotCanvas(this, 0);
    picText_->setOuterGeometry(5, 0, kCaptionWidth, kCaptionHeight);
    HS_ = new QScrollBar(Qt::Horizontal, this);
    HS_->setRange(0, 0);
    views::UseTraceBarKeys(HS_);
    views::UseCachedGroove(HS_);
    HS_->setAccessibleName(QStringLiteral("Trace"));
    connect(HS_, &QScrollBar::valueChanged, this, [this](int v) { HS_Change(v); });

    lblSX_ = makeLabel(this);
    lblSX_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblSX_->show();
    lblAbout_ = makeLabel(this);
    lblAbout_->show();
    lblM_ = makeLabel(this);
    lblMyFr_ = makeLabel(this);
    for (auto& l : lblSText_) {
        l = makeLabel(picFFT_);
        watchScreenText(l);
    }
    watchPlot();
    curve_ = std::make_unique<SpectrumCurve>(*this);
    // The tools over the plot: the level line's shape comes first, the markers' after it.
    overlay_ = new views::OverlayShapes(picFFT_);
    level_ = std::make_unique<SpectrumLevelLine>(*this, overlay_);
    cursor_ = std::make_unique<SpectrumCrosshair>(*this, lblMyFr_);
    markers_ = std::make_unique<SpectrumMarkerSet>(*this, overlay_);
    picFFT_->setMouseTracking(true);
    refs_ = std::make_unique<SpectrumRefPlot>(*this);
    // New reference lists are drawn: the span lists with the spectrum, the whole lists
    // through Draw_ref.
    refLists_ = notices().ReferenceListsBuilt.answer([this](bool span) {
        if (span) Draw_s();
        else refs_->Draw_ref();
    });
    // The readouts answer every spectrum computed before the window follows the step.
    readouts_ = std::make_unique<SpectrumReadoutPanel>(*this);
    // Every trace step and recompute, whoever asked for it, and what the player does.
    stepped_ = notices().SpectrumComputed.answer([this](const StepReport& s) { FollowStep(s); });
    playerActs_ = notices().PlayerActs.answer([this](tq::PlayerAct a) { FollowPlayer(a); });
}

frmFFT_A::~frmFFT_A() {
    if (instance() == this) instance() = nullptr;
}

void frmFFT_A::placeLabel(QLabel* l, const AxisLabel& a) const {
    l->setText(QString::fromStdString(a.text));
    l->setGeometry(whole(a.left), whole(a.top), static_cast<int>(std::ceil(a.width)),
                   static_cast<int>(std::ceil(labelHeight())));
    l->setVisible(a.shown);
}

QLabel* frmFFT_A::axisLabel(AxisSlot& s) const {
    if (!s.label) {
        // Under the labels made with the window, as if it had been made before them; the axis
        // labels have no background, so their order among themselves shows nowhere.
        s.label = makeLabel(const_cast<frmFFT_A*>(this));
        s.label->stackUnder(lblSX_);
        if (s.hasPlacement) placeLabel(s.label, s.placed);
    }
    return s.label;
}

void frmFFT_A::placeAxisLabel(AxisSlot& s, const AxisLabel& a) {
    if (!s.label && !a.shown) {
        s.placed = a;
        s.hasPlacement = true;
        return;
    }
    placeLabel(axisLabel(s), a);
}

void frmFFT_A::hideAxisLabel(AxisSlot& s) {
    if (s.label) s.label->hide();   // a label not made yet has only hidden placements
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
                QLabel* l = lblY(i);
                l->setText(i == 0 ? QStringLiteral("1.0") : QString::fromStdString(NumText(1.0f - 0.1f * i)));
                l->adjustSize();
                l->show();
            }
        }
        for (int i = 1; i <= 10; ++i) lblX(i)->show();
        // The plot, the draw-list width and the scroll bar as the resize lays them out.
        QSize o = outerSize();
        layout_ = LayoutOnResize(o.width() * 15, o.height() * 15, false);
        picFFT_->setOuterGeometry(whole(layout_.picLeft), whole(layout_.picTop),
                                  whole(layout_.picWidth), whole(layout_.picHeight));
        c.sp.DrawPoints = layout_.DrawPoints;
        HS_->setGeometry(whole(layout_.hsLeft), whole(layout_.hsTop), whole(layout_.hsWidth),
                         whole(layout_.hsHeight));
        {
            const QSignalBlocker guard(HS_);   // the bar starts where the trace is: no step
            HS_->setMaximum(c.ct.ScrollMax);
            int32_t cur = std::clamp<int32_t>(c.ct.CurTrace, HS_->minimum(), HS_->maximum());
            c.ct.CurTrace = cur;
            HS_->setValue(cur);
        }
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
        NoMarkers(this);
        notices().ViewClosed(View::Spectrum);
        c.sp.RefOn = c.sp.Ref1On = c.sp.Ref2On = kFalse;
    } catch (const std::exception&) {   // closing goes on whatever failed: the window still goes
    }
    if (instance() == this) instance() = nullptr;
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

void frmFFT_A::Resized() {
    auto& c = cs();
    if (!layout_.usable()) return;
    // No draw list yet: the current trace is computed for the plot's width first.
    if (c.sp.DrawCount == 0) {
        c.sp.DrawPoints = CLng(layout_.picWidth / 2);
        Recompute(StepKind::None);
    }
    if (auto v = RaisedOffsetLog(c.ws.FirstResize == kTrue, c.st.Offset_Log, c.sp.PeakdB))
        c.st.Offset_Log = *v;
    c.ws.FirstResize = kFalse;
    scaleValues();
    picText_->setVisible(picText_->height() < layout_.PlotHeight);
    setTopdB();
    float shownDiv = DivValue_;
    verticalCaption(YCaption(c.st.YLinear == kTrue, c.st.ShowdBFS == kTrue, DivValue_));
    curve_->forget();
    DrawGrid();   // on the plot cleared to its back colour
    Draw_s();
    if (c.ws.LevelOn == kTrue) level_->VisaDb();
    // The caption shows the division of the grid just drawn, also at the first layout.
    if (DivValue_ != shownDiv)
        verticalCaption(YCaption(c.st.YLinear == kTrue, c.st.ShowdBFS == kTrue, DivValue_));
    c.ws.FreqUnit = FreqUnitOf(c.sp.PeakFreq);
    if (c.st.DSOn == 0) ShowMax();
    lblAbout_->move(whole(layout_.picLeft), whole(layout_.picTop - lblAbout_->height()));
    c.ws.ResizeDone = kTrue;
    if (c.ws.AllOpen == kTrue && c.ws.PhOpen == kTrue)
        if (views::ViewWindow* ph = views::openView(View::Phase); ph && ph->outerSize() == outerSize())
            c.ws.AllOpen = kFalse;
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
    for (int i = 0; i < kXLabels; ++i) placeAxisLabel(lblX_[i], x.labels[i]);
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
        if (static_cast<size_t>(i) < y.labels.size()) placeAxisLabel(lblY_[i], y.labels[i]);
        else hideAxisLabel(lblY_[i]);
    }
    yTicks_ = y.ticks;
    YGrid_ = y.YGrid;
    DivValue_ = y.DivValue;
    // The caption names the division of the grid in force, whoever drew the grid.
    if (const std::string caption = YCaption(c.st.YLinear == kTrue, c.st.ShowdBFS == kTrue, DivValue_);
        caption != txtText_)
        verticalCaption(caption);
    update();
}

void frmFFT_A::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, QRgb color) {
    picFFT_->drawLine(x1, y1, x2, y2, color);
}

// ---- curve ----

void frmFFT_A::Draw_s() {
    auto& c = cs();
    if (!layout_.usable()) return;
    ++drawCount_;
    const bool stacked = c.st.ModeFFT == FftMode::Stacked;
    const bool logAxis = c.st.DrSet == FreqAxis::Log;
    if (c.sp.SpanMode == kTrue) {
        if (stacked) {
            curve_->DrawStacked(logAxis, true);
        } else {
            if (!logAxis) picFFT_->setBackColor(colorOf(c.st.FFT_BackColor));
            curve_->DrawSpan();
        }
    } else if (stacked) {
        curve_->DrawStacked(logAxis, false);
    } else {
        curve_->DrawLin(logAxis);
    }
    if (c.ws.MarkersOn == kTrue) markers_->NyttPosY();
}

float frmFFT_A::setTopdB() {
    auto& c = cs();
    // On the dBc scale the top is the peak; a silent spectrum has none, and its curve lies at
    // the bottom below a top of 0 dB.
    c.sp.TopdB = c.st.ShowdBFS == kTrue ? static_cast<float>(c.st.Offset_Log)
                 : PeakHasLevel()       ? static_cast<float>(c.sp.PeakdB)
                                        : 0.0f;
    return c.sp.TopdB;
}

void frmFFT_A::ShowMax() {
    try {
        auto& c = cs();
        PeakTexts t = PeakReadout(c.sp.PeakFreq, c.sp.PeakdB, c.st.ShowdBFS == kTrue, PeakHasLevel());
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
    if (PlayLoops() == 0) {
        ScrollNu(value);
        // A step refused (a reader at work) leaves the trace where it was, and the bar with it.
        if (HS_->value() != cs().ct.CurTrace) {
            setBar(cs().ct.CurTrace);
            return;
        }
    }
    ShowMax();
}

// The step to position p; this window, like every open view, follows it when it is computed.
void frmFFT_A::ScrollNu(int p) { StepTo(p, StepKind::Scroll); }

// The bar on the current trace and the peak readout of its spectrum. A player frame first lowers (raises) a trace beyond the bar's range to
// its end.
void frmFFT_A::showPosition(bool playerFrame) {
    auto& c = cs();
    if (playerFrame) c.ct.CurTrace = std::clamp<int32_t>(c.ct.CurTrace, HS_->minimum(), HS_->maximum());
    setBar(c.ct.CurTrace);
    ShowMax();
}

void frmFFT_A::setBar(int32_t position) {
    const QSignalBlocker guard(HS_);   // a bar set to follow a step is no step of its own
    HS_->setValue(position);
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
    case StepKind::Reload:
        // The window starts again: its layout when it has none, the bar on the position
        // reached, its scales, grid and curve, its scroll range and readouts; with its settings
        // applied, its reference curves on the new scales too.
        if (c.ws.ResizeDone == kFalse) Resized();
        showPosition(false);
        picFFT_->setBackColor(colorOf(c.st.FFT_BackColor));
        UpdateFFT_A(s.concerns(View::Spectrum));
        return;
    case StepKind::Settings:
        if (!s.concerns(View::Spectrum)) break;
        if (c.ws.ResizeDone == kFalse) Resized();
        takeSettings();
        return;
    case StepKind::References:
        if (!s.concerns(View::Spectrum)) break;
        followReferences(s);
        return;
    case StepKind::Display:
        // A new line colour draws the curve again on the plot as it is (a stack keeps what it
        // holds); a back or grid colour, or the grid switched, draws the plot anew: cleared,
        // its grid and its curve.
        if (!s.concerns(View::Spectrum)) break;
        if (s.display != DisplayLine) DrawGrid();
        Draw_s();
        return;
    case StepKind::Gain:
    case StepKind::None: break;
    }
    // Autotune moves the span with the peak of each trace: the frequency axis follows it.
    if (c.sp.AutotuneOn == kTrue && c.sp.SpanMode == kTrue && layout_.usable()) grid = draw = true;
    if (grid) DrawGrid();
    if (s.kind == StepKind::Span && c.sp.RefOn == kTrue) SamToWidth_Ref();
    if (draw) Draw_s();
    // The level line keeps its level on the new range.
    if (range && c.ws.LevelOn == kTrue) level_->VisaDb();
}

// The reference slots changed in the reference dialog or the menu.
void frmFFT_A::followReferences(const StepReport& s) {
    auto& c = cs();
    if (s.refsChanged(RefShown)) refs_->Draw_ref();
    if (s.refsChanged(RefSpanLists)) refs_->Draw_refspan_nu();
    // New lists are drawn as they are built (ReferenceListsBuilt).
    if (s.refsChanged(RefBuilt)) {
        if (c.sp.SpanMode != kFalse) GenDrawSpan_Ref();
        else GenDraw_Ref();
    }
    if (s.refsChanged(RefHidden)) DrawGrid();
    if (s.refsChanged(RefColour) || s.refsChanged(RefHidden)) Draw_s();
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
        if (c.ws.MarkersOn == kTrue) markers_->LeavePlacing();
        break;
    case tq::PlayerAct::Pause:
        ShowMax();
        if (c.sp.AnActive == kTrue) readouts_->NewValue();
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
    {
        const QSignalBlocker guard(HS_);   // the trace stepping starts again at 0: no step
        HS_->setMaximum(cs().ct.ScrollMax);
        if (cs().st.ModeFFT == FftMode::Average) HS_->setValue(0);
    }
    HS_->setEnabled(cs().ds.NoTraces != 1);
}

namespace {
// The division of the amplitude axis as its labels read: label 1 minus label 2.
float labelDivision(QLabel* l1, QLabel* l2) {
    return static_cast<float>(Val(l1->text().toStdString()) - Val(l2->text().toStdString()));
}
} // namespace

void frmFFT_A::UpdateFFT_A(bool references) {
    auto& c = cs();
    scaleValues();
    setTopdB();
    if (c.ws.LevelOn == kTrue) level_->VisaDb();
    {
        const QSignalBlocker guard(HS_);   // the reload has computed the first position
        HS_->setValue(0);
    }
    DrawGrid();
    picFFT_->setBackColor(colorOf(c.st.FFT_BackColor));
    if (references) referencesOnScales();
    Draw_s();
    HSMaxCh();
    ShowMax();
    verticalCaption(YCaption(c.st.YLinear == kTrue, c.st.ShowdBFS == kTrue,
                             labelDivision(lblY(1), lblY(2))));
    setGprEdgeOffset();
}

void frmFFT_A::FromSettings() {
    // The window takes its settings as it answers the step; a trace that cannot be read leaves
    // the spectrum on show, drawn with the new settings.
    if (!Recompute(StepKind::Settings, ViewBit(View::Spectrum))) takeSettings();
}

void frmFFT_A::FromSpan() {
    if (Recompute(StepKind::Span)) return;
    // A trace that cannot be read leaves the spectrum on show: its span list is made for the
    // band now in force and drawn on the new axis, so axis and curve agree.
    SamToWidth();
    if (cs().sp.RefOn == kTrue) SamToWidth_Ref();
    DrawGrid();
    Draw_s();
}

void frmFFT_A::takeSettings() {
    auto& c = cs();
    scaleValues();
    setTopdB();
    DrawGrid();
    verticalCaption(YCaption(c.st.YLinear == kTrue, c.st.ShowdBFS == kTrue,
                             labelDivision(lblY(1), lblY(2))));
    if (c.ws.LevelOn == kTrue) level_->VisaDb();
    picFFT_->setBackColor(colorOf(c.st.FFT_BackColor));
    referencesOnScales();
    Draw_s();
}

void frmFFT_A::referencesOnScales() {
    const auto& c = cs();
    if (c.sp.RefOn != kTrue) return;
    notices().SpectrumScalesChanged();
    if (c.sp.SpanMode == kTrue) GenDrawSpan_Ref();
    else GenDraw_Ref();
}

// ---- inverse colours ----

void frmFFT_A::InvertText() {
    if (auto inv = views::InvertColorText(cs().st.FFT_BackColor)) cs().ws.InvColor = *inv;
}

// The markers take the inverse of the plot's back colour.
void frmFFT_A::Invert() {
    try {
        InvertText();
        markers_->setColor(colorOf(cs().ws.InvColor));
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

bool frmFFT_A::plotMouseEvent(const PlotMouse& m) {
    // The plot's own mouse events (not those of a screen text being dragged over it) drive
    // the crosshair and the markers and go no further.
    if (dragger()->dragging()) return false;
    switch (m.kind) {
    case PlotMouse::Kind::Press: cursor_->plotMouseDown(m.button, m.pos); break;
    case PlotMouse::Kind::Move: cursor_->plotMouseMove(m.buttons, m.pos); break;
    case PlotMouse::Kind::Release: cursor_->plotMouseUp(); break;
    }
    return true;
}

void frmFFT_A::screenTextPressed(int i, Qt::MouseButton) { labelIndex_ = static_cast<int16_t>(i); }

// ---- the one window ----

frmFFT_A* spectrumWindow() { return instance().data(); }

frmFFT_A* LoadSpectrum() {
    if (instance()) return instance();
    auto* w = new frmFFT_A;
    instance() = w;
    if (QMdiArea* host = views::viewHost()) {
        QMdiSubWindow* sub = host->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setMinimumSize(views::kViewMinWidth, views::kViewMinHeight);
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

void Resized() {
    const bool wasOpen = instance().data() != nullptr;
    frmFFT_A* w = LoadSpectrum();
    // A window just loaded has drawn the plot in its first layout already.
    if (!w || (!wasOpen && cs().ws.ResizeDone == kTrue)) return;
    w->Resized();
}

bool ComputeSpectrum() {
    if (!Recompute(StepKind::None)) return false;
    if (cs().ws.ResizeDone == kFalse) Resized();
    return true;
}

QWidget* frmFFT_A::textPlot() const { return picFFT_; }

// ---- the parts' operations ----

const std::vector<views::IPoint>& frmFFT_A::CurvePoints() const { return curve_->points(); }


} // namespace tq::spectrum
