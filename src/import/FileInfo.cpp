#include "import/FileInfo.h"

#include <algorithm>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "import/DataSetState.h"
#include "import/FileKinds.h"

namespace tq::import {

std::string RateText(double rate) {
    if (rate < 1000.0) return FormatNum(rate, "##0.00") + " Hz";
    if (rate < 1e6) return FormatNum(static_cast<float>(rate * 1e-3), "##0.00") + " kHz";
    return FormatNum(static_cast<float>(rate * 1e-6), "##0.00") + " MHz";
}

namespace {

// The samples of a trace: the points read, and the padded length when the trace was padded.
std::string samplesText(const DataSet& d) {
    const int32_t read = ReadSamplesOf(d, d.Sp_Samples);
    if (read < d.Sp_Samples) return NumText(read) + " (padded to " + NumText(d.Sp_Samples) + ")";
    return NumText(d.Sp_Samples);
}

} // namespace

FileInfoTexts ComposeFileInfo() {
    const auto& d = cs().ds;
    FileInfoTexts t;
    t.fileName = d.FileTitle;
    t.path = d.FileName;
    t.size = NumText(d.DataFileLen) + " bytes";

    // The rate text carries its own unit.
    const std::string rate = "Sample Rate : " + RateText(d.SampleRate);
    auto& L = t.lines;
    auto timeWindow = [&](const char* label, double scale = 1) {
        return label + FormatNum(d.TotalTimeWindow * scale, "##0.00");
    };

    // The page of every kind whose flag is set, in the window's order (the two variants of a
    // kind share their flag and their page).
    auto page = [&](InfoPage p) {
        switch (p) {
        case InfoPage::Dzt:
            L.push_back("Samples/scan : " + NumText(d.Sp_Samples));
            L.push_back("Bits per data word : " + NumText(d.BitsPerWord));
            L.push_back("Scans/second : " + NumText(d.ScansPerSec));
            L.push_back("Range(ns) : " + NumText(d.DztRange));
            L.push_back(rate);
            L.push_back("Amount of scans : " + NumText(d.FileTraces));
            break;
        case InfoPage::Wav:
            L.push_back("Samples/trace : " + samplesText(d));
            L.push_back("Bits per data word : " + NumText(d.BitsPerWord));
            L.push_back(rate);
            L.push_back("Amount of scans : " + NumText(d.FileTraces));
            if (d.NoChannels == 1) L.push_back("Mono File");
            if (d.NoChannels == 2) L.push_back("Stereo File");
            break;
        case InfoPage::Sht:
            L.push_back("Samples/trace : " + samplesText(d));
            L.push_back("Volt/div :" + NumText(d.TekVoltPerDiv));
            L.push_back("Channel : " + NumText(d.TekChannel));   // the sheet's one channel
            L.push_back(rate);
            L.push_back("Amount of scans : " + NumText(d.FileTraces));
            break;
        case InfoPage::Dt1:
        case InfoPage::Rd3:
            // Sensors & Software and MALA differ only in their first label.
            L.push_back((p == InfoPage::Dt1 ? "Points/trace : " : "Samples/trace : ") + NumText(d.FileSamples));
            L.push_back(timeWindow("Total Time Window (ns): "));
            L.push_back(rate);
            L.push_back("Number of traces : " + NumText(d.FileTraces));
            break;
        case InfoPage::Seismic:
            L.push_back("Number of samples in Data Block : " + NumText(d.FileSamples));
            L.push_back(rate);
            L.push_back("Number of traces : " + NumText(d.FileTraces));
            break;
        case InfoPage::Zond:
            L.push_back("Samples/sweep : " + NumText(d.FileSamples));
            // The window of a sweep is nanoseconds long: in seconds it would read 0.00.
            L.push_back(timeWindow("Total Time Window (ns): ", 1e9));
            L.push_back(rate);
            L.push_back("Number of traces : " + NumText(d.FileTraces));
            break;
        case InfoPage::None: break;
        }
    };
    std::vector<Flag DataSet::*> shown;
    for (InfoPage p : {InfoPage::Dzt, InfoPage::Wav, InfoPage::Sht, InfoPage::Dt1, InfoPage::Rd3, InfoPage::Seismic,
                       InfoPage::Zond})
        for (const FileKindRow& r : fileKinds()) {
            if (r.info != p || !(d.*r.flag) || std::ranges::find(shown, r.flag) != shown.end()) continue;
            shown.push_back(r.flag);
            page(p);
        }
    if (d.IsOwnFile) {
        L.push_back("Samples/trace : " + NumText(d.Sp_Samples));
        L.push_back(rate);
        L.push_back("Amount of scans : " + NumText(d.FileTraces));
    }
    // What the read changed of the file, under every kind's page.
    for (std::string& change : ReadChangeTexts()) L.push_back(std::move(change));
    return t;
}

} // namespace tq::import
