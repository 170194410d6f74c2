#pragma once
// The three reference file layouts, byte for byte, and the file steps every reference store
// shares: the working files ref/ref1 and ref/ref2 in the program folder, reading a file with
// every field checked against the file's length, replacing a file whole, and the user's copies
// saved and loaded. No shared state is read or written here.
//
//   .pns  spectrum    magic "Tolmar", fixed offsets with zero gaps, the whole magnitude
//                     buffer (2N + 1 floats) from byte 79: 8N + 83 bytes
//   .pno  O-scope     magic "pno", the trace buffer (N + 1 floats) from byte 39: 4N + 43 bytes
//   .pnp  phase       magic "pnf", the phase buffer (N + 1 floats) from byte 49: 4N + 53 bytes;
//                     written over the file that is there, so its gaps and a longer earlier
//                     file's tail stay
// All numbers little-endian; floats IEEE single, the .pns peak level and the .pno time span
// IEEE double.
#include <cstdint>
#include <string>
#include <vector>

namespace tq::import {

enum class RefKind { Spectrum, Oscope, Phase };

// "pns", "pno" or "pnp".
const char* Extension(RefKind kind);
// The working file of slot 1 or 2: the program folder's ref/ref1.pns and so on.
std::string WorkingFile(RefKind kind, int slot);

// The largest transform length a data set has, and so the largest file of each kind that the
// program writes (a longer file is not one of ours).
constexpr int32_t kMaxTransform = 65536;
int64_t MaxFileLength(RefKind kind);

// ---- .pns -------------------------------------------------------------------------------
constexpr int kPnsMaxFreq = 11, kPnsFullScale = 20, kPnsBinWidth = 26, kPnsBins = 39,
              kPnsWindow = 49, kPnsPeakdB = 51, kPnsData = 79;
struct PnsHeader {
    float maxFreq = 0;        // Hz
    int32_t fullScale = 0;    // the data set's full scale, whole
    float binWidth = 0;       // Hz
    int32_t bins = 0;
    int16_t window = 0;       // FFT window code
    double peakdB = 0;        // not read back
};
// The file: the header, then elements 0 .. 2N of the magnitude buffer (missing elements 0).
std::vector<uint8_t> PnsBytes(const PnsHeader& h, const std::vector<float>& spMag, int32_t N);

// ---- .pno -------------------------------------------------------------------------------
constexpr int kPnoSamples = 9, kPnoFullScale = 19, kPnoTimeSpan = 29, kPnoData = 39;
struct PnoHeader {
    int32_t samples = 0;      // N
    float fullScale = 0;
    double timeSpan = 0;      // seconds the O-scope showed
};
// The file: the header, then elements 0 .. N of the trace buffer (missing elements 0).
std::vector<uint8_t> PnoBytes(const PnoHeader& h, const std::vector<float>& timeData, int32_t N);

// ---- .pnp -------------------------------------------------------------------------------
constexpr int kPnpMaxFreq = 9, kPnpCount = 20, kPnpBinWidth = 29, kPnpData = 49;
struct PnpHeader {
    float maxFreq = 0;        // Hz
    int32_t count = 0;        // phase values (N / 2)
    float binWidth = 0;       // Hz
};
// The fields written over `existing` (the file as it is, empty when there is none): bytes the
// fields do not cover keep their value, and the file grows only where the new one is longer.
std::vector<uint8_t> PnpBytes(std::vector<uint8_t> existing, const PnpHeader& h,
                              const std::vector<float>& spPhase, int32_t N);

// ---- Reading ----------------------------------------------------------------------------
enum class FileCheck {
    Ok,
    Missing,      // no such file (or no regular file)
    Corrupted,    // a field or a count the file cannot hold, or a value out of range
};

// What a reader takes from a file: the header fields and count + 1 values from the data
// offset (the rest of the buffer is not read).
struct RefFile {
    bool magicOk = false;     // the file begins with its kind's magic
    float maxFreq = 0;        // .pns, .pnp
    float binWidth = 0;       // .pns, .pnp
    int32_t fullScale = 0;    // .pns
    int16_t window = 0;       // .pns
    float oscFullScale = 0;   // .pno
    double timeSpan = 0;      // .pno
    int32_t count = 0;        // .pns bins, .pno samples, .pnp phase values
    std::vector<float> data;  // count + 1 values
};

// Checks a file of the kind and takes its fields: the length against the count (and against
// MaxFileLength), a count of 1 .. the largest a data set gives, the code of a window, and
// finite values in their range (frequencies above 0; full scales, time spans and amplitudes
// not below 0; phases within +-180 degrees). The magic is reported, not tested. `out` is
// filled as far as the file was read (the magic always).
FileCheck CheckRefBytes(RefKind kind, const std::vector<uint8_t>& bytes, RefFile& out);
// The same for the file at path; `bytes` (when given) receives the file as read.
FileCheck ReadRefFile(RefKind kind, const std::string& path, RefFile& out,
                      std::vector<uint8_t>* bytes = nullptr);

// The whole file (at most MaxFileLength of its kind); false when it is missing or longer.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, int64_t maxBytes);

// Replaces the file by the bytes whole or not at all (platform/AtomicFile): a failure leaves
// the old file as it was (or no file) and never a part; *error (when given) then holds the
// system's error number of the cause.
bool ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes, int* error = nullptr);

// Deletes a file; a missing one is no failure.
void KillFile(const std::string& path);

// ReplaceFile that says a failure: "Cannot write file!", the file and the cause (critical
// icon, title "Tolmarquesta® VELD").
bool ReplaceFileReporting(const std::string& path, const std::vector<uint8_t>& bytes);

// The message of a reference file that is refused.
inline constexpr const char* kMsgCorrupted = "File corrupted!";

// Save: the working file of slot s copied to the user's file (replacing it). A failure says so.
bool SaveCopy(RefKind kind, int s, const std::string& path);
// Load: the user's file read and checked; when it is sound its bytes replace the working file
// of slot s and `out` holds its fields. A damaged file says "File corrupted!" (critical icon)
// and a failed copy "Cannot write file!"; neither changes anything.
bool LoadCopy(RefKind kind, int s, const std::string& path, RefFile& out);

} // namespace tq::import
