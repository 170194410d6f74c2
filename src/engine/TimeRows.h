#pragma once
// The time samples of whole scroll positions as the O-scope shows them when that position is
// the current one: the trace (Average mode: the mean of its group), weighted or not as
// TimeWindowed says, band-filtered or whitened as the per-trace pipeline does it, and amplified
// by the gain. Each sample is bit for bit the TimeData that FyllSpData leaves for the position,
// so a time waterfall row is the same whether it was drawn while stepping or made again.
//
// Only the time samples are computed (no spectrum, display array or draw list), with transform
// plans made once and the work file read in large blocks, each byte once. A long run is spread
// over the machine's cores, each thread with a contiguous range of positions and buffers of
// its own; every position gets the same samples as a run on one thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tq {

class TimeRows {
public:
    // Takes the data set, the settings and the tools as they stand now.
    TimeRows();
    ~TimeRows();
    TimeRows(const TimeRows&) = delete;
    TimeRows& operator=(const TimeRows&) = delete;

    // The samples handed over per position (the transform length; 0 when there is none).
    int32_t samples() const;

    // Positions first .. last in that order: sink(p, samples) receives samples() values of
    // each, valid during the call. False when the work file cannot be read; the positions
    // before the failure have been handed over.
    bool run(int64_t first, int64_t last, const std::function<void(int64_t, const float*)>& sink);

    // The same spread over the machine's cores: each position is handed over once, those of one
    // thread's range in order, from several threads at a time (sink must allow that; the shared
    // state must not change meanwhile). False when the work file cannot be read; the positions
    // handed over are then an unknown part of the range. A thread takes at least leastPerPart
    // positions (0: enough samples to be worth a thread).
    bool runInParts(int64_t first, int64_t last, const std::function<void(int64_t, const float*)>& sink,
                    int64_t leastPerPart = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// One position into out (samples() values); false when the work file cannot be read (out then
// holds zeros).
bool TimeSamplesAt(int64_t position, std::vector<float>& out);

} // namespace tq
