#include "core/TraceGeometry.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "core/WorkFile.h"
#include "platform/ProgramFolder.h"

namespace tq {

namespace {
constexpr int64_t kMaxPosition = 32767;   // scroll bars count in 16 bits
}

void BigFile() {
    CommonSettings& c = cs();
    CurrentTrace& ct = c.ct;
    const int64_t T = std::max<int32_t>(c.ds.NoTraces, 0);

    if (T == 1) {
        ct.ScrollMax = 0;
    } else if (T <= kMaxPosition) {
        ct.ScrollMax = static_cast<int16_t>(T - 1);
        ct.TraceStep = 1;
    } else {
        int64_t step = 0;
        for (int64_t i = 10; i >= 2; --i)
            if (T % i == 0) { step = i; break; }
        if (step == 0 || T / step - 1 > kMaxPosition) {
            // No divisor from 2 to 10 that keeps the positions in 16 bits: the smallest step
            // that does, the last position starting inside the data set.
            step = std::clamp<int64_t>((T + kMaxPosition) / (kMaxPosition + 1), 2, kMaxPosition);
            ct.ScrollMax = static_cast<int16_t>(std::min((T + step - 1) / step - 1, kMaxPosition));
        } else {
            ct.ScrollMax = static_cast<int16_t>(T / step - 1);
        }
        ct.TraceStep = static_cast<int16_t>(step);
    }

    if (c.st.ModeFFT == FftMode::Average) {
        // Positions go by whole groups of AverVal traces.
        const int16_t aver = std::max<int16_t>(c.st.AverVal, 1);
        ct.ScrollMax = static_cast<int16_t>(RoundHalfEven(static_cast<double>(ct.ScrollMax) / aver - 1));
        ct.TraceStep = aver;
        // No group may start past the last trace, and a data set of fewer traces than one
        // group still has position 0, the mean of the traces it holds.
        if (T > 0 && static_cast<int64_t>(ct.ScrollMax) * aver >= T)
            ct.ScrollMax = static_cast<int16_t>((T - 1) / aver);
        if (T > 0 && ct.ScrollMax < 0) ct.ScrollMax = 0;
    }

    ct.CurTrace = 0;
    ct.StepBytes = static_cast<int64_t>(ct.TraceStep) * c.ds.Sp_Samples * 4;
}

int64_t TraceOffset(int64_t trace) {
    const CommonSettings& c = cs();
    return c.ct.TraceBase + 4 * int64_t(c.ds.Sp_Samples) * trace;
}

int64_t PositionOffset(int64_t position) { return TraceOffset(position * int64_t(cs().ct.TraceStep)); }

void ClearPeakHold(size_t bins) { cs().sp.PeakHold.assign(bins, 0.0f); }

void PeakHoldMovedBack() {
    CommonSettings& c = cs();
    if (c.st.ModeFFT != FftMode::PeakHold) return;
    c.st.ModeFFT = FftMode::SingleTrace;
    ClearPeakHold(static_cast<size_t>(std::max(c.sp.HoldBins, 0)) + 1);
    c.ws.PeakHoldPaused = kTrue;
}

void PeakHoldMovedForward() {
    CommonSettings& c = cs();
    if (c.ws.PeakHoldPaused == kTrue) c.st.ModeFFT = FftMode::PeakHold;
}

void HandMoveRules(int32_t from, int32_t to) {
    CommonSettings& c = cs();
    if (to < from) PeakHoldMovedBack();
    if (to > from) PeakHoldMovedForward();
    const bool freqFall = c.st.BscanShow == WaterfallKind::Frequency && c.ws.BscanOpen == kTrue;
    const bool timeFall = c.st.BscanShow == WaterfallKind::Time && c.ws.BscanTimeOpen == kTrue;
    if ((freqFall || timeFall) && to != from) c.sp.ScrollBack = to > from ? kFalse : kTrue;
}

void KillTempFile(const std::string& path) {
    struct stat st {};
    // A file marked read-only is not opened for writing, whoever runs the program.
    if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0) return;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0666);
    if (fd < 0) return;
    char head[4];
    [[maybe_unused]] ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    ::unlink(path.c_str());
    WorkFileChanged();
}

void KillWorkFiles() {
    for (const char* name : {"temp.sp", "temp_l.sp", "temp_r.sp", "test.bmp", "span.sp"})
        KillTempFile(platform::inProgramFolder(name));
}

} // namespace tq
