#pragma once
// Comma-separated time and value pairs read as one trace: the odd fields of every row are
// times, the even fields values; the first row is a header and the last row read is not used.
// At most MaximumLinesToRead rows are read; a table with rows after them is cut there, and
// CsvRowsCut holds the rows read. The layout is judged on the rows read before anything else:
// the values used must be numbers and the times numbers that rise, or the table is refused with
// a message that says what was found and which layout is read. A table whose lists of times or
// values outgrow the row limit, a table cut at a limit too low to read it, and a row limit that
// is not a number, are refused with a message naming MaximumLinesToRead; a file that cannot be
// opened ends the import quietly.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "import/Readers.h"

namespace tq::import {

// One line cut into fields: commas separate outside double quotes; inside them two double
// quotes give one; a closing quote ends the field (also an empty one) and the character
// after it is skipped. Empty fields at the end of a line are no fields (a line of commas has
// none). Splitting stops once the row holds more than maxFields fields.
std::vector<std::string> CsvSplitRow(std::string_view line, size_t maxFields = SIZE_MAX);

} // namespace tq::import
