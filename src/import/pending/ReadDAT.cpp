// Stand-in until this kind's reader is written: the kind is refused, no data set is left.
#include "import/ReaderToolkit.h"
#include "import/Readers.h"

namespace tq::import {

void ReadDAT() { ReaderRefuse(kFileTypeNotSupported); }

} // namespace tq::import
