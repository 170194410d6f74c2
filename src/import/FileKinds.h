#pragma once
// The kinds of data file the import reads, in one table: a row per kind with its entry in the
// import dialog's filter, the end of the file name that selects it, its code in the settings
// (Fil), its kind flag in the data-set description, its reader, whether the re-import reads it
// again and the page of the File Info window it fills. The import, the re-import, the dialog's
// filter and File Info all read this table; a new kind is one more row.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "core/Codes.h"
#include "core/CommonSettings.h"
#include "import/LoadResult.h"
#include "import/Reading.h"

namespace tq::import {

// The page of the File Info window a kind fills.
enum class InfoPage { None, Dzt, Wav, Sht, Dt1, Rd3, Seismic, Zond };

struct FileKindRow {
    FileKind kind;                 // also the settings' code Fil of the kind
    const char* entry;             // its entry in the import dialog's filter
    bool listed;                   // the entry is one of the eight radar and seismic entries
    const char* ending;            // the end of a file name that selects it, upper case ("" for
                                   // the second variant of a kind, chosen by its filter entry)
    Flag DataSet::*flag;           // its kind flag (both variants of a kind share one)
    LoadResult (*read)(Reading& r);   // its reader
    bool reImports;                // the re-import reads it again
    InfoPage info;
    // The eight listed entries in the order the filter shows them when this kind is the
    // default (Fil); for a kind that is not listed, its own entry stands first and the
    // eight follow in the order of the GSSI kind.
    std::array<FileKind, 8> order;
};

// Every kind, in the order of their Fil codes 1 .. 12.
std::span<const FileKindRow> fileKinds();
// The row of a kind; nullptr for FileKind::None and codes of no kind.
const FileKindRow* fileKind(FileKind k);

// The kind a file name selects by its last characters, in upper case: the rows' endings are
// tried in table order ("DT1" before "DT"); "SEG2", SEG-2's long ending, selects SEG-2 as "SG2"
// does. A name ending in no kind's characters gives None. The second variants (Radsys, EraSg2)
// are never returned here.
FileKind KindOfFileTitle(std::string_view fileTitle);

// Sets the flag of k and clears the other kind flags (None changes nothing).
void SetKindFlags(FileKind k);
// Clears every kind flag.
void ClearKindFlags();
// The row of the kind flag that is set (the first variant of a kind), nullptr when none is.
const FileKindRow* LoadedKind();

// The import dialog's filter for the settings' Fil: every kind's entry, the default kind's first.
// The eight radar and seismic entries stand in the order of the default kind (of the GSSI kind
// when that is not one of them); the audio and text entries follow them, but the default one,
// which stands first. With it the positions (1-based) of the Radsys SEG-Y and the SPRScan ERA
// SEG-2 entries: the entry selected when the dialog closes tells the two SEG-Y and the two
// SEG-2 variants apart.
struct ImportFilter {
    std::string filter;
    int radsysEntry = 0;
    int eraEntry = 0;
};
ImportFilter ImportFilterFor(FileKind Fil);

// The kind a chosen file is read as: its name's kind, or the second variant of it when the
// dialog closed on that variant's entry. A file ending in "DAT" whose content begins as a SEG-2
// file does (hasSeg2Signature) is read as SEG-2: sample lists, the kind of that ending, are text.
FileKind KindOfChosenFile(std::string_view fileTitle, int filterIndex, const ImportFilter& filter,
                          bool hasSeg2Signature = false);

} // namespace tq::import
