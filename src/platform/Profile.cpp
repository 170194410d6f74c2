#include "platform/Profile.h"

#include "platform/AtomicFile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tq::platform {

namespace {

std::string_view trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

bool sameName(std::string_view a, std::string_view b) {
    a = trimmed(a);
    b = trimmed(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The section name of a "[name]" line, or nothing when the line is not a section header.
std::optional<std::string_view> sectionOf(std::string_view line) {
    line = trimmed(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    size_t close = line.find(']');
    return trimmed(line.substr(0, close));
}

// The key of a "key=value" line, or nothing.
std::optional<std::string_view> keyOf(std::string_view line) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return trimmed(line.substr(0, eq));
}

// What reading a file gave: its text, or why there is none.
enum class Plain { Read, Missing, Folder, NotAFile, Failed };
struct PlainText {
    Plain state = Plain::Missing;
    std::string text;
    int error = 0;   // the system's error number of a failed read
};

// The text of a regular file. Nothing else of that name is opened for reading: a fifo would
// wait for a writer and a device might never end. What is opened is looked at again, so a name
// that becomes a fifo in between is not read either.
PlainText readRegular(const std::string& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        const int e = errno;
        return {e == ENOENT || e == ENOTDIR ? Plain::Missing : Plain::Failed, {}, e};
    }
    if (S_ISDIR(st.st_mode)) return {Plain::Folder, {}, 0};
    if (!S_ISREG(st.st_mode)) return {Plain::NotAFile, {}, 0};
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {Plain::Failed, {}, errno};
    PlainText out{Plain::Read, {}, 0};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {Plain::NotAFile, {}, 0};
    }
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.text.append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            out = {Plain::Failed, {}, errno};
            break;
        }
    }
    ::close(fd);
    return out;
}

std::string causeOf(const PlainText& t) {
    switch (t.state) {
    case Plain::Read:
    case Plain::Missing: return "";
    case Plain::Folder: return "It is a folder.";
    case Plain::NotAFile: return "It is not a file that can be read (a fifo, a device or a socket).";
    case Plain::Failed: break;
    }
    if (t.error == EACCES || t.error == EPERM) return "It cannot be read (no permission).";
    std::string s = std::strerror(t.error);
    if (!s.empty() && s.back() != '.') s += '.';
    return s;
}

// The lines of a file as stored (a CR before the line feed stays part of the line).
struct Lines {
    std::vector<std::string> lines;
    bool endsWithNewline = true;
    bool crlf = false;
};

Lines linesOf(const std::string& text) {
    Lines out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) {
            out.lines.push_back(text.substr(pos));
            out.endsWithNewline = false;
            break;
        }
        out.lines.push_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    out.crlf = !out.lines.empty() && !out.lines.front().empty() && out.lines.front().back() == '\r';
    return out;
}

// The value of a "key=value" line as a read gives it.
std::string valueOf(std::string_view line) {
    const std::string_view v = trimmed(line.substr(line.find('=') + 1));
    return std::string(v.substr(0, kProfileValueMax));
}

} // namespace

ProfileReader::ProfileReader(const std::string& file) {
    PlainText t = readRegular(file);
    unreadable_ = causeOf(t);
    text_ = std::move(t.text);
}

std::vector<std::string> ProfileReader::values(const std::string& section, const std::string& key) const {
    std::vector<std::string> found;
    std::string_view rest = text_;
    bool inSection = false;
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (auto s = sectionOf(line)) {
            // A name given to more than one section: each of them is searched, in order.
            inSection = sameName(*s, section);
            continue;
        }
        if (!inSection) continue;
        auto k = keyOf(line);
        if (k && sameName(*k, key)) found.push_back(valueOf(line));
    }
    return found;
}

std::string ProfileReader::get(const std::string& section, const std::string& key, const std::string& def) const {
    std::vector<std::string> v = values(section, key);
    return v.empty() ? def : std::move(v.front());
}

