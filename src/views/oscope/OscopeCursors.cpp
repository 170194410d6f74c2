/*
 * Makes and moves the O-scope's two measurement cursors on the frmTime window. For each cursor the
 * constructor makes a one-pixel line and a 16-pixel tick inside the plot and a handle label on the
 * window, plus three readout labels (one per cursor, then the difference). Kursor shows or hides
 * everything, KursorValue reads one cursor, and ReloadKursor and KursorUpdate redo both. A left
 * press on a handle records the cursor and hands its line to the window's LabelDragger, and
 * released() then reads the trace where it was dropped. KursorIndex_, KursorX_ and KursorY_ are
 * shared scratch state that KursorValue reads, so callers set them first.
 */
#include "views/oscope/OscopeCursors.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "views/common/AxisMaths.h"
#include "views/common/LabelDrag.h"
#include "views/common/PlotCanvas.h"
#include "views/common/ViewRoutines.h"
#include "views/oscope/OscopeWindow.h"

namespace tq::oscope {

namespace {
// The PixelOf result is cut to an int for widget geometry.
int whole(double v) { return static_cast<int>(views::PixelOf(v)); }

// A downward arrow above the plot: the grab handle of a cursor line.
QPixmap handlePicture() {
    // The background is transparent, so only the triangle covers the window behind the handle.
    QPixmap pm(kHandleSize, kHandleSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.setBrush(QColor(0xFF, 0xD7, 0x00));
    // The third corner sits at the bottom middle, so the triangle points down at the line under
    // it.
    const QPointF tri[] = {{1, 1}, {14, 1}, {7.5, 14}};
    p.drawPolygon(tri, 3);
    return pm;
}
} // namespace

OscopeCursors::OscopeCursors(frmTime& w) : QObject(&w), w_(w) {
    views::PlotCanvas* plot = w.picGraph();
    const QPixmap handle = handlePicture();
    for (int i = 0; i < 2; ++i) {
        auto* line = new QWidget(plot);
        line->setAutoFillBackground(true);
        // Lines and ticks let presses through to the plot beneath, so only the handles take
        // presses.
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->hide();
        picK_[static_cast<size_t>(i)] = line;
        auto* tick = new QWidget(plot);
        tick->setAutoFillBackground(true);
        tick->setAttribute(Qt::WA_TransparentForMouseEvents);
        tick->resize(16, 1);
        tick->hide();
        lnKG_[static_cast<size_t>(i)] = tick;
        // The handle belongs to the window, not the plot, because it stands above the plot's top
        // edge.
        auto* h = new QLabel(&w);
        h->setPixmap(handle);
        h->resize(kHandleSize, kHandleSize);
        h->setCursor(Qt::SizeHorCursor);
        h->setAccessibleName(QStringLiteral("Cursor %1").arg(i + 1));
        h->setToolTip(h->accessibleName());
        // Lets eventFilter see presses on this handle.
        h->installEventFilter(this);
        h->hide();
        lblK_[static_cast<size_t>(i)] = h;
    }
    // Readouts 0 and 1 belong to the cursors and readout 2 holds the difference; they are drawn on
    // the plot but never take the mouse.
    for (auto& l : lblMarker1_) {
        l = views::NewViewLabel(plot);
        l->setFont(views::viewFont(9, true));
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void OscopeCursors::setColor(const QColor& inverse) {
    // The Window role colours the auto-filled line and tick widgets. The readouts get the same
    // palette with WindowText added, so their text is drawn in the inverse colour.
    QPalette p;
    p.setColor(QPalette::Window, inverse);
    for (QWidget* w : picK_) w->setPalette(p);
    for (QWidget* w : lnKG_) w->setPalette(p);
    p.setColor(QPalette::WindowText, inverse);
    for (QLabel* l : lblMarker1_) l->setPalette(p);
}

void OscopeCursors::fitHeight(int32_t GraphH) {
    // Each line keeps its column and only its height changes.
    for (QWidget* k : picK_) k->setGeometry(k->x(), 0, 1, GraphH);
}

// What a cursor reads at time t (display unit): the trace's value at that time, between the
// two samples around it, in the units of the amplitude axis (whose top edge, four divisions up,
// stands for VertRange), and the row where the trace stands there.
std::optional<CursorReading> OscopeCursors::readAt(float t) const {
    const auto& c = cs();
    const Layout& l = w_.layout();
    // A fractional sample position. For example, t = 2, TimeFactor = 0.001 and SampleRate = 48000
    // give sample 96.
    const double position = static_cast<double>(t) * w_.timeAxis().TimeFactor * c.ds.SampleRate;
    return ReadTraceAt(c.sp.TimeData, c.ds.Sp_Samples, position, l.MidY, YPixOf(l.GraphH, c.ds.VertRange),
                       SafeDiv(4.0 * w_.AmpDiv(), c.ds.VertRange), c.ws.Flipped != 0, l.GraphH);
}

// Cursor i's line at `column`, its tick at `row` and its handle above the line.
void OscopeCursors::placeCursor(int i, int32_t column, int32_t row) {
    const auto k = static_cast<size_t>(i);
    const views::PlotCanvas* plot = w_.picGraph();
    // The tick is 16 pixels wide and centred on the column, at the trace's row.
    picK_[k]->setGeometry(column, 0, 1, whole(w_.layout().GraphH));
    lnKG_[k]->setGeometry(column - 8, row, 16, 1);
    lnKG_[k]->show();
    // The plot column is moved into window coordinates and the 6-pixel offset centres the handle
    // on the line; its bottom edge meets the plot's top.
    lblK_[k]->move(column + plot->x() - 6, plot->y() - lblK_[k]->height());
}

// The difference readout, and the three readouts placed.
void OscopeCursors::showCursorReadouts(CursorPass pass, bool placementB) {
    const TimeAxis& time = w_.timeAxis();
    lblMarker1_[2]->setText(QString::fromStdString(DiffText(pass, KurTime_[0], KurTime_[1], lblKAmp_[0], lblKAmp_[1],
                                                            w_.lblText(), time.unit.unit, time.unit.exp)));
    // Each readout is fitted to its text first, so CursorReadoutPlaces lays them out by their real
    // widths; the height of readout 0 stands for all three.
    std::array<double, 3> widths{};
    for (size_t i = 0; i < 3; ++i) {
        lblMarker1_[i]->adjustSize();
        widths[i] = lblMarker1_[i]->width();
    }
    const auto places = CursorReadoutPlaces(placementB, w_.layout().GraphW, widths, lblMarker1_[0]->height());
    for (size_t i = 0; i < 3; ++i) lblMarker1_[i]->move(whole(places[i].left), whole(places[i].top));
}

void OscopeCursors::Kursor() {
    auto& c = cs();
    // Any CursorOn value other than kTrue hides everything. The per-cursor readouts are also moved
    // to y = -10, above the plot's top.
    if (c.ws.CursorOn != kTrue) {
        for (size_t i = 0; i < 2; ++i) {
            picK_[i]->hide();
            lblMarker1_[i]->move(lblMarker1_[i]->x(), -10);
            lblMarker1_[i]->hide();
            lnKG_[i]->hide();
            lblK_[i]->hide();
        }
        lblMarker1_[2]->hide();
        return;
    }
    const Layout& l = w_.layout();
    const views::PlotCanvas* plot = w_.picGraph();
    // The default columns: a plot 400 pixels wide puts cursor 1 at column 100 and cursor 2 at
    // column 200.
    const std::array<int32_t, 2> columns{whole(l.GraphW / 4), whole(l.GraphW / 2)};
    lblMarker1_[0]->move(lblMarker1_[0]->x(), 5);
    for (size_t i = 0; i < 2; ++i) {
        picK_[i]->setGeometry(columns[i], 0, 1, whole(l.GraphH));
        picK_[i]->show();
        lblMarker1_[i]->show();
        lblK_[i]->move(columns[i] + plot->x() - 6, plot->y() - lblK_[i]->height());
        lblK_[i]->show();
        // Raised so the handle sits over any other child of the window.
        lblK_[i]->raise();
    }
    for (int i = 0; i < 2; ++i) {
        const int32_t x = picK_[static_cast<size_t>(i)]->x();
        // KursorValue reads the cursor from these two fields and leaves its row in KursorY_, so
        // they must be set before it is called and read after it.
        KursorX_ = x;
        KursorIndex_ = static_cast<int16_t>(i);
        KursorValue();
        placeCursor(i, x, KursorY_);
    }
    lblMarker1_[2]->show();
}

// The readout of cursor KursorIndex at column KursorX, where the trace stands at that time
// (its row into KursorY), its stored time, and the difference readout.
void OscopeCursors::KursorValue() {
    const auto& c = cs();
    const Layout& l = w_.layout();
    const TimeAxis& time = w_.timeAxis();
    const auto i = static_cast<size_t>(KursorIndex_);
    // The column becomes a time. For example, with ZoomStart 0, WinSpan 10 and GraphW 400, column
    // 100 gives t = 2.5. A zero width gives ZoomStart through SafeDiv.
    const float t = c.ws.ZoomStart + static_cast<float>(SafeDiv(static_cast<double>(KursorX_) * time.WinSpan, l.GraphW));
    const std::optional<CursorReading> r = readAt(t);
    // When there is no reading, KursorY_ keeps its last row and the amplitude is taken from that
    // row through AmpAtRow.
    if (r) KursorY_ = r->row;
    const float a = r ? r->amp : AmpAtRow(l.MidY, static_cast<float>(KursorY_), w_.ampPerPix());
    lblKAmp_[i] = AmpText(a, UnitShown(c.ds));
    // The stored time is what ReloadKursor later uses to put the line back under a new zoom.
    storedTime_[i] = t;
    KurTime_[i] = FormatNum(t, "0.00");
    lblMarker1_[i]->setText(QString::fromStdString(
        CursorText(static_cast<int>(i) + 1, lblKAmp_[i], w_.lblText(), KurTime_[i], time.unit.unit)));
    lblMarker1_[i]->show();
    showCursorReadouts(CursorPass::Value, false);
}

void OscopeCursors::ReloadKursor() {
    const auto& c = cs();
    const Layout& l = w_.layout();
    const TimeAxis& time = w_.timeAxis();
    // All three readouts are cleared before both cursors are written again.
    for (QLabel* m : lblMarker1_) m->clear();
    for (int i = 0; i < 2; ++i) {
        const auto k = static_cast<size_t>(i);
        // ReloadColumn turns the stored time back into a column and a time under the current zoom
        // and plot width.
        const CursorColumn col = ReloadColumn(i, storedTime_[k], c.ws.ZoomStart, time.WinSpan, l.GraphW);
        picK_[k]->move(col.column, 0);
        const std::optional<CursorReading> r = readAt(col.time);
        // KursorY_ carries over between the two cursors, so a failed reading for cursor 2 reuses
        // cursor 1's row.
        if (r) KursorY_ = r->row;
        placeCursor(i, col.column, KursorY_);
        const float a = r ? r->amp : AmpAtRow(l.MidY, static_cast<float>(KursorY_), w_.ampPerPix());
        lblKAmp_[k] = AmpText(a, UnitShown(c.ds));
        KurTime_[k] = FormatNum(col.time, "0.00");
        lblMarker1_[k]->setText(
            QString::fromStdString(CursorText(i + 1, lblKAmp_[k], w_.lblText(), KurTime_[k], time.unit.unit)));
    }
    showCursorReadouts(CursorPass::Reload, false);
}

void OscopeCursors::KursorUpdate() {
    const auto& c = cs();
    const Layout& l = w_.layout();
    const TimeAxis& time = w_.timeAxis();
    for (QLabel* m : lblMarker1_) m->clear();
    // The row starts at 0 for this pass: if cursor 1 has no reading it is placed at row 0, and
    // cursor 2 inherits cursor 1's row when its own reading fails.
    int32_t row = 0;
    for (int i = 0; i < 2; ++i) {
        const auto k = static_cast<size_t>(i);
        const int32_t x = picK_[k]->x();
        const float t = c.ws.ZoomStart + static_cast<float>(SafeDiv(static_cast<double>(x) * time.WinSpan, l.GraphW));
        const std::optional<CursorReading> r = readAt(t);
        if (r) row = r->row;
        placeCursor(i, x, row);
        const float a = r ? r->amp : AmpAtRow(l.MidY, static_cast<float>(row), w_.ampPerPix());
        KurTime_[k] = FormatNum(t, "0.00");
        // The amplitude is shown as a plain two-decimal number, and the readouts use placementB
        // below.
        lblKAmp_[k] = FormatNum(a, "0.00");
        lblMarker1_[k]->setText(
            QString::fromStdString(CursorText(i + 1, lblKAmp_[k], w_.lblText(), KurTime_[k], time.unit.unit)));
    }
    showCursorReadouts(CursorPass::Update, true);
}

// ---- dragging a line by its handle ----

void OscopeCursors::released() {
    // Acts only after a drag that started on a handle; textDragStarted clears the flag when a
    // screen-text drag takes over.
    if (LineDrag_) lineDropped();
}

// A cursor line has been dropped: it reads the trace at its time, and its tick and handle
// follow it.
void OscopeCursors::lineDropped() {
    // KursorIndex_ was set by the handle press in eventFilter.
    const size_t i = static_cast<size_t>(KursorIndex_);
    const int32_t x = picK_[i]->x();
    KursorX_ = x;
    KursorValue();
    placeCursor(static_cast<int>(i), x, KursorY_);
}

bool OscopeCursors::eventFilter(QObject* obj, QEvent* ev) {
    // Only presses are handled here; every other event passes on unchanged.
    if (ev->type() != QEvent::MouseButtonPress) return QObject::eventFilter(obj, ev);
    auto* me = static_cast<QMouseEvent*>(ev);
    for (int i = 0; i < 2; ++i) {
        if (obj != lblK_[static_cast<size_t>(i)]) continue;
        KursorIndex_ = static_cast<int16_t>(i);
        // A press with any other button only selects the cursor: it is consumed and starts no
        // drag.
        if (me->button() != Qt::LeftButton) return true;
        LineDrag_ = true;
        cs().ws.TextIndex = static_cast<int16_t>(i);
        // The drag starts from the press's global position and moves the cursor's line, not the
        // handle.
        w_.dragger()->beginLine(picK_[static_cast<size_t>(i)], me->globalPosition().toPoint());
        return true;
    }
    return QObject::eventFilter(obj, ev);
}

} // namespace tq::oscope
