// term_keyboard_test.cpp: the command keyboard over the terminal's page: the
// page above the keyboard reaches the panel however early the keyboard
// opens, and output that comes while it is open is shown above it.
#include "term_fixture.h"

#include "emu_keys.h"

using termtest::PROMPT;
using termtest::TermTest;

namespace {

const int BORDER = 170; // grey of 0xaaaaaa

class TermKeyboardTest : public TermTest {
protected:
    // Upright, so that the panel's pixels and the frame buffer's share their
    // coordinates.
    void SetUp() override {
        TermTest::SetUp();
        folder().write("vantrel.ini", "Orientation: 0\n");
    }
    // Pixels above the keyboard where the panel does not show the frame
    // buffer (the page drawn but never updated).
    int unshown_above_keyboard() const {
        int n = 0;
        for (int y = 0; y < term->kb_top; y++)
            for (int x = 0; x < ScreenWidth(); x++)
                n += shown(x, y) != fb(x, y);
        return n;
    }
    // Dark pixels of the text area's last row on the panel, where the prompt
    // stands.
    int prompt_ink_shown() const {
        int top = term->area_y + term->area_h - term->text_font->height;
        int n = 0;
        for (int y = top; y < term->area_y + term->area_h; y++)
            for (int x = term->area_x; x < term->area_x + 100; x++)
                n += shown(x, y) < 128;
        return n;
    }
};

// The first opening comes before the first page reached the panel. OK is
// pressed while the loop is busy, so that its release waits already: the
// page drawn above the keyboard must not be held for later.
TEST_F(TermKeyboardTest, TheFirstKeyboardShowsThePageEvenWithMoreInputWaiting) {
    start();
    ASSERT_EQ(full_updates(), 0); // nothing on the panel yet
    offscreen_key_at(offscreen_now_ms(), VK_ENTER, 0);
    ASSERT_TRUE(EventsWaiting());
    main_handler(EVT_KEYPRESS, KC_OK, 0);
    ASSERT_GT(term->kb_top, 0);
    EXPECT_EQ(shown(400, 0), BORDER);
    EXPECT_EQ(shown(0, term->kb_top / 2), BORDER);
    EXPECT_EQ(unshown_above_keyboard(), 0);
    CloseKeyboard();
}

// The keyboard opens before the shell's first prompt came: the prompt is
// shown above it when it comes, not kept under the keyboard.
TEST_F(TermKeyboardTest, OutputThatComesWhileTheKeyboardIsOpenIsShownAboveIt) {
    start();
    main_handler(EVT_KEYPRESS, KC_OK, 0);
    ASSERT_GT(term->kb_top, 0);
    int keyboard_top = term->kb_top;
    std::vector<unsigned char> keyboard;
    for (int y = keyboard_top; y < ScreenHeight(); y++)
        for (int x = 0; x < ScreenWidth(); x++)
            keyboard.push_back(static_cast<unsigned char>(fb(x, y)));
    int full = full_updates();

    // The prompt is read as the loop reads it; its page is due once the
    // output pauses, at the timer.
    for (int tries = 0; tries < 500 && term->line != PROMPT; tries++) {
        ASSERT_TRUE(wait_pipe(*term, 1));
        term->shell_readable();
    }
    ASSERT_EQ(term->line, PROMPT);
    timer_handler();
    EXPECT_GT(prompt_ink_shown(), 20);
    EXPECT_EQ(unshown_above_keyboard(), 0);
    // A page above the open keyboard is a partial update of its rows: the
    // keyboard is not flashed, and not drawn over.
    EXPECT_EQ(full_updates(), full);
    UpdateRecord u = offscreen_update(offscreen_update_count() - 1);
    EXPECT_EQ(u.y, 0);
    EXPECT_LE(u.y + u.h, keyboard_top + 3);
    std::vector<unsigned char> after;
    for (int y = keyboard_top; y < ScreenHeight(); y++)
        for (int x = 0; x < ScreenWidth(); x++)
            after.push_back(static_cast<unsigned char>(fb(x, y)));
    EXPECT_EQ(after, keyboard);
    EXPECT_EQ(term->kb_top, keyboard_top);
    CloseKeyboard();
}

} // namespace
