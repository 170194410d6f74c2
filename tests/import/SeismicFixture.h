#pragma once
// Byte-level builders for generated seismic test files and a harness that runs one reader
// headless: a fresh program folder, a scripted Ui, counted failure hooks.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "import/LastRead.h"
#include "platform/ProgressWindow.h"
#include "support/ReadFloats.h"
#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

namespace tq::test {

struct Bytes {
    std::vector<uint8_t> b;
    explicit Bytes(size_t n = 0) : b(n, 0) {}
    void fit(size_t end) { if (b.size() < end) b.resize(end, 0); }
    void u16(size_t at, uint32_t v, bool le) {
        fit(at + 2);
        b[at + (le ? 0 : 1)] = static_cast<uint8_t>(v & 0xFF);
        b[at + (le ? 1 : 0)] = static_cast<uint8_t>((v >> 8) & 0xFF);
    }
    void u32(size_t at, uint32_t v, bool le) {
        fit(at + 4);
        for (int i = 0; i < 4; ++i) b[at + (le ? i : 3 - i)] = static_cast<uint8_t>(v >> (8 * i));
    }
    void u64(size_t at, uint64_t v, bool le) {
        fit(at + 8);
        for (int i = 0; i < 8; ++i) b[at + (le ? i : 7 - i)] = static_cast<uint8_t>(v >> (8 * i));
    }
    void f32(size_t at, float f, bool le) { uint32_t u; std::memcpy(&u, &f, 4); u32(at, u, le); }
    void f64(size_t at, double d, bool le) { uint64_t u; std::memcpy(&u, &d, 8); u64(at, u, le); }
    void text(size_t at, const std::string& s) {
        fit(at + s.size());
        std::memcpy(b.data() + at, s.data(), s.size());
    }
    void save(const std::string& path) const {
        std::ofstream o(path, std::ios::binary);
        o.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
};

// A SEG-Y file of T traces of S samples w bytes wide; binary header fields in the given order.
inline Bytes segy(bool le, uint32_t code, uint32_t S, uint32_t interval, int T, int w) {
    Bytes f(3600 + static_cast<size_t>(T) * (240 + w * S));
    f.u16(3224, code, le);
    f.u16(3220, S, le);
    f.u16(3216, interval, le);
    return f;
}
inline size_t sampleAt(uint32_t S, int w, int t, int k) { return 3840 + t * (240 + w * S) + k * w; }

inline size_t align4(size_t n) { return (n + 3) & ~size_t{3}; }

// A SEG-2 file: file descriptor, pointer table at 32, then one trace descriptor (with the
// interval string) and the samples of each trace. Traces can be laid out with gaps or in
// reverse order; the pointer table says where each one is.
struct Seg2 {
    bool le = true;
    uint16_t T = 3;
    uint32_t S = 6;
    uint8_t code = 1;
    int w = 2;
    std::string interval = "SAMPLE_INTERVAL 0.00025";
    size_t P0 = 0;           // 0: right after the pointer table
    size_t X = 0;            // 0: what the string needs
    size_t gap = 0;          // bytes between traces
    bool reversed = false;   // trace 0 stored last

    std::vector<size_t> start;   // byte offset of each trace's samples, filled by make()
    std::vector<size_t> desc;    // byte offset of each trace's descriptor

    Bytes make() {
        Bytes f(32);
        f.b[0] = le ? 0x55 : 0x3A;
        f.b[1] = le ? 0x3A : 0x55;
        f.u16(4, 4 * T, le);
        f.u16(kTrCount, T, le);
        size_t x = X ? X : align4(32 + 2 + interval.size() + 1);
        size_t pos = P0 ? P0 : align4(32 + 4 * size_t{T} + 8);
        start.assign(T, 0);
        desc.assign(T, 0);
        for (int n = 0; n < T; ++n) {
            int k = reversed ? T - 1 - n : n;
            f.u32(32 + 4 * k, static_cast<uint32_t>(pos), le);
            f.u16(pos, 0x4422, le);
            f.u16(pos + 2, static_cast<uint32_t>(x), le);
            f.u32(pos + 4, S * w, le);
            f.u32(pos + 8, S, le);
            f.fit(pos + 13);
            f.b[pos + 12] = code;
            if (x >= 32 + 2 + interval.size() + 1) {
                f.u16(pos + 32, static_cast<uint32_t>(2 + interval.size() + 1), le);
                f.text(pos + 34, interval);
            }
            start[k] = pos + x;
            desc[k] = pos;
            pos += x + size_t{S} * w;
            f.fit(pos);
            pos += gap;
        }
        f.fit(pos - gap);
        return f;
    }
    static constexpr size_t kTrCount = 6;
};

// One headless reader run on a file in a fresh program folder.
struct ReaderRun {
    TempFolder folder;
    UiScope ui;
    int cleanSets = 0;   // the refusals the main window was told of
    Answer refused = notices().DataSetRefused.answer([this] { ++cleanSets; });
    std::string source = folder.file("data.in");
    std::string work = folder.file("temp.sp");

    ReaderRun() {
        auto& ds = cs().ds;
        ds.SourcePath = source;
        ds.TempFile = work;
        ds.PadZero = kTrue;
        lastRead() = import::LoadResult::Refused;
    }
    void run(const Bytes& file, import::LoadResult (*reader)(import::Reading&)) {
        file.save(source);
        lastRead() = runReader(reader);
    }
    bool loaded() const { return !cs().ds.TempFile.empty() && lastRead() == import::LoadResult::Loaded; }
    std::string message() const { return ui.ui->messages.empty() ? "" : ui.ui->messages.back().text; }
    platform::MsgIcon icon() const { return ui.ui->messages.back().icon; }
    std::vector<float> workFloats() const { return readFloats(work); }
    // Trace t of the work file (N samples).
    std::vector<float> trace(int t) const {
        auto all = workFloats();
        size_t n = static_cast<size_t>(cs().ds.Sp_Samples);
        if (all.size() < (t + 1) * n) return {};
        return std::vector<float>(all.begin() + t * n, all.begin() + (t + 1) * n);
    }
};

} // namespace tq::test
