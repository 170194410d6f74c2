#include "options/GeneralPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>

#include "core/Notices.h"
#include "core/NumText.h"
#include "core/TraceGeometry.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"
#include "import/DataSetState.h"
#include "import/WorkFiles.h"
#include "options/OptionTexts.h"

namespace tq::options {

namespace {

// NoTraces: the whole traces of the new length that the work file holds.
void countTraces() {
    auto& d = cs().ds;
    if (d.Sp_Samples < 1) return;
    int64_t bytes = workFile().length();
    if (bytes < 0) bytes = d.TempFileLen;
    d.NoTraces = static_cast<int32_t>(std::min<int64_t>(bytes / (4 * int64_t(d.Sp_Samples)), INT32_MAX));
}

// The span's bins from its frequencies for the bin width in force.
void spanBins() {
    auto& sp = cs().sp;
    if (sp.SpanMode != kTrue || sp.BinWidth == 0) return;
    sp.SpanBinStart = ToInt32(sp.SpanStart / sp.BinWidth).value_or(sp.SpanBinStart);
    sp.SpanBinEnd = ToInt32(sp.SpanEnd / sp.BinWidth).value_or(sp.SpanBinEnd);
    sp.SpanWidth = sp.SpanEnd - sp.SpanStart;
}

} // namespace

GeneralCopy GeneralCopy::Now() {
    const auto& c = cs();
    return {c.ds.Sp_Samples, c.st.Padding_Int, c.st.NewDS, c.ds.DS_Mode, c.st.Fil, c.st.WavChannel, c.st.Sp_Samples};
}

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

    connect(cmbFile, &QComboBox::activated, this, [](int i) {
        if (i >= 0 && i < static_cast<int>(FileTypeItems().size())) cs().st.Fil = FileTypeItems()[size_t(i)].kind;
    });
    connect(cmbFFT, &QComboBox::activated, this, [this](int) { cmbFFT_Click(); });
    connect(cmbBins, &QComboBox::activated, this, [this](int) { cmbBins_Click(); });
    connect(cmbPadding, &QComboBox::activated, this, [this](int) { cmbPadding_Click(); });
    connect(cmbDS_Mode, &QComboBox::activated, this, [this](int) { cmbDS_Mode_Click(); });
    connect(cmbDS_Step, &QComboBox::activated, this, [this](int) { cmbDS_Step_Click(); });
    // The channel picked is shown by Apply.
    connect(cmbCh, &QComboBox::activated, this, [](int i) { cs().st.WavChannel = i == 1 ? 2 : 1; });
}

void GeneralPage::EnableForDataSet() {
    // The down-sampling lists: the kinds that the re-import reads and down-samples.
    const auto& d = cs().ds;
    const bool fixedKind = d.IsDzt || d.IsRd3 || d.IsSgy || d.IsSg2 || d.IsDt1 || d.IsDt;
    const bool ownFile = loaded() && d.IsOwnFile;
    const bool ds = d.IsWav || d.IsSht || d.IsCsv || !(fixedKind || ownFile);
    cmbDS_Mode->setEnabled(ds);
    cmbDS_Step->setEnabled(ds);
    cmbPadding->setEnabled(!loaded());
    if (!loaded())
        for (QLabel* l : {lblFFT_Res, lblMaxFr, lblSamplRate}) l->setEnabled(false);
}

