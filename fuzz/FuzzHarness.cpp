#include "FuzzHarness.h"

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "core/CommonSettings.h"
#include "core/Notices.h"
#include "core/WorkFile.h"
#include "import/DataSetState.h"
#include "import/ExportDzt.h"
#include "import/ExportProgress.h"
#include "import/FileKinds.h"
#include "import/OwnFile.h"
#include "platform/ProgressWindow.h"
#include "platform/Registry.h"

namespace tq::fuzz {

namespace {

// The bounds of one load of an input of n bytes. The fixed parts hold what any load may need
// whatever its size: read and write blocks of 1 MiB, a trace of up to 65536 floats, the work
// file of one such trace.
constexpr int64_t kAllocFixed = 16 << 20, kAllocPerByte = 16;
constexpr int64_t kReadFixed = 4 << 20, kReadPerByte = 4;
constexpr int64_t kWriteFixed = 1 << 20, kWritePerByte = 16;

// Heap in use, kept by the allocator's hooks, and its highest value since the input began.
std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};

void onMalloc(const volatile void*, size_t size) {
    const int64_t now = g_live.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed) +
                        static_cast<int64_t>(size);
    int64_t peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void onFree(const volatile void* p) {
    g_live.fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(const_cast<const void*>(p))),
                     std::memory_order_relaxed);
}

// Bytes this process has read and written through system calls so far (/proc/self/io).
void ioCounts(int64_t& read, int64_t& written) {
    read = written = 0;
    std::FILE* f = std::fopen("/proc/self/io", "r");
    if (!f) return;
    char key[32];
    long long v;
    while (std::fscanf(f, "%31[^:]: %lld\n", key, &v) == 2) {
        if (std::string_view(key) == "rchar") read = v;
        if (std::string_view(key) == "wchar") written = v;
    }
    std::fclose(f);
}

bool g_stats = std::getenv("TQ_FUZZ_STATS") != nullptr;

struct Init {
    Init() { __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree); }
} g_init;

} // namespace

// Nothing a fuzz run writes needs to survive a crash of the machine: the files replaced whole
// skip the wait for the disk, which would otherwise take most of the time of every input.
extern "C" int fsync(int) { return 0; }

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "\n==tq-fuzz== invariant broken: %s\n", what);
    std::abort();
}

Session::Session(const uint8_t* data, size_t size)
    : input_(reinterpret_cast<const char*>(data), size) {
    // No setting of the user's applies: the per-user file is one that does not exist.
    platform::setRegistryFile(folder.file("registry.ini"));
    platform::setProgressWindow(std::make_unique<platform::SilentProgressWindow>());
    import::setExportWindow(std::make_unique<platform::SilentProgressWindow>());
    ioCounts(readBefore_, writtenBefore_);
    g_peak.store(g_live.load());
}

// The input ends as the next one begins: with fresh shared state and progress windows and the
// shared work-file reader closed, so that nothing the input made outlives it. libFuzzer counts
// the allocations and releases of every input; where they differ it runs the input again and
// searches the whole heap for leaks, which costs many inputs' time, and after 1000 such inputs
// it stops searching. State kept from one input to the next (a loaded data set's names after a
// refused file's none) would make every such pair of inputs differ.
Session::~Session() {
    checkBounds();
    workFile().close();
    resetCommonSettings();
    resetNotices();
    platform::setProgressWindow(std::make_unique<platform::SilentProgressWindow>());
    import::setExportWindow(std::make_unique<platform::SilentProgressWindow>());
}

void Session::checkBounds() {
    if (counted_) return;
    counted_ = true;
    const int64_t n = static_cast<int64_t>(input_.size());
    const int64_t heap = g_peak.load() - g_live.load();
    int64_t read = 0, written = 0;
    ioCounts(read, written);
    read -= readBefore_;
    written -= writtenBefore_;
    if (g_stats)
        std::fprintf(stderr, "==tq-fuzz== input %" PRId64 " bytes: heap peak %" PRId64 ", read %" PRId64
                             ", written %" PRId64 "\n", n, heap, read, written);
    Check(heap <= kAllocFixed + kAllocPerByte * n, "more memory than the input's size allows");
    Check(read <= kReadFixed + kReadPerByte * n, "more bytes read than the input's size allows");
    Check(written <= kWriteFixed + kWritePerByte * n, "more bytes written than the input's size allows");
}

