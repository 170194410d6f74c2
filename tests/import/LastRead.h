#pragma once
// What the last reader run of a test returned. The fixtures record it and take it as the
// reader's word on whether it read its file.
#include "import/LoadResult.h"

namespace tq::test {

inline import::LoadResult& lastRead() {
    static import::LoadResult read = import::LoadResult::Refused;
    return read;
}

} // namespace tq::test
