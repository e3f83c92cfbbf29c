// keys_test.cpp: the key-navigated keyboard worked with reader keys through
// the offscreen layer: selection, regions, repeats, word moves, commands,
// and what it does to the screen, the updates and the message line.
#include <vector>

#include "keyboard_support.h"

namespace kbdtest {
namespace {

struct Step {
    int vk;
    int hold_ms;
};
Step S(int vk) { return {vk, 40}; }
// Held long enough for n repeats (first after 500 ms, then every 500 ms).
Step H(int vk, int repeats) { return {vk, 500 * repeats + 200}; }

struct Case {
    const char *name;
    const char *initial;
    std::vector<Step> steps;
    bool accept; // finish with the OK button: Down, Down, OK
    const char *expected;
    int maxlen = 80;
};

// clang-format off
const Case kCases[] = {
    // The text given at opening is selected: the first key replaces it.
    {"FirstKeyReplacesSelection", "abc", {S(VK_ENTER), S(VK_ENTER)}, true, "g"},
    // Backspace ("~", bottom row column 4) on the selection empties the text.
    {"BackspaceEmptiesSelection", "abc", {S(VK_DOWN), S(VK_LEFT), S(VK_ENTER)}, true, ""},
    // The bottom row begins with a tilde ("~~"), for "cd ~".
    {"TildeIsAKeyOfItsOwn",
     "cd ",
     {S(VK_UP), S(VK_UP), S(VK_UP), S(VK_DOWN), S(VK_DOWN), S(VK_DOWN), S(VK_DOWN), S(VK_DOWN),
      S(VK_DOWN), S(VK_LEFT), S(VK_LEFT), S(VK_LEFT), S(VK_LEFT), S(VK_LEFT),
      S(VK_ENTER)},
     true,
     "cd ~"},
    // From the idle area a short press picks a region's middle key.
    {"ShortLeftPicksLeftBlock", "", {S(VK_LEFT), S(VK_ENTER)}, true, "s"},
    {"ShortRightPicksRightBlock", "", {S(VK_RIGHT), S(VK_ENTER)}, true, "k"},
    {"ShortUpPicksTopRows", "", {S(VK_UP), S(VK_ENTER)}, true, "5"},
    {"LeftBlockWrapsToRightBlock", "", {S(VK_LEFT), S(VK_LEFT), S(VK_LEFT), S(VK_ENTER)}, true, "l"},
    {"TopRowColumnNineDownToRightBlock",
     "",
     {S(VK_UP), S(VK_UP), S(VK_RIGHT), S(VK_RIGHT), S(VK_RIGHT), S(VK_RIGHT), S(VK_DOWN),
      S(VK_DOWN), S(VK_ENTER)},
     true,
     "i"},
    // Up three times reaches the text line (clearing the selection), OK
    // leaves it; a held Left then deletes one character per repeat.
    {"RepeatsDeleteOnePerRepeat",
     "abcdef",
     {S(VK_UP), S(VK_UP), S(VK_UP), S(VK_ENTER), H(VK_LEFT, 3)},
     true,
     "abc"},
    // On the text line held Left and Right jump by words.
    {"WordMovesOnTheTextLine",
     "ab cd ef",
     {S(VK_UP), S(VK_UP), S(VK_UP), H(VK_LEFT, 1), H(VK_LEFT, 1), H(VK_RIGHT, 1), S(VK_DOWN),
      S(VK_ENTER)},
     true,
     "ab cd ;ef"},
    // Right at the end of the text toggles the selection of all of it.
    {"RightAtEndSelectsAll",
     "abc",
     {S(VK_UP), S(VK_UP), S(VK_UP), S(VK_RIGHT), S(VK_DOWN), S(VK_ENTER)},
     true,
     ";"},
    // A word move keeps the selection: Right at the end of the text selects
    // it all, its repeat moves only the cursor, and the next key replaces it.
    {"WordMoveKeepsTheSelection",
     "ab cd",
     {S(VK_UP), S(VK_UP), S(VK_UP), H(VK_RIGHT, 1), S(VK_DOWN), S(VK_ENTER)},
     true,
     ";"},
    {"HeldUpEmptiesTheText", "abc", {H(VK_UP, 1)}, true, ""},
    {"HeldOkAccepts", "abc", {H(VK_ENTER, 1)}, false, "abc"},
    {"ShiftButtonGivesUpperCase",
     "",
     {S(VK_DOWN), S(VK_DOWN), S(VK_LEFT), S(VK_ENTER), S(VK_ENTER), S(VK_ENTER)},
     true,
     "G"},
    {"BackCancels", "keep", {S(VK_ENTER), S(VK_ENTER), S(VK_F3)}, false, "<null>"},
    {"CancelButton", "keep", {S(VK_DOWN), S(VK_DOWN), S(VK_RIGHT), S(VK_ENTER)}, false, "<null>"},
    // maxlen - 1 characters fit with the terminator, typed or given at
    // opening; further ones are refused.
    {"FullBufferKeepsTheLastTyped",
     "",
     {S(VK_ENTER), S(VK_ENTER), S(VK_ENTER), S(VK_ENTER), S(VK_ENTER), S(VK_ENTER), S(VK_ENTER),
      S(VK_ENTER)},
     true,
     "ggg",
     4},
    {"FullBufferKeepsTheInitialText", "abcdefg", {}, true, "abcdefg", 8},
    // A character beyond U+FFFF (two codes of the text) is one character:
    // deleted whole, stepped over whole by the cursor, written back whole
    // and counted by its four bytes against the buffer.
    {"BackspaceDeletesAWholeEmoji",
     "a\xF0\x9F\x98\x80",
     {S(VK_UP), S(VK_UP), S(VK_UP), S(VK_ENTER), H(VK_LEFT, 1)},
     true,
     "a"},
    {"TheCursorStepsOverAWholeEmoji",
     "a\xF0\x9F\x98\x80",
     {S(VK_UP), S(VK_UP), S(VK_UP), S(VK_LEFT), S(VK_DOWN), S(VK_ENTER)},
     true,
     "a;\xF0\x9F\x98\x80"},
    {"AnEmojiTakesItsFourBytesOfTheBuffer",
     "a\xF0\x9F\x98\x80",
     {S(VK_UP), S(VK_UP), S(VK_UP), S(VK_ENTER), S(VK_ENTER), S(VK_ENTER)},
     true,
     "a\xF0\x9F\x98\x80g",
     7},
};
// clang-format on

class KeysTest : public KeyboardTest, public ::testing::WithParamInterface<Case> {};

TEST_P(KeysTest, TypesTheExpectedText) {
    const Case &c = GetParam();
    run(
        c.initial,
        [&] {
            for (const Step &s : c.steps)
                press(s.vk, s.hold_ms);
            if (c.accept)
                presses({VK_DOWN, VK_DOWN, VK_ENTER});
        },
        c.maxlen);
    ASSERT_TRUE(result().has_value()) << "the keyboard never closed";
    EXPECT_EQ(*result(), c.expected);
    // Cancel puts the text of the opening back into the caller's buffer.
    EXPECT_STREQ(session.buffer, std::string(c.expected) == "<null>" ? c.initial : c.expected);
}

INSTANTIATE_TEST_SUITE_P(Keyboard, KeysTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return info.param.name;
                         });

class KeyScreenTest : public KeyboardTest {};

TEST_F(KeyScreenTest, ClosingRestoresTheScreenTheHandlerAndTheMessageLine) {
    std::vector<unsigned char> before;
    session.before_open = [&] {
        draw_pattern();
        before = frame();
    };
    run("x", [&] { presses({VK_ENTER, VK_ENTER, VK_DOWN, VK_DOWN, VK_ENTER}); });
    ASSERT_EQ(*result(), "g");
    int H = ScreenHeight();
    EXPECT_LT(session.msgtop_while_open, H);
    EXPECT_EQ(session.msgtop_while_open, ks.dy);
    EXPECT_EQ(session.msgtop_at_close, H);
    EXPECT_EQ(session.handler_at_close, lxstate.core.main_handler);
    ASSERT_EQ(session.screen_at_close.size(), before.size());
    size_t diff = 0;
    while (diff < before.size() && before[diff] == session.screen_at_close[diff])
        diff++;
    EXPECT_EQ(diff, before.size()) << "first differing byte at " << diff;
}

TEST_F(KeyScreenTest, DrawsTheWindowAndUpdatesOnlyWhatChanged) {
    int opened_at = -1;
    run("hello", [&] {
        opened_at = offscreen_update_count();
        press(VK_UP); // the top rows: a key move
        wait(200);
    });
    // The run ended at the guard; the record holds everything it updated.
    ASSERT_GT(opened_at, 0);
    UpdateRecord open = offscreen_update(opened_at - 1);
    EXPECT_EQ(open.bw, 0);
    EXPECT_EQ(open.x, 0);
    EXPECT_EQ(open.y, ks.dy / 4 * 4);
    EXPECT_GE(open.y + open.h, ks.dy + ks.dh + 4);
    // The key move made one update, black-and-white, of the keyboard's
    // rectangle (aligned as partial updates are) and of nothing else.
    ASSERT_EQ(offscreen_update_count(), opened_at + 1) << "one update for one key move";
    UpdateRecord moved = offscreen_update(opened_at);
    EXPECT_EQ(moved.kind, WINSYS_UPDATE_PARTIAL);
    EXPECT_EQ(moved.bw, 1);
    EXPECT_EQ(moved.x, open.x);
    EXPECT_EQ(moved.y, open.y);
    EXPECT_EQ(moved.w, open.w);
    EXPECT_EQ(moved.h, open.h);
    EXPECT_LE(moved.y + moved.h, ks.dy + ks.dh + 4 + 8) << "the update reaches below the keyboard";
    // The title bar in header_color, the window's white inside, the button bar.
    EXPECT_EQ(lxtest::GreyAt(ks.dw - 6, ks.dy + 3), 0x55);
    EXPECT_EQ(lxtest::GreyAt(ks.dx + 4, ks.ey + ks.eh + 4), 0xFF);
    EXPECT_EQ(lxtest::GreyAt(4, ks.bary + 2), 0x55);
}

TEST_F(KeyScreenTest, AnEmojiOnTheTextLineIsDrawnAsOneCharacter) {
    // The text given at opening is selected: its inverted band ends where
    // the text ends, after the emoji at the width it is drawn with.
    const char *text = "a\xF0\x9F\x98\x80";
    int band = -1, width = -1;
    run(text, [&] {
        SetFont(menu_s_font, 0);
        width = StringWidth(text);
        band = 0;
        while (lxtest::GreyAt(ks.ex + band, ks.ey + 3) == 0)
            band++;
        press(VK_F3);
    });
    EXPECT_EQ(band, width + 2);
}

TEST_F(KeyScreenTest, SpaceKeysAreTheirCellsAlone) {
    // The blanks that centre a short key line are space keys: nothing but
    // the white of their cells shows, next to the drawn keys.
    root().write("/ebrmain/language/keyboard/centred.kbd", fixture_text("centred.kbd"));
    root().write("/mnt/ext1/system/config/global.cfg", "keyboard=centred\n");
    run("");
    ASSERT_EQ(kbd.keydata[0][0][22], ' ');
    auto ink = [](int x, int y, int w, int h) {
        int n = 0;
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++)
                n += lxtest::GreyAt(i, j) != 0xFF;
        return n;
    };
    int row0 = ks.acy - 3 * ks.ch / 2;
    // The left block's first row holds three space keys, the middle one's "abc".
    EXPECT_EQ(ink(ks.a1cx - 3 * ks.cw / 2, row0, 3 * ks.cw, ks.ch), 0);
    EXPECT_EQ(ink(ks.a3cx - 3 * ks.cw / 2, row0, 3 * ks.cw, ks.ch), 0);
    EXPECT_GT(ink(ks.a2cx - 3 * ks.cw / 2, row0, ks.cw, ks.ch), 0);
}

