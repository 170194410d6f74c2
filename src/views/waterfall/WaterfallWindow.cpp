#include "views/waterfall/WaterfallWindow.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "core/Notices.h"
#include "engine/TraceStep.h"
#include "platform/Ui.h"
#include "views/common/InvertLines.h"
#include "views/common/LabelDrag.h"
#include "views/common/TraceBarKeys.h"
#include "views/common/ViewRoutines.h"
#include "views/waterfall/PaletteBitmaps.h"
#include "views/waterfall/PaletteDialog.h"
#include "import/PaletteFile.h"
#include "views/waterfall/WaterfallAxes.h"

namespace tq::waterfall {

namespace {
constexpr QRgb kWhite = 0xFFFFFFu;
// picText: the caption box left of the plot.
constexpr int kCaptionWidth = 17;
constexpr int kCaptionHeight = 200;
const char* const kTitle = "Tolmarquesta\u00ae VELD";

int whole(double v) { return static_cast<int>(views::PixelOf(v)); }

ColourTable tableOf(const PalColours& p) {
    ColourTable t{};
    for (size_t i = 0; i < 256; ++i) t[i] = qRgb(p[i].r, p[i].g, p[i].b);
    return t;
}

// The palette's colours; a palette that falls back to grey is said once.
PalColours paletteOf(const std::string& path) {
    import::PalRead r = import::ReadPalette(path);
    if (r.report)
        platform::MsgBox(import::PalFallbackMessage(path, r.status), kTitle, platform::MsgIcon::Information);
    return r.colours;
}

// The window has loaded or come to the front (ActiveView is set): its toolbar, menus and
// status texts.
void tellActive(View kind) { notices().ViewActivated(kind); }
} // namespace

// ---- the colour-scale bar ----

LegendBar::LegendBar(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("Colour scale"));
}

void LegendBar::setPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void LegendBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!picture_.isNull()) p.drawImage(rect().adjusted(1, 1, -1, -1), picture_);
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- the window ----

WaterfallWindow::WaterfallWindow(View kind, const QString& caption, int axisLabels, int readouts)
    : ViewWindow(kind, caption) {
    // In front, the window takes the keys: the trace keys step the trace as on a trace bar.
    setFocusPolicy(Qt::StrongFocus);
    picOriginal_ = new views::PlotCanvas(this, kPlotBorder);
    picOriginal_->setAccessibleName(QStringLiteral("Waterfall plot"));
    picOriginal_->setBackColor(kWhite);
    watchPlot();
    picText_ = new views::PlotCanvas(this, 0);
    picText_->setOuterGeometry(kCaptionLeft, 0, kCaptionWidth, kCaptionHeight);
    picText_->setAccessibleName(QStringLiteral("Trace "));
    imgPal_ = new LegendBar(this);
    for (QLabel** l : {&lblTopScan_, &lblBottenScan_}) {
        *l = makeLabel(this);
        (*l)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        (*l)->resize(kTraceLabelWidth, kTraceLabelHeight);
        (*l)->setText(QStringLiteral("0"));
        (*l)->show();
    }
    lblTopScan_->setAccessibleName(QStringLiteral("Top trace"));
    lblBottenScan_->setAccessibleName(QStringLiteral("Bottom trace"));
    lblSX_ = makeLabel(this);
    lblSX_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblSX_->show();
    for (auto& l : lblSText_) {
        l = makeLabel(picOriginal_);
        watchScreenText(l);
    }
    for (int i = 0; i < axisLabels; ++i) lblX_.push_back(makeLabel(this));
    for (int i = 0; i <= readouts; ++i) {
        readouts_.push_back(makeLabel(this));
        views::MarkTransient(readouts_.back());   // shown while the left button is held
    }
    readouts_[0]->setAccessibleName(QStringLiteral("Trace at the cursor"));
    crosshair_ = new views::InvertLines(picOriginal_, 2);
    // Every trace step, whoever asked for it: the row of the position reached (none for a step
    // to the same position), or the player's fresh start at the first or the last position.
    stepped_ = notices().SpectrumComputed.answer([this](const StepReport& s) {
        if (!loaded_ || !shownKind()) return;
        followTraces();
        switch (s.kind) {
        case StepKind::Scroll:
        case StepKind::Play:
            if (s.moved()) ScrallBScan();
            break;
        case StepKind::First: PlayerFirst(); break;
        case StepKind::End: PlayerEnd(); break;
        case StepKind::Reload:
            // The row of a reload that moved, then the rows starting again; with the Options
            // applied, their palette. The start again they may ask for is this one (the time
            // waterfall has followed a new length above).
            if (s.moved()) ScrallBScan();
            ReDrawBscan();
            if (s.concerns(this->kind())) TakePalette();
            break;
        case StepKind::Settings:
            // The Options applied: the window starts again where they ask, then takes the
            // palette PalPath.
            if (!s.concerns(this->kind())) break;
            if (s.restart) startAgain();
            TakePalette();
            break;
        default: break;
        }
    });
    // Before the player moves: the row colours of the palette in use; before a forward play,
    // rows that are out of step start again.
    playerActs_ = notices().PlayerActs.answer([this](PlayerAct a) {
        if (!loaded_ || !shownKind()) return;
        if (a == PlayerAct::Rew) DrawBMP();
        if (a == PlayerAct::Fwd) PlayerForward();
    });
}

