// touch_test.cpp: the touch form of the keyboard worked with pointer taps
// through the offscreen layer: keys, taps on the text line, double taps.
#include "keyboard_support.h"

namespace kbdtest {
namespace {

class TouchTest : public KeyboardTest {
protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        root().write("/ebrmain/language/keyboard/touch.kbd", fixture_text("touch.kbd"));
        root().write("/mnt/ext1/system/config/global.cfg", "keyboard=touch\n");
    }
    // Centre of the first key with this code in the current touch layout.
    static void key_centre(int code, int *x, int *y) {
        int count = 0;
        const TouchKey *keys = ts_current_keys(&count);
        for (int i = 0; i < count; i++)
            if (keys[i].code == code) {
                int kx, ky, kw, kh;
                ts_keyposition(i, &kx, &ky, &kw, &kh);
                *x = kx + kw / 2;
                *y = ky + kh / 2;
                return;
            }
        ADD_FAILURE() << "no key " << code;
    }
    void tap_key(int code) {
        int x = 0, y = 0;
        key_centre(code, &x, &y);
        tap(x, y);
    }
    // x of the text line where character i of text begins.
    static int text_x(const char *text, int i) {
        SetFont(menu_s_font, 0);
        int x = ks.ex + 2;
        for (int k = 0; k < i; k++)
            x += CharWidth((unsigned char)text[k]);
        return x;
    }
};

TEST_F(TouchTest, TouchLayoutsGiveTheTouchForm) {
    run(""); // the guard ends the run with the keyboard on the screen
    EXPECT_EQ(ks.use_ts, 1);
    int H = ScreenHeight();
    EXPECT_EQ(ks.dy, H - (ks.eh + header_font->height + 40 * 3 + 16) - 34);
    // Grey between the keys, white key faces.
    int x = 0, y = 0;
    key_centre('q', &x, &y);
    EXPECT_EQ(lxtest::GreyAt(x, y - 16), 0xFF);
    EXPECT_EQ(lxtest::GreyAt(ks.dx + 2, y), 0xAA);
}

TEST_F(TouchTest, ADeviceWithoutTouchGetsTheKeyForm) {
    // The same layouts on a reader without a touch panel.
    emulator_set_touchpanel(0);
    run("");
    EXPECT_EQ(ks.use_ts, 0);
    EXPECT_EQ(ks.dy, ScreenHeight() - ks.dh - 34);
    EXPECT_EQ(ks.dh, ks.eh + header_font->height + 7 * ks.ch + 2 * menu_s_font->height + 4);
}

TEST_F(TouchTest, TappedKeysReplaceTheSelectionAndOkAccepts) {
    run("abc", [&] {
        tap_key('q');
        tap_key(0x439); // й
        tap_key(TSK_BS);
        tap_key('w');
        tap_key(TSK_OK);
    });
    ASSERT_TRUE(result().has_value());
    EXPECT_EQ(*result(), "qw");
}

TEST_F(TouchTest, ShiftShowsTheUpperLayout) {
    run("keep", [&] { tap_key(TSK_SHIFT); });
    // The upper layout has no OK or cancel key: the guard ended the run.
    EXPECT_EQ(ks.cshift, 1);
    int count = 0;
    const TouchKey *keys = ts_current_keys(&count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(keys[0].code, 'Q');
    EXPECT_FALSE(result().has_value());
}

TEST_F(TouchTest, CancelKeyGivesNoneAndRestoresTheBuffer) {
    run("keep", [&] {
        tap_key('q');
        tap_key(TSK_CANCEL);
    });
    ASSERT_TRUE(result().has_value());
    EXPECT_EQ(*result(), "<null>");
    EXPECT_STREQ(session.buffer, "keep");
}

TEST_F(TouchTest, TapOnTheTextLinePlacesTheCursor) {
    run("hello", [&] {
        // Right of the middle of the first "l": the cursor goes after it.
        int x0 = text_x("hello", 2), x1 = text_x("hello", 3);
        tap(x0 + (x1 - x0) * 3 / 4, ks.ey + ks.eh / 2);
        tap_key('q');
        // Left of the middle of "e": before it.
        int e0 = text_x("helqlo", 1), e1 = text_x("helqlo", 2);
        tap(e0 + (e1 - e0) / 4, ks.ey + ks.eh / 2);
        tap_key('w');
        tap_key(TSK_OK);
    });
    ASSERT_TRUE(result().has_value());
    EXPECT_EQ(*result(), "hwelqlo");
}

TEST_F(TouchTest, DoubleTapSelectsAllAndAThirdTapPlacesTheCursor) {
    run("hello", [&] {
        int y = ks.ey + ks.eh / 2;
        tap(text_x("hello", 1), y, 100); // places the cursor: the selection ends
        tap(text_x("hello", 1), y, 400); // within 300 ms: selects all
        tap_key('q');
        tap(text_x("q", 1) + 20, y, 100); // after the end
        tap(text_x("q", 1) + 20, y, 400); // selects all again
        tap(text_x("q", 1) + 20, y, 400); // selected: a single tap, cursor at the end
        tap_key('w');
        tap_key(TSK_OK);
    });
    ASSERT_TRUE(result().has_value());
    EXPECT_EQ(*result(), "qw");
}

// A reader with a touch panel and keys types with the keys too: the arrows
// choose a key, OK types it (or, with none chosen, accepts), a held OK
// accepts, back cancels.
struct ReaderKeysCase {
    const char *name;
    std::vector<int> keys; // pressed one after the other
    bool hold_ok_at_end;
    const char *expected;
};
const ReaderKeysCase kReaderKeysCases[] = {
    {"OkAloneAccepts", {VK_ENTER}, false, "abc"},
    // Right shows the first key (q), then moves to w; down reaches the
    // nearest key of the next row (й, three units wide).
    {"ArrowsChooseAndOkTypes",
     {VK_RIGHT, VK_RIGHT, VK_ENTER, VK_DOWN, VK_ENTER},
     true,
     "w\xD0\xB9\xD0\xB9"},
    // Left from q wraps to the row's last key, backspace: the selection goes.
    {"LeftWrapsAlongTheRow", {VK_LEFT, VK_LEFT, VK_ENTER}, true, ""},
    {"UpWrapsToTheLastRow", {VK_UP, VK_UP, VK_ENTER}, false, "abc"}, // above q: the ok key
    {"BackCancels", {VK_RIGHT, VK_ENTER, VK_F3}, false, "<null>"},
};

void PrintTo(const ReaderKeysCase &c, std::ostream *os) { *os << c.name; }

class TouchReaderKeysTest : public TouchTest,
                            public ::testing::WithParamInterface<ReaderKeysCase> {};

TEST_P(TouchReaderKeysTest, TheReadersKeysWorkTheTouchForm) {
    const ReaderKeysCase &c = GetParam();
    run("abc", [&] {
        for (int vk : c.keys)
            press(vk);
        if (c.hold_ok_at_end) {
            wait(3000);           // the panel has caught up with the keys
            press(VK_ENTER, 700); // a repeat after 500 ms
        }
    });
    ASSERT_TRUE(result().has_value());
    EXPECT_EQ(*result(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Keyboard, TouchReaderKeysTest, ::testing::ValuesIn(kReaderKeysCases),
                         [](const ::testing::TestParamInfo<ReaderKeysCase> &info) {
                             return info.param.name;
                         });

TEST_F(TouchTest, TheKeyChosenWithTheArrowsIsInverted) {
    run("", [&] { presses({VK_RIGHT, VK_RIGHT}); });
    EXPECT_FALSE(result().has_value());
    int qx = 0, qy = 0, wx = 0, wy = 0;
    key_centre('q', &qx, &qy);
    key_centre('w', &wx, &wy);
    EXPECT_EQ(lxtest::GreyAt(wx, wy - 15), 0);    // the chosen key's face is black
    EXPECT_EQ(lxtest::GreyAt(qx, qy - 15), 0xFF); // the one it left is white again
    UpdateRecord u = offscreen_update(offscreen_update_count() - 1);
    EXPECT_EQ(u.bw, 1);
}

TEST_F(TouchTest, FileWithoutTouchLayoutsGivesTheKeyForm) {
    root().write("/ebrmain/language/keyboard/touch.kbd", fixture_text("two.kbd"));
    run("", [&] { press(VK_F3); });
    EXPECT_EQ(ks.use_ts, 0);
    EXPECT_EQ(*result(), "<null>");
}

} // namespace
} // namespace kbdtest