TEST_F(KeyScreenTest, SelectedKeyInTheLastBlockRowIsMarkedThere) {
    // The middle key of the middle block, then down to its third row, whose
    // top is ch / 2 below the centre line (rounded on its own). A key font
    // with an odd ch shows whether each row is rounded by itself.
    session.before_open = [] {
        for (int size = 20; size < 40 && !ks.keyboard_font; size++) {
            Font *f = OpenFont("LiberationSans-Bold", size, 1);
            if (f && 3 * f->height / 2 % 2 == 1)
                ks.keyboard_font = f;
            else
                CloseFont(f);
        }
    };
    run("", [&] { presses({VK_ENTER, VK_DOWN}); });
    ASSERT_EQ(ks.ch % 2, 1);
    ASSERT_EQ(ks.area, AREA_MIDDLE);
    ASSERT_EQ(ks.ry, 2);
    int x = ks.a2cx - 3 * ks.cw / 2 + ks.cw, y = ks.acy + ks.ch / 2;
    // Inverted from (x - 2, y) for ch - 1 rows; the outline above starts at x - 1.
    EXPECT_EQ(lxtest::GreyAt(x - 2, y), 0);
    EXPECT_EQ(lxtest::GreyAt(x - 2, y + ks.ch - 2), 0);
    EXPECT_EQ(lxtest::GreyAt(x - 2, y - 1), 0xFF);
    EXPECT_EQ(lxtest::GreyAt(x - 1, y - 1), 0);
    EXPECT_EQ(lxtest::GreyAt(x - 2, y + ks.ch - 1), 0xFF);
}

