/*
 * Writes the data set on show as a GSSI-compatible file: a header of kDztDataOffset bytes, then
 * each trace read from the work file as little-endian 16-bit words, then two zero bytes, all
 * through a writer that FinishWriter closes with the overall success.
 */
#include "import/ExportDzt.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CommonSettings.h"
#include "core/NumText.h"
#include "core/WorkFile.h"
#include "import/ExportProgress.h"
#include "import/FileIO.h"
#include "import/ReaderToolkit.h"
#include "platform/Ui.h"

namespace tq::import {

uint16_t DztWord(float x, float fullScale) {
    double v;
    // At full scale 32767 samples are shifted by 32768: -32768 gives 0, 0 gives 32768 and 32767
    // gives 65535.
    if (fullScale == 32767.0f) {
        v = RoundHalfEven(static_cast<double>(x) + 32768.0);
    } else {
        // A data set whose every sample is below 1 in magnitude has full scale 0: scale by 1.
        const double fs = fullScale > 0.0f && std::isfinite(fullScale) ? fullScale : 1.0;
        // Maps -fs .. fs onto 0 .. 65536: with fs 100, x 0 gives 32768, and x 100 gives 65536,
        // clamped to 65535 below.
        v = RoundHalfEven((fs + x) * 65536.0 / (2.0 * fs));
    }
    if (!(v >= 0.0)) return 0;   // also NaN
    return static_cast<uint16_t>(std::min(v, 65535.0));
}

std::string DztHeaderBytes(int16_t N, float rangeNs) {
    std::string b(kDztDataOffset, '\0');
    auto* p = reinterpret_cast<unsigned char*>(b.data());
    putLE16(p + 0, 255);
    putLE16(p + 2, 1024);
    putLE16(p + 4, static_cast<uint16_t>(N));
    putLE16(p + 6, 16);
    putLEf(p + 26, rangeNs);
    putLE16(p + 40, 400);
    putLE16(p + 46, 600);
    putLE16(p + 52, 1);
    return b;
}

bool WriteDztFile(const std::string& path) {
    const auto& ds = cs().ds;
    const int32_t N = ds.Sp_Samples, T = ds.NoTraces;
    // The header holds the trace length as a 16-bit signed word.
    if (N > 32767) {
        platform::MsgBox("Too many samples/trace!", kMsgTitle, platform::MsgIcon::Information);
        return false;
    }
    const double rate = WorkFileRate();
    if (!(rate > 0.0) || !std::isfinite(rate)) return false;
    // Time range in nanoseconds: 512 samples at 1e9 per second give 512.
    const float range = static_cast<float>(1e9 * (N / rate));

    WorkFileWriter out;
    if (!OpenWriterFiles(out, path, N, T)) return false;
    bool ok = out.writeBytes(DztHeaderBytes(static_cast<int16_t>(N), range).data(), kDztDataOffset);
    {
        ExportProgress progress(T, path);
        platform::DoEvents();
        std::vector<float> trace(static_cast<size_t>(N));
        std::vector<unsigned char> words(2 * static_cast<size_t>(N));
        // The first failed read or write stops the loop, and FinishWriter is told.
        for (int32_t t = 0; t < T && ok; ++t) {
            ok = workFile().readTrace(t, trace.data(), N) == N;
            for (int32_t i = 0; i < N && ok; ++i) putLE16(&words[2 * static_cast<size_t>(i)], DztWord(trace[i], ds.FullScale));
            ok = ok && out.writeBytes(words.data(), words.size());
            progress.setValue(t);
        }
    }
    const unsigned char end[2] = {0, 0};
    ok = ok && out.writeBytes(end, 2);
    return FinishWriter(out, ok);
}

} // namespace tq::import
