#pragma once
// The vertical scale dialog of the O-scope: the user types the volts per division (the
// O-scope in volts) or the sample units per division (in bits). Apply takes the value and
// redraws the O-scope at the new scale; OK applies (unless Apply already has) and closes;
// Cancel puts back the scale in force when the dialog opened. A value that is not a number,
// is 0 or below, or cannot be held is refused with a message and the dialog stays open.
#include <QDialog>
#include <QPointer>
#include <QPoint>
#include <QRect>

#include "views/oscope/OscopeTools.h"

class QCloseEvent;
class QFrame;
class QLineEdit;
class QPushButton;

namespace tq::oscope {

class frmTime;

// Where a dialog `width` pixels wide opens over a plot (screen pixels): its right edge a
// little right of the plot's right edge (100 twips), its top a little below the plot's top.
QPoint OverPlot(const QRect& plotOnScreen, int width);

class dlgYscale : public QDialog {
    Q_OBJECT
public:
    // `view`: the O-scope window whose scale the dialog sets (null: none is drawn).
    explicit dlgYscale(frmTime* view, QWidget* owner = nullptr);

    QLineEdit* txtRefTime() const { return txtRefTime_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* Command1() const { return apply_; }
    QPushButton* OKButton() const { return ok_; }
    bool ApplyDone() const { return ApplyDone_; }

    // Apply: true when the value was taken.
    bool Apply();

    void reject() override;   // Esc and the Cancel button

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    QPointer<frmTime> view_;
    void OK();
    void Cancel();
    void redrawOscope(bool setUpAgain);

    QFrame* frame_ = nullptr;
    QLineEdit* txtRefTime_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* ok_ = nullptr;
    bool ApplyDone_ = false;
    bool closing_ = false;        // the title bar's close box: neither OK nor Cancel
    VertScale opening_;
};

// View > Vertical Zoom: the dialog shown modally over the O-scope's plot.
void ShowVertScale(QWidget* owner, frmTime* view);

} // namespace tq::oscope
