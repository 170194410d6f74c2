/*
 * Keeps the single marker list window and its table of entries. rows_ holds each row's raw texts,
 * and showRows rebuilds the whole widget from them, bringing every numeric column to one number of
 * decimals. AddPlaced appends one marker at a time. UpdateList regenerates every row from table_,
 * and LoadList resets the titles and empties the rows, so LoadList is always followed by
 * UpdateList. Closing the window in any way leads to NoMarkers, which clears the marker settings;
 * closing_ stops the two from calling each other again.
 */
#include "views/spectrum/MarkerListDialog.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>
#include <array>
#include <exception>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "views/common/ViewHost.h"
#include "views/common/ViewRoutines.h"
#include "views/spectrum/SpectrumMarkerSet.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq::spectrum {

namespace {
QPointer<dlgMarkers>& instance() {
    static QPointer<dlgMarkers> w;
    return w;
}

constexpr int kTwips = views::kTwipsPerPixel;
constexpr int kListWidthTw = 3375, kListHeightTw = 2400;
// The min and max heights limit how far the user can resize the window vertically.
constexpr int kListMinHeightTw = 885, kListMaxHeightTw = 4875;
} // namespace

dlgMarkers::dlgMarkers(QWidget* owner, frmFFT_A* view) : QDialog(owner, Qt::Tool), view_(view) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("Markers"));
    resize(kListWidthTw / kTwips, kListHeightTw / kTwips);
    setMinimumHeight(kListMinHeightTw / kTwips);
    setMaximumHeight(kListMaxHeightTw / kTwips);
    List_ = new QTreeWidget(this);
    List_->setAccessibleName(QStringLiteral("Markers"));
    List_->setRootIsDecorated(false);
    List_->setColumnCount(4);
    List_->setSelectionMode(QAbstractItemView::SingleSelection);
    // An item view gets its mouse presses on the viewport, so the filter is installed there to see
    // right clicks.
    List_->viewport()->installEventFilter(this);
    connect(List_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* it, int) { rowClicked(List_->indexOfTopLevelItem(it)); });
    // The list fills the dialog, and resizeEvent keeps it that way.
    List_->setGeometry(0, 0, width(), height());
    LoadList();
}

dlgMarkers::~dlgMarkers() {
    if (instance() == this) instance() = nullptr;
}

void dlgMarkers::LoadList() {
    const auto& c = cs();
    // Remembering the FrUnit text lets AddPlaced notice a change of unit.
    frUnit_ = c.ws.FrUnit;
    unit_ = ListUnit(c.ws.FrUnit);
    const ListHeaders h = MarkerListHeaders(c.ws.FrUnit, c.st.YLinear == kTrue, c.st.ShowdBFS == kTrue);
    List_->clear();
    rows_.clear();
    List_->setHeaderLabels({QString::fromStdString(h.nr), QString::fromStdString(h.f),
                            QString::fromStdString(h.p), QString::fromStdString(h.df)});
    const double w = List_->width();
    // At a list width of 200 these give 20, 60, 60 and 68 pixels.
    const double share[] = {0.1, 0.3, 0.3, 0.34};
    for (int i = 0; i < 4; ++i) List_->setColumnWidth(i, static_cast<int>(w * share[i]));
}

void dlgMarkers::AddListItem(int nr, const std::string& freq, const std::string& level, const std::string& delta) {
    rows_.push_back({std::to_string(nr), freq, level, delta});
    // The whole list is rebuilt on each add, so an earlier row's decimals can change to match the
    // new one.
    showRows();
}

// The rows as they stand, each column with one number of decimal places.
void dlgMarkers::showRows() {
    const int most[4] = {0, kListFreqDecimals, kListLevelDecimals, kListFreqDecimals};
    std::array<std::vector<std::string>, 4> columns;
    for (size_t c = 0; c < 4; ++c) {
        for (const auto& r : rows_) columns[c].push_back(r[c]);
        // Column 0, the marker number, is left as it is, while the others are reduced to one
        // number of decimals within their limit.
        if (c > 0) columns[c] = SameDecimals(columns[c], most[c]);
    }
    // All items are recreated here, so any selection in the list is lost.
    List_->clear();
    for (size_t r = 0; r < rows_.size(); ++r) {
        auto* it = new QTreeWidgetItem(List_);
        for (size_t c = 0; c < 4; ++c) it->setText(static_cast<int>(c), QString::fromStdString(columns[c][r]));
    }
}

