/*
 * Drives every lookup from one constant table of file kinds, where row i holds code i+1, checked
 * at compile time. The lookups go by code, by the ending of a file name, and by the kind flag set
 * in the data set. The import dialog's filter string is built from each row's order. SetKindFlags
 * clears the other flags before setting one, and LoadedKind returns the first row whose flag is
 * set. KindOfChosenFile combines the kind from the name with the filter entry the dialog closed
 * on, to pick the second variant of SEG-Y or SEG-2.
 */
#include "import/FileKinds.h"

#include "core/NumText.h"
#include "import/ReaderToolkit.h"
#include "import/Readers.h"

namespace tq::import {

namespace {

// The readers as the table enters them: the kinds with one channel say so (a WAVE reader
// finds its own channels).
LoadResult readSht(Reading& r) {
    // The Sht and Dzt rows take these wrappers, which set Stereo to 0 before their reader runs.
    r.ds.Stereo = 0;
    return ReadSHT(r);
}
LoadResult readDzt(Reading& r) {
    r.ds.Stereo = 0;
    return ReadDZT(r);
}

using K = FileKind;
using P = InfoPage;
// The filter order for the GSSI kind, and for any default kind that is not one of the eight
// listed.
constexpr std::array<K, 8> kGssiOrder = {K::Dzt, K::Rd3, K::Sgy, K::Radsys, K::Sg2, K::EraSg2, K::Dt1, K::Dt};
// An unlisted row's order is never read: ImportFilterFor takes kGssiOrder for it.
constexpr std::array<K, 8> kUnlisted = {};

// Radsys and EraSg2 have empty endings and share the IsSgy and IsSg2 flags with the first
// variants, so only their filter entry selects them.
constexpr FileKindRow kKinds[] = {
    {K::Wav, "WAVE Files(*.wav)|*.wav|", false, "WAV", &DataSet::IsWav, ReadWAV, true, P::Wav, kUnlisted},
    {K::Sht, "Wavestar\u00ae Files(*.SHT)|*.SHT|", false, "SHT", &DataSet::IsSht, readSht, true, P::Sht,
     kUnlisted},
    {K::Dzt, "GSSI Files(*.dzt)|*.dzt|", true, "DZT", &DataSet::IsDzt, readDzt, true, P::Dzt, kGssiOrder},
    {K::Rd3, "Mal\u00e5 files(*.rd3)|*.rd3|", true, "RD3", &DataSet::IsRd3, ReadRD3, false, P::Rd3,
     {K::Rd3, K::Dzt, K::Sgy, K::Radsys, K::Sg2, K::EraSg2, K::Dt1, K::Dt}},
    {K::Sgy, "Seismic files(*.sgy)|*.sgy|", true, "SGY", &DataSet::IsSgy, ReadSEGY, false, P::Seismic,
     {K::Sgy, K::Dzt, K::Rd3, K::Radsys, K::Sg2, K::EraSg2, K::Dt1, K::Dt}},
    {K::Radsys, "Radsys files(*.sgy)|*.sgy|", true, "", &DataSet::IsSgy, ReadRadsys, false, P::Seismic,
     {K::Radsys, K::Rd3, K::Sgy, K::Dzt, K::Sg2, K::EraSg2, K::Dt1, K::Dt}},
    {K::Sg2, "Seismic files SEG-2(*sg2)|*.sg2|", true, "SG2", &DataSet::IsSg2, ReadSEG2, false, P::Seismic,
     {K::Sg2, K::EraSg2, K::Rd3, K::Sgy, K::Dzt, K::Radsys, K::Dt1, K::Dt}},
    {K::Dt1, "SensorsSoftware DT1(*dt1)|*.dt1|", true, "DT1", &DataSet::IsDt1, ReadDT1, false, P::Dt1,
     {K::Dt1, K::Rd3, K::Sgy, K::Dzt, K::Radsys, K::Sg2, K::EraSg2, K::Dt}},
    {K::Dt, "Zon Files(*.dt)|*.dt|", true, "DT", &DataSet::IsDt, ReadZond, false, P::Zond,
     {K::Dt, K::Rd3, K::Sgy, K::Dzt, K::Radsys, K::Sg2, K::EraSg2, K::Dt1}},
    {K::Csv, "Comma Separated Value (*.CSV)|*.CSV|", false, "CSV", &DataSet::IsCsv, ReadCSV, true, P::None,
     kUnlisted},
    {K::Dat, "Dat Files (*.dat)|*.dat|", false, "DAT", &DataSet::IsDat, ReadDAT, true, P::None, kUnlisted},
    {K::EraSg2, "SPRScan ERA SEG-2(*sg2)|*.sg2|", true, "", &DataSet::IsSg2, ReadSEG2, false, P::Seismic,
     {K::EraSg2, K::Sg2, K::Rd3, K::Sgy, K::Dzt, K::Radsys, K::Dt1, K::Dt}},
};

// constexpr, so the static_assert at the end can run it while compiling.
constexpr bool rowsInCodeOrder() {
    for (size_t i = 0; i < std::size(kKinds); ++i)
        if (code(kKinds[i].kind) != static_cast<int16_t>(i + 1)) return false;
    return true;
}

bool endsWith(std::string_view title, std::string_view ending) {
    if (title.size() < ending.size()) return false;
    // The tail of the name is upper-cased before comparing, so "x.Dt1" and "x.DT1" both match
    // "DT1".
    return ToUpper(std::string(title.substr(title.size() - ending.size()))) == ending;
}

} // namespace

std::span<const FileKindRow> fileKinds() { return kKinds; }

const FileKindRow* fileKind(FileKind k) {
    const int16_t c = code(k);
    // Any code outside 1..12, None included, gives nullptr.
    return c >= 1 && c <= static_cast<int16_t>(std::size(kKinds)) ? &kKinds[c - 1] : nullptr;
}

FileKind KindOfFileTitle(std::string_view title) {
    // Checked first because no row carries "SEG2"; "line.seg2" gives Sg2.
    if (endsWith(title, "SEG2")) return FileKind::Sg2;
    for (const FileKindRow& r : kKinds)
        if (*r.ending && endsWith(title, r.ending)) return r.kind;
    return FileKind::None;
}

void SetKindFlags(FileKind k) {
    const FileKindRow* row = fileKind(k);
    // An unknown kind returns before clearing, so the flags stay as they were.
    if (!row) return;
    ClearKindFlags();
    cs().ds.*(row->flag) = kTrue;
}

void ClearKindFlags() {
    for (const FileKindRow& r : kKinds) cs().ds.*(r.flag) = kFalse;
}

const FileKindRow* LoadedKind() {
    // For a shared flag the first variant's row comes earlier in the table (Sgy before Radsys, Sg2
    // before EraSg2), so that row is returned.
    for (const FileKindRow& r : kKinds)
        if (cs().ds.*(r.flag)) return &r;
    return nullptr;
}

ImportFilter ImportFilterFor(FileKind Fil) {
    const FileKindRow* own = fileKind(Fil);
    // Rows of unlisted kinds carry no order of their own, so they use the GSSI order.
    const std::array<FileKind, 8>& order = own && own->listed ? own->order : kGssiOrder;
    ImportFilter f;
    int pos = 0;
    auto add = [&](FileKind k) {
        ++pos;
        f.filter += fileKind(k)->entry;
        // pos counts from 1. For Fil = Wav: Wav 1, Dzt 2, Rd3 3, Sgy 4, Radsys 5, Sg2 6, EraSg2 7,
        // Dt1 8, Dt 9, Sht 10, Csv 11, Dat 12. That gives radsysEntry 5 and eraEntry 7.
        if (k == FileKind::Radsys) f.radsysEntry = pos;
        if (k == FileKind::EraSg2) f.eraEntry = pos;
    };
    // A listed default already stands first in its own order; an unlisted one is added here, ahead
    // of the eight.
    if (own && !own->listed) add(own->kind);
    for (FileKind k : order) add(k);
    // The audio and text kinds follow the eight, in the order of their codes.
    for (const FileKindRow& r : kKinds)
        if (!r.listed && &r != own) add(r.kind);
    return f;
}

FileKind KindOfChosenFile(std::string_view fileTitle, int filterIndex, const ImportFilter& filter,
                          bool hasSeg2Signature) {
    FileKind k = KindOfFileTitle(fileTitle);
    // Turned into Sg2 before the variant checks, so such a file can still become EraSg2 when that
    // entry was chosen.
    if (k == FileKind::Dat && hasSeg2Signature) k = FileKind::Sg2;
    if (k == FileKind::Sgy && filter.radsysEntry != 0 && filterIndex == filter.radsysEntry) return FileKind::Radsys;
    if (k == FileKind::Sg2 && filter.eraEntry != 0 && filterIndex == filter.eraEntry) return FileKind::EraSg2;
    return k;
}

// Fails the build when a row is out of code order, which the direct indexing in fileKind depends
// on.
static_assert(rowsInCodeOrder(), "a kind's row is its Fil code");

} // namespace tq::import