void GeneralPage::FillGeneral() {
    auto& c = cs();
    QStringList files;
    int shown = -1;
    for (size_t i = 0; i < FileTypeItems().size(); ++i) {
        files << qs(FileTypeItems()[i].name);
        if (FileTypeItems()[i].kind == c.st.Fil) shown = static_cast<int>(i);
    }
    setItems(cmbFile, files);
    if (shown >= 0) cmbFile->setCurrentIndex(shown);

    // Without a data set the length shown is the one chosen for the reads to come (a data set
    // closed before may have had a length of its own).
    if (!loaded()) c.ds.Sp_Samples = c.st.Sp_Samples;
    opening_ = GeneralCopy::Now();
    setItems(cmbFFT, powersOfTwo(7, 16));
    showText(cmbFFT, qs(NumText(c.ds.Sp_Samples)));
    setItems(cmbBins, powersOfTwo(8, 15));
    showText(cmbBins, qs(NumText(c.ds.Sp_Samples / 2.0)));

    setItems(cmbCh, {"Left Channel", "Right Channel"});
    if (c.st.WavChannel == 1) cmbCh->setCurrentIndex(0);
    else if (c.st.WavChannel == 2) cmbCh->setCurrentIndex(1);
    cmbCh->setEnabled(c.ds.NoChannels > 1 && c.ds.IsWav);

    setItems(cmbPadding, {"Truncate", "Pad with zero"});
    if (c.st.Padding_Int == 1) {
        c.ds.PadZero = kTrue;
        cmbPadding->setCurrentIndex(1);
    } else if (c.st.Padding_Int == 0) {
        c.ds.PadZero = kFalse;
        cmbPadding->setCurrentIndex(0);
    }

    setItems(cmbDS_Mode, {"Average", "Decimate"});
    cmbDS_Mode->setCurrentIndex(c.ds.DS_Mode == DownSampling::Pick ? 1 : 0);

    QStringList steps;
    for (int i = 1; i <= 20; ++i) steps << QString::number(i);
    setItems(cmbDS_Step, steps);
    showText(cmbDS_Step, qs(NumText(c.st.NewDS)));

    ShowFFT_Res();
    ShowMaxFr();
    ShowSamplRate();

    const int16_t flags[4] = {c.st.StSp, c.st.StOs, c.st.StPh, c.st.StWat};
    for (int i = 0; i < 4; ++i) chStartUp[i]->setChecked(flags[i] == 1);
}

void GeneralPage::ShowFFT_Res() {
    const auto& c = cs();
    const double bins = Val(str(cmbBins->currentText()));
    const double div = bins * c.st.NewDS;
    if (div != 0) lblFFT_Res->setText(qs(FreqLabel(c.ds.SampleRate / div)));
}

void GeneralPage::ShowMaxFr() { lblMaxFr->setText(qs(FreqLabel(cs().sp.MaxFreq))); }

void GeneralPage::ShowSamplRate() { lblSamplRate->setText(qs(FreqLabel(cs().ds.SampleRate))); }

void GeneralPage::newLength(int32_t n) {
    auto& c = cs();
    c.st.Sp_Samples = n;
    c.ds.Sp_Samples = n;
    c.ds.FFTSize = n;
    if (!loaded()) return;
    c.sp.TimeData.assign(size_t(n) + 1, 0.0f);
    c.sp.TimeData2.assign(size_t(n) + 1, 0.0f);
    engineBuffers().FFTBuf.assign(size_t(n), 0.0f);
    SetFFTRes();
    ShowFFT_Res();
}

void GeneralPage::cmbFFT_Click() {
    const auto n = ToInt32(Val(str(cmbFFT->currentText())));
    if (!n || *n < 1) return;
    pickOnly(cmbFFT);
    pickOnly(cmbBins);
    showText(cmbBins, qs(NumText(static_cast<int64_t>(Fix(*n / 2.0)))));
    newLength(*n);
    if (loaded()) countTraces();
}

void GeneralPage::cmbBins_Click() {
    const auto b = ToInt32(Val(str(cmbBins->currentText())));
    if (!b || *b < 1) return;
    pickOnly(cmbFFT);
    pickOnly(cmbBins);
    const int32_t n = 2 * *b;
    showText(cmbFFT, qs(NumText(n)));
    newLength(n);
    if (loaded()) state_.NeedReload = true;
}

void GeneralPage::cmbPadding_Click() {
    auto& c = cs();
    const bool pad = cmbPadding->currentText() == "Pad with zero";
    c.st.Padding_Int = pad ? 1 : 0;
    c.ds.PadZero = pad ? kTrue : kFalse;
}

void GeneralPage::cmbDS_Mode_Click() {
    cs().ds.DS_Mode = cmbDS_Mode->currentText() == "Decimate" ? DownSampling::Pick : DownSampling::Mean;
}

void GeneralPage::cmbDS_Step_Click() {
    const auto step = ToInt16(Val(str(cmbDS_Step->currentText())));
    if (!step || *step < 1) return;
    cs().st.NewDS = *step;
    SetFFTRes();
    ShowFFT_Res();
    ShowMaxFr();
}

