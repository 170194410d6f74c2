#pragma once
// Small helpers for reader tests: writing generated fixture files, preparing the state the
// import leaves before a reader runs, and reading the work file back.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/CommonSettings.h"
#include "import/FileIO.h"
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

// The work file as floats (empty when missing).
inline std::vector<float> readFloats(const std::string& path) {
    std::vector<float> out;
    import::SourceFile f;
    if (!f.open(path)) return out;
    out.resize(static_cast<size_t>(f.size() / 4));
    std::vector<unsigned char> b(static_cast<size_t>(f.size()));
    if (!b.empty()) f.readAt(0, b.data(), b.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = import::getLEf(b.data() + 4 * i);
    return out;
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
    ds.ImportCancel = kFalse;
    ds.ImportAbort = kFalse;
    cs().ws.CDFileName = ds.FileTitle;
}

// True while the import would go on with a loaded data set.
inline bool loaded() { return !cs().ws.CDFileName.empty() && !cs().ds.TempFile.empty(); }

} // namespace tq::test
