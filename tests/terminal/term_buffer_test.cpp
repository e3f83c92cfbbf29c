// term_buffer_test.cpp: the output buffer (tabs, carriage returns,
// backspaces, bytes kept as they are), the echo of commands and the store
// of completed lines.
#include "term_fixture.h"

#include <string.h>
#include <unistd.h>

#include <vector>

using termtest::TermTest;

namespace {

class TermBufferTest : public TermTest {};

struct Case {
    const char *name;
    const char *tab; // the "Tab" setting, null for the default
    std::string input;
    std::vector<std::string> lines;
    std::string line;
};

TEST_F(TermBufferTest, OutputBytes) {
    const Case cases[] = {
        {"tab to next stop", nullptr, "ab\tc", {}, "ab      c"},
        {"full tab after eight", nullptr, "abcdefgh\t", {}, "abcdefgh        "},
        {"hexadecimal tab", "0x4", "a\tb\t", {}, "a   b   "},
        {"tab below one counts as one", "0", "a\tb", {}, "a b"},
        {"negative tab", "-3", "\tx", {}, " x"},
        {"huge tab is capped", "2147483647", "\t", {}, std::string(1024, ' ')},
        {"carriage return rewrites",
         nullptr,
         "progress 10%\rprogress 100%\n",
         {"progress 100%"},
         ""},
        {"CR LF ends an empty line", nullptr, "abc\r\n", {""}, ""},
        {"backspace at start does nothing", nullptr, "a\b\b", {}, ""},
        {"backspace removes a byte", nullptr, "abc\bd", {}, "abd"},
        {"escape bytes kept", nullptr, "\x1b[31mred\x1b[0m\n", {"\x1b[31mred\x1b[0m"}, ""},
        {"bytes above 127 kept", nullptr, "\xd0\xaf\xff\x01\n", {"\xd0\xaf\xff\x01"}, ""},
        {"zero byte kept", nullptr, std::string("a\0b\n", 4), {std::string("a\0b", 3)}, ""},
        {"several lines", nullptr, "one\ntwo\n\nthree", {"one", "two", ""}, "three"},
    };
    for (const Case &c : cases) {
        if (c.tab)
            folder().write("vantrel.ini", std::string("Tab: ") + c.tab + "\n");
        else
            folder().write("vantrel.ini", "");
        Term t(Term::detached);
        // Byte by byte and as one run must agree.
        Term runs(Term::detached);
        for (char ch : c.input)
            t.output(static_cast<unsigned char>(ch));
        runs.output(c.input.data(), c.input.size());
        for (Term *x : {&t, &runs}) {
            ASSERT_EQ(x->lines.size(), c.lines.size()) << c.name;
            for (size_t i = 0; i < c.lines.size(); i++)
                EXPECT_EQ(std::string(x->lines.c_str(i), x->lines.length(i)), c.lines[i]) << c.name;
            EXPECT_EQ(x->line, c.line) << c.name;
        }
    }
}

TEST_F(TermBufferTest, BadTabIsReportedWhenATabArrives) {
    folder().write("vantrel.ini", "Tab: 4 spaces\n");
    Term t(Term::detached);
    testing::internal::CaptureStderr();
    t.output('a');
    EXPECT_EQ(lxstate.core.exit_request, 0);
    t.output('\t');
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "---ERROR: \"4 spaces\" is invalid format for \"Tab\". Should be interger.\n");
    EXPECT_EQ(lxstate.core.exit_request, 1);
    EXPECT_EQ(t.line, "a   "); // the value converted so far is used
}

TEST_F(TermBufferTest, CommandFollowsThePromptAndPromptFallsBack) {
    Term t(Term::detached);
    EXPECT_STREQ(t.prompt(), "Next command");
    const char shell_output[] = "bash: no job control\nvt$ ";
    t.output(shell_output, strlen(shell_output));
    EXPECT_STREQ(t.prompt(), "vt$ ");
    t.command("ls -l");
    ASSERT_EQ(t.lines.size(), 2u);
    EXPECT_STREQ(t.lines.c_str(1), "vt$ ls -l");
    EXPECT_STREQ(t.prompt(), "Next command");
}

TEST_F(TermBufferTest, CompletedLinesGoToTheLog) {
    Term t(Term::detached);
    t.open_log();
    ASSERT_TRUE(t.logfile.is_open());
    const std::string out("first\nsec\0ond\n\nunfinished", 25);
    t.output(out.data(), out.size());
    t.logfile.flush();
    EXPECT_EQ(folder().read("vantrel.log"), std::string("first\nsec\0ond\n\n", 15));
}

TEST_F(TermBufferTest, OutputThatNeverEndsItsLineIsEndedAtTheBound) {
    folder().write("vantrel.ini", "BufferKB: 64\n");
    const size_t BOUND = 64 << 10;
    {
        Term t(Term::detached);
        t.lines.set_limit(0); // every completed line stays, to be compared
        t.open_log();
        ASSERT_TRUE(t.logfile.is_open());
        std::string all;
        for (int i = 0; i < 400; i++) {
            std::string chunk(1000, static_cast<char>('a' + i % 26));
            all += chunk;
            if (i % 2)
                t.output(chunk.data(), chunk.size());
            else
                for (char c : chunk)
                    t.output(static_cast<unsigned char>(c));
            ASSERT_LE(t.line.size(), BOUND + 1000) << i;
        }
        ASSERT_GE(t.lines.size(), 5u);
        std::string kept, logged;
        for (size_t i = 0; i < t.lines.size(); i++) {
            kept.append(t.lines.c_str(i), t.lines.length(i));
            logged.append(t.lines.c_str(i), t.lines.length(i)).push_back('\n');
        }
        EXPECT_EQ(kept + t.line, all) << "bytes were lost or added";
        t.logfile.flush();
        EXPECT_EQ(folder().read("vantrel.log"), logged);
    }
    // A line exactly as long as the bound, then its line feed: one line.
    Term t(Term::detached);
    std::string full(BOUND, 'f');
    t.output(full.data(), full.size());
    t.output('\n');
    ASSERT_EQ(t.lines.size(), 1u);
    EXPECT_EQ(t.lines.length(0), BOUND);
    EXPECT_TRUE(t.line.empty());
}

