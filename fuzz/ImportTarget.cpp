// One import kind through File > Import, chosen by TQ_FUZZ_KIND when the target is built (one
// target per kind, fuzz/CMakeLists.txt). The input is the data file; for the kinds with a
// companion text header it is the header, kSplit, then the data file. A `.dat` file that
// begins with a SEG-2 file descriptor's id is read as the seismic file its content says it is.
#include <cstring>
#include <string>
#include <string_view>

#include "FuzzHarness.h"
#include "core/CommonSettings.h"
#include "import/FileKinds.h"

namespace {

using tq::fuzz::WorkLength;

enum class Entry { First, Radsys, Era };   // the import dialog's filter entry chosen

struct Kind {
    const char* name;
    const char* file;         // the data file's name: its ending chooses the reader
    const char* companion;    // the companion header's name, or nullptr
    Entry entry;
    WorkLength work;
};

constexpr Kind kKinds[] = {
    {"wav", "tone.wav", nullptr, Entry::First, WorkLength::Traces},
    {"sht", "scope.SHT", nullptr, Entry::First, WorkLength::OneTraceAndZero},
    {"dzt", "line.dzt", nullptr, Entry::First, WorkLength::Traces},
    {"rd3", "line.rd3", "line.rad", Entry::First, WorkLength::TracesAndZero},
    {"sgy", "shot.sgy", nullptr, Entry::First, WorkLength::TracesAndZero},
    {"radsys", "line.sgy", nullptr, Entry::Radsys, WorkLength::TracesAndZero},
    {"sg2", "shot.sg2", nullptr, Entry::First, WorkLength::TracesAndZero},
    {"era", "line.sg2", nullptr, Entry::Era, WorkLength::TracesAndZero},
    {"dt1", "line.dt1", "line.hd", Entry::First, WorkLength::TracesAndZero},
    {"dt", "line.dt", nullptr, Entry::First, WorkLength::TracesAndZero},
    {"csv", "scope.csv", nullptr, Entry::First, WorkLength::OneTraceAndZero},
    {"dat", "run.dat", "run.hdr", Entry::First, WorkLength::OneTraceAndZero},
};

// The first two bytes of a SEG-2 file, in either byte order.
bool seg2Content(std::string_view bytes) {
    const std::string_view id = bytes.substr(0, 2);
    return id == "\x55\x3a" || id == "\x3a\x55";
}

const Kind& kind() {
    for (const Kind& k : kKinds)
        if (std::strcmp(k.name, TQ_FUZZ_KIND) == 0) return k;
    tq::fuzz::Check(false, "no such import kind");
    return kKinds[0];
}

} // namespace

TQ_FUZZ_TARGET(data, size) {
    using namespace tq;
    const Kind& k = kind();
    fuzz::Session s(data, size);
    // Both fits of the trace length, chosen by the input.
    cs().ds.PadZero = size % 2 == 0 ? kTrue : kFalse;
    std::string_view bytes = s.input();
    if (k.companion) {
        const fuzz::TwoFiles two = fuzz::SplitInput(bytes);
        if (two.hasHeader) s.put(k.companion, two.header);
        bytes = two.data;
    }
    const std::string path = s.put(k.file, bytes);

    const import::ImportFilter filter = import::ImportFilterFor(cs().st.Fil);
    const int entry = k.entry == Entry::Radsys ? filter.radsysEntry : k.entry == Entry::Era ? filter.eraEntry : 1;
    fuzz::RunImport(s, path, entry);

    const bool asSeg2 = std::strcmp(k.name, "dat") == 0 && seg2Content(bytes);
    if (!fuzz::Loaded()) {
        fuzz::CheckRefused(s);
        return;
    }
    if (asSeg2)
        fuzz::Check(cs().ds.IsSg2 == kTrue && cs().ds.IsDat != kTrue, "a SEG-2 file named .dat not read as SEG-2");
    fuzz::CheckLoaded(s, asSeg2 ? WorkLength::TracesAndZero : k.work);
}
