// term_config_test.cpp: the terminal's settings file, number conversion,
// where messages go without a log, and the orientation and font size the
// user chose written back into the settings file.
#include "term_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "term_menu.h"

using termtest::TermTest;

namespace {

class TermConfigTest : public TermTest {};

// The defaults as the README gives them to the user: every "`Key: value`"
// of its paragraph on vantrel.ini. A default changed in the code and not
// there, or a setting added without its line, fails here.
std::map<std::string, std::string> documented_defaults() {
    std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/README.md");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    size_t from = text.find("over the defaults");
    size_t to = text.find("; and the", from);
    std::map<std::string, std::string> out;
    if (from == std::string::npos || to == std::string::npos)
        return out;
    const std::string part = text.substr(from, to - from);
    for (size_t at = part.find('`'); at != std::string::npos; at = part.find('`', at)) {
        size_t end = part.find('`', at + 1);
        if (end == std::string::npos)
            break;
        std::string pair = part.substr(at + 1, end - at - 1);
        size_t colon = pair.find(": ");
        if (colon != std::string::npos)
            out[pair.substr(0, colon)] = pair.substr(colon + 2);
        at = end + 1;
    }
    return out;
}

TEST_F(TermConfigTest, DefaultsWithoutSettingsFileAreTheDocumentedOnes) {
    Term t(Term::detached);
    const std::map<std::string, std::string> documented = documented_defaults();
    ASSERT_GE(documented.size(), 20u) << "the README's list of defaults was not found";
    EXPECT_EQ(t.config, documented);
    EXPECT_EQ(t.setting("NoSuchKey"), "");
}

// The defaults at work in a terminal started without a settings file: a
// default that is only a string in the table and wrong where it is read
// (a unit, a name, a fallback) fails here.
TEST_F(TermConfigTest, DefaultsTakeEffectInAStartedTerminal) {
    start();
    EXPECT_EQ(GetOrientation(), 1) << "landscape";
    ASSERT_NE(term->text_font, nullptr);
    EXPECT_STREQ(term->text_font->name, "LiberationMono");
    EXPECT_EQ(term->text_font->size, 16);
    EXPECT_EQ(term->font_size, 16);
    ASSERT_NE(term->help_font, nullptr);
    EXPECT_STREQ(term->help_font->name, "LiberationSans");
    EXPECT_EQ(term->help_font->size, 14);
    EXPECT_EQ(term->screen, nullptr) << "line mode, the shell on pipes";
    EXPECT_EQ(term->intSetting("CheckInterval"), 1000);
    EXPECT_EQ(term->intSetting("BorderColor"), 0xaaaaaa);
    term->log("---ERROR: %s\n", "a message");
    delete term;
    term = nullptr;
    EXPECT_NE(folder().read("vantrel.log").find("---ERROR: a message\n"), std::string::npos)
        << "the log is ./vantrel.log";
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
    EXPECT_EQ(lxstate.core.exit_request, 0);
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
        lxstate.core.exit_request = 0;
        testing::internal::CaptureStderr();
        int v = t.toInt(c.text, "CheckInterval");
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(v, c.value) << c.text;
        if (c.valid) {
            EXPECT_EQ(err, "") << c.text;
            EXPECT_EQ(lxstate.core.exit_request, 0) << c.text;
        } else {
            EXPECT_EQ(err, std::string("---ERROR: \"") + c.text +
                               "\" is invalid format for \"CheckInterval\". Should be interger.\n");
            EXPECT_EQ(lxstate.core.exit_request, 1) << c.text;
        }
    }
}

TEST_F(TermConfigTest, TrimRemovesWhitespaceAtBothEnds) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"   ", ""}, {" a b ", "a b"}, {"\t\r\nx\v\f", "x"}, {"x", "x"},
    };
    for (auto c : cases) {
        // trim changes its argument in place, so each case works on a copy. Blanks between words
        // stay, and a string of nothing but blanks becomes empty.
        std::string s = c.first;
        Term::trim(s);
        EXPECT_EQ(s, c.second);
    }
}

TEST_F(TermConfigTest, LogGoesToStandardErrorWithoutLogFile) {
    // No logfile is set on this Term, so log formats its arguments as printf does and writes to
    // standard error.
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
