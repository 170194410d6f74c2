#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "platform/AtomicFile.h"
#include "support/FileSizeLimit.h"

using namespace tq::platform;
namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tq_atomic_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "out.bin").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    static std::string content(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    long entries() const { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); }
    fs::path dir;
    std::string file;
};

} // namespace

TEST_F(AtomicFileTest, ReplacesWholeKeepingModeAndLinks) {
    // A new file takes the umask's permissions.
    ASSERT_TRUE(WriteFileAtomic(file, "first"));
    EXPECT_EQ(content(file), "first");
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

    // An existing file keeps its permissions; the new contents may be shorter.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(WriteFileAtomic(file, std::string(100000, 'x')));
    ASSERT_TRUE(WriteFileAtomic(file, "2"));
    EXPECT_EQ(content(file), "2");
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A link stays a link to the replaced file.
    const std::string link = (dir / "link.bin").string();
    fs::create_symlink(file, link);
    ASSERT_TRUE(WriteFileAtomic(link, "through the link"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(content(file), "through the link");
    EXPECT_EQ(entries(), 2);   // no temporary file left
}

TEST_F(AtomicFileTest, AnyFailureLeavesTheOldFileAndNoTemporary) {
    struct Case {
        const char* what;
        std::function<bool(const std::string& path, int* error)> write;
        int error;   // the cause the writer gives
    };
    const std::string big(200000, 'n');
    Flush flush = Flush::ToDisk;
    const Case cases[] = {
        {"disk full part-way",
         [&](const std::string& p, int* e) {
             tq::test::FileSizeLimit limit(50000);
             return WriteFileAtomic(p, big, flush, e);
         },
         EFBIG},
        {"writes that were never committed",
         [&](const std::string& p, int*) {
             AtomicFile f;
             return f.open(p) && f.write(big.data(), big.size()) && false;
         },
         0},
        {"discarded", [&](const std::string& p, int*) {
             AtomicFile f;
             if (!f.open(p) || !f.write("n", 1)) return true;
             f.discard();
             return f.commit(flush);
         },
         0},
        {"read-only file",
         [&](const std::string& p, int* e) {
             fs::permissions(p, fs::perms::owner_read);
             const bool ok = WriteFileAtomic(p, "n", flush, e);
             fs::permissions(p, fs::perms::owner_write, fs::perm_options::add);
             return ok;
         },
         EACCES},
        {"a folder where the file should be",
         [&](const std::string&, int* e) { return WriteFileAtomic(dir.string(), "n", flush, e); }, EISDIR},
        {"a folder that does not exist",
         [&](const std::string& p, int* e) { return WriteFileAtomic(p + "/x/y", "n", flush, e); }, ENOTDIR},
        {"a folder that does not exist below the folder",
         [&](const std::string&, int* e) { return WriteFileAtomic((dir / "x/y").string(), "n", flush, e); },
         ENOENT},
    };
    // Through a file without a name, and through a named temporary file (file systems without
    // the first); files that reach the disk first, and work files.
    for (bool unnamed : {true, false}) {
        UseUnnamedFiles(unnamed);
        for (Flush f : {Flush::ToDisk, Flush::WorkFile}) {
            flush = f;
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.what) + (unnamed ? "" : ", named temporary") +
                             (f == Flush::WorkFile ? ", work file" : ""));
                put(file, "old contents");
                int error = -1;
                EXPECT_FALSE(c.write(file, &error));
                EXPECT_EQ(content(file), "old contents");
                EXPECT_EQ(entries(), 1);
                if (c.error != 0) {
                    EXPECT_EQ(error, c.error);
                }
            }
        }
    }
    UseUnnamedFiles(true);
}

// A work file replaces the old one without being renamed over it: the old file is removed once
// the new one is whole (in the background), and the new one takes the name with the old one's
// permissions.
TEST_F(AtomicFileTest, WorkFileReplacesTheOldOneWhenWholeAndRemovesIt) {
    for (bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "file without a name" : "named temporary");
        UseUnnamedFiles(unnamed);
        put(file, "old contents");
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        // The old file, held open as a reader of the data set before holds it.
        const int old = ::open(file.c_str(), O_RDONLY);
        ASSERT_GE(old, 0);
        AtomicFile f;
        ASSERT_TRUE(f.open(file));
        ASSERT_TRUE(f.write("new", 3));
        EXPECT_EQ(content(file), "old contents");   // until committed
        ASSERT_TRUE(f.commit(Flush::WorkFile));
        EXPECT_EQ(content(file), "new");
        WaitForRemovals();   // the old one is removed in the background
        EXPECT_EQ(entries(), 1);   // nothing beside it
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        ASSERT_EQ(::fstat(old, &st), 0);
        EXPECT_EQ(st.st_nlink, 0u);   // the old file has no name left
        ::close(old);
        // And as a new file.
        const std::string fresh = (dir / "fresh.bin").string();
        ASSERT_TRUE(WriteFileAtomic(fresh, "fresh", Flush::WorkFile));
        EXPECT_EQ(content(fresh), "fresh");
        EXPECT_EQ(entries(), 2);
        fs::remove(fresh);
    }
    UseUnnamedFiles(true);
    // A symbolic link stays a link to the replaced file.
    const std::string link = (dir / "link.bin").string();
    fs::create_symlink(file, link);
    ASSERT_TRUE(WriteFileAtomic(link, "through the link", Flush::WorkFile));
    WaitForRemovals();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(content(file), "through the link");
    EXPECT_EQ(entries(), 2);
}

