#pragma once
// The span dialog "Span setup": a centre frequency and a width, each with its unit, narrow the
// Spectrum window to that band. Apply checks the band against the spectrum's range (one
// message per refusal, nothing taken over) and shows the span; Cancel (also Esc, and the
// close box while no band was applied since it opened) shows the whole axis again. It takes
// the keyboard when it opens and stays open beside the windows until closed.
#include <QDialog>
#include <QPointer>

#include "views/common/DeferredDelete.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tq::spectrum {

class frmFFT_A;

class ZenterFr : public QDialog {
    Q_OBJECT
public:
    // `view`: the Spectrum window the span is shown in (null: none is drawn).
    ZenterFr(QWidget* owner, frmFFT_A* view);
    ~ZenterFr() override;

    void Apply();
    void OK();
    void Cancel();

    QLineEdit* txtCenter = nullptr;
    QLineEdit* txtSp = nullptr;
    QComboBox* Combo1 = nullptr;    // centre unit, a pick list
    QComboBox* Combo2 = nullptr;    // span unit
    QPushButton* Command1 = nullptr;    // Apply
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void closeEvent(QCloseEvent*) override;
    views::DeferredDelete guard_{this};
    void reject() override;         // Esc is Cancel

private:
    void Form_Unload();
    void spanChanged();
    QPointer<frmFFT_A> view_;
    bool SpanApplied_ = false;
    bool appliedHere_ = false;   // a band was applied since the dialog opened
    bool unloaded_ = false;
};

// The dialog while it is open, else null.
ZenterFr* spanDialog();
// View > Span and the Span button: the dialog, modeless, over the plot of `view`.
void ShowSpanDialog(frmFFT_A* view);
// Closes the dialog when it is open.
void CloseSpanDialog();

} // namespace tq::spectrum
