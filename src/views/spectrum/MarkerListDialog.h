#pragma once
// The marker list "Markers": a small tool window beside the Spectrum window while markers are
// on. It holds the marker table (one entry per marker, in the order they were placed) and
// lists each marker's number, frequency, level and the frequency step from the marker
// before, in the unit of the column titles. Clicking a row selects that marker (its circle
// shows on the plot); the right button asks for the main window's "Delete Marker" menu.
// Closing the window (also by Esc) removes every marker. It is a tool window: it takes the
// keyboard when it opens, and each column shows its numbers with one number of decimals.
#include <QDialog>
#include <QPointer>
#include <array>
#include <string>
#include <vector>

#include "views/spectrum/SpectrumMarkers.h"

class QTreeWidget;

namespace tq::spectrum {

class frmFFT_A;
void NoMarkers(frmFFT_A* view);

class dlgMarkers : public QDialog {
    Q_OBJECT
public:
    // `view`: the Spectrum window whose markers the list shows (null: none).
    dlgMarkers(QWidget* owner, frmFFT_A* view);
    ~dlgMarkers() override;

    // The column titles anew (from FrUnit and the amplitude axis); the rows emptied.
    void LoadList();
    // One visible row: the number, then the frequency, level and step texts.
    void AddListItem(int nr, const std::string& freq, const std::string& level, const std::string& delta);
    // Every row anew from the table.
    void UpdateList();
    // Appends the entry of a marker just placed and its row (the level as the placement shows
    // it, the step of a placement); the titles follow FrUnit when its unit changed.
    void AddPlaced(const MarkerEntry& e, const std::string& levelShown);

    std::vector<MarkerEntry>& table() { return table_; }
    QTreeWidget* List() const { return List_; }
    // The unit of the frequency columns as their titles show it.
    const std::string& unit() const { return unit_; }

protected:
    void resizeEvent(QResizeEvent*) override;
    void closeEvent(QCloseEvent*) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void reject() override;   // Esc closes the list

private:
    void Form_Resize();
    void rowClicked(int row);
    void showRows();

    QTreeWidget* List_ = nullptr;
    QPointer<frmFFT_A> view_;
    std::vector<MarkerEntry> table_;
    std::vector<std::array<std::string, 4>> rows_;   // the rows' texts as given, before the
                                                      // columns are brought to one form
    std::string frUnit_;    // the FrUnit text the titles were made from
    std::string unit_ = "Hz";
    bool closing_ = false;
    friend void NoMarkers(frmFFT_A* view);
};

// The list while it is open, else null.
dlgMarkers* markerList();

// Edit > Markers switching on: the list shown beside the plot of `view`, placing mode on.
void MarkersOn(frmFFT_A* view);
// Every marker removed and the function off: the crosses of `view` (null: none open) hidden,
// list closed, count 0.
void NoMarkers(frmFFT_A* view);

} // namespace tq::spectrum
