// keyboard_golden_test.cpp: both forms of the on-screen keyboard, pixel for
// pixel, against their golden pictures in tests/golden/.
#include "keyboard_support.h"

#include <fstream>
#include <sstream>

namespace kbdtest {
namespace {

std::string source_file(const std::string &relative) {
    std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The keyboard as the user sees it: the shipped English texts, a prompt as
// the title.
class KeyboardGoldenTest : public KeyboardTest {
protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        std::string en = source_file("data/device/ebrmain/language/en.txt");
        ASSERT_FALSE(en.empty());
        root().write("/ebrmain/language/en.txt", en);
        session.before_open = [] { AddTranslation("@Title", "vt$"); };
    }
};

// The built-in English layout has no touch grids: the key-navigated form,
// with the text of the opening selected.
TEST_F(KeyboardGoldenTest, KeyFormMatchesItsGoldenPicture) {
    run("echo hello"); // the guard ends the run with the keyboard on the screen
    ASSERT_EQ(ks.use_ts, 0);
    EXPECT_TRUE(lxtest::MatchesGolden("keyboard-keys", 0, 0, ScreenWidth(), ScreenHeight()));
}

// The shipped layouts with their touch grids, on a reader with a touch
// panel: the touch form.
TEST_F(KeyboardGoldenTest, TouchFormMatchesItsGoldenPicture) {
    std::string layouts = source_file("data/device/ebrmain/language/keyboard/EN-RU-UA.kbd");
    ASSERT_FALSE(layouts.empty());
    root().write("/ebrmain/language/keyboard/EN-RU-UA.kbd", layouts);
    root().write("/mnt/ext1/system/config/global.cfg", "keyboard=EN-RU-UA\n");
    run("echo hello");
    ASSERT_EQ(ks.use_ts, 1);
    EXPECT_TRUE(lxtest::MatchesGolden("keyboard-touch", 0, 0, ScreenWidth(), ScreenHeight()));
}

} // namespace
} // namespace kbdtest
