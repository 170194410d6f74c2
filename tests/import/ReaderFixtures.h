#pragma once
// Small helpers for reader tests: writing generated fixture files, preparing the state the
// import leaves before a reader runs, and reading the work file back.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/CommonSettings.h"
#include "import/FileIO.h"
#include "import/LastRead.h"
#include "support/ReadFloats.h"
#include "support/TempFolder.h"

namespace tq::test {

inline void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    o << text;
}

inline void appendLE16(std::vector<unsigned char>& v, uint16_t x) {
    v.push_back(static_cast<unsigned char>(x & 0xFF));
    v.push_back(static_cast<unsigned char>(x >> 8));
}
inline void appendLE32(std::vector<unsigned char>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<unsigned char>(x >> (8 * i)));
}
inline void appendText(std::vector<unsigned char>& v, const std::string& s) { v.insert(v.end(), s.begin(), s.end()); }
inline void appendLEf(std::vector<unsigned char>& v, float f) {
    unsigned char b[4];
    import::putLEf(b, f);
    v.insert(v.end(), b, b + 4);
}

// The state an import leaves just before it runs a reader on `source`.
inline void prepareImport(const TempFolder& tf, const std::string& source) {
    auto& ds = cs().ds;
    ds.SourcePath = source;
    ds.ImportPath = source;
    ds.FileName = source;
    auto slash = source.find_last_of('/');
    ds.FileTitle = slash == std::string::npos ? source : source.substr(slash + 1);
    ds.TempFile = tf.file("temp.sp");
    ds.TempFileL = tf.file("temp_l.sp");
    ds.TempFileR = tf.file("temp_r.sp");
    lastRead() = import::LoadResult::Refused;
}

// True while the import would go on with a loaded data set.
inline bool loaded() { return lastRead() == import::LoadResult::Loaded && !cs().ds.TempFile.empty(); }

// A WAVE file: RIFF header, format chunk (16 bytes, or 40 for the extensible form), chunks
// before the data, the data chunk and whatever follows it.
struct WavSpec {
    int channels = 1;
    int rate = 44100;
    int bits = 16;
    std::vector<unsigned char> data;
    std::vector<std::vector<unsigned char>> chunksBeforeData;   // whole chunks, header included
    std::vector<unsigned char> afterData;
    int fmtSize = 16;
    int encoding = 1;                                           // format tag: 1 integers, 3 floating point
    int64_t dataSizeField = -1;                                 // -1: the real size
};

inline std::vector<unsigned char> chunk(const std::string& id, const std::vector<unsigned char>& body) {
    std::vector<unsigned char> c;
    appendText(c, id);
    appendLE32(c, static_cast<uint32_t>(body.size()));
    c.insert(c.end(), body.begin(), body.end());
    if (body.size() & 1) c.push_back(0);
    return c;
}

inline std::vector<unsigned char> wavBytes(const WavSpec& s) {
    std::vector<unsigned char> fmt;
    appendLE16(fmt, s.fmtSize == 40 ? 0xFFFE : 1);
    appendLE16(fmt, static_cast<uint16_t>(s.channels));
    appendLE32(fmt, static_cast<uint32_t>(s.rate));
    appendLE32(fmt, static_cast<uint32_t>(s.rate * s.channels * s.bits / 8));
    appendLE16(fmt, static_cast<uint16_t>(s.channels * s.bits / 8));
    appendLE16(fmt, static_cast<uint16_t>(s.bits));
    fmt.resize(static_cast<size_t>(s.fmtSize), 0);
    if (s.fmtSize >= 26) fmt[24] = static_cast<unsigned char>(s.encoding);   // the sub-format's tag
    else fmt[0] = static_cast<unsigned char>(s.encoding);
    std::vector<unsigned char> body;
    appendText(body, "WAVE");
    auto f = chunk("fmt ", fmt);
    body.insert(body.end(), f.begin(), f.end());
    for (auto& c : s.chunksBeforeData) body.insert(body.end(), c.begin(), c.end());
    appendText(body, "data");
    appendLE32(body, static_cast<uint32_t>(s.dataSizeField >= 0 ? s.dataSizeField : static_cast<int64_t>(s.data.size())));
    body.insert(body.end(), s.data.begin(), s.data.end());
    body.insert(body.end(), s.afterData.begin(), s.afterData.end());
    std::vector<unsigned char> file;
    appendText(file, "RIFF");
    appendLE32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// A waveform sheet: the header text after "TEKTRONIX", the identification at identAt, the
// unit marker and `points` floats of sampleValue(i).
struct SheetSpec {
    std::string fields = "Ch2,Volts,0.2,0.0005,2500,";
    std::string ident = "Waveform Tabular Document";
    std::string tek = "TEKTRONIX";
    std::string marker = "usecuv";
    int identAt = 2100;
    int points = 2500;            // floats stored
};

inline float sampleValue(int i) { return std::sin(i * 0.01f) * 3.0f + static_cast<float>(i % 7); }

inline std::vector<unsigned char> sheetBytes(const SheetSpec& s) {
    std::vector<unsigned char> b;
    appendText(b, "xx" + s.tek + "    " + s.fields + "Sample Interval");
    b.resize(static_cast<size_t>(s.identAt), 'x');
    appendText(b, s.ident + "  " + s.marker + "abcdef");
    for (int i = 0; i < s.points; ++i) appendLEf(b, sampleValue(i));
    return b;
}

} // namespace tq::test
