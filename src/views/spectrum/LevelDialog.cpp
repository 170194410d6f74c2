/*
 * Keeps at most one Level dialog open, registered in instance(). Apply and OK read the box through
 * typed(), then store the level through take(), which writes LevelOn and LevelDb, updates the
 * window's level line and sends the notice. Cancel, also reached by Esc, clears both values.
 * closeEvent runs Form_Unload once, and Form_Unload releases the command when no level was taken.
 */
#include "views/spectrum/LevelDialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <cmath>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/NumText.h"
#include "platform/Ui.h"
#include "views/common/ToolDialog.h"
#include "views/common/ViewHost.h"
#include "views/common/ViewRoutines.h"
#include "views/spectrum/SpectrumGeometry.h"
#include "views/spectrum/SpectrumLevelLine.h"
#include "views/spectrum/SpectrumWindow.h"

namespace tq::spectrum {

namespace {
// The QPointer turns null by itself when the dialog is deleted, so a stale pointer is never handed
// out.
QPointer<dlgdB>& instance() {
    static QPointer<dlgdB> w;
    return w;
}
constexpr const char* kTitle = "Tolmarquesta\u00ae";
constexpr int kTwips = views::kTwipsPerPixel;
} // namespace

dlgdB::dlgdB(QWidget* owner, frmFFT_A* view)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      view_(view) {
    // Each close destroys the dialog, so the next ShowLevelDialog builds a fresh one with an empty
    // box.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Level"));
    setModal(true);
    setFixedSize(2850 / kTwips, 1560 / kTwips);
    Text1 = new QLineEdit(this);
    Text1->setGeometry(views::twipsRect(240, 240, 1455, 315));
    Text1->setAccessibleName(QStringLiteral("Level in dB"));
    Label1 = new QLabel(QStringLiteral("dB"), this);
    Label1->setGeometry(views::twipsRect(1800, 270, 600, 255));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setGeometry(views::twipsRect(120, 840, 855, 375));
    Command1 = new QPushButton(QStringLiteral("Apply"), this);
    Command1->setGeometry(views::twipsRect(1005, 840, 855, 375));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(views::twipsRect(1890, 840, 855, 375));
    OKButton->setDefault(true);
    // A close from inside a handler (a message it shows is up) deletes the dialog only after it.
    connect(Command1, &QPushButton::clicked, this, guard_.handler([this] { Apply(); }));
    connect(OKButton, &QPushButton::clicked, this, guard_.handler([this] { OK(); }));
    connect(CancelButton, &QPushButton::clicked, this, guard_.handler([this] { Cancel(); }));
    if (view_) views::PlaceOverPlot(this, view_->picFFT());
}

dlgdB::~dlgdB() {
    // The slot is cleared only while it still names this dialog.
    if (instance() == this) instance() = nullptr;
}

namespace {
// The levels the plot shows: from its bottom to its top.
std::string plotLevels(bool dBFS, int32_t Offset_Log, int32_t PlotRange) {
    // With dBFS, Offset_Log 0 and an effective range of 80, this gives "from -80 to 0 dBFS.". In
    // dBc the top is 0 whatever the offset. The values are int64, so subtracting the range from
    // the offset is done in 64 bits.
    const int64_t top = dBFS ? Offset_Log : 0;
    const int64_t bottom = top - EffectivePlotRange(PlotRange);
    return "from " + NumText(bottom) + " to " + NumText(top) + (dBFS ? " dBFS." : " dBc.");
}
} // namespace

std::string LevelRefusal(bool dBFS, int32_t Offset_Log, int32_t PlotRange) {
    return "Out of range!\nThe level must lie on the plot: " + plotLevels(dBFS, Offset_Log, PlotRange);
}

std::string LevelMissing(bool dBFS, int32_t Offset_Log, int32_t PlotRange) {
    return "Enter value for Level\nThe level is a number of dB; OK takes one on the plot: " +
           plotLevels(dBFS, Offset_Log, PlotRange);
}

bool dlgdB::take(double level, bool onPlot) {
    auto& ws = cs().ws;
    frmFFT_A* w = view_.data();
    // The check needs the plot's height, so without a window the level is taken as typed. When the
    // check refuses, it returns before any setting is written.
    if (w && onPlot) {
        const auto& st = cs().st;
        const int32_t H = w->layout().PlotHeight;
        if (!LevelOnPlot(LevelRow(level, st.ShowdBFS == kTrue, st.Offset_Log, st.PlotRange, H), H)) {
            platform::MsgBox(LevelRefusal(st.ShowdBFS == kTrue, st.Offset_Log, st.PlotRange), kTitle,
                             platform::MsgIcon::Critical);
            return false;
        }
    }
    ws.LevelOn = kTrue;
    ws.LevelDb = static_cast<float>(level);
    if (w) w->levelLine().VisaDb();
    notices().LevelSwitched(true);
    // Setting this flag keeps Form_Unload from releasing the command button on close.
    LevelApplied_ = true;
    return true;
}

std::optional<double> dlgdB::typed() const {
    std::optional<double> level = views::TypedNumber(Text1);
    // The level is held in single precision: a number beyond it is no level.
    if (level && !std::isfinite(static_cast<float>(*level))) level.reset();
    const auto& st = cs().st;
    if (!level) views::RefuseValue(LevelMissing(st.ShowdBFS == kTrue, st.Offset_Log, st.PlotRange));
    return level;
}

void dlgdB::Apply() {
    // Any level, also one off the plot: the line stands where the level lies.
    if (Text1->text().isEmpty()) return;
    if (const std::optional<double> level = typed()) take(*level, false);
}

void dlgdB::OK() {
    const std::optional<double> level = typed();
    // On either refusal the dialog stays open with the text unchanged.
    if (level && take(*level, true)) close();
}

void dlgdB::Cancel() {
    auto& ws = cs().ws;
    ws.LevelOn = kFalse;
    if (view_) view_->levelLine().HideLevel();
    ws.LevelDb = 0;
    notices().LevelSwitched(false);
    close();
}

// Esc arrives here, while the close box goes to closeEvent only.
void dlgdB::reject() { Cancel(); }

void dlgdB::Form_Unload() {
    // Form_Unload can be reached again through a later close, so its notice is sent only once.
    if (unloaded_) return;
    unloaded_ = true;
    // Closed without a level taken: the command's button is released and its tick removed; a
    // line drawn before stays until the level is switched off.
    if (!LevelApplied_) notices().LevelSwitched(false);
}

void dlgdB::closeEvent(QCloseEvent* e) {
    guard_.run([this] { Form_Unload(); });
    e->accept();
    guard_.closing();
}

dlgdB* levelDialog() { return instance().data(); }

void ShowLevelDialog(frmFFT_A* view) {
    if (!instance()) instance() = new dlgdB(views::toolOwner(), view);
    instance()->show();
    instance()->raise();
}

// Unlike Cancel, this leaves LevelDb and any open dialog as they are.
void LevelOff(frmFFT_A* view) {
    if (view) view->levelLine().HideLevel();
    cs().ws.LevelOn = kFalse;
    notices().LevelSwitched(false);
}

} // namespace tq::spectrum
