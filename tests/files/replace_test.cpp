// replace_test.cpp: files replaced whole: permissions, links, a full disk,
// a planted temporary name, and the device-path form.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lx_test.h"
#include "write_faults.h"

namespace {

namespace fs = std::filesystem;

// Exercises whole-file replacement on real files in a directory under the test's device root. Each
// test calls ReplaceFile or lx_write_replacing, then checks the disk through the fixture's
// helpers: the content, the permission bits and the list of names left in the directory. SetUp
// must run first, since it creates that directory and sets the two paths the tests build on.
class ReplaceTest : public lxtest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        dir = root().path("/mnt/ext1/replace");
        fs::create_directories(dir);
        file = dir + "/notes.txt";
    }
    // A file that cannot be opened also reads as "", so an empty result alone does not prove that
    // the file exists.
    static std::string read(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void write(const std::string &path, const std::string &text) {
        // The unnamed stream is destroyed at the end of the statement, so the text is flushed and
        // closed before the caller goes on.
        std::ofstream(path, std::ios::binary) << text;
    }
    static int mode(const std::string &path) {
        struct stat st;
        // A failed stat gives -1, which no masked mode can equal.
        return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto &e : fs::directory_iterator(dir))
            out.push_back(e.path().filename().string());
        // Directory iteration has no specified order; sorting makes the list comparable.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string dir, file;
};

TEST_F(ReplaceTest, NewAndReplacedFilesGetTheRightPermissions) {
    ASSERT_EQ(ReplaceFile(file.c_str(), "one", 3, 0600), 1);
    EXPECT_EQ(read(file), "one");
    EXPECT_EQ(mode(file), 0600);
    // 0640 differs from the 0600 passed again below, so the check can tell a kept mode from the
    // argument.
    chmod(file.c_str(), 0640);
    ASSERT_EQ(ReplaceFile(file.c_str(), "two\n", 4, 0600), 1);
    EXPECT_EQ(read(file), "two\n");
    EXPECT_EQ(mode(file), 0640) << "the old file's permissions are kept";
    ASSERT_EQ(ReplaceFile(file.c_str(), nullptr, 0, 0600), 1);
    EXPECT_EQ(read(file), "");
    EXPECT_EQ(names(), std::vector<std::string>{"notes.txt"}) << "no temporary file left";
}

TEST_F(ReplaceTest, AFullDiskLeavesTheOldFileWholeAndNoTemporaryFile) {
    write(file, "old content\n");
    std::string big(10000, 'x');
    int ok, why;
    {
        lxtest::FullDisk full(4096);
        ok = ReplaceFile(file.c_str(), big.data(), big.size(), 0644);
        // errno is saved at once, before the end of the block or a later check can change it.
        why = errno;
    }
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(why, EFBIG);
    EXPECT_EQ(read(file), "old content\n");
    EXPECT_EQ(names(), std::vector<std::string>{"notes.txt"});
    // Cleared so that ENOENT can only come from the call below, not from the earlier failure.
    errno = 0;
    EXPECT_EQ(ReplaceFile((dir + "/missing/x").c_str(), "a", 1, 0644), 0);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(ReplaceTest, LinksAtThePathOrAtAFixedTemporaryNameLeadNowhere) {
    // A link planted at the names a fixed temporary name would take
    // ("notes.txt.tmp", "notes.txt.<pid>.tmp") must not lead the write to
    // the file it points at; a link at the path itself is replaced, not
    // followed.
    std::string victim = dir + "/victim";
    write(victim, "keep");
    // ReplaceFile runs in this same process, so getpid() gives the pid it would use.
    for (const std::string &planted :
         {file + ".tmp", file + "." + std::to_string(getpid()) + ".tmp"})
        fs::create_symlink(victim, planted);
    fs::create_symlink(victim, file);
    ASSERT_EQ(ReplaceFile(file.c_str(), "new", 3, 0644), 1);
    EXPECT_EQ(read(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(file));
    EXPECT_EQ(read(file), "new");
}

TEST_F(ReplaceTest, TheDeviceFormWritesInsideTheDeviceRoot) {
    ASSERT_EQ(lx_write_replacing("/mnt/ext1/replace/notes.txt", "device", 6), 1);
    EXPECT_EQ(read(file), "device");
    EXPECT_EQ(mode(file), 0644);
}

} // namespace
