#pragma once
// The texts of File > Export to .. (MainWindow::ExportFile, ExportCommand.cpp): the save
// dialog's filter and the writer a chosen name selects.
#include <string>

namespace tq {

extern const char* const kExportFilter;   // the own format's entry first, then GSSI

// The writer a file title selects: "TMQ" or "DZT" (its last three characters, any case), or
// "" for any other name.
std::string ExportKind(const std::string& fileTitle);

} // namespace tq