void dlgMarkers::UpdateList() {
    // Every row first, then the list shown once (it is rebuilt with every curve drawn).
    rows_.clear();
    for (size_t n = 0; n < table_.size(); ++n)
        rows_.push_back({std::to_string(n + 1), ListFreqText(table_[n].hz, unit_), table_[n].levelText,
                         ListDeltaText(table_, n, unit_, false)});
    showRows();
}

void dlgMarkers::AddPlaced(const MarkerEntry& e, const std::string& levelShown) {
    // The titles follow the unit of the readout the marker was placed with.
    if (cs().ws.FrUnit != frUnit_) {
        // The titles and unit_ are reset and the existing rows redone in the new unit before the
        // new entry is appended.
        LoadList();
        UpdateList();
    }
    table_.push_back(e);
    const size_t n = table_.size() - 1;
    // Here the step flag is true, while UpdateList passes false for the same column.
    AddListItem(static_cast<int>(n + 1), ListFreqText(e.hz, unit_), levelShown, ListDeltaText(table_, n, unit_, true));
}

void dlgMarkers::rowClicked(int row) {
    QTreeWidgetItem* it = List_->topLevelItem(row);
    if (!it) return;
    // The selected marker is the number in the row's first column. toInt gives 0 for text that is
    // not a number.
    cs().ws.SelMarker = static_cast<int16_t>(it->text(0).toInt());
    if (view_) view_->markerSet().ShowSelMarker();
}

void dlgMarkers::Form_Resize() {
    try {
        List_->setGeometry(0, 0, width(), height());
        // A resize also reapplies the column widths through LoadList, so the rows must be rebuilt
        // after it.
        LoadList();
        UpdateList();
    } catch (const std::exception&) {   // the list keeps its rows
    }
}

void dlgMarkers::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Form_Resize();
}

// Esc closes the list, and closing removes every marker through closeEvent.
void dlgMarkers::reject() { close(); }

bool dlgMarkers::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == List_->viewport() && ev->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(ev);
        if (me->button() == Qt::RightButton) {
            const QPoint at = me->globalPosition().toPoint();
            // The position is in screen coordinates. The event is still passed on, so the list
            // also receives the press.
            notices().PopupRequested(PopupMenu::MarkerList, at.x(), at.y());
        }
    }
    return QDialog::eventFilter(obj, ev);
}

void dlgMarkers::closeEvent(QCloseEvent* e) {
    // Marking the close first makes the close inside NoMarkers a no-op for this window.
    if (!closing_) {
        closing_ = true;
        NoMarkers(view_.data());
    }
    e->accept();
}

// ---- the marker function ----

dlgMarkers* markerList() { return instance().data(); }

void MarkersOn(frmFFT_A* w) {
    auto& ws = cs().ws;
    if (!instance()) {
        instance() = new dlgMarkers(views::toolOwner(), w);
        // Without a temp file or a window, the placement gets a null plot.
        if (!cs().ds.TempFile.empty() && w) views::PlaceOverPlot(instance(), w->picFFT());
        else views::PlaceOverPlot(instance(), nullptr);
    }
    // The list takes the keyboard at once, so that Esc closes it and the arrows move in it.
    dlgMarkers* l = instance();
    l->show();
    l->raise();
    l->activateWindow();
    l->List()->setFocus();
    ws.MarkerMode = kTrue;
    if (w) w->Invert();
    // Marker positions restart as one entry at 0.0.
    ws.MarkerPos.assign(1, 0.0);
    ws.MarkersOn = kTrue;
    notices().MarkersSwitched(true);
}

void NoMarkers(frmFFT_A* view) {
    auto& ws = cs().ws;
    ws.MarkerMode = kFalse;
    ws.MarkersOn = kFalse;
    if (view) view->markerSet().ClearMarkers();
    ws.SelMarker = 0;
    notices().MarkersSwitched(false);
    ws.MarkerPos.clear();
    if (dlgMarkers* l = instance()) {
        // The slot is cleared before closing, so a nested call finds no list. closing_ is set
        // first so that closeEvent does not run NoMarkers a second time.
        instance() = nullptr;
        if (!l->closing_) {
            l->closing_ = true;
            l->close();
        }
    }
    ws.MarkerCount = 0;
}

} // namespace tq::spectrum
