// The three reference file layouts byte for byte, the checks a file must pass before it is
// taken, and the replacement of a file that never leaves a part of one.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>

#include "import/FileIO.h"
#include "import/RefFiles.h"
#include "support/TempFolder.h"

namespace tq::import {
namespace {

// Copies 8 bytes in the host's byte order to read the double fields of a built file.
double getLEd(const uint8_t* p) {
    double d;
    std::memcpy(&d, p, 8);
    return d;
}

// The bytes from..to-1 are all zero.
bool zeros(const std::vector<uint8_t>& b, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (b[i] != 0) return false;
    return true;
}

// The values are 0, step, 2·step and so on, so each stored element can be checked by its index.
std::vector<float> ramp(size_t n, float step) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = step * float(i);
    return v;
}

TEST(RefFiles, SpectrumFileHoldsItsFieldsAtTheirOffsetsWithZeroGaps) {
    const int32_t N = 8;
    PnsHeader h{500.0f, 3, 62.5f, 4, 7, -6.25};
    // 17 amplitudes (2N+1) take 68 bytes after the 79 header bytes, which makes 147, or 8N+83.
    const std::vector<float> mag = ramp(2 * N + 1, 0.5f);
    const std::vector<uint8_t> b = PnsBytes(h, mag, N);
    ASSERT_EQ(b.size(), size_t(8 * N + 83));
    EXPECT_EQ(std::string(b.begin(), b.begin() + 6), "Tolmar");
    // The header fields are a float at 11, an int32 at 20, a float at 26, an int32 at 39, a 16-bit
    // value at 49 and a double at 51.
    EXPECT_EQ(getLEf(&b[11]), 500.0f);
    EXPECT_EQ(int32_t(getLE32(&b[20])), 3);
    EXPECT_EQ(getLEf(&b[26]), 62.5f);
    EXPECT_EQ(int32_t(getLE32(&b[39])), 4);
    EXPECT_EQ(getLE16(&b[49]), 7);
    EXPECT_EQ(getLEd(&b[51]), -6.25);
    for (auto [from, to] : {std::pair{6, 11}, {15, 20}, {24, 26}, {30, 39}, {43, 49}, {59, 79}})
        EXPECT_TRUE(zeros(b, size_t(from), size_t(to))) << from;
    for (int i = 0; i <= 2 * N; ++i) EXPECT_EQ(getLEf(&b[size_t(79 + 4 * i)]), 0.5f * float(i)) << i;
    // A short buffer is written with zeros for the elements it lacks.
    const std::vector<uint8_t> s = PnsBytes(h, {9.0f}, N);
    ASSERT_EQ(s.size(), b.size());
    EXPECT_EQ(getLEf(&s[79]), 9.0f);
    EXPECT_TRUE(zeros(s, 83, s.size()));
}

TEST(RefFiles, OscopeFileHoldsItsFieldsAndA32BitCount) {
    const int32_t N = 16384;
    // N+1 samples take 4(N+1) bytes after 39 header bytes, which makes 4N+43.
    const std::vector<float> trace = ramp(N + 1, 0.25f);
    const std::vector<uint8_t> b = PnoBytes(PnoHeader{N, 2048.0f, 1.25e-6}, trace, N);
    ASSERT_EQ(b.size(), size_t(4 * N + 43));
    EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "pno");
    EXPECT_EQ(int32_t(getLE32(&b[9])), N);
    EXPECT_EQ(getLEf(&b[19]), 2048.0f);
    EXPECT_EQ(getLEd(&b[29]), 1.25e-6);
    for (auto [from, to] : {std::pair{3, 9}, {13, 19}, {23, 29}, {37, 39}}) EXPECT_TRUE(zeros(b, size_t(from), size_t(to)));
    EXPECT_EQ(getLEf(&b[39]), 0.0f);
    EXPECT_EQ(getLEf(&b[39 + 4 * N]), 0.25f * N);

    // A count above 32767 reads back whole.
    RefFile f;
    const int32_t big = 40000;
    // The count is a 32-bit field. 40000 passes the check, and the data holds count+1 samples,
    // filled from an empty trace.
    ASSERT_EQ(CheckRefBytes(RefKind::Oscope, PnoBytes(PnoHeader{big, 1.0f, 1e-3}, {}, big), f), FileCheck::Ok);
    EXPECT_EQ(f.count, big);
    EXPECT_EQ(f.data.size(), size_t(big) + 1);
}

