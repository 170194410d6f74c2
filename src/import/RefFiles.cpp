/*
 * Writes and reads the reference files of three kinds (spectrum, O-scope and phase), each a magic
 * text, a header of little-endian fields at fixed offsets and a list of little-endian floats.
 * layoutOf gives each kind its magic, data offset and limits, which the byte builders and
 * CheckRefBytes both use. Reading goes from ReadRefFile through ReadFileBytes to CheckRefBytes,
 * which fills a RefFile only from a file whose length, header and values pass. Copies between a
 * slot's working file and a chosen path move the raw bytes.
 */
#include "import/RefFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "core/WindowFunctions.h"
#include "import/FileIO.h"
#include "import/ReaderToolkit.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Ui.h"

namespace tq::import {

namespace {

constexpr int32_t kMaxBins = kMaxTransform / 2;

struct Layout {
    const char* magic;
    int data;           // offset of the values
    int32_t maxCount;   // the largest count a data set gives
    int64_t maxLength;  // the longest file the program writes
};

Layout layoutOf(RefKind kind) {
    switch (kind) {
    // A spectrum file holds up to 2 × kMaxTransform + 1 floats and the other kinds kMaxTransform +
    // 1; maxLength adds those bytes to the data offset.
    case RefKind::Spectrum: return {"Tolmar", kPnsData, kMaxBins, kPnsData + 4LL * (2LL * kMaxTransform + 1)};
    case RefKind::Oscope: return {"pno", kPnoData, kMaxTransform, kPnoData + 4LL * (kMaxTransform + 1)};
    case RefKind::Phase: return {"pnf", kPnpData, kMaxBins, kPnpData + 4LL * (kMaxTransform + 1)};
    }
    return {"", 0, 0, 0};
}

void putLEd(uint8_t* p, double d) {
    uint64_t u;
    // The double's bits go out as two 32-bit halves, low half first, which together make the
    // 8-byte little-endian form that getLEd reads back.
    std::memcpy(&u, &d, 8);
    putLE32(p, static_cast<uint32_t>(u));
    putLE32(p + 4, static_cast<uint32_t>(u >> 32));
}

double getLEd(const uint8_t* p) {
    const uint64_t u = uint64_t(getLE32(p)) | (uint64_t(getLE32(p + 4)) << 32);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

// Only the magic's characters are copied, with no terminator.
void putMagic(std::vector<uint8_t>& b, const char* magic) { std::memcpy(b.data(), magic, std::strlen(magic)); }

// Elements 0 .. last of the buffer as floats from byte `at`; elements the buffer lacks are 0.
void putValues(std::vector<uint8_t>& b, size_t at, const std::vector<float>& v, int64_t last) {
    // The buffer must reach at + 4 × (last + 1) bytes; values past the end of v are written as 0.
    for (int64_t i = 0; i <= last; ++i)
        putLEf(b.data() + at + 4 * size_t(i), size_t(i) < v.size() ? v[size_t(i)] : 0.0f);
}

bool positive(double x) { return std::isfinite(x) && x > 0; }
bool notNegative(double x) { return std::isfinite(x) && x >= 0; }

} // namespace

const char* Extension(RefKind kind) {
    switch (kind) {
    case RefKind::Spectrum: return "pns";
    case RefKind::Oscope: return "pno";
    case RefKind::Phase: return "pnp";
    }
    return "";
}

std::string WorkingFile(RefKind kind, int slot) {
    return platform::inProgramFolder("ref/ref" + std::to_string(slot) + "." + Extension(kind));
}

int64_t MaxFileLength(RefKind kind) { return layoutOf(kind).maxLength; }

std::vector<uint8_t> PnsBytes(const PnsHeader& h, const std::vector<float>& spMag, int32_t N) {
    // A spectrum of N bins writes 2N + 1 floats: N = 1024 gives indexes 0..2048, which is 8196
    // bytes after kPnsData, and a negative N writes one float.
    const int64_t last = 2LL * std::max(N, 0);
    std::vector<uint8_t> b(size_t(kPnsData + 4 * (last + 1)), 0);
    putMagic(b, "Tolmar");
    putLEf(b.data() + kPnsMaxFreq, h.maxFreq);
    putLE32(b.data() + kPnsFullScale, static_cast<uint32_t>(h.fullScale));
    putLEf(b.data() + kPnsBinWidth, h.binWidth);
    putLE32(b.data() + kPnsBins, static_cast<uint32_t>(h.bins));
    putLE16(b.data() + kPnsWindow, static_cast<uint16_t>(h.window));
    putLEd(b.data() + kPnsPeakdB, h.peakdB);
    putValues(b, kPnsData, spMag, last);
    return b;
}

std::vector<uint8_t> PnoBytes(const PnoHeader& h, const std::vector<float>& timeData, int32_t N) {
    const int64_t last = std::max(N, 0);
    std::vector<uint8_t> b(size_t(kPnoData + 4 * (last + 1)), 0);
    putMagic(b, "pno");
    putLE32(b.data() + kPnoSamples, static_cast<uint32_t>(h.samples));
    putLEf(b.data() + kPnoFullScale, h.fullScale);
    putLEd(b.data() + kPnoTimeSpan, h.timeSpan);
    putValues(b, kPnoData, timeData, last);
    return b;
}

std::vector<uint8_t> PnpBytes(std::vector<uint8_t> b, const PnpHeader& h, const std::vector<float>& spPhase,
                              int32_t N) {
    const int64_t last = std::max(N, 0);
    const size_t length = size_t(kPnpData + 4 * (last + 1));
    // The given bytes are kept and only ever grown, so bytes outside the fields written here,
    // including any past the new values, stay as they were.
    if (b.size() < length) b.resize(length, 0);
    putMagic(b, "pnf");
    putLEf(b.data() + kPnpMaxFreq, h.maxFreq);
    putLE32(b.data() + kPnpCount, static_cast<uint32_t>(h.count));
    putLEf(b.data() + kPnpBinWidth, h.binWidth);
    putValues(b, kPnpData, spPhase, last);
    return b;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, int64_t maxBytes) {
    std::string s;
    if (!readSmallFile(path, s, maxBytes)) return false;
    out.assign(s.begin(), s.end());
    return true;
}

FileCheck CheckRefBytes(RefKind kind, const std::vector<uint8_t>& b, RefFile& f) {
    f = RefFile{};
    const Layout l = layoutOf(kind);
    const size_t magicLength = std::strlen(l.magic);
    // A wrong magic is recorded in magicOk but does not by itself make the file corrupted.
    f.magicOk = b.size() >= magicLength && std::memcmp(b.data(), l.magic, magicLength) == 0;
    // The length must hold the whole header and must not exceed the longest file the program
    // writes for the kind.
    if (b.size() < size_t(l.data) || int64_t(b.size()) > l.maxLength) return FileCheck::Corrupted;
    const uint8_t* p = b.data();
    bool sound = true;
    switch (kind) {
    case RefKind::Spectrum:
        f.maxFreq = getLEf(p + kPnsMaxFreq);
        f.fullScale = static_cast<int32_t>(getLE32(p + kPnsFullScale));
        f.binWidth = getLEf(p + kPnsBinWidth);
        f.count = static_cast<int32_t>(getLE32(p + kPnsBins));
        f.window = static_cast<int16_t>(getLE16(p + kPnsWindow));
        // A spectrum needs a positive finite frequency and bin width, a non-negative full scale
        // and a window number that windowFunction knows.
        sound = positive(f.maxFreq) && positive(f.binWidth) && f.fullScale >= 0 &&
                windowFunction(WindowFunction(f.window)) != nullptr;
        break;
    case RefKind::Oscope:
        // The count is the 32-bit field the writer writes.
        f.count = static_cast<int32_t>(getLE32(p + kPnoSamples));
        f.oscFullScale = getLEf(p + kPnoFullScale);
        f.timeSpan = getLEd(p + kPnoTimeSpan);
        sound = notNegative(f.oscFullScale) && notNegative(f.timeSpan);
        break;
    case RefKind::Phase:
        f.maxFreq = getLEf(p + kPnpMaxFreq);
        f.count = static_cast<int32_t>(getLE32(p + kPnpCount));
        f.binWidth = getLEf(p + kPnpBinWidth);
        sound = positive(f.maxFreq) && positive(f.binWidth);
        break;
    }
    // The count must lie in 1..maxCount, and the file must hold count + 1 values after the data
    // offset: an O-scope count of 1024 needs at least kPnoData + 4100 bytes.
    if (!sound || f.count < 1 || f.count > l.maxCount ||
        int64_t(b.size()) < l.data + 4LL * (int64_t(f.count) + 1))
        return FileCheck::Corrupted;
    f.data.resize(size_t(f.count) + 1);
    for (size_t i = 0; i < f.data.size(); ++i) {
        const float v = getLEf(p + l.data + 4 * i);
        // Spectrum values may not be negative and phases must lie within ±180 degrees; O-scope
        // values need only be finite.
        const bool inRange = kind == RefKind::Spectrum ? v >= 0.0f
                           : kind == RefKind::Phase    ? v >= -180.0f && v <= 180.0f
                                                       : true;
        if (!std::isfinite(v) || !inRange) {
            // The partly filled data is emptied so a refused file leaves no values behind.
            f.data.clear();
            return FileCheck::Corrupted;
        }
        f.data[i] = v;
    }
    return FileCheck::Ok;
}

FileCheck ReadRefFile(RefKind kind, const std::string& path, RefFile& out, std::vector<uint8_t>* bytes) {
    out = RefFile{};
    struct stat st {};
    // A path with no regular file is Missing; a file that cannot be read within the kind's maximum
    // length is Corrupted.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return FileCheck::Missing;
    std::vector<uint8_t> b;
    if (!ReadFileBytes(path, b, MaxFileLength(kind))) return FileCheck::Corrupted;
    const FileCheck r = CheckRefBytes(kind, b, out);
    // The raw bytes are handed out whatever the check gave.
    if (bytes) *bytes = std::move(b);
    return r;
}

bool ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes, int* error) {
    return platform::WriteFileAtomic(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), platform::Flush::ToDisk,
        error);
}

