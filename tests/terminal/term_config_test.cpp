// term_config_test.cpp: the terminal's settings file, number conversion and
// where messages go without a log.
#include "term_fixture.h"

using termtest::TermTest;

namespace {

class TermConfigTest : public TermTest {};

TEST_F(TermConfigTest, DefaultsWithoutSettingsFile) {
    Term t(Term::detached);
    const std::pair<const char *, const char *> defaults[] = {
        {"BorderWidth", "2"},
        {"BorderColor", "0xaaaaaa"},
        {"BFontName", "LiberationSans"},
        {"BFontSize", "14"},
        {"FontName", "LiberationMono"},
        {"FontSize", "16"},
        {"LineGap", "5"},
        {"CheckInterval", "1000"},
        {"ScrollBW", "1"},
        {"ScrollW", "10"},
        {"ScrollOutC", "0xaaaaaa"},
        {"ScrollBC", "0x000000"},
        {"ScrollInC", "0x555555"},
        {"Shell", "/bin/bash"},
        {"LogFile", "./vantrel.log"},
        {"Tab", "8"},
        {"Orientation", "1"},
        {"BufferKB", "65536"},
        {"HistoryFile", "./vantrel.history"},
        {"HistorySize", "20"},
        {"Mode", "lines"},
        {"FullRefreshEvery", "40"},
    };
    EXPECT_EQ(t.config.size(), sizeof defaults / sizeof defaults[0]);
    for (const auto &d : defaults)
        EXPECT_EQ(t.setting(d.first), d.second) << d.first;
    EXPECT_EQ(t.setting("NoSuchKey"), "");
}

TEST_F(TermConfigTest, SettingsFileRules) {
    folder().write("vantrel.ini",
                   "# a comment\n"
                   "\n"
                   "   \t \n"
                   "  FontSize  :  20  \r\n"
                   "Shell: /bin/sh -l\n"
                   "BorderWidth\n"
                   "# BorderWidth\n"
                   "Tab:0x4\n"
                   "Extra: a:b: c\n"
                   "LineGap: 3\n"
                   "LineGap:7\n"
                   "ScrollW: 12"); // last line without a line feed
    testing::internal::CaptureStderr();
    Term t(Term::detached);
    std::string err = testing::internal::GetCapturedStderr();

    const std::pair<const char *, const char *> expected[] = {
        {"FontSize", "20"},  {"Shell", "/bin/sh -l"}, {"BorderWidth", "2"}, {"Tab", "0x4"},
        {"Extra", "a:b: c"}, {"LineGap", "7"},        {"ScrollW", "12"},    {"BFontSize", "14"},
    };
    for (const auto &e : expected)
        EXPECT_EQ(t.setting(e.first), e.second) << e.first;
    EXPECT_EQ(t.font_size, 20);
    // Only the line without ":" is reported, with the file and its number.
    EXPECT_EQ(err, "---ERROR: \"./vantrel.ini\" line 6 has no \":\" and is ignored\n");
    EXPECT_EQ(lxstate.exit_request, 0);
}

TEST_F(TermConfigTest, ToIntForms) {
    struct Case {
        const char *text;
        int value;
        bool valid;
    } cases[] = {
        {"1000", 1000, true}, {"0x1F", 31, true}, {"010", 8, true},     {"", 0, true},
        {"  12", 12, true},   {"-3", -3, true},   {"12abc", 12, false}, {"abc", 0, false},
        {"10 ", 10, false},   {"0x", 0, false},
    };
    Term t(Term::detached);
    for (const Case &c : cases) {
        lxstate.exit_request = 0;
        testing::internal::CaptureStderr();
        int v = t.toInt(c.text, "CheckInterval");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(v, c.value) << c.text;
        if (c.valid) {
            EXPECT_EQ(err, "") << c.text;
            EXPECT_EQ(lxstate.exit_request, 0) << c.text;
        } else {
            EXPECT_EQ(err, std::string("---ERROR: \"") + c.text +
                               "\" is invalid format for \"CheckInterval\". Should be interger.\n");
            EXPECT_EQ(lxstate.exit_request, 1) << c.text;
        }
    }
}

TEST_F(TermConfigTest, TrimRemovesWhitespaceAtBothEnds) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"   ", ""}, {" a b ", "a b"}, {"\t\r\nx\v\f", "x"}, {"x", "x"},
    };
    for (auto c : cases) {
        std::string s = c.first;
        Term::trim(s);
        EXPECT_EQ(s, c.second);
    }
}

TEST_F(TermConfigTest, LogGoesToStandardErrorWithoutLogFile) {
    Term t(Term::detached);
    testing::internal::CaptureStderr();
    t.log("---ERROR: %s %d\n", "test", 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "---ERROR: test 7\n");
}

} // namespace