TEST_F(KeyScreenTest, LayoutButtonSwitchesAndStoresTheLayout) {
    root().write("/ebrmain/language/keyboard/two.kbd", fixture_text("two.kbd"));
    root().write("/mnt/ext1/system/config/global.cfg", "keyboard=two\n");
    // Layout button (3), then the middle key of the middle block.
    run("", [&] {
        presses({VK_DOWN, VK_DOWN, VK_RIGHT, VK_RIGHT, VK_ENTER, VK_ENTER, VK_ENTER, VK_DOWN,
                 VK_DOWN, VK_ENTER});
    });
    ASSERT_TRUE(result().has_value());
    EXPECT_EQ(*result(), "п");
    EXPECT_EQ(kbd.clang, 1);
    EXPECT_NE(root().read("/mnt/ext1/system/config/global.cfg").find("layout=RU"),
              std::string::npos);
}

TEST_F(KeyScreenTest, TextNeverOutgrowsTheCallersBuffer) {
    root().write("/ebrmain/language/keyboard/two.kbd", fixture_text("two.kbd"));
    root().write("/mnt/ext1/system/config/global.cfg", "keyboard=two\nlayout=RU\n");
    // Four bytes: "п" (two bytes) fits once with the terminator, not twice.
    run(
        "",
        [&] {
            presses({VK_ENTER, VK_ENTER, VK_ENTER, VK_ENTER, VK_DOWN, VK_DOWN, VK_ENTER});
        },
        4);
    ASSERT_TRUE(result().has_value());
    EXPECT_EQ(*result(), "п");
}

} // namespace
} // namespace kbdtest