// A small old work file is removed before the commit returns, without a thread of its own; a
// large one (whose removal may wait for the disk) in the background, awaited by WaitForRemovals.
TEST_F(AtomicFileTest, ReplacedWorkFileIsRemovedAtOnceWhenSmallAndInTheBackgroundWhenLarge) {
    struct Case {
        size_t oldBytes;
        bool removedWhenCommitted;
    };
    for (const Case c : {Case{12, true}, Case{(1 << 20) - 1, true}, Case{1 << 20, false}, Case{8 << 20, false}}) {
        SCOPED_TRACE(c.oldBytes);
        put(file, std::string(c.oldBytes, 'o'));
        ASSERT_TRUE(WriteFileAtomic(file, "new", Flush::WorkFile));
        EXPECT_EQ(content(file), "new");
        if (c.removedWhenCommitted) {
            EXPECT_EQ(entries(), 1);
        }
        WaitForRemovals();
        EXPECT_EQ(entries(), 1);
    }
}

TEST_F(AtomicFileTest, UntilCommittedOnlyTheOldFileHasAName) {
    put(file, "old contents");
    for (bool unnamed : {true, false}) {
        UseUnnamedFiles(unnamed);
        AtomicFile f;
        ASSERT_TRUE(f.open(file));
        ASSERT_TRUE(f.write("new", 3));
        // A crash now leaves the old file; with a named temporary file, also that file, under a
        // name that the start-up recognises and removes.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        if (unnamed) {
            EXPECT_EQ(names, std::vector<std::string>{"out.bin"});
        } else {
            ASSERT_EQ(names.size(), 2u);
            const std::string temp = names[0] == "out.bin" ? names[1] : names[0];
            EXPECT_TRUE(IsLeftoverTemporary(temp)) << temp;
            RemoveLeftoverTemporaries(dir.string());
            EXPECT_EQ(entries(), 1);
        }
        EXPECT_EQ(content(file), "old contents");
        f.discard();
    }
    UseUnnamedFiles(true);
    // Committed over the old file, and as a new file.
    ASSERT_TRUE(WriteFileAtomic(file, "new"));
    EXPECT_EQ(content(file), "new");
    ASSERT_TRUE(WriteFileAtomic((dir / "fresh.bin").string(), "fresh"));
    EXPECT_EQ(content((dir / "fresh.bin").string()), "fresh");
    EXPECT_EQ(entries(), 2);
}

TEST(LeftoverTemporaries, OnlyTheProgramsTemporaryNamesAreRemoved) {
    const fs::path dir = fs::temp_directory_path() / ("tq_leftovers_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::pair<const char*, bool> names[] = {
        {".SP.ini.tq-Ab12Cd", true},   {".old.tmq.tq-000000", true}, {"SP.ini", false},
        {"SP.ini.Ab12Cd", false},      {".SP.ini.tq-Ab12C", false},  {".SP.ini.tq-Ab12Cd7", false},
        {"SP.ini.tq-Ab12Cd", false},   {".SP.ini.tq-Ab_2Cd", false}, {".tq-Ab12Cd", false},
    };
    for (const auto& [name, ours] : names) {
        EXPECT_EQ(IsLeftoverTemporary(name), ours) << name;
        std::ofstream(dir / name) << "x";
    }
    fs::create_directory(dir / ".folder.tq-Ab12Cd");   // only files go
    RemoveLeftoverTemporaries(dir.string());
    for (const auto& [name, ours] : names) EXPECT_EQ(fs::exists(dir / name), !ours) << name;
    EXPECT_TRUE(fs::is_directory(dir / ".folder.tq-Ab12Cd"));
    fs::remove_all(dir);
}

TEST(LeftoverTemporaries, EmptyTemporariesOfEarlierSettingsSavesGo) {
    const fs::path dir = fs::temp_directory_path() / ("tq_oldtemps_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // name, contents, removed
    const std::tuple<const char*, const char*, bool> files[] = {
        {"SP.ini.Ab12Cd", "", true},     {"SP.ini.000000", "", true},  {"SP.ini.Ab12Cd7", "", false},
        {"SP.ini.Ab12C", "", false},     {"SP.ini.Ab_2Cd", "", false}, {"SP.ini.xYz123", "kept", false},
        {"XSP.ini.Ab12Cd", "", false},   {"SP.ini", "", false},        {"SP.iniAAb12Cd", "", false},
    };
    for (const auto& [name, text, gone] : files) std::ofstream(dir / name) << text;
    fs::create_directory(dir / "SP.ini.Folder");
    RemoveOldEmptyTemporaries(dir.string(), "SP.ini");
    for (const auto& [name, text, gone] : files) EXPECT_EQ(fs::exists(dir / name), !gone) << name;
    EXPECT_TRUE(fs::is_directory(dir / "SP.ini.Folder"));
    fs::remove_all(dir);
}
