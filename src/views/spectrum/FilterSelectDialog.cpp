/*
 * Shows the suggested band-filter corners as three bold labels, centre frequency, HP and LP, taken
 * from a GprTexts. The labels sit stacked on a white boxed panel with navy text, and an OK button
 * accepts the dialog. ShowGprFilter builds the texts from GPRFilter() and runs the dialog modally.
 */
#include "views/spectrum/FilterSelectDialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "views/common/ToolDialog.h"
#include "views/common/ViewRoutines.h"
#include "views/spectrum/ToolViews.h"

namespace tq::spectrum {

using views::twipsRect;

dlgFilterSel::dlgFilterSel(QWidget* owner, const GprTexts& t, frmFFT_A* view)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("dlgFilterSel");
    setWindowTitle(QStringLiteral("GPR Filter Select"));
    setModal(true);
    // In pixels this is 192 by 147, since both divisions come out even.
    setFixedSize(2880 / 15, 2205 / 15);
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    panel->setPalette(pal);
    panel->setGeometry(twipsRect(120, 120, 2640, 1335));
    // Every label has the same left edge, size and font, and only its top changes. The tops 120,
    // 510 and 900 space the rows 390 apart.
    auto label = [panel](const std::string& text, const char* name, int top) {
        auto* l = new QLabel(QString::fromStdString(text), panel);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(views::viewFont(9.75, true));
        l->setGeometry(twipsRect(120, top, 2400, 300));
        return l;
    };
    lblFc = label(t.Fc, "lblFc", 120);
    lblHP = label(t.HP, "lblHP", 510);
    lblLP = label(t.LP, "lblLP", 900);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName("OKButton");
    OKButton->setAccessibleName(QStringLiteral("OK"));
    OKButton->setDefault(true);
    OKButton->setGeometry(twipsRect(960, 1620, 975, 375));
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    PlaceOverSpectrum(this, view);
}

void ShowGprFilter(QWidget* owner, frmFFT_A* view) {
    // The dialog lives on the stack, so exec blocks until OK or the close box, and the dialog is
    // destroyed on return.
    dlgFilterSel d(owner, GprFilterTexts(GPRFilter()), view);
    d.exec();
}

} // namespace tq::spectrum
