#pragma once
// Comma-separated time and value pairs read as one trace: the odd fields of every row are
// times, the even fields values; the first row is a header and the last row read is not used.
// At most MaximumLinesToRead rows are read; a table with rows after them is cut there, and
// CsvRowsCut holds the rows read. A damaged table is refused with "File corrupted!";
// a file that cannot be opened, or a row limit that is not a number, ends the import quietly.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "import/Readers.h"

namespace tq::import {

// One line cut into fields: commas separate outside double quotes; inside them two double
// quotes give one; a closing quote ends the field (also an empty one) and the character
// after it is skipped. A last field is kept only when it is not empty. Splitting stops once the
// row holds more than maxFields fields.
std::vector<std::string> CsvSplitRow(std::string_view line, size_t maxFields = SIZE_MAX);

} // namespace tq::import
