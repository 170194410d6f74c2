#pragma once
// The display values of a stored spectrum reference: its amplitudes on the current frequency
// grid and amplitude axis, as the Spectrum window draws them over the spectrum. It reads the
// grid and the axis from the shared state (BinWidth, MaxFreq, YLinear).
#include <cstdint>
#include <vector>

namespace tq {

// The display level of an empty bin (a stored amplitude of 0) on the dB axis: far below the
// lowest level any plot shows, so the curve falls out of the plot there.
constexpr float kEmptyBinDb = -1000.0f;

// A reference holds the linear amplitudes `data` of bins 0 .. `bins`, `df` Hz apart up to
// `maxFreq`, stored against the full scale `fullScale`. `val` is made anew with one value per
// stored bin from the first stored bin at or above the current bin width, and `bins` is cut to
// the current frequency range when the reference reaches above it. No data, a stored full
// scale of 0 on the dB axis or a bin width of 0 end it where it stands.
void ReferenceDisplayValues(const std::vector<float>& data, float df, float maxFreq, int32_t fullScale, int32_t& bins,
                            std::vector<float>& val);

} // namespace tq
