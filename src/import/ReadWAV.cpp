#include "import/ReadWAV.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "import/ReaderToolkit.h"

namespace tq::import {

namespace {

// What WavHeader found, for ReadWAV.
struct WavState {
    bool ok = false;              // the header steps went through
    WavLayout layout;
    int B = 2;                    // bytes per sample
    int C = 1;                    // channels
    int D = 1;                    // down-sampling step
    int32_t N = 0;                // samples per trace
    int64_t R = 0;                // raw samples per channel and trace
    int32_t T = 0;                // traces
};

// One trace's raw block, read in batches of frames so that only channels 0 and 1 are kept whatever the
// channel count. Samples beyond the data chunk read as silence: 0 for 16-bit data, and for 8-bit
// data the centre byte 128, so that a trace padded past the end does not drop to -128.
class BlockReader {
public:
    BlockReader(SourceFile& f, const WavState& s) : f_(f), s_(s) {
        frameBytes_ = static_cast<int64_t>(s.B) * s.C;
        // A read takes one trace at most, so a batch is never larger than a trace's frames.
        batchFrames_ = std::clamp<int64_t>((int64_t{1} << 20) / frameBytes_, 1, std::max<int64_t>(s.R, 1));
        batch_.resize(static_cast<size_t>(batchFrames_ * frameBytes_));
        left_.resize(static_cast<size_t>(s.R));
        if (s.C > 1) right_.resize(static_cast<size_t>(s.R));
    }

    bool read(int64_t trace) {
        const int64_t dataEnd = s_.layout.dataOffset + s_.layout.dataLength;
        int64_t at = s_.layout.dataOffset + frameBytes_ * s_.R * trace;
        for (int64_t frame = 0; frame < s_.R; frame += batchFrames_) {
            int64_t frames = std::min(batchFrames_, s_.R - frame);
            int64_t want = frames * frameBytes_;
            int64_t have = std::clamp<int64_t>(dataEnd - at, 0, want);
            std::memset(batch_.data(), s_.B == 1 ? 0x80 : 0, static_cast<size_t>(want));
            if (have > 0 && !f_.readAt(at, batch_.data(), static_cast<size_t>(have))) return false;
            for (int64_t j = 0; j < frames; ++j) {
                const unsigned char* p = batch_.data() + j * frameBytes_;
                left_[static_cast<size_t>(frame + j)] = sample(p);
                if (s_.C > 1) right_[static_cast<size_t>(frame + j)] = sample(p + s_.B);
            }
            at += want;
        }
        return true;
    }

    const std::vector<float>& left() const { return left_; }
    const std::vector<float>& right() const { return right_; }

private:
    float sample(const unsigned char* p) const {
        if (s_.B == 1) return static_cast<float>(static_cast<int>(p[0]) - 128);
        return static_cast<float>(static_cast<int16_t>(getLE16(p)));
    }

