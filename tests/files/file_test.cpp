// file_test.cpp: the file and directory wrappers: device-root mapping,
// storage prefixes, null arguments, retries after a wake-up, read-only
// recovery, parent directories and preloading.
#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lx_test.h"

namespace {

class FileTest : public lxtest::RuntimeTest {
protected:
    void TearDown() override {
        lx_files_set_open_proc(nullptr);
        lxtest::RuntimeTest::TearDown();
    }
};

TEST(StoragePath, PrefixesIgnoreCase) {
    struct Case {
        const char *path;
        int storage;
    } cases[] = {
        {"/mnt/ext1/book.txt", 1},
        {"/MNT/EXT1/book.txt", 1},
        {"/mnt/ext10/x", 1}, // only the first 9 characters count
        {"/mnt/ext2", 1},
        {"/tmp/photo/a.jpg", 1},
        {"/tmp/PHOTOS", 1},
        {"/tmp/phot", 0},
        {"/mnt/ext3/x", 0},
        {"./vantrel.ini", 0},
        {"/ebrmain/fonts/x.ttf", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lx_storage_path(c.path), c.storage) << (c.path ? c.path : "(null)");
}

TEST_F(FileTest, TimeElapsedTwoSecondsAfterWakeUp) {
    lxstate.core.last_wake = hw_timeinms();
    EXPECT_EQ(time_elapsed(), 0);
    offscreen_advance_ms(1999);
    EXPECT_EQ(time_elapsed(), 0);
    offscreen_advance_ms(1);
    EXPECT_EQ(time_elapsed(), 1);
}

TEST_F(FileTest, StorageWaitsUntilReadyOrTwoSecondsAfterAWakeUp) {
    // Ready storage (the desktop's) never waits, even right after a wake-up.
    lxstate.core.last_wake = hw_timeinms();
    int64_t before = hw_timeinms();
    safe_wait("/mnt/ext1/book.txt");
    EXPECT_EQ(hw_timeinms(), before);

    // Storage that is not ready: paths on it wait, in 100 ms steps, until
    // two seconds after the wake-up; other paths never wait.
    emulator_set_storage_ready(0);
    offscreen_advance_ms(250);
    before = hw_timeinms();
    safe_wait("./vantrel.ini");
    safe_wait("/ebrmain/fonts/x.ttf");
    EXPECT_EQ(hw_timeinms(), before);
    safe_wait("/MNT/EXT2/book.txt");
    EXPECT_EQ(hw_timeinms() - lxstate.core.last_wake, 2050); // 250 + 18 steps of 100 ms
    // Long after the wake-up nothing waits.
    before = hw_timeinms();
    safe_wait("/mnt/ext1/book.txt");
    EXPECT_EQ(hw_timeinms(), before);
}

TEST_F(FileTest, NoPathReachesTheHostsFiles) {
    // A host file beside the device root, with a book's title in it, and
    // the ways a path could name it: absolutely, through the host's view of
    // its own root, climbing from the storage, in the reader's other letter
    // cases. None opens it; each is a file inside the root (none there).
    std::string secret = root().host() + "-secret.html";
    {
        FILE *f = fopen(secret.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs("<title>Host secret</title>", f);
        fclose(f);
    }
    const std::string escaping[] = {
        secret,
        "/proc/self/root" + secret,
        "/proc/self/cwd/../../../../../../.." + secret,
        "/mnt/ext1/../../.." + secret,
        "/mnt/ext1/../../../../../../../../../.." + secret,
        "/MNT/EXT1/../../.." + secret,
        "/tmp/../.." + secret,
    };
    root().write("/ebrmain/config/extensions.cfg", "html:Web page:1:reader.app:ICON_HTML\n");
    for (const std::string &path : escaping) {
        EXPECT_EQ(lx_fopen(path.c_str(), "r"), nullptr) << path;
        struct stat st;
        EXPECT_NE(lx_stat(path.c_str(), &st), 0) << path;
        // A link file's target, and a book of the last-open list.
        root().write("/mnt/ext1/books/l.flk", path + "\n");
        BookDetails *bi = GetBookInfo("/mnt/ext1/books/l.flk");
        EXPECT_STRNE(bi->title, "Host secret") << path;
        AddLastOpen(path.c_str());
        BookDetails *last = GetBookInfo(GetLastOpen()[0]);
        EXPECT_STRNE(last->title, "Host secret") << path;
    }
    // Inside the root the same name is found: the mapping, not a refusal.
    root().write(secret, "<title>Inside</title>");
    EXPECT_STREQ(GetBookInfo(secret.c_str())->title, "Inside");
    unlink(secret.c_str());
}

TEST_F(FileTest, DevicePathsLiveInTheDeviceRoot) {
    FILE *f = lx_fopen("/mnt/ext1/notes.txt", "w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(lx_fwrite("hello world", 1, 11, f), 11u);
    EXPECT_EQ(lx_fclose(f), 0);
    EXPECT_EQ(root().read("/mnt/ext1/notes.txt"), "hello world");

    struct stat st;
    ASSERT_EQ(lx_stat("/mnt/ext1/notes.txt", &st), 0);
    EXPECT_EQ(st.st_size, 11);
    ASSERT_EQ(lx_truncate("/mnt/ext1/notes.txt", 5), 0);
    EXPECT_EQ(root().read("/mnt/ext1/notes.txt"), "hello");
    EXPECT_EQ(lx_truncate("/mnt/ext1/notes.txt", -1), -1); // sign kept: invalid length

    ASSERT_EQ(lx_mkdir("/mnt/ext2/books", 0755), 0);
    ASSERT_EQ(lx_rename("/mnt/ext1/notes.txt", "/mnt/ext2/books/notes.txt"), 0);
    EXPECT_FALSE(root().exists("/mnt/ext1/notes.txt"));
    EXPECT_EQ(root().read("/mnt/ext2/books/notes.txt"), "hello");

    DIR *d = lx_opendir("/mnt/ext2/books");
    ASSERT_NE(d, nullptr);
    std::vector<std::string> names;
    while (struct dirent *e = lx_readdir(d))
        names.push_back(e->d_name);
    EXPECT_EQ(lx_closedir(d), 0);
    EXPECT_NE(std::find(names.begin(), names.end(), "notes.txt"), names.end());

    EXPECT_EQ(lx_rmdir("/mnt/ext2/books"), -1); // not empty
    EXPECT_EQ(lx_unlink("/mnt/ext2/books/notes.txt"), 0);
    EXPECT_EQ(lx_rmdir("/mnt/ext2/books"), 0);
    EXPECT_FALSE(root().exists("/mnt/ext2/books"));

    errno = 0;
    EXPECT_EQ(lx_fopen("/mnt/ext1/missing.txt", "r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FileTest, OnlyRegularFilesAreOpenedForReading) {
    // A named pipe nobody writes would block an open for reading for ever:
    // the alarm ends a hanging run, and is cancelled however the test ends.
    alarm(20);
    struct CancelAlarm {
        ~CancelAlarm() { alarm(0); }
    } cancel;
    root().write("/mnt/ext1/books/real.fb2", "<FictionBook/>");
    ASSERT_EQ(mkfifo((root().host() + "/mnt/ext1/books/pipe.fb2").c_str(), 0600), 0);
    errno = 0;
    EXPECT_EQ(lx_fopen("/mnt/ext1/books/pipe.fb2", "rb"), nullptr);
    EXPECT_EQ(errno, ENXIO);
    errno = 0;
    EXPECT_EQ(lx_fopen("/mnt/ext1/books", "r"), nullptr);
    EXPECT_EQ(errno, EISDIR);
    FILE *f = lx_fopen("/mnt/ext1/books/real.fb2", "rb");
    ASSERT_NE(f, nullptr);
    lx_fclose(f);
    // The book readers on top of it return at once with the name's title.
    BookDetails *bd = GetBookInfo("/mnt/ext1/books/pipe.fb2");
    ASSERT_NE(bd, nullptr);
    EXPECT_STREQ(bd->title, "pipe");
    EXPECT_EQ(LoadJPEG("/mnt/ext1/books/pipe.fb2", 10, 10, 100, 100, 1), nullptr);
}

TEST_F(FileTest, RelativePathsAreHostPaths) {
    std::string name = "lx_file_test_" + std::to_string(getpid()) + ".txt";
    FILE *f = lx_fopen(("./" + name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    lx_fclose(f);
    EXPECT_EQ(access(name.c_str(), F_OK), 0);
    EXPECT_FALSE(root().exists("/" + name));
    EXPECT_EQ(lx_unlink(name.c_str()), 0);
}

TEST_F(FileTest, NullArgumentsReturnAtOnce) {
    char buf[16];
    FILE *f = lx_fopen("/mnt/ext1/n.txt", "w+");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(lx_fread(buf, 1, 4, nullptr), 0u);
    EXPECT_EQ(lx_fread(nullptr, 1, 4, f), 0u);
    EXPECT_EQ(lx_fwrite(buf, 1, 4, nullptr), 0u);
    EXPECT_EQ(lx_fwrite(nullptr, 1, 4, f), 0u);
    EXPECT_EQ(lx_fgetc(nullptr), -1);
    EXPECT_EQ(lx_fgets(buf, sizeof buf, nullptr), nullptr);
    EXPECT_EQ(lx_fgets(nullptr, sizeof buf, f), nullptr);
    EXPECT_EQ(lx_fseek(nullptr, 0, SEEK_SET), -1);
    EXPECT_EQ(lx_ftell(nullptr), -1);
    EXPECT_EQ(lx_fclose(nullptr), EOF);
    EXPECT_EQ(lx_readdir(nullptr), nullptr);
    EXPECT_EQ(lx_closedir(nullptr), -1);
    EXPECT_EQ(lx_fopen(nullptr, "r"), nullptr);
    EXPECT_EQ(lx_fopen("/mnt/ext1/n.txt", nullptr), nullptr);
    EXPECT_EQ(lx_stat(nullptr, nullptr), -1);
    EXPECT_EQ(lx_unlink(nullptr), -1);
    EXPECT_EQ(lx_opendir(nullptr), nullptr);
    EXPECT_EQ(lx_rename("/mnt/ext1/n.txt", nullptr), -1);
    lx_buildpath(nullptr);
    lx_preload(nullptr, 0);
    lx_fclose(f);
}

TEST_F(FileTest, ReadingAtTheEndReturnsAtOnce) {
    root().write("/mnt/ext1/short.txt", "ab\n");
    FILE *f = lx_fopen("/mnt/ext1/short.txt", "r");
    ASSERT_NE(f, nullptr);
    lxstate.core.last_wake = hw_timeinms(); // within the settling time of a wake-up
    int64_t before = hw_timeinms();
    char buf[8];
    EXPECT_EQ(lx_fgets(buf, sizeof buf, f), buf);
    EXPECT_STREQ(buf, "ab\n");
    EXPECT_EQ(lx_fread(buf, 1, sizeof buf, f), 0u);
    EXPECT_EQ(lx_fgetc(f), -1);
    EXPECT_EQ(lx_fgets(buf, sizeof buf, f), nullptr);
    EXPECT_EQ(hw_timeinms(), before);
    ASSERT_EQ(lx_fseek(f, 1, SEEK_SET), 0);
    EXPECT_EQ(lx_ftell(f), 1);
    EXPECT_EQ(lx_fgetc(f), 'b');
    lx_fclose(f);
}

// A stream whose reads fail with an I/O error a given number of times and
// then deliver bytes, standing in for storage that is still waking up.
struct FlakyStream {
    int failures_left;
    size_t remaining; // bytes left in the "file"
    size_t delivered;
};
FlakyStream flaky;

ssize_t flaky_read(void *, char *buf, size_t size) {
    if (flaky.failures_left > 0) {
        flaky.failures_left--;
        errno = EIO;
        return -1;
    }
    size_t n = size < flaky.remaining ? size : flaky.remaining;
    memset(buf, 'x', n);
    flaky.remaining -= n;
    flaky.delivered += n;
    return ssize_t(n);
}

FILE *open_flaky(const char *, const char *mode) {
    cookie_io_functions_t io = {flaky_read, nullptr, nullptr, nullptr};
    FILE *f = fopencookie(nullptr, mode, io);
    if (f)
        setvbuf(f, nullptr, _IONBF, 0); // nothing is read ahead of the caller
    return f;
}

void use_flaky(int failures, size_t size) {
    flaky = FlakyStream{failures, size, 0};
    lx_files_set_open_proc(open_flaky);
}

TEST_F(FileTest, ErrorsAreRetriedOnlySoonAfterAWakeUp) {
    use_flaky(3, 100);
    FILE *f = lx_fopen("/mnt/ext1/flaky.bin", "r");
    ASSERT_NE(f, nullptr);
    lxstate.core.last_wake = hw_timeinms();
    int64_t before = hw_timeinms();
    char buf[10];
    EXPECT_EQ(lx_fread(buf, 1, sizeof buf, f), sizeof buf);
    EXPECT_EQ(flaky.failures_left, 0);
    EXPECT_EQ(hw_timeinms() - before, 300); // three pauses of 100 ms

    // Past the settling time a failure comes back at once.
    offscreen_advance_ms(2000);
    flaky.failures_left = 1;
    before = hw_timeinms();
    EXPECT_EQ(lx_fgetc(f), -1);
    EXPECT_EQ(hw_timeinms(), before);
    EXPECT_EQ(lx_fgetc(f), 'x'); // the indicators are cleared before each call
    lx_fclose(f);
}

TEST_F(FileTest, RetriesStopWhenTheSettlingTimeEnds) {
    use_flaky(1000, 100); // storage that never recovers
    FILE *f = lx_fopen("/mnt/ext1/dead.bin", "r");
    ASSERT_NE(f, nullptr);
    lxstate.core.last_wake = hw_timeinms();
    int64_t before = hw_timeinms();
    char buf[8];
    EXPECT_EQ(lx_fgets(buf, sizeof buf, f), nullptr);
    EXPECT_EQ(hw_timeinms() - before, 2000);
    lx_fclose(f);
}

TEST_F(FileTest, PreloadReadsUpToTheLimit) {
    use_flaky(0, 5000);
    lx_preload("/mnt/ext1/book.fb2", 1000);
    EXPECT_EQ(flaky.delivered, 1000u);

    use_flaky(0, 1200);
    lx_preload("/mnt/ext1/book.fb2", 0); // no limit: until the file ends
    EXPECT_EQ(flaky.delivered, 1200u);

    use_flaky(0, 300);
    lx_preload("/mnt/ext1/book.fb2", 1000); // a file shorter than the limit
    EXPECT_EQ(flaky.delivered, 300u);
}

// Opens that fail as on a read-only file system.
struct ReadOnly {
    int opens;
};
ReadOnly readonly;

FILE *open_readonly(const char *, const char *) {
    readonly.opens++;
    errno = EROFS;
    return nullptr;
}

class ReadOnlyTest : public lxtest::ScreenTest {
protected:
    void SetUp() override {
        lxtest::ScreenTest::SetUp();
        readonly = ReadOnly{0};
        lx_files_set_open_proc(open_readonly);
    }
    void TearDown() override {
        lx_files_set_open_proc(nullptr);
        lxtest::ScreenTest::TearDown();
    }

    // Opens a file and tells whether the "@FS_need_check" message came up:
    // it waits out its 5 s on the device clock before the remount's second
    // of pause.
    bool open_shows_message(int64_t *elapsed) {
        int64_t before = hw_timeinms();
        errno = 0;
        EXPECT_EQ(lx_fopen("/mnt/ext1/book.txt", "w"), nullptr);
        EXPECT_EQ(errno, EROFS);
        *elapsed = hw_timeinms() - before;
        return *elapsed >= 5000 + 1000;
    }
};

TEST_F(ReadOnlyTest, MessageAtMostOnceIn15Seconds) {
    int64_t elapsed;
    EXPECT_TRUE(open_shows_message(&elapsed));
    // The message's 100 steps, the pause and the fades, nothing more.
    EXPECT_LT(elapsed, 5000 + 1000 + 300);
    EXPECT_EQ(readonly.opens, 2); // the first try and one after the remount

    offscreen_advance_ms(5000);
    EXPECT_FALSE(open_shows_message(&elapsed));
    EXPECT_EQ(elapsed, 1000); // still remounts, pauses and tries again
    EXPECT_EQ(readonly.opens, 4);

    offscreen_advance_ms(15000);
    EXPECT_TRUE(open_shows_message(&elapsed));
    EXPECT_EQ(readonly.opens, 6);
}

TEST_F(FileTest, OtherOpenFailuresAreNotRetried) {
    int64_t before = hw_timeinms();
    EXPECT_EQ(lx_fopen("/mnt/ext1/no/such/file", "r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(hw_timeinms(), before);
}

TEST_F(FileTest, BuildPathCreatesTheParents) {
    lx_buildpath("/mnt/ext1/a/b/file.txt");
    EXPECT_TRUE(root().exists("/mnt/ext1/a/b"));
    EXPECT_FALSE(root().exists("/mnt/ext1/a/b/file.txt"));
    lx_buildpath("/mnt/ext1/c/d/");
    EXPECT_TRUE(root().exists("/mnt/ext1/c/d"));
    lx_buildpath("/mnt/ext1/a/b/again.txt"); // existing folders are fine
    EXPECT_TRUE(root().exists("/mnt/ext1/a/b"));
    // A device tree's own parents are made inside the root, not on the host.
    lx_buildpath("/ebrmain/new/x.txt");
    EXPECT_TRUE(root().exists("/ebrmain/new"));
}

} // namespace
