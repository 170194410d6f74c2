#include "views/oscope/OscopeWindow.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/NumText.h"
#include "engine/Engine.h"
#include "engine/TraceStep.h"
#include "platform/MessageTitle.h"
#include "platform/Ui.h"
#include "views/common/LabelDrag.h"
#include "views/common/TraceBarGroove.h"
#include "views/common/TraceBarKeys.h"
#include "views/common/ViewRoutines.h"

namespace tq::oscope {

namespace {
QPointer<frmTime>& instance() {
    static QPointer<frmTime> w;
    return w;
}

QRgb colorOf(const std::string& text) { return views::rgbOfColorText(text); }
int whole(double v) { return static_cast<int>(views::PixelOf(v)); }

// picText: the caption box left of the plot.
constexpr int kCaptionHeight = 200;
// Design size of the window (12060 x 9690 twips).
constexpr int kDesignWidth = 804;
constexpr int kDesignHeight = 646;
// Where the hidden label of time 0 stands: it never moves.
constexpr int kZeroLabelLeft = 152;

// ---- what the window tells the main window ----

// The window has loaded or come to the front (ActiveView is set): its toolbar, menus and
// status texts.
void tellActive() { notices().ViewActivated(View::Oscope); }

// The whole trace is shown again after new data or settings: Zoom Out has nothing to go back
// to.
void tellUnzoomed() { notices().OscopeUnzoomed(true); }

// The window is closing (its flags are cleared).
void tellClosed() { notices().ViewClosed(View::Oscope); }
} // namespace

frmTime::frmTime() : ViewWindow(View::Oscope, QStringLiteral("O-scope")) {
    picGraph_ = new views::PlotCanvas(this, 0);
    picGraph_->setAccessibleName(QStringLiteral("O-scope plot"));
    picText_ = new views::PlotCanvas(this, 0);
    picText_->setOuterGeometry(kCaptionLeft, 0, kCaptionWidth, kCaptionHeight);
    HS_ = new QScrollBar(Qt::Horizontal, this);
    HS_->setRange(0, 0);
    HS_->setAccessibleName(QStringLiteral("Trace"));
    views::UseTraceBarKeys(HS_);
    views::UseCachedGroove(HS_);
    connect(HS_, &QScrollBar::valueChanged, this, [this](int v) { HS_Change(v); });

    for (auto& l : lblY_) l = makeLabel(this);
    for (auto& l : lblX_) l = makeLabel(this);
    Label1_ = makeLabel(this);
    Label1_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1_->setText(QStringLiteral("Time(sec)"));
    Label1_->show();
    zoom_ = std::make_unique<OscopeZoom>(static_cast<QWidget&>(*this));
    for (auto& l : An_) l = makeLabel(this);
    for (auto& l : lblSText_) {
        l = makeLabel(picGraph_);
        watchScreenText(l);
    }
    cursors_ = new OscopeCursors(*this);
    zoom_->makeLines(picGraph_);
    watchPlot();
    // Every spectrum computed, whichever control (a scroll bar, the keyboard, the player, a
    // tool) asked for it: the cursors read the trace anew, and the window follows the step.
    spectrumComputed_ = notices().SpectrumComputed.answer([this](const StepReport& s) {
        if (!loaded_ || instance() != this) return;
        if (cs().ws.CursorOn == kTrue && layout_.usable()) cursors_->KursorUpdate();
        FollowStep(s);
    });
}

// An axis label's text, and its name to a screen reader: which axis it marks, then the text.
void frmTime::setAxisText(QLabel* l, const char* axis, const std::string& text) {
    l->setText(QString::fromStdString(text));
    l->setAccessibleName(QString::fromUtf8(axis) + QString::fromStdString(text));
}

frmTime::~frmTime() {
    if (instance() == this) instance() = nullptr;
}

// Puts a label where the grid says; its visibility is the thinning's.
void frmTime::placeLabel(QLabel* l, const AxisLabel& a) { ViewWindow::placeLabel(l, a.text, a.left, a.top, a.width); }

// ---- lifecycle ----

void frmTime::Form_Load() {
    try {
        auto& c = cs();
        const int32_t n = c.ds.Sp_Samples;
        zoom_->startWhole(n);
        c.ws.ZoomStart = 0;
        c.ws.ActiveView = View::Oscope;
        tellActive();
        c.ws.OscRefOn = kFalse;
        Invert();
        c.ws.TimeZoom = kFalse;
        c.ws.OsOpen = kTrue;
        c.ws.AnalysOn = kFalse;
        // Samples in volts: the eight divisions span twice the volts drawn at the top edge.
        c.ws.VoltRange = SamplesInVolts(c.ds) ? 2.0f * c.ds.VertRange : c.ds.Reference;
        for (int i = 0; i <= 3; ++i) lblSText_[static_cast<size_t>(i)]->move(-100, lblSText_[static_cast<size_t>(i)]->y());
        setUnits();
        txtText_ = units_.unitText;
        verticalCaption();
        for (int i = 1; i <= 8; ++i) lblY_[static_cast<size_t>(i)]->show();
        for (int i = 1; i <= 9; ++i) lblX_[static_cast<size_t>(i)]->show();
        const QSize o = outerSize();
        layout_ = LayoutOnResize(o.width(), o.height());
        picGraph_->setOuterGeometry(kPlotLeft, kPlotTop, whole(layout_.GraphW), whole(layout_.GraphH));
        picGraph_->setBackColor(colorOf(c.st.Time_BackColor));
        GridLines();
        HS_->setGeometry(kPlotLeft, whole(layout_.hsTop), whole(layout_.GraphW), kScrollHeight);
        {
            const QSignalBlocker guard(HS_);   // the bar starts where the trace is: no step
            HS_->setMaximum(c.ct.ScrollMax);
            c.ct.CurTrace = std::clamp<int32_t>(c.ct.CurTrace, HS_->minimum(), HS_->maximum());
            HS_->setValue(c.ct.CurTrace);
        }
        HS_->setEnabled(c.ds.NoTraces != 1);
        CountTime();
        CountAmpl();
        GridLines();
        loaded_ = true;
    } catch (const std::exception&) {   // a failed load leaves the window as far as it got
    }
}

void frmTime::Form_Activate() {
    cs().ws.ActiveView = View::Oscope;
    tellActive();
}

void frmTime::Form_Unload() {
    auto& c = cs();
    try {
        c.ws.OsOpen = kFalse;
        c.ws.AnalysOn = kFalse;
        c.ws.Flipped = kFalse;
        // The readouts and the cursors go with the window: a window opened later starts with
        // none, as its menu entries and buttons say.
        c.ws.MaxAOn = c.ws.MinAOn = c.ws.PtPOn = kFalse;
        c.ws.CursorOn = kFalse;
        tellClosed();
    } catch (const std::exception&) {   // closing goes on whatever failed: the window still goes
    }
    if (instance() == this) instance() = nullptr;
}

// ---- layout ----

void frmTime::Form_Resize() {
    if (!loaded_) return;
    try {
        auto& c = cs();
        const QSize o = outerSize();
        const Layout l = LayoutOnResize(o.width(), o.height());
        // A plot without width or height is not laid out, and scrolling stays as it was.
        if (!l.usable()) return;
        layout_ = l;
        picGraph_->setOuterGeometry(kPlotLeft, kPlotTop, whole(l.GraphW), whole(l.GraphH));
        HS_->setGeometry(kPlotLeft, whole(l.hsTop), whole(l.GraphW), kScrollHeight);
        Label1_->setGeometry(0, whole(l.label1Top), l.FW, static_cast<int>(std::ceil(labelHeight())));
        cursors_->fitHeight(whole(l.GraphH));
        picText_->move(kCaptionLeft, whole(kPlotTop + l.GraphH / 2.0 - picText_->height() / 2.0));
        tracePts_.clear();
        GridLines();
        thinLabels();
        decimate(zoom_->ZoomSamples());
        picGraph_->setBackColor(colorOf(c.st.Time_BackColor));
        zoom_->placeReadouts(layout_);
        if (c.ws.OscRefOn == kTrue) CreateRef();
        Draw();
        if (c.ws.CursorOn == kTrue) cursors_->ReloadKursor();
    } catch (const std::exception&) {   // a failed layout keeps what the window shows
    }
}

void frmTime::decimate(int32_t samples) {
    dec_ = Decimate(layout_.GraphW, cs().ds.Sp_Samples, samples);
}

void frmTime::thinLabels() {
    std::array<AxisLabel, 11> x = grid_.xLabels;
    ThinX_lab(x, kZeroLabelLeft + labelWidth()(x[0].text));
    for (int i = 0; i <= 10; ++i) lblX_[static_cast<size_t>(i)]->setVisible(x[static_cast<size_t>(i)].shown);
    std::array<AxisLabel, 9> y = grid_.yLabels;
    ThinY_lab(y, labelHeight(), CaptionText(layout_, views::YTextLength(txtText_)));
    for (int i = 0; i <= 8; ++i) lblY_[static_cast<size_t>(i)]->setVisible(y[static_cast<size_t>(i)].shown);
}

void frmTime::GridLines() {
    try {
        picGraph_->setBackColor(colorOf(cs().st.Time_BackColor));
        placeLabels();
        update();
    } catch (const std::exception&) {   // the grid stays as it was
    }
}

// The grid's rows and columns, and the labels of both axes placed at them and thinned for the
// texts they now show.
void frmTime::placeLabels() {
    std::array<std::string, 9> yTexts;
    std::array<std::string, 11> xTexts;
    for (int i = 0; i <= 8; ++i) yTexts[static_cast<size_t>(i)] = lblY_[static_cast<size_t>(i)]->text().toStdString();
    for (int i = 0; i <= 10; ++i) xTexts[static_cast<size_t>(i)] = lblX_[static_cast<size_t>(i)]->text().toStdString();
    grid_ = oscope::GridLines(layout_, amp_.AmpDiv, yTexts, xTexts, labelHeight(), labelWidth());
    for (int i = 0; i <= 8; ++i) placeLabel(lblY_[static_cast<size_t>(i)], grid_.yLabels[static_cast<size_t>(i)]);
    for (int i = 1; i <= 9; ++i) placeLabel(lblX_[static_cast<size_t>(i)], grid_.xLabels[static_cast<size_t>(i)]);
    if (loaded_ && layout_.usable()) thinLabels();
}

// ---- scales and axes ----

void frmTime::setUnits() {
    const auto& c = cs();
    units_ = UnitsOf(UnitShown(c.ds), SamplesInVolts(c.ds), c.ws.VoltRange, c.ds.VertRange, units_);
}

void frmTime::verticalCaption() {
    views::ShowY_text(picText_->image(), txtText_);
    picText_->update();
}

void frmTime::CountAmpl() {
    auto& c = cs();
    // The unit may have changed since the window last set it (the Options' Apply).
    setUnits();
    amp_ = oscope::CountAmpl(SamplesInVolts(c.ds), UnitShown(c.ds), c.ws.VoltRange, c.ds.VertRange,
                             units_.unitText);
    if (amp_.setsRefDel) c.st.RefDel = amp_.AmpDiv;
    for (int i = 0; i <= 8; ++i) {
        QLabel* l = lblY_[static_cast<size_t>(i)];
        setAxisText(l, kAmplitudeAxis, amp_.labels[static_cast<size_t>(i)]);
        l->adjustSize();
    }
    txtText_ = amp_.caption;
    verticalCaption();
    // Wider or narrower texts and a new caption: placed and thinned again.
    placeLabels();
}

float frmTime::ampPerPix() const {
    if (grid_.GridY.size() < 2) return 0;
    return static_cast<float>(SafeDiv(amp_.AmpDiv, grid_.GridY[1] - grid_.GridY[0]));
}

void frmTime::CountNewAmp() {
    const auto& c = cs();
    auto texts = oscope::CountNewAmp(c.st.RefDel, UnitShown(c.ds));
    if (!texts) return;
    for (int i = 0; i <= 8; ++i) {
        QLabel* l = lblY_[static_cast<size_t>(i)];
        setAxisText(l, kAmplitudeAxis, (*texts)[static_cast<size_t>(i)]);
        l->adjustSize();
    }
    placeLabels();
}

void frmTime::CountTime() {
    auto& c = cs();
    time_ = oscope::CountTime(c.ds.Sp_Samples, c.ds.SampleRate);
    c.ws.TimeSpan = time_.TimeSpan;
    c.ws.TimeRange = time_.TimeRange;
    Label1_->setText(QString::fromStdString(time_.caption));
    showTimeLabels();
}

// The time labels of time_, each centred under its tick.
void frmTime::showTimeLabels() {
    for (int i = 0; i <= 10; ++i) {
        QLabel* l = lblX_[static_cast<size_t>(i)];
        setAxisText(l, kTimeAxis, time_.labels[static_cast<size_t>(i)]);
        l->adjustSize();
    }
    placeLabels();
}

void frmTime::UpdateTime() {
    auto& c = cs();
    c.ws.TimeZoom = kFalse;
    decimate(c.ds.Sp_Samples);
    YPix_ = YPixOf(layout_.GraphH, c.ds.VertRange);
    int32_t cur = 0;
    {
        const QSignalBlocker guard(HS_);   // the bar shows the trace; a jump is a step below
        HS_->setMaximum(c.ct.ScrollMax);
        cur = std::clamp<int32_t>(c.ct.CurTrace, HS_->minimum(), HS_->maximum());
        HS_->setValue(cur);
    }
    HS_->setEnabled(c.ds.NoTraces != 1);
    // A trace beyond the new range is brought to its end, and the trace there computed.
    if (cur != c.ct.CurTrace) {
        c.ct.CurTrace = cur;
        StepTo(cur, StepKind::Scroll);
    }
    picGraph_->setBackColor(colorOf(c.st.Time_BackColor));
    setUnits();
    txtText_ = units_.unitText;
    CountAmpl();
    NoZoom();
    tellUnzoomed();
    GridLines();
    verticalCaption();
    Invert();
    // The time axis first: the references are laid over the window it describes.
    CountTime();
    if (c.ws.OscRefOn == kTrue) CreateRef();
    Draw();
    if (c.ws.CursorOn == kTrue) cursors_->ReloadKursor();
    if (c.ws.AnalysOn == kTrue) ProzessingAmp();
    for (QLabel* l : lblY_) l->move(whole(kPlotLeft - l->width() - 2.0), l->y());
}

// ---- drawing ----

void frmTime::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, QRgb color) {
    picGraph_->drawLine(x1, y1, x2, y2, color);
}