WaterfallWindow::~WaterfallWindow() = default;

bool WaterfallWindow::shownKind() const {
    const WaterfallKind shown = cs().st.BscanShow;
    return openFlag() == kTrue &&
           (kind() == View::FreqWaterfall ? shown == WaterfallKind::Frequency : shown == WaterfallKind::Time);
}

Flag& WaterfallWindow::openFlag() const {
    auto& ws = cs().ws;
    return kind() == View::FreqWaterfall ? ws.BscanOpen : ws.BscanTimeOpen;
}

void WaterfallWindow::placeLabel(QLabel* l, const std::string& text, double left, double top, double width) {
    ViewWindow::placeLabel(l, text, left, top, width);
}

// ---- lifecycle ----

void WaterfallWindow::Form_Load() {
    auto& c = cs();
    c.ws.ActiveView = kind();
    tellActive(kind());
    openFlag() = kTrue;
    tellActive(kind());
    rows_.load(c.ct.CurTrace, 0);
    // The legend in the palette in use, and the rows in the same colours.
    c.ws.PalChosen = import::PaletteFilePath(c.st.PalAd);
    DrawBMP_pal();
    views::ShowY_text(picText_->image(), "Trace ");
    picText_->update();
    loadKind();
    DrawBMP();
    tellEngine();
    loaded_ = true;
}

void WaterfallWindow::Form_Activate() {
    cs().ws.ActiveView = kind();
    tellActive(kind());
}

void WaterfallWindow::Form_Unload() {
    try {
        openFlag() = kFalse;
        unloadKind();
        notices().ViewClosed(kind());
    } catch (const std::exception&) {   // closing goes on whatever failed: the window still goes
    }
}

void WaterfallWindow::Form_Resize() {
    if (!loaded_) return;
    try {
        auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
        const bool minimized = sub ? sub->isMinimized() : isMinimized();
        const QSize o = outerSize();
        const Layout l = LayoutOnResize(o.width() * 15, o.height() * 15, minimized, kind() == View::TimeWaterfall);
        // A window too small for a plot keeps its rows until it is enlarged.
        if (!l.usable()) return;
        const QImage before = picOriginal_->image().copy();
        const RowCounters was = rows_;
        layout_ = l;
        picOriginal_->setOuterGeometry(whole(l.plotLeft), whole(l.plotTop), l.PlotW, l.PlotH);
        imgPal_->setGeometry(whole(l.barLeft), whole(l.barTop), kBarWidth, whole(l.barHeight));
        lblSX_->setGeometry(whole(l.plotLeft), whole(l.sxTop), l.PlotW, static_cast<int>(std::ceil(labelHeight())));
        ticks_.clear();
        for (double y : {l.traceTickTop, l.traceTickBottom})
            ticks_.push_back({l.traceTickX1, y, l.traceTickX2, y, true});
        lblTopScan_->move(whole(l.traceLabelLeft), whole(l.traceTickTop - lblBottenScan_->height() / 2.0));
        lblBottenScan_->move(whole(l.traceLabelLeft), whole(l.traceTickBottom - lblBottenScan_->height() / 2.0));
        picText_->move(kCaptionLeft, whole(l.plotTop + l.plotHeight / 2 - picText_->height() / 2.0));
        rows_.resize(picOriginal_->innerHeight());
        DrawBMP();
        layoutKind();
        keepRows(before, was);
        showCounters();
        tellEngine();
        update();
    } catch (const std::exception&) {   // a failed layout keeps what the window shows
    }
}

// ---- palette and legend ----

void WaterfallWindow::DrawBMP() { colours_ = tableOf(paletteOf(cs().ws.PalPath)); }

