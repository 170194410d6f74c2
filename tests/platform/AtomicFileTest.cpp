#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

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
        std::function<bool(const std::string& path)> write;
    };
    const std::string big(200000, 'n');
    const Case cases[] = {
        {"disk full part-way",
         [&](const std::string& p) {
             tq::test::FileSizeLimit limit(50000);
             return WriteFileAtomic(p, big);
         }},
        {"writes that were never committed",
         [&](const std::string& p) {
             AtomicFile f;
             return f.open(p) && f.write(big.data(), big.size()) && false;
         }},
        {"discarded", [&](const std::string& p) {
             AtomicFile f;
             if (!f.open(p) || !f.write("n", 1)) return true;
             f.discard();
             return f.commit();
         }},
        {"read-only file",
         [&](const std::string& p) {
             fs::permissions(p, fs::perms::owner_read);
             const bool ok = WriteFileAtomic(p, "n");
             fs::permissions(p, fs::perms::owner_write, fs::perm_options::add);
             return ok;
         }},
        {"a folder where the file should be", [&](const std::string&) { return WriteFileAtomic(dir.string(), "n"); }},
        {"a folder that does not exist", [&](const std::string& p) { return WriteFileAtomic(p + "/x/y", "n"); }},
    };
    for (const auto& c : cases) {
        put(file, "old contents");
        EXPECT_FALSE(c.write(file)) << c.what;
        EXPECT_EQ(content(file), "old contents") << c.what;
        EXPECT_EQ(entries(), 1) << c.what;
    }
}
