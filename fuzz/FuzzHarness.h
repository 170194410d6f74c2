#pragma once
// What every fuzz target shares: one input runs in a fresh program folder with a scripted Ui
// and silent progress windows, under accounting that fails the input when the program
// allocates, reads or writes more than a fixed bound beyond the input's size; and the
// invariants a loaded or refused file must leave.
//
// A target for a new file kind is a file in fuzz/targets/ (name.cpp), a dictionary
// fuzz/dict/name.dict and a seed function in fuzz/MakeSeeds.cpp:
//
//   TQ_FUZZ_TARGET(data, size) {
//       tq::fuzz::Session s(data, size);
//       const std::string path = s.put("x.pal", s.input());
//       ... run the reader on path, then check what it left ...
//   }
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/ScriptedUi.h"
#include "support/TempFolder.h"

namespace tq::fuzz {

// Ends the input as a crash (libFuzzer keeps it) when ok is false.
void Check(bool ok, const char* what);

// One input in a fresh program folder (the shared state and the hooks fresh too).
class Session {
public:
    Session(const uint8_t* data, size_t size);
    // Checks the bounds when checkBounds() has not, and leaves the shared state fresh again:
    // nothing the input made outlives it.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Ends the accounting of the input: what the program allocated, read and wrote since the
    // session began may exceed the input's size only by fixed bounds. Later work (the exports
    // of a loaded data set, whose size the work file sets) is not counted.
    void checkBounds();

    std::string_view input() const { return input_; }
    // Writes a file into the program folder; its full path.
    std::string put(const std::string& name, std::string_view bytes) const;
    std::string file(const std::string& name) const { return folder.file(name); }

    test::TempFolder folder;
    test::UiScope ui;

private:
    std::string_view input_;
    int64_t readBefore_ = 0, writtenBefore_ = 0;
    bool counted_ = false;
};

// An input made of two files, as the readers with a companion text header take them: the
// header before the first kSplit, the data after it (no kSplit: all data, no header).
inline constexpr std::string_view kSplit = "\n@@data@@\n";
struct TwoFiles {
    std::string_view header, data;
    bool hasHeader = false;
};
TwoFiles SplitInput(std::string_view input);

// ---- The import road: the one place that names the commands --------------------------------
// The reading and writing parts of the commands (import/DataSetState, the writers): the main
// window's look and the first spectrum are the main window's and the engine's, which the
// harness does not build.

// File > Import of path, chosen under the 1-based filter entry.
void RunImport(Session& s, const std::string& path, int filterEntry);
// File > Open Tolmarquesta File of path.
void RunOwnFileOpen(Session& s, const std::string& path);
// File > Export to .. under path: the writer its ending names.
void RunExport(Session& s, const std::string& path);

// ---- Invariants ------------------------------------------------------------------------------

// How long the work file of a loaded data set is, in floats.
enum class WorkLength {
    Traces,           // NoTraces * Sp_Samples
    TracesAndZero,    // NoTraces * Sp_Samples + 1 (the zero after the last trace)
    OneTraceAndZero,  // Sp_Samples + 1, one trace
};

// After a load that refused its file: no data set, no work file, the progress windows closed,
// no reader busy.
void CheckRefused(const Session& s);
// After a load that kept its file: a work file (temp.sp, or temp_l.sp and temp_r.sp for two
// channels) of the given length, a description whose counts, rate and full scale are finite
// and in range, no message, the progress windows closed. Ends the session's accounting; then
// the data set goes through both exports and the own file comes back with the same traces
// and description.
void CheckLoaded(Session& s, WorkLength length);

// True when the last load left a data set.
bool Loaded();

} // namespace tq::fuzz

// The entry of a target: the body runs once per input.
#define TQ_FUZZ_TARGET(data, size)                                                         \
    static void tqFuzzOneInput(const uint8_t* data, size_t size);                          \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {                     \
        tqFuzzOneInput(d, n);                                                              \
        return 0;                                                                          \
    }                                                                                      \
    static void tqFuzzOneInput(const uint8_t* data, size_t size)