namespace kbdtest {
namespace {

int closed_calls = 0;
void count_close(char *) { closed_calls++; }

TEST_F(KeyScreenTest, CustomKeyboardIsShownOnceAndCloseKeyboardIsSilent) {
    open_screen();
    root().write("/mnt/ext1/custom.kbd", fixture_text("two.kbd"));
    char buf[80] = "text";
    closed_calls = 0;
    EXPECT_EQ(OpenCustomKeyboard("/mnt/ext1/custom.kbd", "@Title", buf, 80, 0, count_close), 1);
    EXPECT_EQ(ks.kbd_open, 1);
    EXPECT_EQ(kbd.nlangs, 2);
    EXPECT_STREQ(kbd.lang[1], "RU");
    EXPECT_EQ(kbd.reloadkbd, 1);
    int updates = offscreen_update_count();
    CloseKeyboard();
    EXPECT_EQ(ks.kbd_open, 0);
    EXPECT_EQ(closed_calls, 0);
    EXPECT_EQ(offscreen_update_count(), updates);
    EXPECT_STREQ(buf, "text");

    // The next keyboard has the standard layouts again (here the built-in).
    OpenKeyboard("@Title", buf, 80, 0, count_close);
    EXPECT_EQ(kbd.nlangs, 1);
    EXPECT_STREQ(kbd.lang[0], "EN");
    EXPECT_EQ(kbd.reloadkbd, 0);
    CloseKeyboard();

    // A custom file that cannot be read gives the built-in layout.
    OpenCustomKeyboard("/mnt/ext1/missing.kbd", "@Title", buf, 80, 0, count_close);
    EXPECT_EQ(kbd.nlangs, 1);
    EXPECT_EQ(kbd.toparea, 1);
    CloseKeyboard();
}

} // namespace
} // namespace kbdtest