    SourceFile& f_;
    const WavState& s_;
    int64_t frameBytes_ = 0;
    int64_t batchFrames_ = 0;
    std::vector<unsigned char> batch_;
    std::vector<float> left_, right_;
};

// The trace of one channel: N samples, down-sampled by D when D >= 2.
void channelTrace(const std::vector<float>& raw, const WavState& s, DownSampling mode, std::vector<float>& out) {
    out.assign(static_cast<size_t>(s.N), 0.0f);
    if (s.D >= 2) {
        if (mode != DownSampling::Mean && mode != DownSampling::Pick) return;
        std::vector<float> d = DownSample(raw.data(), raw.size(), s.D, mode, true);
        std::copy_n(d.begin(), std::min(d.size(), out.size()), out.begin());
    } else {
        std::copy_n(raw.begin(), std::min(raw.size(), out.size()), out.begin());
    }
}

// Why a WAVE file gives no samples to read: the line under "File corrupted!".
std::string damage(const WavLayout& w, int64_t fileLength) {
    const std::string ends = "the file ends after " + NumText(fileLength) + " bytes";
    if (!w.riffWave)
        return fileLength < 12 ? "This file ends after " + NumText(fileLength) +
                                     " bytes, before the RIFF and WAVE marks a WAVE file begins with."
                               : "This file does not begin with the RIFF and WAVE marks of a WAVE file.";
    const bool cut = w.riffEnd > fileLength;
    const std::string counts = "its header counts " + NumText(w.riffEnd) + " bytes";
    if (w.fmtCut) return ShorterThanHeader(counts, ends + ", inside its format chunk");
    if (!w.hasFmt)
        return cut ? ShorterThanHeader(counts, ends + ", before its format chunk")
                   : "This WAVE file holds no complete format chunk (fmt).";
    if (!w.hasData)
        return cut ? ShorterThanHeader(counts, ends + ", before its data chunk") : "This WAVE file holds no data chunk.";
    return "";
}

// What samples a WAVE file of another encoding or width than the reader's holds, in words.
std::string samplesHeld(const WavLayout& w) {
    const std::string bits = NumText(int64_t{w.bits}) + "-bit";
    switch (w.encoding) {
    case 1: return bits + " samples";
    case 2: case 0x11: return "ADPCM samples (compressed)";
    case 3: return bits + " floating-point samples";
    case 6: return "A-law samples (compressed)";
    case 7: return "\u00b5-law samples (compressed)";
    case 0x50: case 0x55: return "MPEG audio (compressed)";
    }
    return "samples of encoding " + NumText(int64_t{w.encoding}) + " (its format tag)";
}

} // namespace

WavLayout WavWalkChunks(SourceFile& f) {
    WavLayout w;
    unsigned char h[12];
    if (!f.readAt(0, h, 12)) return w;
    w.riffWave = std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WAVE", 4) == 0;
    if (!w.riffWave) return w;
    w.riffEnd = 8 + int64_t{getLE32(h + 4)};
    const int64_t len = f.size();
    int64_t pos = 12;
    while (pos + 8 <= len && !(w.hasFmt && w.hasData)) {
        unsigned char c[8];
        if (!f.readAt(pos, c, 8)) break;
        const int64_t size = getLE32(c + 4);
        const int64_t body = pos + 8;
        if (std::memcmp(c, "fmt ", 4) == 0 && !w.hasFmt) {
            unsigned char fmt[26];
            if (size < 16) return w;   // damaged format chunk
            if (!f.readAt(body, fmt, 16)) {
                w.fmtCut = true;
                return w;
            }
            w.encoding = getLE16(fmt);
            w.channels = static_cast<int16_t>(getLE16(fmt + 2));
            w.sampleRate = static_cast<int32_t>(getLE32(fmt + 4));
            w.bits = static_cast<int16_t>(getLE16(fmt + 14));
            // The extensible form names its encoding by the first two bytes of its sub-format.
            if (w.encoding == 0xFFFE && size >= 26 && f.readAt(body + 24, fmt + 24, 2)) w.encoding = getLE16(fmt + 24);
            w.hasFmt = true;
        } else if (std::memcmp(c, "data", 4) == 0 && !w.hasData) {
            w.hasData = true;
            w.dataOffset = body;
            w.dataCounted = size;
            w.dataLength = std::min(size, len - body);
        }
        pos = body + size + (size & 1);
    }
    return w;
}

WavGeometry WavTraceGeometry(int64_t dataLength, int B, int C, int32_t N, int D) {
    WavGeometry geo;
    geo.samples = N;
    geo.rawPerTrace = static_cast<int64_t>(N) * D;
    const double avail = static_cast<double>(dataLength - 1);
    const double unit = static_cast<double>(B) * C;
    geo.traces = static_cast<int64_t>(RoundHalfEven(avail / (static_cast<double>(geo.rawPerTrace) * unit)));
    if (geo.traces < 0) geo.traces = 0;
    if (geo.traces == 0) {
        for (int k = 16; (int32_t{1} << k) >= kShortestWavTrace; --k) {
            double L = RoundHalfEven(std::ldexp(1.0, k) * D);
            if (avail / (L * unit) >= 1.0) {
                geo.traces = 1;
                geo.samples = int32_t{1} << k;
                geo.rawPerTrace = static_cast<int64_t>(L);
                break;
            }
        }
    }
    if (geo.traces == 0) {
        // Shorter than the shortest trace the Options offer: one padded trace of it, when the
        // data hold at least half of its frames (64 frames of 128 do).
        const int64_t frames = dataLength / (int64_t{B} * C);
        const int64_t L = int64_t{kShortestWavTrace} * D;
        if (2 * frames >= L) {
            geo.traces = 1;
            geo.samples = kShortestWavTrace;
            geo.rawPerTrace = L;
        }
    }
    return geo;
}

LoadResult ReadWAV(Reading& r) {
    auto& ds = r.ds;
    WavState g;
    // The RIFF mark: a file without it is refused as damaged.
    SourceFile f;
    if (!f.open(ds.SourcePath)) return r.fail();
    ds.DataFileLen = f.size();
    g.layout = WavWalkChunks(f);
    f.close();
    ds.WavRiffOK = g.layout.riffWave ? kTrue : kFalse;
    ds.Stereo = 1;

    // The header.
    const WavLayout& w = g.layout;
    if (const std::string why = damage(w, ds.DataFileLen); !why.empty()) return r.fail(why);
    if (w.channels < 1) return r.fail("Its format chunk gives " + NumText(int64_t{w.channels}) + " channels.");
    if (w.sampleRate <= 0) return r.fail("Its format chunk gives a sampling rate of " + NumText(int64_t{w.sampleRate}) + " Hz.");
    if (w.encoding != 1 || (w.bits != 8 && w.bits != 16))
        return r.refuse("Data format not supported by Tolmarquesta!\nThis WAVE file holds " + samplesHeld(w) +
                        "; WAVE files of 8-bit or 16-bit integer samples are read.");
    ds.BitsPerWord = w.bits;
    ds.NoChannels = w.channels;
    ds.Stereo = w.channels > 1 ? 1 : 0;
    ds.SampleRate = w.sampleRate;

    g.B = w.bits / 8;
    g.C = w.channels;
    g.D = std::max<int>(1, r.opt().NewDS);
    const int32_t N = ds.Sp_Samples;
    if (N < 1 || N > kLongestTraceLength)
        return r.refuse("The FFT length in force (" + NumText(int64_t{N}) +
                        ") cannot cut a WAVE into traces: choose one of " + NumText(int64_t{kShortestWavTrace}) + " to " +
                        NumText(int64_t{kLongestTraceLength}) + " in the Options.");
    WavGeometry geo = WavTraceGeometry(w.dataLength, g.B, g.C, N, g.D);
    // A data chunk that the file holds only in part: what its header counts and what is there.
    const bool cut = w.dataCounted > w.dataLength;
    const std::string counts = "its data chunk counts " + NumText(w.dataCounted) + " bytes of samples";
    // Too short for half the shortest trace, or more traces than the data set can count.
    if (geo.traces < 1) {
        if (w.dataLength > 0)
            return r.refuse(cut ? kWavTooShort + "\n" + ShorterThanHeader(counts, "the file holds " + NumText(w.dataLength) + " of them")
                                : kWavTooShort);
        return r.fail(cut ? ShorterThanHeader(counts, "the file ends where they begin")
                          : std::string("This WAVE file holds no samples: its data chunk is empty."));
    }
    auto T = ToInt32(static_cast<double>(geo.traces));
    if (!T) return r.fail();

    g.T = *T;
    g.N = geo.samples;
    g.R = geo.rawPerTrace;
    ds.Sp_Samples = g.N;
    ds.NoTraces = g.T;
    ds.FileTraces = g.T;
    ds.FullScale = g.B == 2 ? 32767.0f : 128.0f;
    // One trace that the data fill only in part: the samples read, after down-sampling.
    const int64_t frames = w.dataLength / (int64_t{g.B} * g.C);
    ds.SamplesRead = g.T == 1 && frames / g.D < g.N ? static_cast<int32_t>(frames / g.D) : 0;
    ds.ScansPerSec = 0;
    if (cut) {
        // The last trace's samples made of the file's frames alone.
        const int64_t lastFrames = std::max<int64_t>(0, frames - (int64_t{g.T} - 1) * g.R);
        ds.ShortFile = ShorterThanHeader(counts, "the file holds " + NumText(w.dataLength) + " of them") + " " +
                       TracesRead(g.T, g.N, std::min<int64_t>(g.N, lastFrames / g.D));
    }

    // The traces.
    const bool stereo = g.C > 1;
    // A read that fails is a damaged file; a work file that cannot be written says so. The
    // writers leave no part of a work file.
    auto fail = [&](bool writing = false) { return writing ? r.failWrite() : r.fail(); };

    SourceFile src;
    if (!src.open(ds.SourcePath)) return fail();
    WorkFileWriter& out = r.workFile(stereo ? WorkChannel::Left : WorkChannel::Mono);
    if (!out.ok()) return fail(true);
    WorkFileWriter* outR = nullptr;
    if (stereo) {
        outR = &r.workFile(WorkChannel::Right);
        if (!outR->ok()) return fail(true);
    }

    BlockReader block(src, g);
    std::vector<float> trace, traceR;
    {
        ImportProgress progress(r.stopRequest(), g.T);
        for (int32_t i = 0; i < g.T; ++i) {
            // Mono or stereo, the copy yields and takes Stop before every trace.
            if (!progress.nextTrace(i)) break;
            if (!block.read(i)) return fail();
            channelTrace(block.left(), g, ds.DS_Mode, trace);
            if (!out.writeFloats(trace.data(), trace.size())) return fail(true);
            if (stereo) {
                channelTrace(block.right(), g, ds.DS_Mode, traceR);
                if (!outR->writeFloats(traceR.data(), traceR.size())) return fail(true);
            }
        }
    }
    const int64_t written = stereo ? outR->bytesWritten() : out.bytesWritten();
    if (!out.close() || (stereo && !outR->close())) return fail(true);
    ds.TempFileLen = written;
    // The views read the left channel of a stereo file.
    ds.CurTempFile = stereo ? ds.TempFileL : ds.TempFile;
    return LoadResult::Loaded;
}

} // namespace tq::import
