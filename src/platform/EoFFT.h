#pragma once
// The FFT component: complex transforms of split single-precision real and imaginary arrays,
// done in place. The forward transform divides by N, the inverse does not, so an inverse of a
// forward transform gives back the input. Bin k comes back at position k (k = 0 .. N-1; the
// bins above N/2 are the negative frequencies).
//
// A handle stands for one (length, direction); one handle serves any number of transforms.
// Closing a handle keeps its plan for the next handle of the same length and direction, so a
// caller may open and close handles per computation without planning again.
#include <cstdint>

namespace tq::platform {

constexpr int kFFTForward = 1;
constexpr int kFFTInverse = -1;

// A handle for transforms of length n in the given direction (kFFTForward or kFFTInverse);
// 0 when n is below 1 or the direction is neither.
int32_t EoFFTInit(int32_t n, int direction);

// One transform in the handle's direction: re[0..n-1] and im[0..n-1] are replaced by the
// result. An unknown handle (0, or closed) leaves the arrays as they are.
void EoFFT(int32_t handle, float* re, float* im);

// The transform length of a handle, 0 for an unknown handle.
int32_t EoFFTSize(int32_t handle);

// Releases a handle; an unknown handle is ignored.
void EoFFTClose(int32_t handle);

} // namespace tq::platform