std::string GetProfileString(const std::string& file, const std::string& section,
                             const std::string& key, const std::string& def) {
    return ProfileReader(file).get(section, key, def);
}

namespace {

// Sets one key in the lines of a file, as WriteProfileString does on disk: its first line in the
// sections of that name takes the value and its later lines go; without one a line is added at
// the end of the first such section, or a section is added.
void setKey(Lines& f, std::string_view section, std::string_view key, const std::string& value) {
    const std::string cr = f.crlf ? "\r" : "";
    const std::string newLine = std::string(trimmed(key)) + "=" + value + cr;

    // The first section of the name, where it ends, and the key's lines in every one of them.
    const size_t n = f.lines.size();
    size_t header = n, end = n;
    std::vector<size_t> keyLines;
    bool inSection = false;
    for (size_t i = 0; i < n; ++i) {
        if (auto s = sectionOf(f.lines[i])) {
            if (inSection && end == n) end = i;
            inSection = sameName(*s, section);
            if (inSection && header == n) header = i;
            continue;
        }
        if (!inSection) continue;
        auto k = keyOf(f.lines[i]);
        if (k && sameName(*k, key)) keyLines.push_back(i);
    }

    // Lines added after a last line that had no line end give it the file's line end.
    auto closeLastLine = [&] {
        if (!f.endsWithNewline && f.crlf && !f.lines.empty()) f.lines.back() += '\r';
        f.endsWithNewline = true;
    };

    if (!keyLines.empty()) {
        const size_t first = keyLines.front();
        const bool hadCr = !f.lines[first].empty() && f.lines[first].back() == '\r';
        f.lines[first] = std::string(trimmed(key)) + "=" + value + (hadCr ? "\r" : "");
        for (size_t j = keyLines.size(); j-- > 1;) f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(keyLines[j]));
    } else if (header < n) {
        // After the last non-blank line of the section.
        size_t at = end;
        while (at > header + 1 && trimmed(f.lines[at - 1]).empty()) --at;
        if (at == n) closeLastLine();
        f.lines.insert(f.lines.begin() + static_cast<std::ptrdiff_t>(at), newLine);
    } else {
        closeLastLine();
        if (!f.lines.empty() && !trimmed(f.lines.back()).empty()) f.lines.push_back(cr);
        std::string header(1, '[');
        header.append(trimmed(section)).append("]").append(cr);
        f.lines.push_back(std::move(header));
        f.lines.push_back(newLine);
    }
}

} // namespace

bool WriteProfileStrings(const std::string& file, const std::vector<ProfileEntry>& entries, int* error) {
    auto failed = [error](int e) {
        if (error) *error = e;
        return false;
    };
    for (const ProfileEntry& e : entries)
        if (trimmed(e.section).empty() || trimmed(e.key).empty()) return failed(EINVAL);

    // A read-only file, or a folder that cannot take the new file, leaves the file as it is.
    AtomicFile out;
    if (!out.open(file)) return failed(out.error());
    const PlainText old = readRegular(file);
    switch (old.state) {
    case Plain::Read:
    case Plain::Missing: break;
    case Plain::Folder: return failed(EISDIR);
    case Plain::NotAFile: return failed(EINVAL);
    case Plain::Failed: return failed(old.error != 0 ? old.error : EIO);
    }
    Lines f = linesOf(old.text);

    for (const ProfileEntry& e : entries) setKey(f, e.section, e.key, e.value);

    std::string text;
    for (size_t i = 0; i < f.lines.size(); ++i) {
        text += f.lines[i];
        if (i + 1 < f.lines.size() || f.endsWithNewline) text += '\n';
    }
    if (out.write(text.data(), text.size()) && out.commit()) return !failed(0);
    return failed(out.error());
}

bool WriteProfileString(const std::string& file, const std::string& section,
                        const std::string& key, const std::string& value, int* error) {
    return WriteProfileStrings(file, {{section, key, value}}, error);
}

} // namespace tq::platform
