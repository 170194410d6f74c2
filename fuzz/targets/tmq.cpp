// The own data file through File > Open Tolmarquesta File.
#include "FuzzHarness.h"

TQ_FUZZ_TARGET(data, size) {
    using namespace tq;
    fuzz::Session s(data, size);
    fuzz::RunOwnFileOpen(s, s.put("set.tmq", s.input()));
    if (fuzz::Loaded()) fuzz::CheckLoaded(s, fuzz::WorkLength::Traces);
    else fuzz::CheckRefused(s);
}
