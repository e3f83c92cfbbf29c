// input_test.cpp: desktop keys, the pointer and the right-button menu as the
// emulator turns them into reader events and device state.
#include <string>
#include <vector>

#include "emulator_fixture.h"
#include "lx_inside.h"

namespace {

// Equality compares all three numbers, which lets EXPECT_EQ compare whole vectors of events, so
// order and count are checked along with the values.
struct Event {
    int type, par1, par2;
    bool operator==(const Event &o) const {
        return type == o.type && par1 == o.par1 && par2 == o.par2;
    }
};
// GoogleTest finds this operator through the type's namespace and prints a failed comparison as
// numbers, for instance {type, 10, 20}, where it would otherwise dump raw bytes.
std::ostream &operator<<(std::ostream &os, const Event &e) {
    return os << "{" << e.type << ", " << e.par1 << ", " << e.par2 << "}";
}

class InputTest : public EmulatorTest {
protected:
    // Every event the queued messages produce, one hw_nextevent per message.
    std::vector<Event> drain() {
        std::vector<Event> out;
        // The loop ends only because each call takes a message from the queue. After
        // emulator_reset, before the window is open, a call leaves the message queued and this
        // would spin forever, so such a test must call hw_nextevent itself.
        while (offscreen_pending() > 0) {
            // The -1 values make an event whose fields were not filled in stand out in a
            // comparison.
            int t = -1, p1 = -1, p2 = -1;
            if (hw_nextevent(&t, &p1, &p2))
                out.push_back({t, p1, p2});
        }
        return out;
    }
    // These three helpers only queue a message, stamped with the present time so that it is due at
    // once. Nothing reaches the emulator until drain or hw_nextevent runs, so several can be
    // queued and then handled in that order.
    void key(int vk, int down) { offscreen_key_at(offscreen_now_ms(), vk, down); }
    void pointer(int kind, int x, int y) { offscreen_pointer_at(offscreen_now_ms(), kind, x, y); }
    void command(int c) { offscreen_command_at(offscreen_now_ms(), c); }
};

TEST_F(InputTest, KeyTableGivesReaderKeys) {
    // The reader key each desktop key stands for, in the order of the
    // reader's key bits; the desktop keys as the Windows virtual-key codes
    // that the window systems send (F3 0x72, Left 0x25, ...), written out so
    // that the table is checked against them and not against itself.
    struct Case {
        int vk, code;
    };
    const Case cases[] = {
        {0x72, KC_BACK}, {0x73, KC_DEL},   {0x25, KC_LEFT}, {0x71, KC_MENU},  {0x70, KC_MUSIC},
        {0x0D, KC_OK},   {0x27, KC_RIGHT}, {0x6B, KC_PLUS}, {0x6D, KC_MINUS}, {0x28, KC_DOWN},
        {0x26, KC_UP},   {0x2D, 0},        {0x24, 0},       {0x23, 0},        {0x1B, KC_POWER},
    };
    // Row i of cases is held against row i of emu_keys, so the lengths must agree. ASSERT stops
    // the test here, before the loop could read past the end of cases.
    ASSERT_EQ(sizeof cases / sizeof cases[0], size_t(EMU_KEY_COUNT));
    for (int i = 0; i < EMU_KEY_COUNT; i++) {
        const EmuKey &row = emu_keys[i];
        EXPECT_EQ(row.vk, cases[i].vk) << row.name;
        EXPECT_EQ(row.reader_key, cases[i].code) << row.name;
        key(row.vk, 1);
        key(row.vk, 0);
        // A desktop key whose reader code is 0 is still reported: 0x2D must give a press and a
        // release with code 0, not silence. That differs from a key missing from the table, which
        // gives no event.
        std::vector<Event> want = {{EVT_KEYPRESS, cases[i].code, 0}, {EVT_KEYUP, cases[i].code, 0}};
        EXPECT_EQ(drain(), want) << row.name;
    }
    // One row past the count closes the table with a key code of 0, so code that walks it can stop
    // there without knowing the count.
    EXPECT_EQ(emu_keys[EMU_KEY_COUNT].vk, 0);
}

TEST_F(InputTest, HeldKeyGivesOnePressAndOneRelease) {
    // Three presses with no release between them are what a held key's auto-repeat looks like;
    // only the first may become an event.
    key(VK_DOWN, 1);
    key(VK_DOWN, 1);
    key(VK_DOWN, 1);
    std::vector<Event> press = {{EVT_KEYPRESS, KC_DOWN, 0}};
    EXPECT_EQ(drain(), press);
    EXPECT_EQ(hw_keystate(KC_DOWN), 1);
    EXPECT_EQ(hw_keystate(KC_UP), 0);
    EXPECT_EQ(hw_useraction(), 1);
    key(VK_DOWN, 0);
    // The second release finds the key already up and must give nothing.
    key(VK_DOWN, 0);
    std::vector<Event> release = {{EVT_KEYUP, KC_DOWN, 0}};
    EXPECT_EQ(drain(), release);
    EXPECT_EQ(hw_keystate(KC_DOWN), 0);
    EXPECT_EQ(hw_useraction(), 0);
    // A key code with no desktop key is never held.
    EXPECT_EQ(hw_keystate(KC_NEXT), 0);
}

TEST_F(InputTest, KeysOutsideTheTableGiveNothing) {
    const int others[] = {'A',  'Z',           '0', '9', 0x09 /* Tab */, 0x08 /* Backspace */,
                          0x20, 0x74 /* F5 */, 0};
    // The last entry, 0, equals the key code of the table's closing row, so a lookup that matched
    // that row by mistake would show up here as an event.
    for (int vk : others) {
        key(vk, 1);
        key(vk, 0);
    }
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(offscreen_pending(), 0);
}

TEST_F(InputTest, PointerMovesOnlyWhileTheLeftButtonIsHeld) {
    pointer(WM_MOUSE_MOVE, 5, 6);
    pointer(WM_LBUTTON_DOWN, 10, 20);
    pointer(WM_MOUSE_MOVE, 12, 25);
    // Another button's message in the middle of a drag neither gives an event nor ends the drag:
    // the left button's release still arrives afterwards.
    pointer(WM_OTHER_BUTTON, 12, 25);
    pointer(WM_LBUTTON_UP, 13, 26);
    pointer(WM_MOUSE_MOVE, 14, 27);
    // Dragged out of the window: the position's halves as unsigned numbers.
    pointer(WM_LBUTTON_DOWN, 599, 799);
    // The position is not clamped to the window. As an unsigned 16-bit half, -3 reads as 65536 - 3
    // = 65533, while 900 fits and stays as it is.
    pointer(WM_MOUSE_MOVE, -3, 900);
    std::vector<Event> want = {
        {EVT_POINTERDOWN, 10, 20},   {EVT_POINTERMOVE, 12, 25},     {EVT_POINTERUP, 13, 26},
        {EVT_POINTERDOWN, 599, 799}, {EVT_POINTERMOVE, 65533, 900},
    };
    EXPECT_EQ(drain(), want);
}

TEST_F(InputTest, MenuCommandsChangeTheDeviceState) {
    EXPECT_EQ(hw_power(), 100);
    EXPECT_EQ(hw_read_gsensor(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(hw_last_gsensor(), 0);
    struct Case {
        int command, power, sd, usb, gpos, last;
    };
    // The rows build on each other, so their order matters. Battery commands give (command - 200)
    // * 20 percent: 203 gives 60. Position commands give command - 501, so 504 reads 3 and 500
    // reads -1, for which hw_last_gsensor gives 0. The last two, 206 and 999, belong to no entry
    // and must leave the state of the row before.
    const Case cases[] = {
        {200, 0, 1, 0, -1, 0},   {203, 60, 1, 0, -1, 0},  {205, 100, 1, 0, -1, 0},
        {302, 100, 0, 0, -1, 0}, {301, 100, 1, 0, -1, 0}, {401, 100, 1, 1, -1, 0},
        {402, 100, 1, 0, -1, 0}, {502, 100, 1, 0, 1, 1},  {504, 100, 1, 0, 3, 3},
        {500, 100, 1, 0, -1, 0}, {501, 100, 1, 0, 0, 0},  {206, 100, 1, 0, 0, 0},
        {999, 100, 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        command(c.command);
        EXPECT_TRUE(drain().empty());
        std::string err = testing::internal::GetCapturedStderr();
        // The emulator echoes every command to stderr, even one it does not know, so the exact
        // text is checked once per command.
        EXPECT_EQ(err, "[cmd=" + std::to_string(c.command) + "]\n");
        EXPECT_EQ(hw_power(), c.power) << c.command;
        EXPECT_EQ(hw_issdinserted(), c.sd) << c.command;
        EXPECT_EQ(hw_ischarging(), c.usb) << c.command;
        EXPECT_EQ(hw_isusbconnected(), c.usb) << c.command;
        EXPECT_EQ(hw_read_gsensor(nullptr, nullptr, nullptr), c.gpos) << c.command;
        EXPECT_EQ(hw_last_gsensor(), c.last) << c.command;
    }
    EXPECT_EQ(hw_exiting(), 0);
}

// The checked entry of a submenu of the last menu shown.
int mark(int position) { return offscreen_last_menu()[position].checked_command; }

TEST_F(InputTest, RightButtonShowsTheMenuWithTheStateMarked) {
    pointer(WM_RBUTTON_DOWN, 300, 400);
    EXPECT_TRUE(drain().empty());
    ASSERT_EQ(offscreen_menu_count(), 1);
    const WinMenuEntry *menu = offscreen_last_menu();
    const char *labels[] = {"Battery",     "SD Card", "USB cable", "Position",
                            "Touch panel", "View",    nullptr,     "Exit"};
    // The separator's label is null; EXPECT_STREQ takes two null pointers as equal, so it needs no
    // special case.
    for (int i = 0; i < 8; i++)
        EXPECT_STREQ(menu[i].label, labels[i]) << i;
    EXPECT_EQ(menu[6].command, WINMENU_SEPARATOR);
    EXPECT_EQ(menu[7].command, 901);
    // The separator and the closing row both have a null label. Only the command tells them apart:
    // WINMENU_SEPARATOR against 0.
    EXPECT_EQ(menu[8].label, nullptr);
    EXPECT_EQ(menu[8].command, 0);
    EXPECT_EQ(menu[0].children[0].command, 205);
    EXPECT_EQ(menu[0].children[5].command, 200);
    EXPECT_STREQ(menu[3].children[4].label, "Portrait 180");
    EXPECT_EQ(menu[3].radio, 0);
    EXPECT_STREQ(menu[4].children[0].label, "On");
    EXPECT_EQ(menu[4].children[0].command, 601);
    EXPECT_STREQ(menu[4].children[1].label, "Off");
    EXPECT_EQ(menu[4].children[1].command, 602);
    EXPECT_EQ(menu[4].radio, 1);
    EXPECT_STREQ(menu[5].children[0].label, "As the device holds it");
    EXPECT_EQ(menu[5].children[0].command, EMU_CMD_VIEW_DEVICE);
    EXPECT_STREQ(menu[5].children[1].label, "Turned with the screen");
    EXPECT_EQ(menu[5].children[1].command, EMU_CMD_VIEW_TURNED);
    EXPECT_EQ(menu[5].radio, 1);
    EXPECT_EQ(mark(0), 205);
    EXPECT_EQ(mark(1), 301);
    EXPECT_EQ(mark(2), 402);
    EXPECT_EQ(mark(4), 601);
    EXPECT_EQ(mark(5), EMU_CMD_VIEW_DEVICE);

    testing::internal::CaptureStderr();
    command(202);
    command(302);
    command(401);
    command(602);
    command(EMU_CMD_VIEW_TURNED);
    // The right press is queued behind the commands, so a single drain first changes the state and
    // then shows a menu marking the new one.
    pointer(WM_RBUTTON_DOWN, 300, 400);
    drain();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(offscreen_menu_count(), 2);
    EXPECT_EQ(mark(0), 202);
    EXPECT_EQ(mark(1), 302);
    EXPECT_EQ(mark(2), 401);
    EXPECT_EQ(mark(4), 602);
    EXPECT_EQ(mark(5), EMU_CMD_VIEW_TURNED);
}

TEST_F(InputTest, WithoutATouchPanelTheLeftButtonGivesNoPointer) {
    testing::internal::CaptureStderr();
    command(602);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(hw_touchpanel_ready(), 0);
    pointer(WM_LBUTTON_DOWN, 10, 20);
    pointer(WM_MOUSE_MOVE, 11, 21);
    pointer(WM_LBUTTON_UP, 11, 21);
    EXPECT_TRUE(drain().empty());
    // Switched on again while the button is down: the press the panel never
    // saw gives no moves, its release still comes.
    pointer(WM_LBUTTON_DOWN, 10, 20);
    command(601);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(hw_touchpanel_ready(), 1);
    pointer(WM_MOUSE_MOVE, 12, 22);
    pointer(WM_LBUTTON_UP, 12, 22);
    pointer(WM_LBUTTON_DOWN, 30, 40);
    testing::internal::GetCapturedStderr();
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(drain(), (std::vector<Event>{{EVT_POINTERUP, 12, 22}, {EVT_POINTERDOWN, 30, 40}}));
}

TEST_F(InputTest, ExitCommandAsksTheLoopToEnd) {
    testing::internal::CaptureStderr();
    command(901);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[cmd=901]\n");
    EXPECT_EQ(hw_exiting(), 1);
}

TEST_F(InputTest, CloseRequestIsPassedOnBeforeFurtherMessages) {
    offscreen_post(WinMsg{WM_CLOSE_REQUEST, 0, 0, 0});
    key(VK_ENTER, 1);
    int t, p1, p2;
    EXPECT_EQ(hw_nextevent(&t, &p1, &p2), 0);
    EXPECT_EQ(hw_exiting(), 0);
    // Closing takes two calls: only the second sets hw_exiting, and it leaves the Enter press in
    // the queue. Calling drain here would run through these stages unseen.
    EXPECT_EQ(hw_nextevent(&t, &p1, &p2), 0);
    EXPECT_EQ(hw_exiting(), 1);
    EXPECT_EQ(offscreen_pending(), 1);
    // Once closing, messages are still taken but give no events.
    EXPECT_EQ(hw_nextevent(&t, &p1, &p2), 0);
    EXPECT_EQ(offscreen_pending(), 0);
    // The Enter press taken while closing is not recorded as held either.
    EXPECT_EQ(hw_keystate(KC_OK), 0);
}

TEST_F(InputTest, PaintRequestShowsTheImageAgain) {
    offscreen_post(WinMsg{WM_PAINT, 0, 0, 0});
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(offscreen_present_count(), 1);
}

TEST_F(InputTest, NothingBeforeTheWindowExists) {
    emulator_reset();
    key(VK_ENTER, 1);
    int t, p1, p2;
    EXPECT_EQ(hw_nextevent(&t, &p1, &p2), 0);
    EXPECT_EQ(offscreen_pending(), 1);
}

TEST_F(InputTest, TurnedViewTurnsTheArrowsAndThePointerWithTheScreen) {
    testing::internal::CaptureStderr();
    command(EMU_CMD_VIEW_TURNED);
    drain();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(emu_view_turned(), 1);
    struct Case {
        int code;
        int px, py; // the panel point of window point (10, 5), where the panel shows fb (10, 5)
    };
    // With 599 and 799 as the panel's last column and row, window point (x, y) becomes (599 - y,
    // x) for code 1, (y, 799 - x) for code 2 and (599 - x, 799 - y) for code 3. For (10, 5) under
    // code 1 that is (594, 10).
    const Case cases[] = {{0, 10, 5}, {1, 594, 10}, {2, 5, 789}, {3, 589, 794}};
    const struct {
        int vk, key;
    } arrows[] = {{VK_UP, KC_UP}, {VK_DOWN, KC_DOWN}, {VK_LEFT, KC_LEFT}, {VK_RIGHT, KC_RIGHT}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        hw_rotate(c.code);
        // The emulator and the runtime must hold the same code: one turns the arrow into the
        // panel's key, and transform_key turns it back. With differing codes the two turns would
        // not cancel.
        lxstate.graphics.orientation = c.code;
        // Each desktop arrow reaches the program, after the runtime turned
        // the panel's key with the screen, as the arrow it is.
        for (const auto &a : arrows) {
            key(a.vk, 1);
            std::vector<Event> press = drain();
            ASSERT_EQ(press.size(), 1u);
            EXPECT_EQ(transform_key(press[0].par1), a.key) << a.vk;
            // Key state is kept under the panel's code that the press reported, not under the
            // desktop arrow.
            EXPECT_EQ(hw_keystate(press[0].par1), 1);
            // Released after another turn: the key its press gave.
            hw_rotate((c.code + 1) % 4);
            key(a.vk, 0);
            EXPECT_EQ(drain(), (std::vector<Event>{{EVT_KEYUP, press[0].par1, 0}}));
            // Back to the orientation under test, or the next arrow would be pressed under the
            // wrong one.
            hw_rotate(c.code);
        }
        // Only arrows turn with the screen; the menu key keeps its code in each orientation.
        key(VK_F2, 1);
        key(VK_F2, 0);
        EXPECT_EQ(drain(),
                  (std::vector<Event>{{EVT_KEYPRESS, KC_MENU, 0}, {EVT_KEYUP, KC_MENU, 0}}));
        pointer(WM_LBUTTON_DOWN, 10, 5);
        pointer(WM_LBUTTON_UP, 10, 5);
        EXPECT_EQ(drain(),
                  (std::vector<Event>{{EVT_POINTERDOWN, c.px, c.py}, {EVT_POINTERUP, c.px, c.py}}));
    }
    // The device's view again: the keys and the pointer as the panel has them.
    testing::internal::CaptureStderr();
    // The screen is still at code 3 from the loop's last round, where the turned view gave (589,
    // 794). Getting KC_UP and (10, 5) shows that the device's view ignores the rotation.
    command(EMU_CMD_VIEW_DEVICE);
    key(VK_UP, 1);
    pointer(WM_LBUTTON_DOWN, 10, 5);
    std::vector<Event> got = drain();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(got, (std::vector<Event>{{EVT_KEYPRESS, KC_UP, 0}, {EVT_POINTERDOWN, 10, 5}}));
    // lxstate is shared by the whole program, so the orientation set here is put back for what
    // runs next.
    lxstate.graphics.orientation = 0;
}

} // namespace