TEST(RefFiles, PhaseFileIsWrittenOverTheOldOneKeepingItsGapsAndTail) {
    const int32_t N = 4;
    const std::vector<float> phase = {0.0f, 10.0f, -20.0f, 30.0f, -40.0f};
    // A new file: zero gaps, 4N + 53 bytes.
    const std::vector<uint8_t> fresh = PnpBytes({}, PnpHeader{250.0f, 2, 62.5f}, phase, N);
    ASSERT_EQ(fresh.size(), size_t(4 * N + 53));
    EXPECT_EQ(std::string(fresh.begin(), fresh.begin() + 3), "pnf");
    EXPECT_EQ(getLEf(&fresh[9]), 250.0f);
    EXPECT_EQ(int32_t(getLE32(&fresh[20])), 2);
    EXPECT_EQ(getLEf(&fresh[29]), 62.5f);
    for (auto [from, to] : {std::pair{3, 9}, {13, 20}, {24, 29}, {33, 49}}) EXPECT_TRUE(zeros(fresh, size_t(from), size_t(to)));
    for (int i = 0; i <= N; ++i) EXPECT_EQ(getLEf(&fresh[size_t(49 + 4 * i)]), phase[size_t(i)]);

    // Over an earlier, longer file: its gap bytes and its tail stay.
    std::vector<uint8_t> old(200, 0xAB);
    // Over 200 bytes of 0xAB the length stays 200. The header fields and the data at 49..68 are
    // written, while gap bytes such as 5 and 40 and every byte from 69 on keep 0xAB.
    const std::vector<uint8_t> over = PnpBytes(old, PnpHeader{250.0f, 2, 62.5f}, phase, N);
    ASSERT_EQ(over.size(), old.size());
    EXPECT_EQ(over[5], 0xAB);
    EXPECT_EQ(over[40], 0xAB);
    EXPECT_TRUE(std::equal(over.begin() + fresh.size(), over.end(), old.begin() + fresh.size()));
    EXPECT_TRUE(std::equal(over.begin() + 49, over.begin() + long(fresh.size()), fresh.begin() + 49));
}

// A sound file of each kind, changed by one edit, is refused (or, for the magic, only reported).
TEST(RefFiles, DamagedFilesAreRefused) {
    const int32_t N = 8;
    const std::vector<uint8_t> pns = PnsBytes(PnsHeader{500.0f, 1, 62.5f, 4, 7, 0.0}, ramp(2 * N + 1, 1.0f), N);
    const std::vector<uint8_t> pno = PnoBytes(PnoHeader{N, 1.0f, 1e-3}, ramp(N + 1, -1.0f), N);
    const std::vector<uint8_t> pnp = PnpBytes({}, PnpHeader{500.0f, 4, 62.5f}, ramp(N + 1, 10.0f), N);
    // These build edits that write a 32-bit value or a float at one offset.
    auto put32 = [](size_t at, uint32_t v) {
        return [=](std::vector<uint8_t>& b) { import::putLE32(&b[at], v); };
    };
    auto putF = [](size_t at, float v) {
        return [=](std::vector<uint8_t>& b) { import::putLEf(&b[at], v); };
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        RefKind kind;
        std::function<void(std::vector<uint8_t>&)> edit;
    };
    // The offsets follow the layouts above. For "pns bins beyond the file", 200 bins need 79 +
    // 4·201 bytes, well over 147. Byte 36 is the top byte of the double at 29, and 0xBF sets its
    // sign bit. With a count of 4, amplitude index 4 is the last of the five values checked.
    const std::vector<Case> cases = {
        {"pns cut inside the header", RefKind::Spectrum, [](auto& b) { b.resize(60); }},
        {"pns bins beyond the file", RefKind::Spectrum, put32(39, 200)},
        {"pns bins 0", RefKind::Spectrum, put32(39, 0)},
        {"pns bins negative", RefKind::Spectrum, put32(39, 0xFFFFFFF0u)},
        {"pns window 0", RefKind::Spectrum, [](auto& b) { b[49] = 0; }},
        {"pns window 11", RefKind::Spectrum, [](auto& b) { b[49] = 11; }},
        {"pns maximum frequency NaN", RefKind::Spectrum, putF(11, nan)},
        {"pns bin width 0", RefKind::Spectrum, putF(26, 0.0f)},
        {"pns full scale negative", RefKind::Spectrum, put32(20, 0xFFFFFFFFu)},
        {"pns amplitude negative", RefKind::Spectrum, putF(79 + 4 * 2, -1.0f)},
        {"pns amplitude infinite", RefKind::Spectrum, putF(79 + 4 * 4, inf)},
        {"pns longer than any transform gives", RefKind::Spectrum,
         [](auto& b) { b.resize(size_t(MaxFileLength(RefKind::Spectrum)) + 1); }},
        {"pno samples beyond the file", RefKind::Oscope, put32(9, N + 1)},
        {"pno samples above the largest trace", RefKind::Oscope, put32(9, 65537)},
        {"pno time span negative", RefKind::Oscope, [](auto& b) { b[36] = 0xBF; }},
        {"pno sample NaN", RefKind::Oscope, putF(39 + 4, nan)},
        {"pnp count beyond the file", RefKind::Phase, put32(20, N + 1)},
        {"pnp maximum frequency 0", RefKind::Phase, putF(9, 0.0f)},
        {"pnp phase above 180 degrees", RefKind::Phase, putF(49 + 4 * 3, 180.5f)},
    };
    for (const Case& c : cases) {
        // A copy, so that each edit starts from the unchanged base file.
        std::vector<uint8_t> b = c.kind == RefKind::Spectrum ? pns : c.kind == RefKind::Oscope ? pno : pnp;
        RefFile f;
        // Each base file passes first, so the Corrupted result comes from that one edit alone.
        ASSERT_EQ(CheckRefBytes(c.kind, b, f), FileCheck::Ok) << c.what;
        c.edit(b);
        EXPECT_EQ(CheckRefBytes(c.kind, b, f), FileCheck::Corrupted) << c.what;
    }
    // Another magic is reported; the file itself is sound.
    std::vector<uint8_t> b = pns;
    b[0] = 'X';
    RefFile f;
    // A changed magic still returns Ok with magicOk false. The fields are still read: count 4,
    // five data values and window 7.
    EXPECT_EQ(CheckRefBytes(RefKind::Spectrum, b, f), FileCheck::Ok);
    EXPECT_FALSE(f.magicOk);
    EXPECT_EQ(f.count, 4);
    EXPECT_EQ(f.data.size(), 5u);
    EXPECT_EQ(f.window, 7);
}