std::string Session::put(const std::string& name, std::string_view bytes) const {
    const std::string p = folder.file(name);
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

TwoFiles SplitInput(std::string_view input) {
    const size_t at = input.find(kSplit);
    if (at == std::string_view::npos) return {{}, input, false};
    return {input.substr(0, at), input.substr(at + kSplit.size()), true};
}

// ---- The import road ---------------------------------------------------------------------

namespace fs = std::filesystem;

// The reading and writing parts of the commands, as File > Import, File > Open Tolmarquesta
// File and File > Export run them for the file chosen in the dialog; the main window's look
// and the first spectrum are left out.
namespace {
std::string titleOf(const std::string& path) { return fs::path(path).filename().string(); }
// What the last load returned.
import::LoadResult lastRead = import::LoadResult::Refused;
} // namespace

void RunImport(Session&, const std::string& path, int filterEntry) {
    cs().ds.IsOwnFile = kFalse;
    lastRead = import::ImportDataFile(path, titleOf(path), filterEntry);
}

void RunOwnFileOpen(Session&, const std::string& path) {
    cs().ds.IsOwnFile = kTrue;
    import::ClearKindFlags();
    lastRead = import::OpenOwnDataFile(path, titleOf(path));
}

void RunExport(Session&, const std::string& path) {
    if (path.size() >= 3 && path.compare(path.size() - 3, 3, "dzt") == 0) import::WriteDztFile(path);
    else import::WriteDataFile(path);
}

// ---- Invariants --------------------------------------------------------------------------

namespace {

int64_t lengthOf(const std::string& path) {
    std::error_code ec;
    const auto n = fs::file_size(path, ec);
    return ec ? -1 : static_cast<int64_t>(n);
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool closedAndIdle() {
    return !platform::progressWindow().isLoaded() && !import::exportWindow().isLoaded() &&
           cs().ws.ReaderBusy == kFalse;
}

bool finitePositive(double x) { return std::isfinite(x) && x > 0.0; }

} // namespace

bool Loaded() { return !cs().ds.TempFile.empty(); }

void CheckRefused(const Session& s) {
    Check(cs().ds.TempFile.empty(), "a refused file leaves a data set");
    Check(lastRead != import::LoadResult::Loaded, "a refused file whose read says it was loaded");
    for (const char* w : {"temp.sp", "temp_l.sp", "temp_r.sp"})
        Check(!fs::exists(s.file(w)), "a refused file leaves a work file");
    Check(closedAndIdle(), "a refused file leaves a progress window open or a reader busy");
}

void CheckLoaded(Session& s, WorkLength length) {
    auto& d = cs().ds;
    // A loaded file may tell only what the read changed of it (samples read as 0, rows cut).
    const std::vector<std::string> told = import::ReadChangeTexts();
    Check(s.ui.ui->messages.size() == told.size(), "a loaded file showed a message");
    for (size_t i = 0; i < told.size() && i < s.ui.ui->messages.size(); ++i)
        Check(s.ui.ui->messages[i].text == told[i], "a loaded file showed a message");
    s.ui.ui->messages.clear();
    Check(lastRead == import::LoadResult::Loaded, "a loaded file whose read does not say so");
    Check(closedAndIdle(), "a loaded file leaves a progress window open or a reader busy");
    Check(d.TempFile == s.file("temp.sp"), "the work file is not temp.sp in the program folder");
    Check(d.Sp_Samples >= 1 && d.Sp_Samples <= 65536, "samples per trace out of range");
    Check(d.NoTraces >= 1, "no trace");
    Check(finitePositive(d.SampleRate), "a sampling rate that is not a positive number");
    Check(std::isfinite(d.FullScale) && d.FullScale >= 0.0f, "a full scale that is not a number of 0 or more");
    Check(d.IsWav != kTrue || d.NoChannels >= 1, "audio without a channel");

    const int64_t N = d.Sp_Samples, T = d.NoTraces;
    int64_t floats = 0;
    switch (length) {
    case WorkLength::Traces: floats = N * T; break;
    case WorkLength::TracesAndZero: floats = N * T + 1; break;
    case WorkLength::OneTraceAndZero:
        Check(T == 1, "a one-trace kind with more traces");
        floats = N + 1;
        break;
    }
    const bool twoChannels = d.IsWav == kTrue && d.NoChannels > 1;
    const std::vector<std::string> works =
        twoChannels ? std::vector<std::string>{s.file("temp_l.sp"), s.file("temp_r.sp")}
                    : std::vector<std::string>{s.file("temp.sp")};
    for (const auto& w : works) Check(lengthOf(w) == 4 * floats, "a work file of the wrong length");
    Check(d.CurTempFile == works.front(), "the views read another work file");
    Check(d.TempFileLen == 4 * floats, "TempFileLen is not the work file's length");

    // Both exports of the data set, and the own file read back.
    s.checkBounds();
    const std::string work = bytesOf(d.CurTempFile).substr(0, static_cast<size_t>(4 * N * T));
    const DataSet was = d;
    RunExport(s, s.file("copy.dzt"));
    if (N <= 32767)
        Check(lengthOf(s.file("copy.dzt")) == 1028 + 2 * N * T, "the GSSI export is not whole");
    RunExport(s, s.file("copy.tmq"));
    Check(s.ui.ui->messages.size() == (N > 32767 ? 1u : 0u), "an export failed");
    Check(lengthOf(s.file("copy.tmq")) == import::kOwnHeaderBytes + 4 * N * T, "the own file is not whole");
    Check(closedAndIdle(), "an export leaves its progress window open or a writer busy");

    RunOwnFileOpen(s, s.file("copy.tmq"));
    Check(Loaded() && s.ui.ui->messages.size() == (N > 32767 ? 1u : 0u), "the own file does not open");
    Check(d.Sp_Samples == was.Sp_Samples && d.NoTraces == was.NoTraces && d.BitsPerWord == was.BitsPerWord &&
              d.FullScale == was.FullScale && d.SampleRate == was.SampleRate,
          "the own file does not give the description back");
    Check(bytesOf(d.TempFile) == work, "the own file does not give the traces back");
}

} // namespace tq::fuzz