TEST_F(TermBufferTest, LineThatCountsDroppedLinesIsDrawnLikeAnyOther) {
    folder().write("vantrel.ini", "BufferKB: 64\n");
    Term t(Term::detached); // no log: lines past the bound are dropped
    for (int i = 0; i < 20000; i++) {
        std::string s = "line " + std::to_string(i) + "\n";
        t.output(s.data(), s.size());
    }
    ASSERT_GT(t.lines.dropped(), 0u);
    t.redrawAll();
    t.redraw_forward(0);
    EXPECT_EQ(t.first, 0);
    EXPECT_GT(t.last, 0);
    std::string marker = "--- " + std::to_string(t.lines.dropped()) +
                         " earlier lines dropped: the log is not a file ---";
    // The text stays valid while the length of the same line is asked for,
    // whichever of the two the drawing asks first.
    const char *text = t.lines.c_str(0);
    size_t length = t.lines.length(0);
    EXPECT_EQ(std::string(text, length), marker);
    EXPECT_EQ(std::string(t.lines.c_str(1)), "line " + std::to_string(t.lines.dropped()));
}

TEST(LineStoreTest, KeepsEveryLineAcrossBlocks) {
    LineStore store;
    std::vector<std::string> expected;
    // Short lines fill several blocks; a huge one gets a block of its own and
    // the lines after it start a new one.
    for (int i = 0; i < 40000; i++)
        expected.push_back("line " + std::to_string(i) +
                           std::string(static_cast<size_t>(i % 61), 'x'));
    expected.push_back("");
    expected.push_back(std::string(3 << 20, 'h'));
    expected.push_back(std::string("z\0z", 3));
    expected.push_back("after");
    for (const std::string &s : expected)
        store.push_back(s.data(), s.size());
    ASSERT_EQ(store.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        ASSERT_EQ(store.length(i), expected[i].size()) << i;
        ASSERT_EQ(memcmp(store.c_str(i), expected[i].data(), expected[i].size()), 0) << i;
        ASSERT_EQ(store.c_str(i)[expected[i].size()], 0) << i;
    }
    // Blocks left behind give their unused room back.
    size_t text = 0;
    for (const std::string &s : expected)
        text += s.size() + 1;
    EXPECT_LT(store.reserved_text_bytes(), text + (1u << 20));
    store.clear();
    EXPECT_EQ(store.size(), 0u);
}

TEST(LineStoreTest, PastTheBoundLinesAreReadBackFromTheLogOrNamedUnreadable) {
    FILE *file = tmpfile();
    ASSERT_NE(file, nullptr);
    LogWriter log;
    log.attach(dup(fileno(file)));
    LineStore store;
    store.set_limit(64 << 10); // blocks of 4 KB
    store.set_backing(&log);
    std::vector<std::string> expected;
    for (int i = 0; i < 20000; i++) {
        std::string s = "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 37), 'x');
        if (i % 5000 == 7)
            s = std::string(10000, 'L'); // longer than a block
        if (i % 1000 == 3)
            s[1] = 0;
        if (i % 3000 == 11) {
            // A message between two lines: the next line starts elsewhere.
            const char note[] = "---ERROR: something\n";
            log.append(note, strlen(note));
        }
        uint64_t at = log.position();
        log.append(s.data(), s.size());
        log.append("\n", 1);
        store.push_back(s.data(), s.size(), at);
        expected.push_back(s);
        ASSERT_LE(store.memory_bytes(), (64u << 10) + 10001u) << i;
    }
    ASSERT_EQ(store.size(), expected.size());
    EXPECT_EQ(store.dropped(), 0u);
    // Every line, from the log and from memory, in both directions.
    for (size_t k = 0; k < 2 * expected.size(); k++) {
        size_t i = k < expected.size() ? k : 2 * expected.size() - 1 - k;
        ASSERT_EQ(std::string(store.c_str(i), store.length(i)), expected[i]) << i;
        ASSERT_EQ(store.c_str(i)[expected[i].size()], 0) << i;
    }

    // The log cut short and partly overwritten under the store: the lines it
    // no longer holds read as a note, the others as they were.
    log.flush();
    ASSERT_EQ(ftruncate(fileno(file), 200000), 0);
    ASSERT_EQ(pwrite(fileno(file), "\n\n\n", 3, 50), 3);
    const std::string unreadable = "--- this line could not be read back from the log ---";
    size_t unreadable_lines = 0;
    for (size_t i = 0; i < expected.size(); i++) {
        std::string got(store.c_str(i), store.length(i));
        if (got != expected[i]) {
            ASSERT_EQ(got, unreadable) << i;
            unreadable_lines++;
        }
    }
    EXPECT_GT(unreadable_lines, 0u);
    EXPECT_EQ(std::string(store.c_str(expected.size() - 1)), expected.back());
    fclose(file);
}

} // namespace