void frmTime::Draw() {
    if (!layout_.usable()) return;
    ++drawCount_;
    try {
        auto& c = cs();
        const QRgb back = colorOf(c.st.Time_BackColor);
        if (!tracePts_.empty()) picGraph_->drawPolyline(tracePts_, back);
        tracePts_.clear();
        QRgb grid = 0;
        if (c.st.ShowGrid == 1) grid = colorOf(c.st.Time_GridColor);
        else if (c.st.ShowGrid == 0) grid = back;
        if (c.st.ShowGrid == 1 || c.st.ShowGrid == 0) {
            const int32_t w = whole(layout_.GraphW), h = whole(layout_.GraphH);
            for (int32_t x : grid_.GridX) DrawLine(x, 0, x, h, grid);
            for (int32_t y : grid_.GridY) DrawLine(0, y, w, y, grid);
        }
        // A vertical range of 0 or an empty zoom window has no scale: the drawing ends with
        // the grid.
        YPix_ = YPixOf(layout_.GraphH, c.ds.VertRange);
        if (YPix_ == 0) return;
        TraceInput in{&c.sp.TimeData, c.ds.Sp_Samples, layout_.MidY, YPix_, c.ws.Flipped != 0};
        if (c.ws.TimeZoom == kTrue) {
            const int32_t first = zoom_->ZoomFirst(), end = zoom_->ZoomEnd();
            if (end - first <= 0) return;
            dec_.XStep = static_cast<float>(layout_.GraphW / static_cast<double>(end - first));
            tracePts_ = ZoomTracePoints(in, first, end, layout_.GraphW);
        } else {
            tracePts_ = TracePoints(in, dec_.DecStep, dec_.XStep);
        }
        picGraph_->drawPolyline(tracePts_, colorOf(c.st.Time_LineColor));
        if (c.ws.AnalysOn == kTrue) {
            MaxMin();
            ProzessingAmp();
        }
        if (c.ws.OscRefOn == kTrue) {
            if (c.ws.Osc1On == kTrue) picGraph_->drawPolyline(ref1Pts_, colorOf(c.st.Osc1Color));
            if (c.ws.Osc2On == kTrue) picGraph_->drawPolyline(ref2Pts_, colorOf(c.st.Osc2Color));
        }
    } catch (const std::exception&) {   // the plot keeps what was drawn of it
    }
}

