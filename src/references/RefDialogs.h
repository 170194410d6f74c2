#pragma once
// The three reference dialogs, each with two slots chosen by option buttons and shown by
// check boxes, the buttons Set, Delete, Load, Save and Color, a colour swatch, OK and Cancel:
//   dlgRef    the Spectrum window's references (.pns), with the Info buttons of the slots
//   TimeRef   the O-scope window's references (.pno)
//   PhasaRef  the Phase window's references (.pnp)
// Each is modeless, owned by the main window, created on first use and destroyed when closed,
// and opens over the top right corner of its view's plot. The slots live in the shared state
// (RefStore.h); a change of them is a trace step of kind References (engine/TraceStep), which
// the view concerned answers by drawing them.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "core/Codes.h"
#include "core/CommonSettings.h"
#include "references/RefStore.h"
#include "views/common/DeferredDelete.h"
#include "views/common/OverPlot.h"

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

namespace tq::refs {

// Where a dialog opens over a view's plot (shared with the other dialogs that do so).
using views::OverPlot;
using views::PlotPlace;
using views::TwipsPoint;

// The reference colour picker ("Reference Color"): six swatches, OK and Cancel, shown modal
// over the plot of the view in front (ActiveView) while that view is open. `main` is the main
// window, from whose corner the place is measured. Leaves its choice in ChosenRefColor ("" for
// nothing to change; the close box counts as Cancel) and returns it.
std::string PickRefColor(QWidget* main);

// The band filter switched off with the steps of its own Cancel (the engine's BandFilterOff: a
// Filter step, which the Spectrum window and the O-scope follow), and the main window told (its FFT filter check mark and toolbar button follow). Nothing happens while the
// filter is off.
void BandFilterOffSteps();

// What the three dialogs share: the controls and their places, the slot selection, the colour
// swatch, the placement over the view's plot, the buttons' wiring, Save and Color.
class RefDialog : public QDialog {
    Q_OBJECT
public:
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QFrame* Frame = nullptr;
    QRadioButton* optLine[2] = {nullptr, nullptr};
    QPushButton* cmdSet = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdLoad = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdColor = nullptr;
    QLabel* Label1 = nullptr;               // the selected slot's colour
    QPushButton* Command1 = nullptr;        // Cancel
    QPushButton* OKButton = nullptr;

    // The slot of the selected option button (1 or 2).
    int selectedSlot() const;
    bool checked(int slot) const;

    // The buttons. Set returns false when it could not write the slot's working file.
    virtual bool Set() = 0;
    virtual void Load() = 0;
    virtual void Delete() = 0;
    virtual void OK() = 0;
    virtual void Cancel() { close(); }
    // Set, then the selected slot's working file copied to a file the user names.
    void Save();
    // The reference colour picker; a chosen colour becomes the selected slot's and is saved.
    void Color();

protected:
    struct Design {
        const char* objectName;
        RefKind kind;
        View view;
        int width, height;                  // client size, twips
        int check1Left, check2Left, checkTop;
        int frameTop, frameHeight;
        int colorTop;                       // Color and the swatch, in the frame
        int buttonsTop;                     // Cancel and OK
    };
    RefDialog(QWidget* owner, const Design& d);

    // A box or option set by the program: its click behaviour runs when its state changes.
    void setChecked(int slot, bool on);
    void selectOption(int slot);
    void setSwatch(const std::string& colour);
    // Opens over the plot of the dialog's view.
    void placeOverPlot();
    // The user's file for Load; empty when the dialog is cancelled.
    std::optional<std::string> chooseLoad() const;
    // Delete of the O-scope and Phase dialogs: the selected slot hidden and its box unchecked;
    // with both boxes unchecked both slots are hidden and the display switched off.
    void hideSelected(Flag& on1, Flag& on2, Flag& display);

    // The click behaviour of the controls and the closing, as each dialog has them.
    virtual void CheckClick(int slot, bool on) = 0;
    virtual void OptionClick(int slot) = 0;
    virtual void Form_Unload() = 0;
    // The colour of a slot, and the redraw after it changed.
    virtual std::string& slotColor(int slot) = 0;
    virtual void colorChanged() = 0;

    void closeEvent(QCloseEvent* e) override;

    RefKind kind_;
    View view_;

    views::DeferredDelete guard_{this};

private:
    bool unloaded_ = false;
};

// ---- Spectrum references ------------------------------------------------------------------
class dlgRef : public RefDialog {
    Q_OBJECT
public:
    explicit dlgRef(QWidget* owner);
    QPushButton* cmdInfo[2] = {nullptr, nullptr};

    bool Set() override;
    void Load() override;
    void Delete() override;
    void OK() override;
    void Info(int slot);

private:
    void Form_Load();
    void Form_Unload() override;
    void CheckClick(int slot, bool on) override;
    void OptionClick(int slot) override;
    std::string& slotColor(int slot) override;
    void colorChanged() override;
    bool ReadRef(int slot);
    void RefFromChecks();
    void ApplyRef();
};

// ---- O-scope references -------------------------------------------------------------------
class TimeRef : public RefDialog {
    Q_OBJECT
public:
    explicit TimeRef(QWidget* owner);

    bool Set() override;
    void Load() override;
    void Delete() override;
    void OK() override;
    void Cancel() override;

private:
    void Form_Load();
    void Form_Unload() override;
    void CheckClick(int slot, bool on) override;
    void OptionClick(int slot) override;
    std::string& slotColor(int slot) override;
    void colorChanged() override;
    void LoadOscRefs();
    void redraw();
};

// ---- Phase references ---------------------------------------------------------------------
class PhasaRef : public RefDialog {
    Q_OBJECT
public:
    explicit PhasaRef(QWidget* owner);

    bool Set() override;
    void Load() override;
    void Delete() override;
    void OK() override;

private:
    void Form_Load();
    void Form_Unload() override;
    void CheckClick(int slot, bool on) override;
    void OptionClick(int slot) override;
    std::string& slotColor(int slot) override;
    void colorChanged() override;
    void LoadPhRefs();
};

// The dialog of a view while it is open, else null.
dlgRef* refSpectrumDialog();
TimeRef* refOscopeDialog();
PhasaRef* refPhaseDialog();
// Shows the dialog modeless (created when it is closed, brought to the front when open).
dlgRef* ShowRefSpectrum(QWidget* owner);
TimeRef* ShowRefOscope(QWidget* owner);
PhasaRef* ShowRefPhase(QWidget* owner);

} // namespace tq::refs
