#include "import/FileKinds.h"

#include "core/NumText.h"
#include "import/ReaderToolkit.h"
#include "import/Readers.h"
#include "import/WorkFiles.h"
#include "platform/Ui.h"

namespace tq::import {

namespace {

// The readers as the table enters them. The WAVE reader checks the RIFF mark first; a file
// without it is only warned about, in the words of the road that reads it. Its three steps
// give the result of the first that failed.
LoadResult readWav(ReadRoad road) {
    auto& d = cs().ds;
    d.WavRiffOK = kFalse;
    d.Stereo = 1;
    const LoadResult riff = WavCheckRIFF();
    if (d.WavRiffOK == kFalse)
        platform::MsgBox(road == ReadRoad::Import ? "File corrupted!" : "Corrupted file!", kMsgTitle,
                         platform::MsgIcon::Critical);
    const LoadResult header = WavHeader();
    const LoadResult read = ReadWAV();
    d.CurTempFile = ChannelWorkFile();
    for (LoadResult r : {riff, header, read})
        if (r != LoadResult::Loaded) return r;
    return LoadResult::Loaded;
}
LoadResult readSht(ReadRoad) {
    cs().ds.Stereo = 0;
    return ReadSHT();
}
// GSSI data is always read without down-sampling.
LoadResult readDzt(ReadRoad) {
    cs().st.NewDS = 1;
    cs().ds.Stereo = 0;
    return ReadDZT();
}
LoadResult readRd3(ReadRoad) { return ReadRD3(); }
LoadResult readSgy(ReadRoad) { return ReadSEGY(); }
LoadResult readRadsys(ReadRoad) { return ReadRadsys(); }
LoadResult readSg2(ReadRoad) {
    cs().ds.IsEraSeg2 = kFalse;
    return ReadSEG2();
}
LoadResult readEraSg2(ReadRoad) {
    cs().ds.IsEraSeg2 = kTrue;
    return ReadSEG2();
}
LoadResult readDt1(ReadRoad) { return ReadDT1(); }
LoadResult readDt(ReadRoad) { return ReadZond(); }
LoadResult readCsv(ReadRoad) { return ReadCSV(); }
LoadResult readDat(ReadRoad) { return ReadDAT(); }

using K = FileKind;
using P = InfoPage;
constexpr std::array<K, 8> kGssiOrder = {K::Dzt, K::Rd3, K::Sgy, K::Radsys, K::Sg2, K::EraSg2, K::Dt1, K::Dt};
constexpr std::array<K, 8> kUnlisted = {};

constexpr FileKindRow kKinds[] = {
    {K::Wav, "WAVE Files(*.wav)|*.wav|", false, "WAV", &DataSet::IsWav, readWav, true, P::Wav, kUnlisted},
    {K::Sht, "Wavestar\u00ae Files(*.SHT)|*.SHT|", false, "SHT", &DataSet::IsSht, readSht, true, P::Sht,
     kUnlisted},
    {K::Dzt, "GSSI Files(*.dzt)|*.dzt|", true, "DZT", &DataSet::IsDzt, readDzt, true, P::Dzt, kGssiOrder},
    {K::Rd3, "Mal\u00e5 files(*.rd3)|*.rd3|", true, "RD3", &DataSet::IsRd3, readRd3, false, P::Rd3,
     {K::Rd3, K::Dzt, K::Sgy, K::Radsys, K::Sg2, K::EraSg2, K::Dt1, K::Dt}},
    {K::Sgy, "Seismic files(*.sgy)|*.sgy|", true, "SGY", &DataSet::IsSgy, readSgy, false, P::Seismic,
     {K::Sgy, K::Dzt, K::Rd3, K::Radsys, K::Sg2, K::EraSg2, K::Dt1, K::Dt}},
    {K::Radsys, "Radsys files(*.sgy)|*.sgy|", true, "", &DataSet::IsSgy, readRadsys, false, P::Seismic,
     {K::Radsys, K::Rd3, K::Sgy, K::Dzt, K::Sg2, K::EraSg2, K::Dt1, K::Dt}},
    {K::Sg2, "Seismic files SEG-2(*sg2)|*.sg2|", true, "SG2", &DataSet::IsSg2, readSg2, false, P::Seismic,
     {K::Sg2, K::EraSg2, K::Rd3, K::Sgy, K::Dzt, K::Radsys, K::Dt1, K::Dt}},
    {K::Dt1, "SensorsSoftware DT1(*dt1)|*.dt1|", true, "DT1", &DataSet::IsDt1, readDt1, false, P::Dt1,
     {K::Dt1, K::Rd3, K::Sgy, K::Dzt, K::Radsys, K::Sg2, K::EraSg2, K::Dt}},
    {K::Dt, "Zon Files(*.dt)|*.dt|", true, "DT", &DataSet::IsDt, readDt, false, P::Zond,
     {K::Dt, K::Rd3, K::Sgy, K::Dzt, K::Radsys, K::Sg2, K::EraSg2, K::Dt1}},
    {K::Csv, "Comma Separated Value (*.CSV)|*.CSV|", false, "CSV", &DataSet::IsCsv, readCsv, true, P::None,
     kUnlisted},
    {K::Dat, "Dat Files (*.dat)|*.dat|", false, "DAT", &DataSet::IsDat, readDat, true, P::None, kUnlisted},
    {K::EraSg2, "SPRScan ERA SEG-2(*sg2)|*.sg2|", true, "", &DataSet::IsSg2, readEraSg2, false, P::Seismic,
     {K::EraSg2, K::Sg2, K::Rd3, K::Sgy, K::Dzt, K::Radsys, K::Dt1, K::Dt}},
};

constexpr bool rowsInCodeOrder() {
    for (size_t i = 0; i < std::size(kKinds); ++i)
        if (code(kKinds[i].kind) != static_cast<int16_t>(i + 1)) return false;
    return true;
}

bool endsWith(std::string_view title, std::string_view ending) {
    if (title.size() < ending.size()) return false;
    return ToUpper(std::string(title.substr(title.size() - ending.size()))) == ending;
}

} // namespace

std::span<const FileKindRow> fileKinds() { return kKinds; }

const FileKindRow* fileKind(FileKind k) {
    const int16_t c = code(k);
    return c >= 1 && c <= static_cast<int16_t>(std::size(kKinds)) ? &kKinds[c - 1] : nullptr;
}

FileKind KindOfFileTitle(std::string_view title) {
    for (const FileKindRow& r : kKinds)
        if (*r.ending && endsWith(title, r.ending)) return r.kind;
    return FileKind::None;
}

void SetKindFlags(FileKind k) {
    const FileKindRow* row = fileKind(k);
    if (!row) return;
    ClearKindFlags();
    cs().ds.*(row->flag) = kTrue;
}

void ClearKindFlags() {
    for (const FileKindRow& r : kKinds) cs().ds.*(r.flag) = kFalse;
}

const FileKindRow* LoadedKind() {
    for (const FileKindRow& r : kKinds)
        if (cs().ds.*(r.flag)) return &r;
    return nullptr;
}

ImportFilter ImportFilterFor(FileKind Fil) {
    const FileKindRow* own = fileKind(Fil);
    const std::array<FileKind, 8>& order = own && own->listed ? own->order : kGssiOrder;
    ImportFilter f;
    int pos = 0;
    auto add = [&](FileKind k) {
        ++pos;
        f.filter += fileKind(k)->entry;
        if (k == FileKind::Radsys) f.radsysEntry = pos;
        if (k == FileKind::EraSg2) f.eraEntry = pos;
    };
    if (own && !own->listed) add(own->kind);
    for (FileKind k : order) add(k);
    // The audio and text kinds follow the eight, in the order of their codes.
    for (const FileKindRow& r : kKinds)
        if (!r.listed && &r != own) add(r.kind);
    return f;
}

FileKind KindOfChosenFile(std::string_view fileTitle, int filterIndex, const ImportFilter& filter) {
    const FileKind k = KindOfFileTitle(fileTitle);
    if (k == FileKind::Sgy && filter.radsysEntry != 0 && filterIndex == filter.radsysEntry) return FileKind::Radsys;
    if (k == FileKind::Sg2 && filter.eraEntry != 0 && filterIndex == filter.eraEntry) return FileKind::EraSg2;
    return k;
}

static_assert(rowsInCodeOrder(), "a kind's row is its Fil code");

} // namespace tq::import
