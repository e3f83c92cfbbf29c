// term_log_test.cpp: the log tells the truth: lines read back from it are
// the lines the terminal wrote or a note saying they are not there, on a
// disk that fills and frees again and under a log rewritten in place; a
// write failure is reported once; a symbolic link as the log is refused.
#include "term_fixture.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

using termtest::TermTest;

namespace {

const int LINES = 100000;
const std::string LOST = "--- this line was lost: the log could not be written ---";
const std::string UNREADABLE = "--- this line could not be read back from the log ---";

std::string text(int i) {
    char b[64];
    snprintf(b, sizeof b, "line %07d of the output", i);
    return b;
}

class TermLogTest : public TermTest {
protected:
    void SetUp() override {
        TermTest::SetUp();
        getrlimit(RLIMIT_FSIZE, &limit_);
        // A small bound: nearly every line leaves memory for the log.
        folder().write("vantrel.ini", "BufferKB: 64\n");
    }
    void TearDown() override {
        setrlimit(RLIMIT_FSIZE, &limit_);
        signal(SIGXFSZ, SIG_DFL);
        TermTest::TearDown();
    }
    void limit_file(rlim_t bytes) {
        struct rlimit r = limit_;
        r.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
    }
    void free_disk() { ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit_), 0); }
    static void print(Term &t, int i) {
        std::string l = text(i) + "\n";
        t.output(l.data(), l.size());
    }
    // Walks the store against the lines printed: each is itself or one of
    // the notes; the failure notes are counted apart.
    struct Tally {
        int right = 0, wrong = 0, lost = 0, unreadable = 0, failure_notes = 0;
    };
    static Tally tally(Term &t) {
        Tally n;
        int next = 0;
        for (size_t i = 0; i < t.lines.size(); i++) {
            std::string got(t.lines.c_str(i), t.lines.length(i));
            if (got.compare(0, 13, "--- the log \"") == 0) {
                n.failure_notes++;
                continue;
            }
            if (got == text(next))
                n.right++;
            else if (got == LOST)
                n.lost++;
            else if (got == UNREADABLE)
                n.unreadable++;
            else
                n.wrong++;
            next++;
        }
        EXPECT_EQ(next, LINES) << "lines were added or dropped";
        return n;
    }
    struct rlimit limit_ {};
};

TEST_F(TermLogTest, DiskThatFillsAndFreesNeverServesAnotherLine) {
    Term t(Term::detached);
    t.open_log();
    ASSERT_TRUE(t.logfile.is_open());
    testing::internal::CaptureStderr();
    for (int i = 0; i < LINES; i++) {
        if (i == 20000) {
            // The disk fills a little later: about 300 KB more fit.
            t.logfile.flush();
            limit_file(rlim_t(folder().read("vantrel.log").size()) + 300000);
        }
        if (i == 75000)
            free_disk();
        print(t, i);
    }
    t.logfile.flush();
    std::string said = testing::internal::GetCapturedStderr();
    Tally n = tally(t);
    EXPECT_EQ(n.wrong, 0);
    EXPECT_EQ(n.unreadable, 0);
    EXPECT_GT(n.lost, 0) << "the full disk lost nothing?";
    EXPECT_GT(n.right, LINES / 2);
    // Reported once, on the screen and on the standard error stream; the log
    // says where it lost lines.
    EXPECT_EQ(n.failure_notes, 1);
    EXPECT_NE(said.find("cannot be written (File too large)"), std::string::npos) << said;
    EXPECT_NE(folder().read("vantrel.log").find("--- output lost here"), std::string::npos);
    // The lines after the disk freed are back in the log and read from it.
    EXPECT_EQ(std::string(t.lines.c_str(t.lines.size() - 5000)), text(LINES - 5000));
    RecordProperty("lost", n.lost);
}

TEST_F(TermLogTest, LogRewrittenInPlaceIsNeverServedAsTheTerminalsOutput) {
    Term t(Term::detached);
    t.open_log();
    ASSERT_TRUE(t.logfile.is_open());
    for (int i = 0; i < LINES; i++)
        print(t, i);
    t.logfile.flush();
    // Another program writes the file over in place with lines of the same
    // lengths (the same lines, last first), line feeds where they were.
    ASSERT_EQ(system("tac vantrel.log > reversed.txt && "
                     "dd if=reversed.txt of=vantrel.log conv=notrunc status=none"),
              0);
    ASSERT_EQ(folder().read("vantrel.log").compare(0, text(LINES - 1).size(), text(LINES - 1)), 0);
    Tally n = tally(t);
    EXPECT_EQ(n.wrong, 0);
    EXPECT_EQ(n.lost, 0);
    EXPECT_GT(n.unreadable, LINES / 2) << "the blocks read back were not checked";
    // The lines still in memory are as they were.
    EXPECT_EQ(std::string(t.lines.c_str(LINES - 1)), text(LINES - 1));
}

TEST_F(TermLogTest, SymbolicLinkAsTheLogIsRefused) {
    folder().write("precious.txt", "keep me\n");
    ASSERT_EQ(symlink("precious.txt", "link.log"), 0);
    folder().write("vantrel.ini", "LogFile: ./link.log\n");
    testing::internal::CaptureStderr();
    Term t(Term::detached);
    t.open_log();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(t.logfile.is_open());
    EXPECT_EQ(folder().read("precious.txt"), "keep me\n") << "the link's target was emptied";
    EXPECT_NE(said.find("Can't open \"./link.log\" file for write: it is a symbolic link"),
              std::string::npos)
        << said;
    EXPECT_TRUE(wait_exit_request(100)) << "the terminal goes on without its log";
}

} // namespace

namespace {

class TermManyLinesTest : public TermTest {};

std::string many(uint32_t i) {
    // Lengths from 8 to 90 bytes, and now and then an empty line or a 0 byte.
    if (i % 10007 == 5)
        return "";
    std::string s = std::to_string(i) + ":" + std::string(i * 2654435761u % 83, char('a' + i % 26));
    if (i % 9973 == 7)
        s[1] = 0;
    return s;
}

TEST_F(TermManyLinesTest, TwoMillionLinesAreAllServedBackWithTheDefaultBound) {
    const uint32_t N = 2000000;
    Term t(Term::detached);
    t.open_log();
    ASSERT_TRUE(t.logfile.is_open());
    std::string chunk;
    for (uint32_t i = 0; i < N; i++) {
        chunk += many(i);
        chunk += '\n';
        if (chunk.size() > 60000 || i == N - 1) {
            t.output(chunk.data(), chunk.size());
            chunk.clear();
        }
    }
    ASSERT_EQ(t.lines.size(), size_t(N));
    EXPECT_LE(t.lines.memory_bytes(), size_t(2048 + 256) << 10);
    auto check = [&](uint32_t i) {
        std::string want = many(i);
        ASSERT_EQ(std::string(t.lines.c_str(i), t.lines.length(i)), want) << i;
    };
    // Paging back from the end, then forward from the start, then far jumps.
    for (uint32_t k = 0; k < N; k++)
        check(N - 1 - k);
    for (uint32_t i = 0; i < N; i += 7)
        check(i);
    uint32_t r = 12345;
    for (int k = 0; k < 3000; k++) {
        r = r * 1664525u + 1013904223u;
        check(r % N);
    }
}

} // namespace
