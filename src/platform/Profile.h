#pragma once
// Profile strings: reading and writing key=value lines in the [section]s of an INI file.
//
// Section and key names are matched without regard to letter case and to blanks around them.
// Reading a missing section or key gives the default (of sections sharing a name, the first
// that holds the key counts, and of lines of one key its first line); a value is read as at
// most 254 characters, without the blanks around it. Only a regular file is read: a folder, a
// fifo, a device or a socket of that name is never opened for reading (a fifo would wait for a
// writer, a device might never end) and reads as a missing file. Writing replaces the value of
// the key's first line in place, drops the key's later lines (no read ever sees them) and keeps
// every other line of the file as it was; a missing file, section or line is created. The file
// is rewritten whole through platform::AtomicFile, so a crash never leaves it half-written.
// Files with CRLF line ends read and update fine.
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
    // A missing file, or one that cannot be read, reads as empty.
    explicit ProfileReader(const std::string& file);
    std::string get(const std::string& section, const std::string& key, const std::string& def = "") const;
    // Every line of the key in the sections of that name, in the file's order, each value as
    // get reads it: the first is the one get gives, the others are never read.
    std::vector<std::string> values(const std::string& section, const std::string& key) const;
    // Why a file of that name could not be read, as the user reads it ("It is a folder.", "It
    // is not a file that can be read (a fifo, a device or a socket).", ...); "" when it was
    // read or there is none.
    const std::string& unreadable() const { return unreadable_; }

private:
    std::string text_;
    std::string unreadable_;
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
