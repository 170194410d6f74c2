/*
 * Two buffered readers over SourceFile. TextLineReader pulls the file forward one block at a time
 * and splits it into lines; once a line is too long or a read fails it returns no more lines.
 * ByteWindow keeps a window of the file around the last position asked for, reloading it only when
 * a position falls outside, and its searches test the pattern byte by byte through that window.
 */
#include "import/TextLines.h"

#include <algorithm>

namespace tq::import {

namespace {
// 65536-byte read blocks for lines; 1048576-byte windows for random access.
constexpr size_t kBlock = 1 << 16;
constexpr int64_t kWindow = 1 << 20;
} // namespace

bool TextLineReader::open(const std::string& path) {
    // Resets the buffer and both flags, so the same reader can open another file.
    at_ = len_ = 0;
    tooLong_ = failed_ = false;
    return f_.open(path);
}

int TextLineReader::get() {
    if (at_ == len_) {
        // One block, or less near the end; nothing left gives -1.
        int64_t n = std::min<int64_t>(static_cast<int64_t>(kBlock), f_.remaining());
        if (n <= 0) return -1;
        buf_.resize(static_cast<size_t>(n));
        // A failed read sets failed_, which stops every later next().
        if (!f_.read(buf_.data(), static_cast<size_t>(n))) { failed_ = true; return -1; }
        at_ = 0;
        len_ = static_cast<size_t>(n);
    }
    return buf_[at_++];
}

bool TextLineReader::next(std::string& line) {
    line.clear();
    if (tooLong_ || failed_) return false;
    int c = get();
    // The end of the file before any byte gives no line, so a final terminator never yields an
    // extra empty line.
    if (c < 0) return false;
    while (c >= 0 && c != '\n' && c != '\r') {
        // Tested before the push: a line of exactly maxLine_ bytes passes, the next byte ends the
        // reading.
        if (line.size() >= maxLine_) { tooLong_ = true; return false; }
        line.push_back(static_cast<char>(c));
        c = get();
    }
    if (c == '\r') {
        int d = get();
        // The byte just returned is always in the buffer, so stepping at_ back unreads it: "a\rb"
        // gives "a", then a line starting with 'b'.
        if (d >= 0 && d != '\n') --at_;    // a lone CR: the byte belongs to the next line
    }
    // A read failure mid-line drops the partial line.
    return !failed_;
}

int ByteWindow::at(int64_t pos) {
    if (pos < 0 || pos >= f_.size()) return -1;
    // A new window starts at pos and runs forward, so any position below start_ reloads.
    if (pos < start_ || pos >= start_ + len_) {
        int64_t n = std::min(kWindow, f_.size() - pos);
        buf_.resize(static_cast<size_t>(n));
        // An empty window makes the next call read again.
        if (!f_.readAt(pos, buf_.data(), static_cast<size_t>(n))) { len_ = 0; return -1; }
        start_ = pos;
        len_ = n;
    }
    return buf_[static_cast<size_t>(pos - start_)];
}

bool ByteWindow::matches(std::string_view pat, int64_t pos) {
    for (size_t i = 0; i < pat.size(); ++i)
        if (at(pos + static_cast<int64_t>(i)) != static_cast<unsigned char>(pat[i])) return false;
    return true;
}

int64_t ByteWindow::find(std::string_view pat, int64_t from, int64_t to) {
    // Clamped so the pattern fits wholly; a pattern longer than the file makes to negative and the
    // result -1.
    to = std::min(to, f_.size() - static_cast<int64_t>(pat.size()));
    for (int64_t p = std::max<int64_t>(from, 0); p <= to; ++p)
        if (matches(pat, p)) return p;
    return -1;
}

int64_t ByteWindow::findLast(std::string_view pat, int64_t from, int64_t to) {
    to = std::min(to, f_.size() - static_cast<int64_t>(pat.size()));
    // Scans downward, so the first match is the last occurrence.
    for (int64_t p = to; p >= std::max<int64_t>(from, 0); --p)
        if (matches(pat, p)) return p;
    return -1;
}

} // namespace tq::import