// ---- amplitude readouts ----

void frmTime::MaxMin() { extremes_ = oscope::MaxMin(cs().sp.TimeData, cs().ds.Sp_Samples); }

void frmTime::ProzessingAmp() {
    const auto& ws = cs().ws;
    MaxMin();
    const AmpTexts t = AmpReadouts(extremes_, units_.VoltFactor, units_.unitText);
    const std::pair<Flag, const std::string*> rows[] = {{ws.MaxAOn, &t.max}, {ws.MinAOn, &t.min},
                                                        {ws.PtPOn, &t.peakPeak}};
    for (size_t k = 0; k < 3; ++k) {
        if (rows[k].first != kTrue) continue;
        An_[k]->setText(QString::fromStdString(*rows[k].second));
        An_[k]->adjustSize();
        An_[k]->show();
        UpdateAnalys();
    }
}

void frmTime::UpdateAnalys() {
    auto& ws = cs().ws;
    std::vector<bool> shown(An_.size(), false);
    shown[0] = ws.MaxAOn == kTrue;
    shown[1] = ws.MinAOn == kTrue;
    shown[2] = ws.PtPOn == kTrue;
    std::vector<double> widths;
    for (QLabel* l : An_) widths.push_back(l->width());
    const auto places = AnalysRow(shown, widths, labelHeight(), kPlotLeft, kPlotTop, width());
    for (size_t k = 0; k < An_.size(); ++k) {
        An_[k]->setVisible(shown[k]);
        if (shown[k]) An_[k]->move(whole(places[k].left), whole(places[k].top));
    }
    if (std::none_of(shown.begin(), shown.end(), [](bool b) { return b; })) ws.AnalysOn = kFalse;
}

