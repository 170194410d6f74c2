#pragma once
// The FFT component: complex transforms of split single-precision real and imaginary arrays,
// done in place. The forward transform divides by N, the inverse does not, so an inverse of a
// forward transform gives back the input. Bin k comes back at position k (k = 0 .. N-1; the
// bins above N/2 are the negative frequencies).
//
// A handle stands for one (length, direction); one handle serves any number of transforms.
// Closing a handle keeps its plan for the next handle of the same length and direction, so a
// caller may open and close handles per computation without planning again. The handles
// belong to the main thread; a worker thread owns an FFTPair instead.
//
// A complex transform gives the values of the library's in-place plan for its length, bit for
// bit: it runs out of place (which saves the library's own copies) only where the out-of-place
// plan does the same arithmetic as the in-place one. The forward transform of real samples
// (EoFFTReal, EoFFTRealWeighted, FFTPair::forwardReal) is, for an even length, the library's
// complex transform of half the length split into the bins of the real samples, and for an odd
// length the library's real-to-complex one: the same values on every road, within
// single-precision rounding of the exact transform; its bins above N/2 are the exact complex
// conjugates of those below.
#include <cstdint>
#include <memory>
#include <string>

namespace tq::platform {

constexpr int kFFTForward = 1;
constexpr int kFFTInverse = -1;

// A handle for transforms of length n in the given direction (kFFTForward or kFFTInverse);
// 0 when n is below 1 or the direction is neither.
int32_t EoFFTInit(int32_t n, int direction);

// One transform in the handle's direction: re[0..n-1] and im[0..n-1] are replaced by the
// result. An unknown handle (0, or closed) leaves the arrays as they are.
void EoFFT(int32_t handle, float* re, float* im);

// The transform of real samples x[0..n-1] (imaginary parts 0) into re and im: EoFFT of x with
// zero imaginary parts, to single-precision rounding (see above). x may be re. An unknown
// handle leaves re and im as they are.
void EoFFTReal(int32_t handle, const float* x, float* re, float* im);

// EoFFTReal of the samples x[k]·w[k] (each product rounded to single, as weighing the samples
// in place gives; the samples as they are when w is null), with only bins 0 .. count-1 of the
// result written (count is clamped to 0..n). x may not be re or im.
void EoFFTRealWeighted(int32_t handle, const float* x, const float* w, float* re, float* im, int32_t count);

// The transform length of a handle, 0 for an unknown handle.
int32_t EoFFTSize(int32_t handle);

// Releases a handle; an unknown handle is ignored.
void EoFFTClose(int32_t handle);

// The algorithms the library picks for the in-place transform of length n in that direction
// (and, forward, for the transform of real samples), as the library describes them: the values of
// every transform follow from them, so two machines with the same descriptions give the same
// values.
std::string EoFFTAlgorithm(int32_t n, int direction);

class Transform;

// A forward and an inverse transform of one length with plans and buffers of their own, for a
// worker thread: the same values as EoFFT with handles of that length. It may be made on any
// thread (planning takes the library's lock) and is used by one thread at a time.
class FFTPair {
public:
    explicit FFTPair(int32_t n);
    ~FFTPair();
    FFTPair(const FFTPair&) = delete;
    FFTPair& operator=(const FFTPair&) = delete;

    // False when the library could not plan the length (every transform then leaves its
    // arrays as they are).
    bool ok() const;
    int32_t size() const { return n_; }

    void forward(float* re, float* im);
    void inverse(float* re, float* im);
    // The forward transform of real samples, as EoFFTReal (x may be re).
    void forwardReal(const float* x, float* re, float* im);
    // The real parts of the inverse transform of re/im into x (x may be re).
    void inverseReal(const float* re, const float* im, float* x);

private:
    int32_t n_;
    std::unique_ptr<Transform> fwd_, inv_;
};

} // namespace tq::platform
