/*
 * Picks the work file from the current settings: mono or non-WAVE data use TempFile, stereo WAVE
 * the chosen channel's.
 */
#include "import/WorkFiles.h"

#include "core/CommonSettings.h"

namespace tq::import {

std::string ChannelWorkFile() {
    const auto& c = cs();
    if (c.ds.IsWav == 0 || c.ds.NoChannels <= 1) return c.ds.TempFile;
    return c.st.WavChannel == 2 ? c.ds.TempFileR : c.ds.TempFileL;
}

} // namespace tq::import
