/*
 * Lays out the General page and keeps it in step with the shared settings. FillGeneral fills the
 * lists from the dialog's draft and snapshots the settings in force into opening_. Each user pick
 * then writes into the draft or page state at once and refreshes the labels. Apply calls
 * checkGeneral first and ApplyGeneral only on Done, while UndoGeneral puts opening_ back, so
 * FillGeneral must run before either; several steps set NeedReload so the open views are reloaded.
 */
#include "options/GeneralPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>

#include "core/Notices.h"
#include "core/NumText.h"
#include "core/Settings.h"
#include "core/TraceGeometry.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "import/DataSetState.h"
#include "import/WorkFiles.h"
#include "options/OptionTexts.h"

namespace tq::options {

namespace {

// The span's bins from its frequencies for the bin width in force.
void spanBins() {
    auto& sp = cs().sp;
    // Nothing happens outside span mode, and a bin width of 0 would divide by zero. Example:
    // SpanStart 1000 and SpanEnd 3000 with BinWidth 10 give bins 100 and 300 and a width of 2000;
    // a quotient that does not fit keeps the old bin.
    if (sp.SpanMode != kTrue || sp.BinWidth == 0) return;
    sp.SpanBinStart = ToInt32(sp.SpanStart / sp.BinWidth).value_or(sp.SpanBinStart);
    sp.SpanBinEnd = ToInt32(sp.SpanEnd / sp.BinWidth).value_or(sp.SpanBinEnd);
    sp.SpanWidth = sp.SpanEnd - sp.SpanStart;
}

} // namespace

// The order follows GeneralCopy's fields, so the data set's length goes to Sp_Samples and the
// settings' length to chosenLength.
GeneralCopy GeneralCopy::Now() {
    const auto& c = cs();
    return {c.ds.Sp_Samples, c.st.Padding_Int, c.st.NewDS, c.ds.DS_Mode, c.st.Fil, c.st.WavChannel, c.st.Sp_Samples};
}

// Every list is wired to activated, which Qt emits only for a user's pick, so the setCurrentIndex
// and text calls of FillGeneral never run the handlers.
GeneralPage::GeneralPage(DialogState& state, QWidget* parent) : QFrame(parent), state_(state) {
    setObjectName("fmGen");
    QWidget* p = this;
    const int x = 150;
    caption("Default file type", p, 8, 8);
    cmbFile = pickList("cmbFile", "Default file type", p, x, 8, 300);
    caption("Samples", p, 8, 40);
    cmbFFT = pickList("cmbFFT", "Samples", p, x, 40, 100);
    caption("Bins", p, 270, 40, 40);
    cmbBins = pickList("cmbBins", "Bins", p, 310, 40, 100);
    caption("Channel", p, 8, 72);
    cmbCh = pickList("cmbCh", "Channel", p, x, 72, 140);
    caption("Power of two", p, 8, 104);
    cmbPadding = pickList("cmbPadding", "Power of two", p, x, 104, 140);
    caption("Downsampling  Mode", p, 8, 136, 140);
    cmbDS_Mode = pickList("cmbDS_Mode", "Downsampling  Mode", p, x, 136, 140);
    caption("Downsampling Step", p, 8, 168, 140);
    cmbDS_Step = pickList("cmbDS_Step", "Downsampling Step", p, x, 168, 70);

    auto readout = [&](const char* name, const QString& text, int y) {
        caption(text, p, 8, y, 140);
        auto* l = new QLabel(p);
        l->setObjectName(name);
        l->setGeometry(x, y, 200, 21);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAccessibleName(text);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    lblFFT_Res = readout("lblFFT_Res", "FFT resolution", 208);
    lblMaxFr = readout("lblMaxFr", "Upper Frequency limit", 240);
    lblSamplRate = readout("lblSamplRate", "Sampling Rate", 272);

    auto* startup = new QGroupBox("Startup", p);
    startup->setGeometry(8, 306, 520, 56);
    const char* names[4] = {"Spectrum", "Oscilloscope", "Phase", "Waterfall"};
    for (int i = 0; i < 4; ++i) {
        chStartUp[i] = new QCheckBox(names[i], startup);
        chStartUp[i]->setObjectName(QString("chStartUp%1").arg(i));
        chStartUp[i]->setGeometry(12 + 125 * i, 24, 120, 22);
        chStartUp[i]->setAccessibleName(names[i]);
    }

    connect(cmbFile, &QComboBox::activated, this, [this](int i) {
        // An index outside the list, such as -1, leaves the draft's file type as it was.
        if (i >= 0 && i < static_cast<int>(FileTypeItems().size())) state_.draft.Fil = FileTypeItems()[size_t(i)].kind;
    });
    connect(cmbFFT, &QComboBox::activated, this, [this](int) { cmbFFT_Click(); });
    connect(cmbBins, &QComboBox::activated, this, [this](int) { cmbBins_Click(); });
    connect(cmbPadding, &QComboBox::activated, this, [this](int) { cmbPadding_Click(); });
    connect(cmbDS_Mode, &QComboBox::activated, this, [this](int) { cmbDS_Mode_Click(); });
    connect(cmbDS_Step, &QComboBox::activated, this, [this](int) { cmbDS_Step_Click(); });
    // The channel picked is shown by Apply.
    connect(cmbCh, &QComboBox::activated, this, [this](int i) { state_.draft.WavChannel = i == 1 ? 2 : 1; });
}

void GeneralPage::EnableForDataSet() {
    // The down-sampling lists: the kinds that the re-import reads and down-samples.
    const auto& d = cs().ds;
    // Example: a SEG-Y set turns both lists off, a WAVE set always has them, and any other kind
    // has them unless it is loaded with IsOwnFile set.
    const bool fixedKind = d.IsDzt || d.IsRd3 || d.IsSgy || d.IsSg2 || d.IsDt1 || d.IsDt;
    const bool ownFile = loaded() && d.IsOwnFile;
    const bool ds = d.IsWav || d.IsSht || d.IsCsv || !(fixedKind || ownFile);
    cmbDS_Mode->setEnabled(ds);
    cmbDS_Step->setEnabled(ds);
    cmbPadding->setEnabled(!loaded());
    if (!loaded())
        for (QLabel* l : {lblFFT_Res, lblMaxFr, lblSamplRate}) l->setEnabled(false);
}

// Each trace counts as 4 × length bytes of the work file, whose size falls back to TempFileLen
// when it reads negative. Example: 40960 bytes at length 1024 give 10 traces. A length below 1
// gives 0 before any division, and the count is capped at INT32_MAX.
int32_t GeneralPage::tracesOf(int32_t length) {
    const auto& d = cs().ds;
    if (length < 1) return 0;
    int64_t bytes = workFile().length();
    if (bytes < 0) bytes = d.TempFileLen;
    return static_cast<int32_t>(std::min<int64_t>(bytes / (4 * int64_t(length)), INT32_MAX));
}

void GeneralPage::FillGeneral() {
    const auto& c = cs();
    const Settings& s = state_.draft;
    QStringList files;
    int shown = -1;
    for (size_t i = 0; i < FileTypeItems().size(); ++i) {
        files << qs(FileTypeItems()[i].name);
        // When the draft's file type is not in the list, shown stays -1 and the current index is
        // left as setItems left it.
        if (FileTypeItems()[i].kind == s.Fil) shown = static_cast<int>(i);
    }
    setItems(cmbFile, files);
    if (shown >= 0) cmbFile->setCurrentIndex(shown);

    // The length of the data set on show; without one, the length chosen for the reads to come
    // (a data set closed before may have had a length of its own).
    opening_ = GeneralCopy::Now();
    state_.length = loaded() ? c.ds.Sp_Samples : s.Sp_Samples;
    setItems(cmbFFT, powersOfTwo(7, 16));
    setItems(cmbBins, powersOfTwo(8, 15));
    showLength(state_.length);

    setItems(cmbCh, {"Left Channel", "Right Channel"});
    // A WavChannel other than 1 or 2 leaves the selection untouched, as a Padding_Int other than 0
    // or 1 does below.
    if (s.WavChannel == 1) cmbCh->setCurrentIndex(0);
    else if (s.WavChannel == 2) cmbCh->setCurrentIndex(1);
    cmbCh->setEnabled(c.ds.NoChannels > 1 && c.ds.IsWav);

    setItems(cmbPadding, {"Truncate", "Pad with zero"});
    if (s.Padding_Int == 1) cmbPadding->setCurrentIndex(1);
    else if (s.Padding_Int == 0) cmbPadding->setCurrentIndex(0);

    // The method the data set on show was read with, which a re-import reads with unless
    // another is picked.
    state_.dsMode = c.ds.DS_Mode;
    setItems(cmbDS_Mode, {"Average", "Decimate"});
    // Only Pick shows as Decimate; every other method shows as Average.
    cmbDS_Mode->setCurrentIndex(state_.dsMode == DownSampling::Pick ? 1 : 0);

    QStringList steps;
    for (int i = 1; i <= 20; ++i) steps << QString::number(i);
    setItems(cmbDS_Step, steps);
    showText(cmbDS_Step, qs(NumText(s.NewDS)));

    ShowFFT_Res();
    ShowMaxFr();
    ShowSamplRate();

    const int16_t flags[4] = {s.StSp, s.StOs, s.StPh, s.StWat};
    for (int i = 0; i < 4; ++i) chStartUp[i]->setChecked(flags[i] == 1);
}

// Divides the sample rate by the bins shown times the draft's step: 44100 Hz over 512 bins at step
// 1 gives 86.13 Hz, and at step 2 gives 43.07 Hz. A product of 0 leaves the label as it was.
void GeneralPage::ShowFFT_Res() {
    const auto& c = cs();
    const double bins = Val(str(cmbBins->currentText()));
    const double div = bins * state_.draft.NewDS;
    if (div != 0) lblFFT_Res->setText(qs(FreqLabel(c.ds.SampleRate / div)));
}

void GeneralPage::ShowMaxFr() {
    // The top of the grid that the step picked gives.
    const auto& c = cs();
    // Without a sample rate, the spectrum's own MaxFreq is shown.
    const float top =
        c.ds.SampleRate > 0 ? FreqGridOf(c.ds.SampleRate, state_.draft.NewDS, c.ds.FFTSize).MaxFreq : c.sp.MaxFreq;
    lblMaxFr->setText(qs(FreqLabel(top)));
}

void GeneralPage::ShowSamplRate() { lblSamplRate->setText(qs(FreqLabel(cs().ds.SampleRate))); }

void GeneralPage::showLength(int32_t n) {
    pickOnly(cmbFFT);
    pickOnly(cmbBins);
    showText(cmbFFT, qs(NumText(n)));
    showText(cmbBins, qs(NumText(n / 2.0)));
}

void GeneralPage::pickLength(int32_t n) {
    state_.length = n;
    state_.draft.Sp_Samples = n;
    ShowFFT_Res();
}

// A text that is not a whole number, or is below 1, is ignored. Bins are half the length,
// truncated, so 2048 shows 1024 bins.
void GeneralPage::cmbFFT_Click() {
    const auto n = ToInt32(Val(str(cmbFFT->currentText())));
    if (!n || *n < 1) return;
    pickOnly(cmbFFT);
    pickOnly(cmbBins);
    showText(cmbBins, qs(NumText(static_cast<int64_t>(Fix(*n / 2.0)))));
    pickLength(*n);
}

// The inverse pick: 512 bins set the length to 1024.
void GeneralPage::cmbBins_Click() {
    const auto b = ToInt32(Val(str(cmbBins->currentText())));
    if (!b || *b < 1) return;
    pickOnly(cmbFFT);
    pickOnly(cmbBins);
    const int32_t n = 2 * *b;
    showText(cmbFFT, qs(NumText(n)));
    pickLength(n);
}

// These compare against the item texts set in FillGeneral, so renaming an item there breaks the
// mapping.
void GeneralPage::cmbPadding_Click() {
    state_.draft.Padding_Int = cmbPadding->currentText() == "Pad with zero" ? 1 : 0;
}

void GeneralPage::cmbDS_Mode_Click() {
    state_.dsMode = cmbDS_Mode->currentText() == "Decimate" ? DownSampling::Pick : DownSampling::Mean;
}

void GeneralPage::cmbDS_Step_Click() {
    const auto step = ToInt16(Val(str(cmbDS_Step->currentText())));
    if (!step || *step < 1) return;
    state_.draft.NewDS = *step;
    ShowFFT_Res();
    ShowMaxFr();
}

// Without a data set every pick is simply taken. A changed step or method is tested before the
// length, so a re-import is asked for even when the new length would be refused.
GeneralPage::Applied GeneralPage::checkGeneral() {
    const auto& c = cs();
    if (!loaded()) return Applied::Done;
    // A new step or method is read with: the re-import takes the copy, and nothing is taken
    // before its data set comes on show.
    if (state_.draft.NewDS != c.st.NewDS || state_.dsMode != c.ds.DS_Mode) return Applied::ReImport;
    if (state_.length != c.ds.Sp_Samples && tracesOf(state_.length) < 1) {
        // Not one whole trace of this length in the work file: the length is refused and the one
        // in force is shown again.
        refuse("FFT length longer than the data set!");
        state_.length = c.ds.Sp_Samples;
        // The draft's length goes back to the settings' chosen length, while the lists show the
        // data set's length.
        state_.draft.Sp_Samples = c.st.Sp_Samples;
        showLength(state_.length);
        ShowFFT_Res();
        return Applied::Refused;
    }
    return Applied::Done;
}

// With a data set, the sample buffers get n + 1 places and the FFT buffer gets n, with a negative
// n counting as 0. NoTraces is recounted for n before BigFile and spanBins run. NeedReload is set
// even without a data set.
void GeneralPage::takeLength(int32_t n) {
    auto& c = cs();
    auto& d = c.ds;
    d.Sp_Samples = n;
    d.FFTSize = n;
    if (loaded()) {
        c.sp.TimeData.assign(size_t(std::max(n, 0)) + 1, 0.0f);
        c.sp.TimeData2.assign(size_t(std::max(n, 0)) + 1, 0.0f);
        engineBuffers().FFTBuf.assign(size_t(std::max(n, 0)), 0.0f);
        SetFFTRes();
        d.NoTraces = tracesOf(n);
        BigFile();
        spanBins();
    }
    state_.NeedReload = true;
}

void GeneralPage::ApplyGeneral() {
    auto& c = cs();
    auto& d = c.ds;
    // By now the settings in force hold the draft, so comparing them with opening_ tells whether
    // this Apply changed the padding.
    if (c.st.Padding_Int != opening_.Padding_Int) state_.NeedReload = true;
    // Without a data set the padding rule and the method are those of the reads to come.
    if (!loaded()) {
        d.PadZero = PaddingFlag(c.st, d.PadZero);
        d.DS_Mode = state_.dsMode;
    }
    if (state_.length != d.Sp_Samples) takeLength(state_.length);
    showPickedChannel();
}

void GeneralPage::showPickedChannel() {
    auto& d = cs().ds;
    // With no data set, or with the picked channel's work file already being read, there is
    // nothing to switch.
    if (!loaded()) return;
    const std::string file = import::ChannelWorkFile();
    if (file == d.CurTempFile) return;
    // Every view reads the work file CurTempFile: the reload computes and shows the trace on
    // show from the other channel.
    d.CurTempFile = file;
    state_.NeedReload = true;
    notices().ChannelApplied(import::ChannelText());
}

// Only a changed padding or step asks for a reload. The method goes back without one, and a
// changed channel switches the work file back through showPickedChannel.
void GeneralPage::UndoGeneral() {
    auto& c = cs();
    c.st.Fil = opening_.Fil;
    c.st.Sp_Samples = opening_.chosenLength;
    if (c.ds.Sp_Samples != opening_.Sp_Samples) takeLength(opening_.Sp_Samples);
    if (c.st.Padding_Int != opening_.Padding_Int) {
        c.st.Padding_Int = opening_.Padding_Int;
        c.ds.PadZero = opening_.Padding_Int == 1 ? kTrue : kFalse;
        state_.NeedReload = true;
    }
    if (c.st.NewDS != opening_.NewDS) {
        c.st.NewDS = opening_.NewDS;
        state_.NeedReload = true;
    }
    c.ds.DS_Mode = opening_.DS_Mode;
    if (c.st.WavChannel != opening_.WavChannel) {
        c.st.WavChannel = opening_.WavChannel;
        showPickedChannel();
    }
}

void GeneralPage::takeStartUp(Settings& s) const {
    // Each box writes 1 when ticked and 0 otherwise, into the settings that OK passes in.
    s.StSp = chStartUp[0]->isChecked() ? 1 : 0;
    s.StOs = chStartUp[1]->isChecked() ? 1 : 0;
    s.StPh = chStartUp[2]->isChecked() ? 1 : 0;
    s.StWat = chStartUp[3]->isChecked() ? 1 : 0;
}

} // namespace tq::options
