// The table of file kinds: a kind from the end of a file name, its flag, the import dialog's filter.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/CommonSettings.h"
#include "import/FileKinds.h"
#include "platform/Ui.h"
#include "support/TempFolder.h"

using namespace tq;
using namespace tq::import;

// Case does not matter and no dot is needed: "recordwav" and a bare "dt" match by their last
// letters, "line1.dt1" gives Dt1 rather than Dt, and "x.tmq", "x" and the empty name give
// FileKind::None.
TEST(ImportKinds, KindComesFromTheEndOfTheName) {
    struct Case { const char* title; FileKind kind; };
    const Case cases[] = {
        {"data.wav", FileKind::Wav},  {"DATA.WAV", FileKind::Wav}, {"recordwav", FileKind::Wav},
        {"scope.sht", FileKind::Sht}, {"line.DzT", FileKind::Dzt}, {"a.rd3", FileKind::Rd3},
        {"s.sgy", FileKind::Sgy},     {"s.SG2", FileKind::Sg2},    {"line1.dt1", FileKind::Dt1},
        {"line1.dt", FileKind::Dt},   {"dt", FileKind::Dt},        {"x.csv", FileKind::Csv},
        {"x.dat", FileKind::Dat},     {"x.tmq", FileKind::None},   {"x", FileKind::None},
        {"", FileKind::None},
    };
    for (const auto& c : cases) EXPECT_EQ(KindOfFileTitle(c.title), c.kind) << c.title;
}

// IsWav and IsCsv are set beforehand so the count over all ten flags shows that SetKindFlags
// clears flags left from earlier kinds as well as setting the one for its own kind.
TEST(ImportKinds, OneFlagIsSetAndTheOthersCleared) {
    test::TempFolder f;
    auto& d = cs().ds;
    d.IsWav = d.IsCsv = kTrue;
    SetKindFlags(FileKind::Dzt);
    const Flag flags[] = {d.IsWav, d.IsSht, d.IsDzt, d.IsRd3, d.IsSgy, d.IsSg2, d.IsDt1, d.IsDt, d.IsCsv, d.IsDat};
    int set = 0;
    for (Flag x : flags) set += x == kTrue;
    EXPECT_EQ(set, 1);
    EXPECT_EQ(d.IsDzt, kTrue);
}

