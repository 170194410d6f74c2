#pragma once
// A loaded data set made by a test: a work file of `traces` traces of `n` samples, sample i
// of trace t being sample(t, i), and the data-set description and trace geometry that a
// reader would leave, ready for the first spectrum.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/CommonSettings.h"
#include "core/TraceGeometry.h"
#include "core/WorkFile.h"
#include "engine/Engine.h"

namespace tq::test {

inline bool loadWorkFile(const std::string& path, int traces, int n, double rate,
                         const std::function<float(int t, int i)>& sample) {
    auto& c = cs();
    c.ds.TempFile = c.ds.CurTempFile = path;
    std::vector<float> v(size_t(traces) * size_t(n));
    for (int t = 0; t < traces; ++t)
        for (int i = 0; i < n; ++i) v[size_t(t) * n + i] = sample(t, i);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(v.data(), sizeof(float), v.size(), f);
    std::fclose(f);
    WorkFileChanged();
    c.ds.Sp_Samples = c.ds.FFTSize = n;
    c.ds.NoTraces = traces;
    c.ds.SampleRate = rate;
    c.ds.FullScale = 1.0f;
    c.ds.VertRange = 1.0f;
    c.st.FFT_Window = WindowFunction::Uniform;
    c.st.YLinear = 0;
    c.st.ShowdBFS = -1;
    c.ct.TraceBase = c.ct.TracePos = 1;
    BigFile();
    SetFFTRes();
    SetWindowGain();
    return true;
}

// Trace t holds a sine of amplitude 0.5 at bin 20 + 10·t of an n-point transform.
inline std::function<float(int t, int i)> sineAtBins(int n) {
    return [n](int t, int i) { return float(0.5 * std::sin(2 * M_PI * (20 + 10 * t) * i / double(n))); };
}

} // namespace tq::test
