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
#include "core/WindowHooks.h"
#include "platform/ProgressWindow.h"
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

inline std::vector<float> readFloats(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> v(raw.size() / 4);
    if (!v.empty()) std::memcpy(v.data(), raw.data(), v.size() * 4);
    return v;
}

// One headless reader run on a file in a fresh program folder.
struct ReaderRun {
    TempFolder folder;
    UiScope ui;
    int cleanSets = 0;
    std::string source = folder.file("data.in");
    std::string work = folder.file("temp.sp");

    ReaderRun() {
        hooks().CleanSet = [this] { ++cleanSets; };
        auto& ds = cs().ds;
        ds.SourcePath = source;
        ds.TempFile = work;
        ds.PadZero = kTrue;
        ds.ImportCancel = kFalse;
        cs().ws.CDFileName = "data.in";
    }
    void run(const Bytes& file, const std::function<void()>& reader) {
        file.save(source);
        reader();
    }
    bool loaded() const { return !cs().ds.TempFile.empty() && !cs().ws.CDFileName.empty(); }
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