GeneralPage::Applied GeneralPage::ApplyGeneral() {
    auto& d = cs().ds;
    const GeneralCopy now = GeneralCopy::Now();
    if (now.Padding_Int != opening_.Padding_Int) state_.NeedReload = true;
    if (now.Sp_Samples != opening_.Sp_Samples) {
        d.FFTSize = d.Sp_Samples;
        if (loaded()) {
            countTraces();
            if (d.NoTraces < 1) {
                // Not one whole trace of this length in the work file: the length is refused
                // and the one in force when the dialog opened comes back.
                refuse("FFT length longer than the data set!");
                restoreLength();
                return Applied::Refused;
            }
            BigFile();
            spanBins();
        }
        state_.NeedReload = true;
    }
    if (now.DS_Mode != opening_.DS_Mode) state_.NeedReload = true;
    // A re-import puts the channel picked on show with the data set it reads.
    if (loaded() && (now.NewDS != opening_.NewDS || now.DS_Mode != opening_.DS_Mode)) return Applied::ReImport;
    showPickedChannel();
    return Applied::Done;
}

void GeneralPage::showPickedChannel() {
    auto& d = cs().ds;
    if (!loaded()) return;
    const std::string file = import::ChannelWorkFile();
    if (file == d.CurTempFile) return;
    // Every view reads the work file CurTempFile: the reload computes and shows the trace on
    // show from the other channel.
    d.CurTempFile = file;
    state_.NeedReload = true;
    notices().ChannelApplied(import::ChannelText());
}

void GeneralPage::restoreLength() {
    auto& c = cs();
    auto& d = c.ds;
    const int32_t n = opening_.Sp_Samples;
    c.st.Sp_Samples = opening_.chosenLength;
    if (d.Sp_Samples == n) return;
    d.Sp_Samples = n;
    pickOnly(cmbFFT);
    pickOnly(cmbBins);
    showText(cmbFFT, qs(NumText(n)));
    showText(cmbBins, qs(NumText(n / 2.0)));
    d.FFTSize = n;
    c.sp.TimeData.assign(size_t(std::max(n, 0)) + 1, 0.0f);
    c.sp.TimeData2.assign(size_t(std::max(n, 0)) + 1, 0.0f);
    engineBuffers().FFTBuf.assign(size_t(std::max(n, 0)), 0.0f);
    SetFFTRes();
    spanBins();
    if (loaded()) countTraces();
    ShowFFT_Res();
    state_.NeedReload = true;
}

void GeneralPage::UndoGeneral() {
    auto& c = cs();
    c.st.Fil = opening_.Fil;
    restoreLength();
    if (c.st.Padding_Int != opening_.Padding_Int) {
        c.st.Padding_Int = opening_.Padding_Int;
        c.ds.PadZero = opening_.Padding_Int == 1 ? kTrue : kFalse;
        cmbPadding->setCurrentIndex(opening_.Padding_Int == 1 ? 1 : 0);
        state_.NeedReload = true;
    }
    if (c.st.NewDS != opening_.NewDS) {
        c.st.NewDS = opening_.NewDS;
        showText(cmbDS_Step, qs(NumText(opening_.NewDS)));
        SetFFTRes();
        ShowFFT_Res();
        ShowMaxFr();
        state_.NeedReload = true;
    }
    if (c.ds.DS_Mode != opening_.DS_Mode) {
        c.ds.DS_Mode = opening_.DS_Mode;
        cmbDS_Mode->setCurrentIndex(opening_.DS_Mode == DownSampling::Pick ? 1 : 0);
    }
    if (c.st.WavChannel != opening_.WavChannel) {
        c.st.WavChannel = opening_.WavChannel;
        cmbCh->setCurrentIndex(opening_.WavChannel == 2 ? 1 : 0);
        showPickedChannel();
    }
}

void GeneralPage::takeStartUp(Settings& s) const {
    s.StSp = chStartUp[0]->isChecked() ? 1 : 0;
    s.StOs = chStartUp[1]->isChecked() ? 1 : 0;
    s.StPh = chStartUp[2]->isChecked() ? 1 : 0;
    s.StWat = chStartUp[3]->isChecked() ? 1 : 0;
}

} // namespace tq::options