void WaterfallWindow::DrawBMP_pal() {
    auto& ws = cs().ws;
    ws.PalPath = ws.PalChosen;
    const PalColours colours = paletteOf(ws.PalPath);
    // The bar shows the legend as written; when the file cannot be written it shows the same
    // picture made here.
    WriteLegendBitmap(LegendBitmapPath(), colours);
    const std::vector<uint8_t> bytes = LegendBitmap(colours);
    imgPal_->setPicture(QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP"));
}

void WaterfallWindow::ReloadLegend() {
    QImage legend(QString::fromStdString(LegendBitmapPath()), "BMP");
    if (!legend.isNull()) imgPal_->setPicture(legend);
}

void WaterfallWindow::TakePalette() {
    ++paletteCount_;
    DrawBMP();
    DrawBMP_palette();
    ReloadLegend();
}

// ---- rows ----

void WaterfallWindow::fillWhite(QImage& img) { img.fill(kWhite); }

void WaterfallWindow::drawRow(QImage& img, int32_t y, const uint8_t* row, size_t size) {
    const int32_t n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(std::max(rowWidth(), 0)), size));
    if (y < 0 || y >= img.height() || img.width() <= 0) return;
    auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
    if (n <= 0) {
        std::fill(out, out + img.width(), 0xFF000000u | kWhite);
        return;
    }
    if (!stretcher_ || stretcher_->from() != n || stretcher_->to() != img.width() || stretcher_->mode() != stretch())
        stretcher_ = std::make_unique<RowStretcher>(n, img.width(), stretch());
    (*stretcher_)(row, colours_, out);
    for (int x = 0; x < img.width(); ++x) out[x] |= 0xFF000000u;
}

void WaterfallWindow::applyStep(const RowStep& s, const std::vector<uint8_t>& row) {
    QImage& img = picOriginal_->image();
    const int h = img.height();
    if (s.clearFirst) fillWhite(img);
    if (h > 0 && s.shift != 0) {
        const qsizetype bpl = img.bytesPerLine();
        uchar* bits = img.bits();
        if (s.shift > 0) std::memmove(bits + bpl, bits, size_t(bpl) * size_t(h - 1));
        else std::memmove(bits, bits + bpl, size_t(bpl) * size_t(h - 1));
    }
    switch (s.draw) {
    case RowDraw::Top: drawRow(img, 0, row.data(), row.size()); break;
    case RowDraw::Bottom: drawRow(img, h - 1, row.data(), row.size()); break;
    case RowDraw::White: drawRow(img, h - 1, nullptr, 0); break;
    case RowDraw::None: break;
    }
    if (s.clearAfter) fillWhite(img);
    picOriginal_->update();
}

void WaterfallWindow::ScrallBScan() {
    if (!loaded_ || !layout_.usable()) return;
    ++drawCount_;
    auto& c = cs();
    RowStep s;
    std::vector<uint8_t> row;
    if (c.sp.ScrollBack) {
        s = rows_.backward();
        if (s.draw == RowDraw::Bottom && !enteringRow(s.position, row)) s.draw = RowDraw::White;
    } else {
        s = rows_.forward(c.ct.CurTrace);
        row = currentRow();
    }
    applyStep(s, row);
    showCounters();
    tellEngine();
}

void WaterfallWindow::BackFram() {
    fillWhite(picOriginal_->image());
    picOriginal_->update();
    rows_.restart(cs().ct.CurTrace);
    showCounters();
    tellEngine();
}

void WaterfallWindow::PlayerFirst() {
    ++drawCount_;
    DrawBMP();
    fillWhite(picOriginal_->image());
    picOriginal_->update();
    rows_.first();
    showCounters();
    tellEngine();
}

void WaterfallWindow::PlayerEnd() {
    ++drawCount_;
    DrawBMP();
    fillWhite(picOriginal_->image());
    picOriginal_->update();
    rows_.end(cs().ct.ScrollMax);
    showCounters();
    tellEngine();
}

void WaterfallWindow::PlayerForward() {
    DrawBMP();
    if (rows_.rows() > rows_.ScanHeight) BackFram();
}

void WaterfallWindow::showCounters() {
    lblTopScan_->setText(QString::fromStdString(rows_.topText()));
    lblBottenScan_->setText(QString::fromStdString(rows_.bottomText()));
    lblBottenScan_->setVisible(rows_.bottomShown());
}

QImage WaterfallWindow::PrintNu() { return views::PrintNu(this); }

// ---- axis ----

