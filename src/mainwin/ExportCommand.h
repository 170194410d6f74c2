#pragma once
// The texts of File > Export to .. (MainWindow::ExportFile, ExportCommand.cpp): the save
// dialog's filter and the writer a chosen name selects.
#include <string>

namespace tq {

extern const char* const kExportFilter;   // the own format's entry first, then GSSI

// The message for a name whose ending is no export type.
extern const char* const kExportTypesText;

// The writer a file title selects by its ending (any case): "TMQ" or "DZT", or "" for any other
// ending or none. A name without an ending takes the type chosen in the dialog.
std::string ExportKind(const std::string& fileTitle);

} // namespace tq