// Each case gives a Fil value, cast to a FileKind, with the description expected first and the
// 1-based positions of the Radsys and ERA entries; Fil 0 and 13 stand for no kind and keep the
// GSSI order, in which Radsys is 4th and ERA 6th.
TEST(ImportKinds, FilterOrderFollowsFil) {
    struct Case { int fil; const char* first; int radsys; int era; };
    const Case cases[] = {
        {3, "GSSI Files(*.dzt)", 4, 6},           {4, "Mal\u00e5 files(*.rd3)", 4, 6},
        {5, "Seismic files(*.sgy)", 4, 6},        {6, "Radsys files(*.sgy)", 1, 6},
        {7, "Seismic files SEG-2(*sg2)", 6, 2},   {8, "SensorsSoftware DT1(*dt1)", 5, 7},
        {9, "Zon Files(*.dt)", 5, 7},             {12, "SPRScan ERA SEG-2(*sg2)", 6, 1},
        {1, "WAVE Files(*.wav)", 5, 7},           {11, "Dat Files (*.dat)", 5, 7},
        {0, "GSSI Files(*.dzt)", 4, 6},           {13, "GSSI Files(*.dzt)", 4, 6},   // no kind: the GSSI order
    };
    for (const auto& c : cases) {
        const ImportFilter f = ImportFilterFor(static_cast<FileKind>(c.fil));
        const auto entries = platform::splitFilter(f.filter);
        // Every kind the import reads is offered once.
        ASSERT_EQ(entries.size(), fileKinds().size()) << c.fil;
        // Each row's entry, written as "description|pattern|", must match exactly one split entry,
        // so moving the default to the front never drops or repeats an entry.
        for (const FileKindRow& r : fileKinds()) {
            const std::string entry = r.entry;
            EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                                    [&](const auto& e) { return e.description + "|" + e.pattern + "|" == entry; }),
                      1)
                << c.fil << " " << r.entry;
        }
        EXPECT_EQ(entries[0].description, c.first) << c.fil;
        EXPECT_EQ(f.radsysEntry, c.radsys) << c.fil;
        EXPECT_EQ(f.eraEntry, c.era) << c.fil;
        // radsysEntry and eraEntry count from 1, hence the -1. For example, with Fil 6 Radsys
        // moves to the front, so radsysEntry is 1 and entries[0] is Radsys, while ERA stays 6th.
        EXPECT_EQ(entries[c.radsys - 1].description, "Radsys files(*.sgy)");
        EXPECT_EQ(entries[c.era - 1].description, "SPRScan ERA SEG-2(*sg2)");
    }
    // For Dzt, the eight radar and seismic entries come in their base order, followed by WAVE,
    // Wavestar, CSV and Dat, and every description and pattern ends in "|".
    EXPECT_EQ(ImportFilterFor(FileKind::Dzt).filter,
              "GSSI Files(*.dzt)|*.dzt|Mal\u00e5 files(*.rd3)|*.rd3|Seismic files(*.sgy)|*.sgy|"
              "Radsys files(*.sgy)|*.sgy|Seismic files SEG-2(*sg2)|*.sg2|SPRScan ERA SEG-2(*sg2)|*.sg2|"
              "SensorsSoftware DT1(*dt1)|*.dt1|Zon Files(*.dt)|*.dt|"
              "WAVE Files(*.wav)|*.wav|Wavestar\u00ae Files(*.SHT)|*.SHT|Comma Separated Value (*.CSV)|*.CSV|"
              "Dat Files (*.dat)|*.dat|");
    // An audio or text kind as the default stands first; the other three follow the eight.
    EXPECT_EQ(ImportFilterFor(FileKind::Csv).filter,
              "Comma Separated Value (*.CSV)|*.CSV|GSSI Files(*.dzt)|*.dzt|Mal\u00e5 files(*.rd3)|*.rd3|"
              "Seismic files(*.sgy)|*.sgy|Radsys files(*.sgy)|*.sgy|Seismic files SEG-2(*sg2)|*.sg2|"
              "SPRScan ERA SEG-2(*sg2)|*.sg2|SensorsSoftware DT1(*dt1)|*.dt1|Zon Files(*.dt)|*.dt|"
              "WAVE Files(*.wav)|*.wav|Wavestar\u00ae Files(*.SHT)|*.SHT|Dat Files (*.dat)|*.dat|");
}

// The entry selected when the dialog closed picks the second variant of SEG-Y and SEG-2; any
// other entry leaves the kind the name gives.
TEST(ImportKinds, FilterEntryPicksTheSecondVariant) {
    // The ERA and Radsys positions are taken from this filter, so the entries in the cases below
    // are positions in the SEG-2 order, not the GSSI one.
    const ImportFilter f = ImportFilterFor(FileKind::Sg2);   // seismic SEG-2 1, ERA 2, ..., Radsys 6
    struct Case { const char* title; int entry; FileKind kind; };
    const Case cases[] = {
        {"a.sgy", 6, FileKind::Radsys}, {"a.sgy", 4, FileKind::Sgy}, {"a.SG2", 2, FileKind::EraSg2},
        {"a.sg2", 1, FileKind::Sg2},    {"a.dzt", 6, FileKind::Dzt}, {"a.txt", 2, FileKind::None},
    };
    // Only a .sgy name with entry equal to radsysEntry becomes Radsys, and only a .sg2 name with
    // entry equal to eraEntry becomes EraSg2. Entry 6 on a.dzt stays Dzt, and any entry on a.txt
    // stays None.
    for (const auto& c : cases) EXPECT_EQ(KindOfChosenFile(c.title, c.entry, f), c.kind) << c.title << " " << c.entry;
}
