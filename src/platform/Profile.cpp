#include "platform/Profile.h"

#include "platform/AtomicFile.h"

#include <cctype>
#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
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

// The lines of a file as stored (a CR before the line feed stays part of the line).
struct Lines {
    std::vector<std::string> lines;
    bool endsWithNewline = true;
    bool crlf = false;
};

bool readLines(const std::string& file, Lines& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    const std::string text = ss.str();
    out = Lines{};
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
    return true;
}

} // namespace

ProfileReader::ProfileReader(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return;
    std::ostringstream ss;
    ss << in.rdbuf();
    text_ = ss.str();
}

std::string ProfileReader::get(const std::string& section, const std::string& key, const std::string& def) const {
    std::string_view rest = text_;
    bool inSection = false;
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (auto s = sectionOf(line)) {
            // A name given to more than one section: the first that holds the key counts.
            inSection = sameName(*s, section);
            continue;
        }
        if (!inSection) continue;
        auto k = keyOf(line);
        if (!k || !sameName(*k, key)) continue;
        std::string_view v = trimmed(line.substr(line.find('=') + 1));
        return std::string(v.substr(0, kProfileValueMax));
    }
    return def;
}

std::string GetProfileString(const std::string& file, const std::string& section,
                             const std::string& key, const std::string& def) {
    return ProfileReader(file).get(section, key, def);
}

namespace {

// Sets one key in the lines of a file, as WriteProfileString does on disk.
void setKey(Lines& f, std::string_view section, std::string_view key, const std::string& value) {
    const std::string cr = f.crlf ? "\r" : "";
    const std::string newLine = std::string(trimmed(key)) + "=" + value + cr;

    // Find the section and, within it, the key.
    size_t n = f.lines.size();
    size_t header = n, end = n, keyLine = n;
    for (size_t i = 0; i < n; ++i) {
        auto s = sectionOf(f.lines[i]);
        if (header == n) {
            if (s && sameName(*s, section)) header = i;
            continue;
        }
        if (s) { end = i; break; }
        auto k = keyOf(f.lines[i]);
        if (k && sameName(*k, key)) { keyLine = i; break; }
    }

    // Lines added after a last line that had no line end give it the file's line end.
    auto closeLastLine = [&] {
        if (!f.endsWithNewline && f.crlf && !f.lines.empty()) f.lines.back() += '\r';
        f.endsWithNewline = true;
    };

    if (keyLine < n) {
        const bool hadCr = !f.lines[keyLine].empty() && f.lines[keyLine].back() == '\r';
        f.lines[keyLine] = std::string(trimmed(key)) + "=" + value + (hadCr ? "\r" : "");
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
    Lines f;
    struct stat st {};
    errno = 0;
    if (::stat(file.c_str(), &st) == 0 && !readLines(file, f)) return failed(errno != 0 ? errno : EIO);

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
