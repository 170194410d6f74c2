#pragma once
// File > Export to .. (mnuExport_Click, Ctrl+E) and the toolbar's Export button: a save
// dialog, then the own data file or the GSSI-compatible file by the chosen name's ending.
#include <string>

namespace tq::import {

extern const char* const kExportFilter;   // the own format's entry first, then GSSI

// The writer a file title selects: "TMQ" or "DZT" (its last three characters, any case), or
// "" for any other name.
std::string ExportKind(const std::string& fileTitle);

// The command. Does nothing without a loaded data set or while a reader or writer is busy.
void ExportFile();
inline void mnuExport_Click() { ExportFile(); }

} // namespace tq::import
