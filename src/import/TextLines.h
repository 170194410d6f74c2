#pragma once
// Line-by-line and byte-by-byte access to a source file for the text-based readers, streamed
// through SourceFile's buffer so that a large file is never held in memory at once.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/FileIO.h"

namespace tq::import {

// Lines of a text file, ended by LF, CR LF or CR. A terminator at the very end of the file
// does not start another line. A line longer than maxLine ends the reading (tooLong()).
class TextLineReader {
public:
    explicit TextLineReader(size_t maxLine = 16u << 20) : maxLine_(maxLine) {}
    bool open(const std::string& path);
    int64_t size() const { return f_.size(); }
    // The next line without its terminator; false at the end of the file or on a failure.
    bool next(std::string& line);
    bool tooLong() const { return tooLong_; }
    bool failed() const { return failed_; }

private:
    int get();                    // next byte, -1 at the end
    SourceFile f_;
    std::vector<unsigned char> buf_;
    size_t at_ = 0, len_ = 0;
    size_t maxLine_;
    bool tooLong_ = false, failed_ = false;
};

// Random byte access with a sliding window; -1 outside the file.
class ByteWindow {
public:
    explicit ByteWindow(SourceFile& f) : f_(f) {}
    int at(int64_t pos);
    // Offset of the first occurrence of pat beginning in [from, to], or -1.
    int64_t find(std::string_view pat, int64_t from, int64_t to);
    // Offset of the last occurrence of pat beginning in [from, to], or -1.
    int64_t findLast(std::string_view pat, int64_t from, int64_t to);
    bool matches(std::string_view pat, int64_t pos);

private:
    SourceFile& f_;
    std::vector<unsigned char> buf_;
    int64_t start_ = 0, len_ = 0;
};

} // namespace tq::import
