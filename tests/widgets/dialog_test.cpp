// dialog_test.cpp: messages and questions on the frame buffer and the record
// of updates: their place, the wait of a message on the test clock, the
// question's keys and taps, the stack of dialogs and the USB question.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "lx_inside.h"
#include "lx_popup.h"
#include "modal_support.h"
#include "theme_fixture.h"

using namespace modaltest;

namespace {

using lxtest::AreaIs;

// The window of a dialog as laid out on the 600 x 800 screen: 10 pixels in
// from each side, 34 above the bottom, as tall as its text (at least 70)
// with the title bar, a line and the room for buttons.
struct Window {
    // The shadow lies beyond w and h, at offsets w + 1 and w + 2 on the right, which is why the
    // updates are expected four pixels wider and taller than the window.
    int x, y, w, h;
};
// The bottom edge stays at 766 whatever the height, so a taller window grows upwards. A
// text_height of 0 will do for any short text, because the floor of 70 takes over. Messages pass 0
// as extra, questions 2 * kButtonH = 64. The height depends on the fonts loaded at the time of the
// call.
Window window_for(int text_height, int extra) {
    int th = std::max(70, text_height);
    int h = th + header_font->height + window_font->height + extra + 8;
    return Window{10, 800 - h - 34, 580, h};
}

// The default theme's buttons (124 x 32, white and light grey), placed
// either side of the middle.
const int kButtonW = 124, kButtonH = 32;
// With x = 10 and w = 580 the middle is 300: the left button covers 166 to 289 and the right one
// 310 to 433, with 20 pixels between them. These are places rather than button numbers, since in a
// right-to-left language the first button sits at button2_x.
int button1_x(const Window &w) { return w.x + w.w / 2 - kButtonW - 10; }
int button2_x(const Window &w) { return w.x + w.w / 2 + 10; }
// Three halves of 32 is 48, so a button starts 48 pixels above the window's bottom and ends 16
// above it.
int buttons_y(const Window &w) { return w.y + w.h - 3 * kButtonH / 2; }

// Reads a saved copy of the frame, one byte to a pixel, with the frame buffer's own row length.
// The copy must have been taken with that same scanline, and x and y are not checked against the
// screen.
int pixel(const std::vector<unsigned char> &f, int x, int y) {
    return f[(size_t)y * hw_getframebuffer()->scanline + x];
}

// A theme whose only resource is a black w x h picture of this name.
std::string theme_with_icon(const char *name, int w, int h) {
    // The solid black picture lets a test look for an exact rectangle of zeros and for white right
    // beside it, which pins down the icon's place to the pixel.
    return lxtest::make_theme("", {{name, lxtest::theme_picture(w, h, 0)}});
}

// Empty until the callback runs, so an empty value after a question has closed proves that the
// callback was not called, which no button number could show.
std::optional<int> answer;
std::vector<unsigned char> screen_at_answer;
EventHandler handler_at_answer;
// The screen and the handler are captured inside the callback, because afterwards a test could no
// longer tell whether they had been put back before the answer or after it.
void record_answer(int button) {
    answer = button;
    screen_at_answer = ModalTest::frame();
    handler_at_answer = GetEventHandler();
}

class DialogTest : public ModalTest {
protected:
    // The recorded answer is global and outlives a test. Without the reset, an answer left by one
    // test could pass for the answer of the next.
    void SetUp() override {
        ModalTest::SetUp();
        answer.reset();
        screen_at_answer.clear();
        handler_at_answer = nullptr;
    }
    // A picture on the panel, so that restoring it can be checked.
    std::vector<unsigned char> picture() {
        // Each pixel a dialog covers has to come back as it was; on a blank screen a missing
        // restore could go unnoticed.
        draw_pattern();
        FullUpdate();
        return frame();
    }
};

// The wait goes in steps of 50 ms, so 2000 ms gives the 40 steps expected here.
TEST_F(DialogTest, MessageWaitsFortyStepsAndPutsEverythingBack) {
    std::vector<unsigned char> before = picture();
    // The program's own key repeat rate is set first, so that the checks after the message can
    // tell whether it was given back.
    SetKeyboardRate(700, 300);
    int from = offscreen_update_count();
    // The call returns once the message has closed. How it looked has to be read afterwards from
    // the copies of the screen taken while it was up, and its timing from the record of updates.
    Message(ICON_WARNING, "@Warning", "Low", 2000);

    EXPECT_EQ(lxtest::message_steps(), 40);
    Window g = window_for(0, 0);
    std::vector<UpdateRecord> u = updates_from(from);
    // One update shows the window and one puts the screen back, both over the same area with the
    // shadow included.
    ASSERT_EQ(u.size(), 2u) << describe(u);
    EXPECT_EQ(describe(u[0]), describe(aligned(g.x, g.y, g.w + 4, g.h + 4, 0)));
    EXPECT_EQ(describe(u[1]), describe(aligned(g.x, g.y, g.w + 4, g.h + 4, 0)));
    EXPECT_GE(u[1].at_ms - u[0].at_ms, 2000);
    EXPECT_LT(u[1].at_ms - u[0].at_ms, 2000 + 300); // the show's fade and nothing more
    EXPECT_EQ(frame(), before);
    EXPECT_EQ(GetEventHandler(), &app_handler);
    EXPECT_EQ(lxstate.core.repeat_delay, 700);
    EXPECT_EQ(lxstate.core.repeat_interval, 300);

    // While it was shown: title bar, white body, open corners, a dimmed
    // shadow below and to the right, and the text in the body.
    ASSERT_EQ(lxtest::messages_shown().size(), 1u);
    const std::vector<unsigned char> &f = lxtest::messages_shown()[0];
    EXPECT_EQ(pixel(f, g.x + 100, g.y + 2), 0x55);
    EXPECT_EQ(pixel(f, g.x, g.y), pixel(before, g.x, g.y));
    EXPECT_EQ(pixel(f, g.x + g.w / 2, g.y + g.h - 3), 255);
    // The shadow is a checkerboard: pixels whose x + y is even turn black and the others keep the
    // background. The two columns tested are 591 and 592 on one row, so one of them must be black
    // and the other unchanged.
    for (int d = 0; d < 2; d++) {
        int sx = g.x + g.w + 1 + d, sy = g.y + g.h / 2;
        EXPECT_EQ(pixel(f, sx, sy), (sx + sy) % 2 == 0 ? 0 : pixel(before, sx, sy)) << sx;
    }
    // The text is checked by counting dark pixels in a box one line high at the left of the body,
    // so the test does not depend on the exact shape of the letters.
    int ink = 0, ty = g.y + header_font->height + window_font->height / 2 + 4;
    for (int y = ty; y < ty + window_font->height; y++)
        for (int x = g.x + 15; x < g.x + 80; x++)
            ink += pixel(f, x, y) < 128;
    EXPECT_GT(ink, 20);
}

// 49 ms is less than one step of 50, so there is no wait at all, yet the window is still drawn and
// removed, which makes two updates.
TEST_F(DialogTest, ShortTimeOutShowsAndClosesAtOnce) {
    int from = offscreen_update_count();
    Message(ICON_ERROR, "@Error", "@No_memory", 49);
    EXPECT_EQ(lxtest::message_steps(), 0);
    EXPECT_EQ(updates_from(from).size(), 2u);
}

// The message is opened from inside the program's own event handler, as a real program would do
// it. Each script places its input relative to the moment of opening, because Message does not
// return until it has closed.
TEST_F(DialogTest, MessageEndsEarlyOnInputTheProgramNeverReceives) {
    struct Case {
        const char *what;
        std::function<void(int64_t t)> script; // t: when the message opens
        // True when the input must cut the wait short; false when the full 40 steps are expected
        // in spite of it.
        bool early;
    } cases[] = {
        {"a key",
         [](int64_t t) {
             offscreen_key_at(t + 400, VK_UP, 1);
             offscreen_key_at(t + 440, VK_UP, 0);
         },
         true},
        {"a tap",
         [](int64_t t) {
             offscreen_pointer_at(t + 400, WM_LBUTTON_DOWN, 50, 50);
             offscreen_pointer_at(t + 440, WM_LBUTTON_UP, 50, 50);
         },
         true},
        {"the release of a press made before it",
         [](int64_t t) { offscreen_pointer_at(t + 400, WM_LBUTTON_UP, 50, 50); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        app_events.clear();
        lxtest::clear_watched_messages();
        int64_t opened = 0, closed = 0;
        // Enter opens the message in the first two cases and a pointer press in the third, where
        // that press has to come before the message so that its release falls within it.
        on_app_event = [&](int type, int par1, int) {
            if ((type == EVT_KEYPRESS && par1 == KC_OK) || type == EVT_POINTERDOWN) {
                opened = offscreen_now_ms();
                c.script(opened);
                Message(ICON_INFORMATION, "@Screenshot", "Saved", 2000);
                closed = offscreen_now_ms();
            }
        };
        // The case is picked by the word "release" in its name, so renaming that case changes
        // which input opens the message.
        if (std::string(c.what).find("release") != std::string::npos)
            offscreen_pointer_at(offscreen_now_ms(), WM_LBUTTON_DOWN, 50, 50);
        else
            offscreen_key_at(offscreen_now_ms(), VK_ENTER, 1);
        run_for(50);
        // The press of Enter went to the program but its release comes after the message. The
        // check below expects the program not to see that release either.
        offscreen_key_at(offscreen_now_ms(), VK_ENTER, 0);
        run_for(3000);
        // The handler holds references to this pass's variables, so it is cleared before the
        // assertion below, which may leave the test early.
        on_app_event = nullptr;
        ASSERT_NE(opened, 0);
        if (c.early) {
            EXPECT_LT(lxtest::message_steps(), 40);
            // The input comes 400 ms after opening, so closing sooner would mean that something
            // else had ended the message.
            EXPECT_GE(closed - opened, 400);
            EXPECT_LE(closed - opened, 440 + 50 + 200); // at most a step after, plus the fade
        } else {
            EXPECT_EQ(lxtest::message_steps(), 40);
        }
        EXPECT_FALSE(app_received(EVT_KEYPRESS, KC_UP));
        EXPECT_FALSE(app_received(EVT_KEYUP, KC_UP));
        EXPECT_FALSE(app_received(EVT_KEYUP, KC_OK));
        for (const AppEvent &e : app_events)
            EXPECT_NE(e.type, EVT_POINTERUP);
    }
}

TEST_F(DialogTest, LockedKeysDoNotEndAMessageAndThePowerKeyUnlocks) {
    // Calling the timer's function directly locks the keys without waiting for its delay to run
    // out.
    lx_keylock_timer();
    ASSERT_EQ(lxstate.core.keylocked, 1);
    // All input is queued before the call, since Message blocks until it ends. The key at 400 and
    // the tap at 500 fall in the locked time; the power key at 800 unlocks, and it does not end
    // the message either, so all 40 steps pass.
    int64_t t = offscreen_now_ms();
    offscreen_key_at(t + 400, VK_UP, 1);
    offscreen_key_at(t + 440, VK_UP, 0);
    offscreen_pointer_at(t + 500, WM_LBUTTON_DOWN, 50, 50);
    offscreen_pointer_at(t + 540, WM_LBUTTON_UP, 50, 50);
    offscreen_key_at(t + 800, VK_ESCAPE, 1); // the power key
    offscreen_key_at(t + 840, VK_ESCAPE, 0);
    int from = offscreen_update_count();
    Message(ICON_WARNING, "@Warning", "@Battery_low", 2000);
    EXPECT_EQ(lxtest::message_steps(), 40);
    EXPECT_EQ(lxstate.core.keylocked, 0);
    // Only full updates are counted, because the message's own showing and closing are in the same
    // record.
    int full = 0;
    for (const UpdateRecord &u : updates_from(from))
        full += u.kind == WINSYS_UPDATE_FULL;
    EXPECT_EQ(full, 1) << "the unlock shows the panel without the lock icon";
    // Unlocked, a key ends the next one early.
    offscreen_key_at(offscreen_now_ms() + 200, VK_UP, 1);
    lxtest::clear_watched_messages();
    Message(ICON_WARNING, "@Warning", "@Battery_low", 2000);
    // The key comes at 200 ms, which is about four steps; the limit of ten leaves slack without
    // letting a full wait of 40 pass.
    EXPECT_LT(lxtest::message_steps(), 10);
    run_for(100);
    EXPECT_FALSE(app_received(EVT_KEYPRESS, KC_UP));
    EXPECT_FALSE(app_received(EVT_KEYPRESS, KC_POWER));
}

// Closing at 300 ms is about six steps into a wait of 100, so at most eight may pass. The request
// to close must also outlast the message, or the program would go on running after it.
TEST_F(DialogTest, ClosingTheWindowEndsAMessageAndTheLoop) {
    offscreen_close_at(offscreen_now_ms() + 300);
    Message(ICON_ERROR, "@Error", "@FS_need_check", 5000);
    EXPECT_LE(lxtest::message_steps(), 8);
    EXPECT_EQ(lx_loop_pass(), 0) << "the loop ends at its next pass";
}

TEST_F(DialogTest, AMessageFromTheExitHandlerIsShownForItsTime) {
    // A "saved" notice on the way out, after the program asked to end.
    on_app_event = [](int type, int, int) {
        if (type == EVT_EXIT)
            Message(ICON_INFORMATION, "Saved", "Saved", 1000);
    };
    // The end is already requested and the loop pass reports it, but the message must still wait
    // in full: 1000 ms in steps of 50 gives 20. A wait that gave up whenever the program is ending
    // would show the notice for no time.
    CloseApp();
    EXPECT_EQ(lx_loop_pass(), 0);
    lx_loop_end();
    EXPECT_EQ(lxtest::message_steps(), 20);
    EXPECT_EQ(lxtest::messages_shown().size(), 1u);
}

TEST_F(DialogTest, QuestionWithIconSecondButtonAndSwapsWithoutEndStop) {
    root().write("/ebrmain/themes/t.qvt", theme_with_icon("icon_question", 40, 30));
    OpenTheme("t");
    ClearScreen();
    int from = offscreen_update_count();
    Dialog(ICON_QUESTION | DIALOG_SECOND, "@USB_connected", "Short", "@PC_link", "@Charge",
           record_answer);
    // The theme holds only the icon, so the buttons keep the default size of 124 x 32 that
    // window_for and the button helpers count on.
    Window g = window_for(0, 2 * kButtonH);
    EXPECT_EQ(GetEventHandler() != &app_handler, true);
    EXPECT_GT(lx_popups_open(LX_POPUP_QUESTION), 0);
    std::vector<UpdateRecord> u = updates_from(from);
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(describe(u[0]), describe(aligned(g.x, g.y, g.w + 4, g.h + 4, 0)));
    // The icon at the left, the text moved right of it.
    int iy = g.y + (g.h + header_font->height - 30) / 2;
    EXPECT_TRUE(AreaIs("question-icon", g.x + 20, iy, 40, 30, 0));
    // The icon covers offsets 20 to 59 from the window's left edge, so white at 19 and at 60 shows
    // that it is neither shifted nor wider.
    EXPECT_EQ(lxtest::GreyAt(g.x + 19, iy + 10), 255);
    EXPECT_EQ(lxtest::GreyAt(g.x + 60, iy + 10), 255);

    // Which button shows the selected (light grey) image, after each key.
    auto selected = [&]() {
        // Samples two pixels in from each button's corner, clear of its label. The result is 0
        // unless exactly one button is light grey and the other white, so a half-done swap fails
        // the check.
        int b1 = lxtest::GreyAt(button1_x(g) + 2, buttons_y(g) + 2);
        int b2 = lxtest::GreyAt(button2_x(g) + 2, buttons_y(g) + 2);
        return b1 == 0xAA && b2 == 255 ? 1 : b2 == 0xAA && b1 == 255 ? 2 : 0;
    };
    EXPECT_EQ(selected(), 2);
    // Starting from button 2, left goes to 1 and left again wraps to 2; right then wraps to 1 and
    // goes back to 2. Up does nothing and must not cause an update.
    struct Step {
        int key;
        int selected;
    } steps[] = {{KC_LEFT, 1}, {KC_LEFT, 2}, {KC_RIGHT, 1}, {KC_RIGHT, 2}, {KC_UP, 2}};
    for (const Step &s : steps) {
        from = offscreen_update_count();
        send_key(s.key);
        EXPECT_EQ(selected(), s.selected) << s.key;
        u = updates_from(from);
        if (s.key == KC_UP) {
            EXPECT_TRUE(u.empty());
        } else {
            ASSERT_EQ(u.size(), 1u);
            EXPECT_EQ(describe(u[0]), describe(aligned(g.x, g.y, g.w + 4, g.h + 4, 1)));
        }
    }
    EXPECT_FALSE(answer.has_value());
}

// The icons are compared pixel by pixel with those of the kinds before, so two kinds sharing one
// picture fail the test. The quarter of black pixels, 576 of 2304, rules out an empty picture.
TEST_F(DialogTest, TheEmulatedReadersDefaultThemeGivesEachKindItsOwnIconAndTheLinkItsPicture) {
    // The theme the build lays into the emulated reader's root.
    std::ifstream in(std::string(VANTREL_DEVICE_ROOT) + "/ebrmain/themes/default.qvt",
                     std::ios::binary);
    ASSERT_TRUE(in.good());
    root().write("/ebrmain/themes/default.qvt",
                 std::string(std::istreambuf_iterator<char>(in), {}));
    OpenTheme("default");
    const int kinds[] = {ICON_INFORMATION, ICON_QUESTION, ICON_WARNING, ICON_ERROR};
    std::vector<std::vector<int>> icons;
    for (int kind : kinds) {
        ClearScreen();
        Dialog(kind, "Title", "Text", "@OK", "@Cancel", record_answer);
        Window g = window_for(0, 2 * kButtonH);
        // A 48 x 48 picture, 20 pixels in from the window's left edge and
        // centred below the title, white at its corners and black inside.
        int iy = g.y + (g.h + header_font->height - 48) / 2;
        std::vector<int> icon;
        for (int y = iy; y < iy + 48; y++)
            for (int x = g.x + 20; x < g.x + 68; x++)
                icon.push_back(lxtest::GreyAt(x, y));
        EXPECT_EQ(icon.front(), 255) << kind;
        EXPECT_GT(std::count(icon.begin(), icon.end(), 0), 48 * 48 / 4) << kind;
        EXPECT_EQ(std::find(icons.begin(), icons.end(), icon), icons.end()) << kind;
        icons.push_back(icon);
        // Each question is closed before the next opens, because a second question is refused
        // while the first has the input.
        CloseDialog();
    }
    // And the computer link screen's picture.
    Bitmap *link = GetResource("usb_exchange", nullptr);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->width, 240);
    EXPECT_EQ(link->height, 120);
    free(link);
}

TEST_F(DialogTest, RightToLeftPutsTheIconAndTheFirstButtonOnTheRight) {
    root().write("/ebrmain/themes/t.qvt", theme_with_icon("icon_question", 40, 30));
    root().write("/ebrmain/language/he.txt", "Hebrew\n%RTL\n");
    LoadLanguage("he");
    OpenTheme("t");
    ClearScreen();
    // Without DIALOG_SECOND the first button starts selected, which lets the grey image show where
    // that button was placed.
    Dialog(ICON_QUESTION, "@USB_connected", "Short", "@PC_link", "@Charge", record_answer);
    Window g = window_for(0, 2 * kButtonH);
    // The text loses the icon's room on its right: the icon follows it.
    int iconx = g.x + 15 + (g.w - 30 - 60) + 20;
    int iy = g.y + (g.h + header_font->height - 30) / 2;
    EXPECT_TRUE(AreaIs("rtl-icon", iconx, iy, 40, 30, 0));
    EXPECT_EQ(lxtest::GreyAt(g.x + 25, iy + 10), 255);
    // Button 1, selected, is the right one.
    EXPECT_EQ(lxtest::GreyAt(button2_x(g) + 2, buttons_y(g) + 2), 0xAA);
    EXPECT_EQ(lxtest::GreyAt(button1_x(g) + 2, buttons_y(g) + 2), 255);
    // A tap at the right-hand place has to answer 1: the touch areas must be mirrored together
    // with the drawing.
    tap(button2_x(g) + 20, buttons_y(g) + 10);
    EXPECT_EQ(answer, 1);
}

TEST_F(DialogTest, TextTallerThanTheScreenIsCutToFit) {
    std::string text;
    for (int i = 0; i < 400; i++)
        text += "word ";
    std::vector<unsigned char> before = picture();
    int from = offscreen_update_count();
    Message(ICON_INFORMATION, "Long", text.c_str(), 100);
    std::vector<UpdateRecord> u = updates_from(from);
    ASSERT_EQ(u.size(), 2u);
    // The window's bottom is 766; with the shadow's 4 it is 770, which the update's alignment
    // widens to 772. The bottom edge therefore stays put, and the text is what gets cut.
    EXPECT_EQ(u[0].y + u[0].h, 772);
    // The window starts at the top, with its title bar on the screen.
    ASSERT_EQ(lxtest::messages_shown().size(), 1u);
    // Counts title bar grey from x = 400 to 579 on row 2, right of the short title. All 180 pixels
    // must match, so a window pushed off the top of the screen fails.
    int bar = 0;
    for (int x = 400; x < 580; x++)
        bar += pixel(lxtest::messages_shown()[0], x, 2) == 0x55;
    EXPECT_EQ(bar, 180);
    EXPECT_EQ(frame(), before);
}

// Each case opens a fresh question, acts once and compares the result. An empty expected answer
// means that the question closes without calling the callback, as with back, previous page and a
// tap outside.
TEST_F(DialogTest, AnswersByKeyAndTapAndPutsEverythingBack) {
    Window g = window_for(0, 2 * kButtonH);
    int b1 = button1_x(g) + kButtonW / 2, b2 = button2_x(g) + kButtonW / 2;
    int by = buttons_y(g) + kButtonH / 2;
    struct Case {
        const char *what;
        int kind;
        std::function<void(ModalTest *)> act;
        std::optional<int> answer;
    } cases[] = {
        {"OK", 0, [](ModalTest *) { offscreen_key_at(offscreen_now_ms(), VK_ENTER, 1); }, 1},
        {"OK with button 2 selected", DIALOG_SECOND,
         [](ModalTest *) { offscreen_key_at(offscreen_now_ms(), VK_ENTER, 1); }, 2},
        {"next page", 0,
         [](ModalTest *) { SendEvent(GetEventHandler(), EVT_KEYPRESS, KC_NEXT, 0); }, 1},
        {"back", 0, [](ModalTest *) { offscreen_key_at(offscreen_now_ms(), VK_F3, 1); },
         std::nullopt},
        {"previous page", 0,
         [](ModalTest *) { SendEvent(GetEventHandler(), EVT_KEYPRESS, KC_PREV, 0); }, std::nullopt},
        {"tap on button 2", 0,
         [=](ModalTest *) {
             offscreen_pointer_at(offscreen_now_ms(), WM_LBUTTON_DOWN, b2, by);
             offscreen_pointer_at(offscreen_now_ms() + 50, WM_LBUTTON_UP, b2, by);
         },
         2},
        {"tap on button 1", DIALOG_SECOND,
         [=](ModalTest *) {
             offscreen_pointer_at(offscreen_now_ms(), WM_LBUTTON_DOWN, b1, by);
             offscreen_pointer_at(offscreen_now_ms() + 50, WM_LBUTTON_UP, b1, by);
         },
         1},
        {"tap outside", 0,
         [](ModalTest *) {
             offscreen_pointer_at(offscreen_now_ms(), WM_LBUTTON_DOWN, 300, 100);
             offscreen_pointer_at(offscreen_now_ms() + 50, WM_LBUTTON_UP, 300, 100);
         },
         std::nullopt},
        {"tap on the window's edge (outside)", 0,
         [=](ModalTest *) {
             // The leftmost column, x = g.x, already counts as outside, although the window is
             // drawn from there.
             offscreen_pointer_at(offscreen_now_ms(), WM_LBUTTON_DOWN, g.x, g.y + 40);
             offscreen_pointer_at(offscreen_now_ms() + 50, WM_LBUTTON_UP, g.x, g.y + 40);
         },
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        answer.reset();
        std::vector<unsigned char> before = picture();
        SetKeyboardRate(700, 300);
        Dialog(ICON_QUESTION | c.kind, "@USB_connected", "Short", "@PC_link", "@Charge",
               record_answer);
        ASSERT_NE(GetEventHandler(), &app_handler);
        c.act(this);
        run_for(200);
        // Both keys are released whichever one was pressed, so that no key stays held into the
        // next case.
        offscreen_key_at(offscreen_now_ms(), VK_ENTER, 0);
        offscreen_key_at(offscreen_now_ms(), VK_F3, 0);
        run_for(50);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(frame(), before);
        EXPECT_EQ(GetEventHandler(), &app_handler);
        EXPECT_EQ(lx_popups_open(LX_POPUP_QUESTION), 0);
        EXPECT_EQ(lxstate.core.repeat_delay, 700);
        EXPECT_EQ(lxstate.core.repeat_interval, 300);
        // A cancelled question recorded nothing in the callback, so there is nothing to compare in
        // that case.
        if (answer) {
            // The answer came with the screen and the handler already back.
            EXPECT_EQ(screen_at_answer, before);
            EXPECT_EQ(handler_at_answer, &app_handler);
        }
        EXPECT_FALSE(app_received(EVT_KEYPRESS, KC_OK));
        EXPECT_FALSE(app_received(EVT_KEYPRESS, KC_BACK));
    }
}

TEST_F(DialogTest, TapOnTheEmptyAreaOrTheSelectedButtonChangesNothing) {
    Dialog(ICON_QUESTION, "@USB_connected", "Short", "@PC_link", "@Charge", record_answer);
    Window g = window_for(0, 2 * kButtonH);
    std::vector<unsigned char> shown = frame();
    int from = offscreen_update_count();
    // This point is in the window but left of button 1 and below both: the buttons end 16 pixels
    // above the bottom edge, and the tap is 10 above it.
    tap(g.x + 30, g.y + g.h - 10);
    EXPECT_FALSE(answer.has_value());
    EXPECT_NE(GetEventHandler(), &app_handler);
    EXPECT_EQ(offscreen_update_count(), from);
    // A press on the selected button redraws nothing; its release answers.
    pointer(WM_LBUTTON_DOWN, button1_x(g) + 5, buttons_y(g) + 5);
    EXPECT_EQ(offscreen_update_count(), from);
    EXPECT_EQ(frame(), shown);
    pointer(WM_LBUTTON_UP, button1_x(g) + 5, buttons_y(g) + 5);
    run_for(20);
    // One handler pass after the release is enough for the answer; it is the release, and not the
    // press, that gives it.
    EXPECT_EQ(answer, 1);
}

TEST_F(DialogTest, SecondQuestionAndSixthDialogAreRefused) {
    std::vector<unsigned char> before = picture();
    Dialog(ICON_QUESTION, "First", "One", "@OK", "@Cancel", record_answer);
    std::vector<unsigned char> first = frame();
    EventHandler question = GetEventHandler();
    int from = offscreen_update_count();
    // While the first question has the input, a second one is dropped whole: nothing is drawn, and
    // the handler stays as it was.
    Dialog(ICON_WARNING, "Second", "Two", "@OK", "@Cancel", record_answer);
    EXPECT_EQ(offscreen_update_count(), from);
    EXPECT_EQ(frame(), first);
    EXPECT_EQ(GetEventHandler(), question);

    // Another widget taking the input in between lets questions stack, up
    // to five dialogs.
    for (int i = 2; i <= 5; i++) {
        // Handing the input back to the program stands in for another widget. The refusal goes by
        // who has the input, so the next question is accepted and is drawn over the earlier ones.
        lx_seteventhandler(app_handler);
        Dialog(ICON_QUESTION, "More", "Again", "@OK", "@Cancel", record_answer);
        ASSERT_NE(GetEventHandler(), &app_handler) << i;
    }
    lx_seteventhandler(app_handler);
    from = offscreen_update_count();
    std::vector<unsigned char> five = frame();
    Dialog(ICON_QUESTION, "Sixth", "No", "@OK", "@Cancel", record_answer);
    // Messages share the limit of five with questions, so this one is neither drawn nor waited
    // for, and the program gets no sign of it beyond the quick return.
    Message(ICON_ERROR, "Sixth", "No", 2000);
    EXPECT_EQ(offscreen_update_count(), from);
    EXPECT_EQ(lxtest::message_steps(), 0);
    EXPECT_EQ(frame(), five);
    EXPECT_EQ(GetEventHandler(), &app_handler);

    // Each close puts back the area its own dialog covered, so going back through all five must
    // end at the first picture. Closing this way does not call the callback.
    for (int i = 0; i < 5; i++)
        CloseDialog();
    CloseDialog(); // nothing left to close
    EXPECT_EQ(frame(), before);
    EXPECT_EQ(lx_popups_open(LX_POPUP_QUESTION), 0);
    EXPECT_FALSE(answer.has_value());
}

TEST_F(DialogTest, MessageOverAQuestionLeavesItOpen) {
    Dialog(ICON_QUESTION, "@USB_connected", "Short", "@PC_link", "@Charge", record_answer);
    EventHandler question = GetEventHandler();
    std::vector<unsigned char> shown = frame();
    // The message has to give the input back to the question below it, not to the program, and the
    // OK after it shows that the question still answers.
    Message(ICON_WARNING, "@Warning", "@Battery_low", 100);
    EXPECT_EQ(frame(), shown);
    EXPECT_EQ(GetEventHandler(), question);
    EXPECT_GT(lx_popups_open(LX_POPUP_QUESTION), 0);
    send_key(KC_OK);
    EXPECT_EQ(answer, 1);
}

TEST_F(DialogTest, UsbQuestionLeadsToThePcLinkOrToCharging) {
    struct Case {
        const char *what;
        // Button 1 starts selected, so Enter alone takes the PC link, and right followed by Enter
        // takes charging. An empty list leaves the question open until the cable is pulled.
        std::vector<int> keys;
        bool pc_link;
    } cases[] = {
        {"@PC_link", {VK_ENTER}, true},
        {"@Charge", {VK_RIGHT, VK_ENTER}, false},
        {"cable pulled while asking", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restart("usbmode=2\n");
        std::vector<unsigned char> before = picture();
        command(401); // plugged
        run_for(1100);
        ASSERT_GT(lx_popups_open(LX_POPUP_QUESTION), 0);
        ASSERT_GT(offscreen_update_count(), 1);
        // The last update so far is the one that showed the question. Its span from 10 to 594,
        // shadow included, is widened by alignment to 8 to 596, hence x = 8 and w = 588.
        UpdateRecord shown = offscreen_update(offscreen_update_count() - 1);
        EXPECT_EQ(shown.x, 8);
        EXPECT_EQ(shown.w, 588);
        EXPECT_EQ(shown.y + shown.h, 772); // 34 above the bottom, shadow included
        int from = offscreen_update_count();
        for (int k : c.keys)
            key(k);
        int full = 0;
        for (const UpdateRecord &u : updates_from(from))
            full += u.kind == WINSYS_UPDATE_FULL;
        // The PC link covers the whole screen with one full update, while charging just closes the
        // question and leaves the old picture.
        EXPECT_EQ(full, c.pc_link ? 1 : 0);
        EXPECT_EQ(lxstate.core.no_exit_hourglass, c.pc_link ? 1 : 0);
        if (c.keys.empty()) {
            EXPECT_GT(lx_popups_open(LX_POPUP_QUESTION), 0);
        } else {
            EXPECT_EQ(lx_popups_open(LX_POPUP_QUESTION), 0);
            EXPECT_EQ(GetEventHandler(), &app_handler);
        }
        if (!c.pc_link && !c.keys.empty()) {
            EXPECT_EQ(frame(), before);
        }

        // Pulling the cable closes a question still open within 200 ms and
        // gives back the screen a PC link covered.
        from = offscreen_update_count();
        command(402);
        run_for(250);
        EXPECT_EQ(lx_popups_open(LX_POPUP_QUESTION), 0);
        EXPECT_EQ(GetEventHandler(), &app_handler);
        EXPECT_EQ(frame(), before);
        full = 0;
        for (const UpdateRecord &u : updates_from(from))
            full += u.kind == WINSYS_UPDATE_FULL;
        EXPECT_EQ(full, c.pc_link ? 1 : 0);
    }
}

// A timer's entry can stay in the table after it has run, so the function alone does not prove a
// pending watch; a due time of 0 means it is not armed.
bool charge_watch_pending() {
    for (int i = 0; i < lxstate.core.timer_count; i++)
        if (lxstate.core.timers[i].function == charge_timer2 && lxstate.core.timers[i].due != 0)
            return true;
    return false;
}

// The watch set up for the USB question must not mistake another question for its own. If it did,
// pulling the cable would close a question the program had asked.
TEST_F(DialogTest, UsbQuestionGoneLeavesOtherQuestionsToThemselves) {
    struct Case {
        const char *what;
        bool question_first; // the program's question is open before the cable
        // Above 0 it is a key to press, below 0 a tap outside the window.
        int cancel_vk;       // how the USB question goes away, 0 when never shown
    } cases[] = {
        {"USB question cancelled with back", false, VK_F3},
        {"USB question cancelled with a tap outside", false, -1},
        {"USB question refused under another", true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restart("usbmode=2\n");
        answer.reset();
        if (c.question_first)
            Dialog(ICON_QUESTION, "Mine", "Keep me", "@OK", "@Cancel", record_answer);
        command(401); // plugged
        run_for(1100);
        if (c.cancel_vk > 0)
            key(c.cancel_vk);
        else if (c.cancel_vk < 0)
            tap(300, 100);
        // In the first two cases the program's question opens after the USB one has gone, within
        // the time the watch might still be running.
        if (!c.question_first) {
            ASSERT_EQ(lx_popups_open(LX_POPUP_QUESTION), 0);
            Dialog(ICON_QUESTION, "Mine", "Keep me", "@OK", "@Cancel", record_answer);
        }
        // The watch ends at its next look, finding its question gone.
        run_for(300);
        EXPECT_FALSE(charge_watch_pending()) << "the watch of a question that is not there";
        EventHandler question = GetEventHandler();
        std::vector<unsigned char> shown = frame();
        command(402); // pulled
        run_for(500);
        EXPECT_GT(lx_popups_open(LX_POPUP_QUESTION), 0);
        EXPECT_EQ(GetEventHandler(), question);
        EXPECT_EQ(frame(), shown);
        // Being on the screen is not enough: the question must still take a key and give its
        // answer to the program's callback.
        send_key(KC_OK);
        EXPECT_EQ(answer, 1);
    }
}

} // namespace

// Keeps all results in order, so that a menu reporting twice shows as an extra entry, which a
// single variable would hide.
std::vector<int> menu_results;
void record_menu(int value) { menu_results.push_back(value); }

TEST_F(DialogTest, CablePulledUnderAMenuClosesTheMenuThenTheQuestion) {
    static const MenuItem items[] = {{ITEM_ACTIVE, 1, "One", nullptr},
                                     {ITEM_ACTIVE, 2, "Two", nullptr},
                                     {ITEM_END, 0, nullptr, nullptr}};
    restart("usbmode=2\n");
    // The fixture's SetUp does not clear this list, so each test that uses it has to do so itself.
    menu_results.clear();
    draw_pattern();
    std::vector<unsigned char> before = frame();
    command(401); // plugged: the USB question
    run_for(1100);
    ASSERT_EQ(lx_popups_open(LX_POPUP_QUESTION), 1);
    // A menu over the question and partly beside it.
    OpenMenu(items, 1, 200, 600, record_menu);
    ASSERT_EQ(lx_popups_open(LX_POPUP_MENU), 1);
    command(402); // pulled: the watch closes the question
    run_for(250);
    // The menu was opened last and lies over the question, so it has to close first; the other way
    // round, its saved background would put part of the question back on the screen.
    EXPECT_EQ(lx_popups_open(LX_POPUP_ANY), 0);
    EXPECT_EQ(menu_results, std::vector<int>{-1}) << "the menu's result";
    EXPECT_EQ(GetEventHandler(), &app_handler);
    EXPECT_TRUE(frame() == before) << "the screen under both is not back";
    // The next menu gives the keys back to the program, and the music key's
    // default action runs again.
    OpenMenu(items, 1, -1, -1, record_menu);
    send_key(KC_BACK);
    // Closing a menu along with the question must leave no trace in the handlers, so a second menu
    // is opened and left to check that the program gets the input back.
    EXPECT_EQ(GetEventHandler(), &app_handler);
    key(VK_DOWN);
    EXPECT_TRUE(app_received(EVT_KEYPRESS, KC_DOWN));
    key(VK_F1); // the music key
    EXPECT_EQ(lx_popups_open(LX_POPUP_PLAYER), 1);
}

TEST_F(DialogTest, AQuestionBetweenTwoMenusClosesOnceAndTheNextOneOpens) {
    static const MenuItem items[] = {{ITEM_ACTIVE, 1, "One", nullptr},
                                     {ITEM_ACTIVE, 2, "Two", nullptr},
                                     {ITEM_END, 0, nullptr, nullptr}};
    menu_results.clear();
    draw_pattern();
    std::vector<unsigned char> before = frame();
    // A menu, a question over it, and a menu the program opens over that.
    OpenMenu(items, 1, 20, 20, record_menu);
    Dialog(ICON_QUESTION, "Title", "Text", "@OK", "@Cancel", record_answer);
    OpenMenu(items, 1, 300, 300, record_menu);
    // Three popups are open at once, in the order menu, question, menu, so the one being closed is
    // neither the first nor the last.
    ASSERT_EQ(lx_popups_open(LX_POPUP_ANY), 3);
    // Closing the question closes the menus with it, each once.
    CloseDialog();
    EXPECT_EQ(lx_popups_open(LX_POPUP_ANY), 0);
    // The list holds a single -1, the result of a menu closed without a choice, once both menus
    // are gone.
    EXPECT_EQ(menu_results, std::vector<int>{-1});
    EXPECT_EQ(GetEventHandler(), &app_handler);
    EXPECT_TRUE(frame() == before);
    // The next question opens and answers as any.
    Dialog(ICON_QUESTION, "Title", "Text", "@OK", "@Cancel", record_answer);
    ASSERT_EQ(lx_popups_open(LX_POPUP_QUESTION), 1);
    send_key(KC_OK);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(lx_popups_open(LX_POPUP_ANY), 0);
    EXPECT_EQ(GetEventHandler(), &app_handler);
}
