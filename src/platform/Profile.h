#pragma once
// Profile strings: reading and writing key=value lines in the [section]s of an INI file.
//
// Section and key names are matched without regard to letter case and to blanks around them.
// Reading a missing section or key gives the default (of sections sharing a name, the first
// that holds the key counts); a value is read as at most 254
// characters, without the blanks around it. Writing replaces the value of an existing line in
// place and keeps every other line of the file as it was; a missing file, section or line is
// created. The file is rewritten whole through platform::AtomicFile, so a crash never leaves it
// half-written. Files with CRLF line ends read and update fine.
#include <string>
#include <vector>

namespace tq::platform {

// The longest value that a read returns.
constexpr std::size_t kProfileValueMax = 254;

std::string GetProfileString(const std::string& file, const std::string& section,
                             const std::string& key, const std::string& def = "");

// A file read once for many reads of its keys (each as GetProfileString gives it).
class ProfileReader {
public:
    explicit ProfileReader(const std::string& file);   // a missing file reads as empty
    std::string get(const std::string& section, const std::string& key, const std::string& def = "") const;

private:
    std::string text_;
};

// False (and the file untouched) when the file cannot be written: a folder that cannot take
// the new file, a read-only file, a full disk. *error (when given) then holds the system's
// error number of the cause (AtomicFile::error).
bool WriteProfileString(const std::string& file, const std::string& section,
                        const std::string& key, const std::string& value, int* error = nullptr);

struct ProfileEntry {
    std::string section, key, value;
};

// Several writes in one rewrite of the file, each as WriteProfileString would make it, in
// order: the file gets all of them or, on failure, none.
bool WriteProfileStrings(const std::string& file, const std::vector<ProfileEntry>& entries,
                         int* error = nullptr);

} // namespace tq::platform