// ---- inverse colours, snapshot ----

void frmTime::Invert() {
    auto inv = views::InvertColorText(cs().st.Time_BackColor);
    if (!inv) return;
    cs().ws.CursorInvColor = *inv;
    cursors_->setColor(QColor::fromRgb(views::rgbOfColorText(*inv)));
}

void frmTime::InvertText() {
    if (auto inv = views::InvertColorText(cs().st.Time_BackColor)) cs().ws.InvColor = *inv;
}

QImage frmTime::PrintNu() { return views::PrintNu(this); }

// ---- trace scrolling ----

void frmTime::HS_Change(int value) {
    // While the player plays the bar is its own; the next step puts it back on the trace.
    if (PlayLoops() > 0) return;
    // The new trace's spectrum-computed notice has the cursors read it.
    ScrollNu(value);
    // A step refused (a reader at work) leaves the trace where it was, and the bar with it.
    if (HS_->value() != cs().ct.CurTrace) setBar(cs().ct.CurTrace);
}

// The step to position p; this window, like every open view, follows it when it is computed.
void frmTime::ScrollNu(int p) {
    try {
        StepTo(p, StepKind::Scroll);
    } catch (const std::exception&) {   // a step that fails leaves the current trace
    }
}

void frmTime::setBar(int32_t position) {
    const QSignalBlocker guard(HS_);   // a bar set to follow a step is no step of its own
    HS_->setValue(position);
}

