// lastopen_test.cpp: the last-open list and its file, and the report of the
// book a reader shows.
#include "lx_test.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const char kList[] = "/mnt/ext1/system/state/lastopen.txt";

class LastOpenTest : public lxtest::RuntimeTest {
protected:
    std::vector<std::string> list() {
        std::vector<std::string> out;
        for (char **p = GetLastOpen(); *p; p++)
            out.push_back(*p);
        return out;
    }
    // The list as the file holds it, read by a fresh runtime.
    std::vector<std::string> reread() {
        lx_lastopen_reset();
        return list();
    }
    static std::string lines(int from, int to) {
        std::string s;
        for (int i = from; i <= to; i++)
            s += "/mnt/ext1/b" + std::to_string(i) + ".txt\n";
        return s;
    }
};

TEST_F(LastOpenTest, ReadingTheFile) {
    struct {
        std::string file;
        std::vector<std::string> expected;
    } cases[] = {
        {"", {}},
        {"/a.txt \t\r\n/b.txt\n", {"/a.txt", "/b.txt"}},
        {"/a.txt\n\n/b.txt\n", {"/a.txt"}},     // the first empty line ends it
        {"/a.txt\n  \r\n/b.txt\n", {"/a.txt"}}, // a blank one is empty too
        {"/a.txt", {"/a.txt"}},
        {"/" + std::string(1100, 'x') + "\n/b.txt\n", // cut at 1023; the rest is no path
         {"/" + std::string(1022, 'x'), "/b.txt"}},
    };
    for (const auto &c : cases) {
        root().write(kList, c.file);
        EXPECT_EQ(reread(), c.expected) << c.file.substr(0, 40);
    }
    root().write(kList, lines(1, 12));
    EXPECT_EQ(reread().size(), 10u);
    EXPECT_EQ(reread().back(), "/mnt/ext1/b10.txt");
    unlink(root().path(kList).c_str());
    EXPECT_EQ(reread(), std::vector<std::string>{});
}

TEST_F(LastOpenTest, AddingMovesOrInsertsAtTheFront) {
    root().write(kList, "/a\n/b\n/c\n/d\n");
    AddLastOpen("/c");
    EXPECT_EQ(list(), (std::vector<std::string>{"/c", "/a", "/b", "/d"}));
    EXPECT_EQ(root().read(kList), "/c\n/a\n/b\n/d\n");
    AddLastOpen("/C"); // letter case ignored: moved, not listed twice
    EXPECT_EQ(list(), (std::vector<std::string>{"/c", "/a", "/b", "/d"}));
    AddLastOpen("/d");
    AddLastOpen("/new");
    EXPECT_EQ(reread(), (std::vector<std::string>{"/new", "/d", "/c", "/a", "/b"}));
}

TEST_F(LastOpenTest, TheEleventhBookDropsTheOldest) {
    for (int i = 1; i <= 10; i++)
        AddLastOpen(("/mnt/ext1/b" + std::to_string(i) + ".txt").c_str());
    EXPECT_EQ(list().size(), 10u);
    EXPECT_EQ(list().front(), "/mnt/ext1/b10.txt");
    AddLastOpen("/mnt/ext1/b11.txt");
    std::vector<std::string> got = reread();
    ASSERT_EQ(got.size(), 10u);
    EXPECT_EQ(got.front(), "/mnt/ext1/b11.txt");
    EXPECT_EQ(got.back(), "/mnt/ext1/b2.txt");
    // Moving the last one drops nothing.
    AddLastOpen("/mnt/ext1/b2.txt");
    EXPECT_EQ(reread().size(), 10u);
    EXPECT_EQ(list().front(), "/mnt/ext1/b2.txt");
    EXPECT_EQ(list().back(), "/mnt/ext1/b3.txt");
}

TEST_F(LastOpenTest, PathsTheFileCannotHoldAreNotListed) {
    root().write(kList, "/a\n");
    AddLastOpen("");
    AddLastOpen("/two\nlines");
    AddLastOpen(("/" + std::string(1100, 'x')).c_str());
    AddLastOpen("/trailing blank "); // read back without its blank
    AddLastOpen("/trailing tab\t");
    AddLastOpen(nullptr);
    EXPECT_EQ(reread(), std::vector<std::string>{"/a"});
    // The longest line the reading takes whole is listed and reads back.
    const std::string longest = "/" + std::string(1022, 'x');
    AddLastOpen(longest.c_str());
    EXPECT_EQ(reread(), (std::vector<std::string>{longest, "/a"}));
    // So does the head of a longer line the reading took.
    root().write(kList, "/a\n/" + std::string(1100, 'y') + "\n");
    std::string head = reread().back();
    AddLastOpen(head.c_str());
    EXPECT_EQ(reread(), (std::vector<std::string>{head, "/a"}));
}

TEST_F(LastOpenTest, TheFileIsReplacedWholeNotRewrittenInPlace) {
    namespace fs = std::filesystem;
    // The state folder is made when missing.
    fs::remove_all(root().path("/mnt/ext1/system/state"));
    AddLastOpen("/a");
    EXPECT_EQ(root().read(kList), "/a\n");
    // A second name for the old file keeps the old list: the new one went to
    // a file of its own, renamed over it.
    std::string old_name = root().path("/mnt/ext1/system/state/old.txt");
    ASSERT_EQ(link(root().path(kList).c_str(), old_name.c_str()), 0);
    AddLastOpen("/b");
    EXPECT_EQ(root().read(kList), "/b\n/a\n");
    EXPECT_EQ(root().read("/mnt/ext1/system/state/old.txt"), "/a\n");
    // Nothing else is left in the folder.
    int files = 0;
    for (const auto &e : fs::directory_iterator(root().path("/mnt/ext1/system/state")))
        files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2);
}

TEST_F(LastOpenTest, BookReadyWritesTheCurrentBook) {
    root().write("/tmp/.current", "an older and longer path");
    testing::internal::CaptureStderr();
    BookReady("/mnt/ext1/books/a.txt");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "BookReady(/mnt/ext1/books/a.txt)\n");
    EXPECT_EQ(root().read("/tmp/.current"), "/mnt/ext1/books/a.txt");

    unlink(root().path("/tmp/.current").c_str());
    mkdir(root().path("/tmp/.current").c_str(), 0777);
    testing::internal::CaptureStderr();
    BookReady("/mnt/ext1/books/a.txt");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "BookReady(/mnt/ext1/books/a.txt)\ncannot open '/tmp/.current' (errno=21)\n");
}

} // namespace
