#pragma once
// The waterfall windows as the main window's commands reach them: the open waterfall of the kind
// BscanShow names, View > Waterfall and the swap to a new kind. The waterfalls follow every trace
// step on their own (core/Notices.h, SpectrumComputed).
#include "views/waterfall/WaterfallWindow.h"

namespace tq::waterfall {

// The waterfall of the kind BscanShow names while it is open, else null.
WaterfallWindow* openWaterfall();
// View > Waterfall: the waterfall of the kind BscanShow names comes to the front, or opens.
void ShowWaterfall();
// The waterfall of kind `from`, while it is open, gives way to one of the other kind at its
// place and size (the new one opens with an empty plot). False when none of kind `from` was
// open; nothing opens then.
bool SwapWaterfall(WaterfallKind from);

} // namespace tq::waterfall