void frmTime::TimerDraw() {
    const int32_t cur = cs().ct.CurTrace;
    setBar(cur == 0 ? 0 : std::min(cur, HS_->maximum()));
    Draw();
}

void frmTime::FollowStep(const StepReport& s) {
    auto& c = cs();
    switch (s.kind) {
    case StepKind::Scroll:
        setBar(c.ct.CurTrace);
        Draw();
        break;
    case StepKind::Play:
    case StepKind::First: TimerDraw(); break;
    case StepKind::End: {
        // The bar goes to its end as under the user's hand: a bar already there stays as it is,
        // and one whose end is not the trace computed steps there.
        if (HS_->value() == HS_->maximum()) break;
        const int end = HS_->maximum();
        setBar(end);
        if (end != c.ct.CurTrace) StepTo(end, StepKind::Scroll);
        else Draw();
        break;
    }
    case StepKind::Filter: Draw(); break;
    case StepKind::Gain:
        // The amplified trace: the plot cleared, the vertical scale, the trace and the cursors.
        picGraph_->setBackColor(colorOf(c.st.Time_BackColor));
        CountAmpl();
        Draw();
        if (c.ws.CursorOn == kTrue) cursors_->Kursor();
        break;
    case StepKind::Reload:
        // Started again; with its settings applied, in them (see Settings).
        if (s.concerns(View::Oscope)) picGraph_->setBackColor(colorOf(c.st.Time_BackColor));
        UpdateTime();
        if (s.concerns(View::Oscope) && s.newScale) CountNewAmp();
        break;
    case StepKind::Settings:
        // The O-scope's settings applied: the plot cleared, set up again and drawn, and the
        // amplitude labels of a new vertical scale.
        if (!s.concerns(View::Oscope)) break;
        picGraph_->setBackColor(colorOf(c.st.Time_BackColor));
        UpdateTime();
        if (s.newScale) CountNewAmp();
        break;
    case StepKind::References:
        // The reference slots changed: curves built anew from new data, then grid and trace.
        if (!s.concerns(View::Oscope)) break;
        if (s.refsChanged(RefBuilt)) buildRefs();
        GridLines();
        Draw();
        break;
    case StepKind::Display:
        // A colour or the grid: the plot cleared with its grid (the curve alone for a line
        // colour), the trace drawn, and the cursors in the inverse of a new colour. A flip: the
        // trace drawn the other way up, and the cursors put back on it.
        if (!s.concerns(View::Oscope)) break;
        if (s.displayChanged(DisplayBack | DisplayGrid | DisplayGridOn | DisplayGridOff)) GridLines();
        Draw();
        if (c.ws.CursorOn == kTrue && s.displayChanged(DisplayLine | DisplayBack | DisplayGrid)) Invert();
        if (c.ws.CursorOn == kTrue && s.displayChanged(DisplayFlip)) cursors().Kursor();
        break;
    case StepKind::Span:
    case StepKind::None: break;
    }
}