TEST(RefFiles, WorkingFilesLieInTheRefFolder) {
    test::TempFolder folder;
    // The paths are built under the same root that TempFolder gives, in a "ref" folder, as ref<n>
    // with the kind's extension.
    EXPECT_EQ(WorkingFile(RefKind::Spectrum, 1), folder.file("ref/ref1.pns"));
    EXPECT_EQ(WorkingFile(RefKind::Oscope, 2), folder.file("ref/ref2.pno"));
    EXPECT_EQ(WorkingFile(RefKind::Phase, 1), folder.file("ref/ref1.pnp"));
    RefFile f;
    // An absent file is reported as Missing, not as Corrupted.
    EXPECT_EQ(ReadRefFile(RefKind::Phase, folder.file("ref/ref1.pnp"), f), FileCheck::Missing);
}

// A write that fails part-way (the file size limit reached) leaves the old file whole and no
// other file beside it.
TEST(RefFiles, AFailedReplacementLeavesTheOldFileWhole) {
    test::TempFolder folder;
    const std::string path = folder.file("ref1.pns");
    const std::vector<uint8_t> old = PnsBytes(PnsHeader{500.0f, 1, 62.5f, 4, 7, 0.0}, {}, 8);
    ASSERT_TRUE(ReplaceFile(path, old));
    // With 4096 bins the new file is 8·4096 + 83 = 32851 bytes, well past the 4096-byte limit. The
    // old file is 147 bytes.
    const std::vector<uint8_t> big = PnsBytes(PnsHeader{500.0f, 1, 62.5f, 4, 7, 0.0}, {}, 4096);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // When SIGXFSZ is ignored, a write past the limit fails with an error instead of ending the
    // process.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = ReplaceFile(path, big);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    std::vector<uint8_t> now;
    ASSERT_TRUE(ReadFileBytes(path, now, 1 << 20));
    EXPECT_EQ(now, old);
    // The old bytes are unchanged and the folder holds a single entry, so no temporary file was
    // left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
    // A folder that does not exist: nothing is written.
    EXPECT_FALSE(ReplaceFile(folder.file("no/such/ref1.pns"), old));
}

} // namespace
} // namespace tq::import
