// term_config_test.cpp: the terminal's settings file, number conversion,
// where messages go without a log, and the orientation and font size the
// user chose written back into the settings file.
#include "term_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "term_menu.h"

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
        {"BufferKB", "4096"},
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

// The orientation and the font size chosen with the keys or the menu last
// into the next start: their lines of the settings file get the new values
// (a key missing from it is added), every other line is kept as it was,
// and the file is replaced whole.
TEST_F(TermConfigTest, OrientationAndFontSizeLastIntoTheNextStart) {
    const std::string before = "# my terminal\n"
                               "  FontSize :  16   \n"
                               "\n"
                               "BorderWidth: 3\n"
                               "# FontSize: 30 was too large\n"
                               "LineGap: 4";
    folder().write("vantrel.ini", before);
    ASSERT_EQ(chmod("vantrel.ini", 0640), 0);
    start();
    const int start_orientation = GetOrientation();
    main_handler(EVT_KEYPRESS, KC_PLUS, 0);
    main_handler(EVT_KEYPRESS, KC_PLUS, 0);
    term_menu_chosen(TM_LARGER_FONT);
    term_menu_chosen(TM_SMALLER_FONT);
    main_handler(EVT_KEYPRESS, KC_DEL, 0);
    term_menu_chosen(TM_ROTATE);
    const int chosen = GetOrientation();
    ASSERT_NE(chosen, start_orientation);
    EXPECT_EQ(folder().read("vantrel.ini"), "# my terminal\n"
                                            "  FontSize :  18   \n"
                                            "\n"
                                            "BorderWidth: 3\n"
                                            "# FontSize: 30 was too large\n"
                                            "LineGap: 4\n"
                                            "Orientation: " +
                                                std::to_string(chosen) + "\n");
    struct stat st;
    ASSERT_EQ(stat("vantrel.ini", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    for (const auto &entry : std::filesystem::directory_iterator(folder().path()))
        EXPECT_EQ(entry.path().filename().string().find("vantrel.ini."), std::string::npos)
            << entry.path();

    delete term;
    term = nullptr;
    SetOrientation(0);
    start();
    EXPECT_EQ(term->font_size, 18);
    EXPECT_EQ(GetOrientation(), chosen);
    EXPECT_EQ(term->intSetting("BorderWidth"), 3);
}

TEST_F(TermConfigTest, ASettingsFileThatCannotBeWrittenIsReportedOnce) {
    std::filesystem::create_directory(folder().path() + "/vantrel.ini");
    start();
    for (int i = 0; i < 3; i++)
        main_handler(EVT_KEYPRESS, KC_PLUS, 0);
    EXPECT_EQ(term->font_size, 19);
    delete term;
    term = nullptr;
    std::string log = folder().read("vantrel.log");
    const std::string message = "---ERROR: Can't save the orientation and font size in";
    size_t first = log.find(message);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(message, first + 1), std::string::npos) << log;
}

} // namespace
