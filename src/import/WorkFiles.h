#pragma once
// Which work file of the data set on show the engine and the views read.
#include <string>

namespace tq::import {

// The work file the engine and the views read: of a stereo WAVE data set that of the channel
// picked in the Options (WavChannel 2: TempFileR, else TempFileL), of any other TempFile.
std::string ChannelWorkFile();

} // namespace tq::import