// The unlink result is not checked, so a file that is already missing is no error.
void KillFile(const std::string& path) { ::unlink(path.c_str()); }

bool ReplaceFileReporting(const std::string& path, const std::vector<uint8_t>& bytes) {
    int error = 0;
    if (ReplaceFile(path, bytes, &error)) return true;
    platform::MsgBox(platform::CannotWriteText(path, error), kMsgTitle, platform::MsgIcon::Critical);
    return false;
}

bool SaveCopy(RefKind kind, int s, const std::string& path) {
    std::vector<uint8_t> bytes;
    // The working file is copied as it is, without CheckRefBytes.
    if (!ReadFileBytes(WorkingFile(kind, s), bytes, MaxFileLength(kind))) {
        // Nothing to copy: the slot's working file cannot be read.
        platform::MsgBox(platform::CannotWriteText(path, 0) + "\nThe reference to copy cannot be read.", kMsgTitle,
                         platform::MsgIcon::Critical);
        return false;
    }
    return ReplaceFileReporting(path, bytes);
}

bool LoadCopy(RefKind kind, int s, const std::string& path, RefFile& out) {
    std::vector<uint8_t> bytes;
    // The chosen file must pass the full check before its exact bytes replace the slot's working
    // file; a failed check leaves the working file untouched.
    if (ReadRefFile(kind, path, out, &bytes) != FileCheck::Ok) {
        platform::MsgBox(kMsgCorrupted, kMsgTitle, platform::MsgIcon::Critical);
        return false;
    }
    return ReplaceFileReporting(WorkingFile(kind, s), bytes);
}

} // namespace tq::import