void WaterfallWindow::showAxis(const std::vector<views::AxisLabel>& labels,
                               const std::vector<views::Tick>& ticks, const std::string& caption) {
    for (size_t i = 0; i < lblX_.size(); ++i) {
        QLabel* l = lblX_[i];
        if (i >= labels.size() || !labels[i].shown) {
            l->hide();
            continue;
        }
        const views::AxisLabel& a = labels[i];
        placeLabel(l, a.text, a.left, a.top, a.width);
        l->show();
    }
    axisTicks_.assign(ticks.begin(), ticks.begin() + std::min(ticks.size(), lblX_.size()));
    lblSX_->setText(QString::fromStdString(caption));
    update();
}

// ---- crosshair and readouts ----

void WaterfallWindow::plotMouseDown(Qt::MouseButtons buttons, QPointF pos) { plotMouse(buttons, pos, false); }
void WaterfallWindow::plotMouseMove(Qt::MouseButtons buttons, QPointF pos) { plotMouse(buttons, pos, true); }

void WaterfallWindow::plotMouse(Qt::MouseButtons buttons, QPointF pos, bool move) {
    CursorX_ = static_cast<float>(pos.x());
    if (buttons != Qt::LeftButton || !layout_.usable()) return;
    const int x = whole(pos.x()), y = whole(pos.y());
    crosshair_->setLine(0, QLine(0, y, layout_.PlotW, y));
    crosshair_->setLine(1, QLine(x, 0, x, layout_.PlotH));
    crosshair_->setLineVisible(0, true);
    crosshair_->setLineVisible(1, true);
    // The row under the mouse shows a position only where the plot holds one; trace 0 never
    // gets a readout.
    const std::optional<int32_t> p = rows_.positionAt(y);
    const bool inside = CursorX_ > 0 && CursorX_ < static_cast<float>(picOriginal_->innerWidth());
    if (p && (!move || inside)) {
        showReadouts(*p);
    } else if (move || kind() == View::TimeWaterfall) {
        // Off the plot's columns or rows: the captions go, the labels stay as they were.
        for (QLabel* l : readouts_) l->setText(QString());
    }
}

void WaterfallWindow::showReadouts(int32_t position) {
    std::vector<std::string> texts{TraceReadout(position)};
    for (std::string& t : readoutTexts(position, CursorX_)) texts.push_back(std::move(t));
    std::vector<double> widths;
    for (size_t i = 0; i < readouts_.size(); ++i) {
        const std::string& t = i < texts.size() ? texts[i] : std::string();
        widths.push_back(labelWidth()(t));
    }
    const std::vector<double> lefts = ReadoutLefts(layout_, widths);
    const double top = layout_.plotTop - labelHeight() - 2;
    for (size_t i = 0; i < readouts_.size(); ++i) {
        placeLabel(readouts_[i], i < texts.size() ? texts[i] : std::string(), lefts[i], top, widths[i]);
        readouts_[i]->show();
    }
}

void WaterfallWindow::plotMouseUp() {
    crosshair_->setLineVisible(0, false);
    crosshair_->setLineVisible(1, false);
    for (QLabel* l : readouts_) l->hide();
}

// ---- events ----

void WaterfallWindow::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    for (const auto* list : {&ticks_, &axisTicks_})
        for (const views::Tick& t : *list)
            if (t.shown) p.drawLine(QPointF(t.x1, t.y1), QPointF(t.x2, t.y2));
}

bool WaterfallWindow::plotMouseEvent(const PlotMouse& m) {
    // A press reports the button pressed, a move the buttons held.
    switch (m.kind) {
    case PlotMouse::Kind::Move: plotMouseMove(m.buttons, m.pos); break;
    case PlotMouse::Kind::Press: plotMouseDown(Qt::MouseButtons(m.button), m.pos); break;
    case PlotMouse::Kind::Release: plotMouseUp(); break;
    }
    return false;
}

void WaterfallWindow::keyPressEvent(QKeyEvent* e) {
    const auto& c = cs();
    const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const std::optional<int32_t> to =
        loaded_ && plain ? views::TraceKeyPosition(e->key(), c.ct.CurTrace, c.ct.ScrollMax) : std::nullopt;
    if (!to) {
        ViewWindow::keyPressEvent(e);
        return;
    }
    e->accept();
    // While the player plays the traces are its own, as a trace bar's are.
    if (PlayLoops() == 0 && *to != c.ct.CurTrace) StepTo(*to, StepKind::Scroll);
}

} // namespace tq::waterfall