// ---- dragging labels and cursor lines ----

void frmTime::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    for (const Tick& t : grid_.ticks)
        if (t.shown) p.drawLine(QPointF(t.x1, t.y1), QPointF(t.x2, t.y2));
}

void frmTime::mouseReleaseEvent(QMouseEvent* e) {
    ViewWindow::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton) cursors_->released();
}

bool frmTime::plotMouseEvent(const PlotMouse& m) {
    switch (m.kind) {
    case PlotMouse::Kind::Press: zoom_->mouseDown(m.button, m.pos, zoomView()); break;
    case PlotMouse::Kind::Move: zoom_->mouseMove(m.buttons, m.pos, zoomView()); break;
    case PlotMouse::Kind::Release:
        if (const auto e = zoom_->mouseUp(m.button, layout_)) {
            const auto& ws = cs().ws;
            showZoomAxis(e->startTime, e->endTime);
            if (ws.OscRefOn == kTrue) cutRefsToZoom(e->startTime, e->endTime);
            Draw();
            if (ws.CursorOn == kTrue) cursors_->KursorUpdate();
        }
        break;
    }
    // The plot's own: the window's drop of a dragged line does not see it.
    return true;
}

void frmTime::screenTextPressed(int i, Qt::MouseButton button) {
    ViewWindow::screenTextPressed(i, button);
    if (button == Qt::LeftButton) cursors_->textDragStarted();
}

// ---- the zoom window: its axis and references ----

ZoomView frmTime::zoomView() const {
    // The end time of the window on show, as its right-hand time label reads.
    const auto shownEnd = static_cast<float>(Val(lblX_[10]->text().toStdString()));
    return {layout_, time_.unit.unit, time_.WinSpan, shownEnd, ampPerPix(), units_.unitText};
}

void frmTime::ZoomIn() { zoom_->ZoomIn(zoomView().shownEnd); }

void frmTime::ZoomBack() {
    auto& c = cs();
    const auto e = zoom_->stepBack();
    if (!e) {
        NoZoom();
        c.ws.TimeZoom = kFalse;
        CountTime();
        notices().TimeRangeShown(c.ws.TimeRange);
        return;
    }
    showZoomAxis(e->startTime, e->endTime);
    dec_.XStep = static_cast<float>(SafeDiv(layout_.GraphW, zoom_->ZoomSamples()));
    YPix_ = YPixOf(layout_.GraphH, c.ds.VertRange);
    if (c.ws.OscRefOn == kTrue) cutRefsToZoom(e->startTime, e->endTime);
    Draw();
    if (c.ws.CursorOn == kTrue) cursors_->KursorUpdate();
}

void frmTime::NoZoom() {
    auto& c = cs();
    if (const auto first = zoom_->leaveHistory(c.ds.Sp_Samples)) {
        showZoomAxis(first->startTime, first->endTime);
        decimate(zoom_->ZoomSamples());
        if (c.ws.OscRefOn == kTrue) {
            CreateRef();
            GridLines();
        }
        c.ws.TimeZoom = kFalse;
        if (c.ws.OscRefOn == kTrue) cutRefsToZoom(first->startTime, first->endTime);
        Draw();
    }
    zoom_->showWhole(c.ds.Sp_Samples);
    if (HS_->maximum() > 1) HS_->setEnabled(true);
    notices().OscopeUnzoomed(false);
    if (c.ws.CursorOn == kTrue) cursors_->KursorUpdate();
}

// The time axis, caption, length and time range of a zoom window, told to the status bar.
void frmTime::showZoomAxis(float startTime, float endTime) {
    auto& c = cs();
    const ZoomAxis a = ZoomAxisOf(startTime, endTime, time_.unit.unit);
    time_.labels = a.labels;
    time_.caption = a.caption;
    time_.WinSpan = a.WinSpan;
    time_.TimeRange = c.ws.TimeRange = a.TimeRange;
    showTimeLabels();
    Label1_->setText(QString::fromStdString(a.caption));
    notices().TimeRangeShown(c.ws.TimeRange);
}

// The reference curves cut to the window from startTime to endTime (display unit); the plot
// is cleared for them.
void frmTime::cutRefsToZoom(float startTime, float endTime) {
    ZoomT1_ = Val(NumText(startTime)) * time_.TimeFactor;
    ZoomT2_ = Val(NumText(endTime)) * time_.TimeFactor;
    Ref_Zoom_Flip();
    GridLines();
}

// ---- reference curves ----

namespace {
RefTrace refTrace(int slot) {
    const auto& ws = cs().ws;
    if (slot == 1) return {ws.Osc1Samples, &ws.Osc1Data, ws.Osc1FullScale, ws.Osc1TimeSpan};
    return {ws.Osc2Samples, &ws.Osc2Data, ws.Osc2FullScale, ws.Osc2TimeSpan};
}
Flag& refOn(int slot) { return slot == 1 ? cs().ws.Osc1On : cs().ws.Osc2On; }
} // namespace

void frmTime::CreateRef() {
    buildRefs();
    if (cs().ws.OscRefOn == kTrue) Draw();
}

void frmTime::RefitRefs() {
    const auto& ws = cs().ws;
    if (ws.OscRefOn != kTrue) return;
    buildRefs();
    if (ws.TimeZoom == kTrue && zoom_->history().size() >= 2) Ref_Zoom_Flip();
}

void frmTime::buildRefs() {
    auto& c = cs();
    const RefPlot p{layout_.GraphW, layout_.GraphH, layout_.MidY, c.ds.Sp_Samples};
    for (int slot = 1; slot <= 2; ++slot) {
        if (refOn(slot) != kTrue) continue;
        const RefTrace r = refTrace(slot);
        float& scale = refScale_[static_cast<size_t>(slot - 1)];
        scale = RefScale(r, c.ds.VertRange, c.ds.FullScale, UnitShown(c.ds), c.ws.VoltRange,
                         VoltsOfFullRange(c.ds, c.ds.Reference), c.ws.BitsRange);
        auto pts = CreateRefPoints(r, c.ws.TimeSpan, p, scale);
        if (!pts) {
            // This slot cannot be laid over the window; the other one still is.
            platform::MsgBox("Reference file does not exist or is invalid", platform::kMsgTitle,
                             platform::MsgIcon::Information);
            refOn(slot) = kFalse;
            continue;
        }
        RefPts(slot) = std::move(*pts);
    }
}

void frmTime::Ref_Zoom_Flip() {
    const auto& c = cs();
    const RefPlot p{layout_.GraphW, layout_.GraphH, layout_.MidY, c.ds.Sp_Samples};
    for (int slot = 1; slot <= 2; ++slot) {
        if (refOn(slot) != kTrue) continue;
        auto pts = ZoomRefPoints(refTrace(slot), ZoomT1_, ZoomT2_, p, refScale_[static_cast<size_t>(slot - 1)]);
        if (pts) RefPts(slot) = std::move(*pts);
    }
}

// ---- the one window ----

frmTime* oscopeWindow() { return instance().data(); }

frmTime* LoadOscope() { return views::loadView(instance(), {kDesignWidth, kDesignHeight}); }

void ShowOscope() { views::showView(instance(), {kDesignWidth, kDesignHeight}); }

QWidget* frmTime::textPlot() const { return picGraph_; }

} // namespace tq::oscope
