// hw_emulator_input.cpp: the emulator's input pump: desktop keys into reader
// keys, the left button into the touch pointer, the right-button menu.
#include <cstdio>

#include "hw.h"
#include "hw_emulator.h"

namespace {

struct Input {
    int prekeys[EMU_KEY_COUNT]; // held state of each desktop key of emu_keys
    int sent[EMU_KEY_COUNT];    // the reader key its press gave (its release gives the same)
    int pointer_active;         // the left button is down in the window
    int exit_asked;             // the window was closed or "Exit" picked: hw_exiting
};
Input input;

// The row of emu_keys for a virtual-key code, or -1.
int key_row(int vk) {
    for (int i = 0; emu_keys[i].vk; i++)
        if (emu_keys[i].vk == vk)
            return i;
    return -1;
}

void menu_command(int command) {
    fprintf(stderr, "[cmd=%i]\n", command);
    if (command == EMU_CMD_EXIT)
        input.exit_asked = 1;
    else if (command == EMU_CMD_VIEW_DEVICE || command == EMU_CMD_VIEW_TURNED)
        emu_set_view_turned(command == EMU_CMD_VIEW_TURNED);
    else
        emu_device_command(command);
}

// Puts the radio marks on the entries that match the device's state.
void mark_menu(void) {
    WinMenuEntry *menu = emu_menu();
    menu[0].checked_command = EMU_CMD_BATTERY_0 + hw_power() / 20;
    menu[1].checked_command = EMU_CMD_SD_REMOVED - hw_issdinserted();
    menu[2].checked_command = EMU_CMD_USB_UNPLUGGED - hw_ischarging();
    menu[4].checked_command = EMU_CMD_TOUCH_OFF - hw_touchpanel_ready();
    menu[5].checked_command = emu_view_turned() ? EMU_CMD_VIEW_TURNED : EMU_CMD_VIEW_DEVICE;
}

// Translates one message; 1 with the event filled in, 0 for no event.
int translate(const WinMsg &msg, int *type, int *par1, int *par2) {
    switch (msg.kind) {
    case WM_KEY_DOWN:
    case WM_KEY_UP: {
        if (msg.code == 0)
            return 0;
        int i = key_row(msg.code);
        if (i < 0)
            return 0;
        int down = msg.kind == WM_KEY_DOWN;
        // The desktop's own key repeat sends more downs: no new event.
        if (input.prekeys[i] == down)
            return 0;
        input.prekeys[i] = down;
        if (down)
            input.sent[i] = emu_view_key(emu_keys[i].reader_key);
        *type = down ? EVT_KEYPRESS : EVT_KEYUP;
        *par1 = input.sent[i];
        *par2 = 0;
        return 1;
    }
    case WM_LBUTTON_DOWN:
    case WM_LBUTTON_UP:
    case WM_MOUSE_MOVE: {
        // Without a touch panel the left button is only a mouse.
        if (!hw_touchpanel_ready()) {
            input.pointer_active = 0;
            return 0;
        }
        if (msg.kind == WM_LBUTTON_DOWN)
            input.pointer_active = 1;
        else if (msg.kind == WM_LBUTTON_UP)
            input.pointer_active = 0;
        else if (!input.pointer_active)
            return 0;
        *type = msg.kind == WM_LBUTTON_DOWN ? EVT_POINTERDOWN
                : msg.kind == WM_LBUTTON_UP ? EVT_POINTERUP
                                            : EVT_POINTERMOVE;
        // The low and high halves of the position on the panel, unsigned.
        int px, py;
        emu_view_to_panel(msg.x, msg.y, &px, &py);
        *par1 = px & 0xffff;
        *par2 = py & 0xffff;
        return 1;
    }
    case WM_RBUTTON_DOWN:
        mark_menu();
        emu_window()->popup_menu(emu_menu(), msg.x, msg.y);
        return 0;
    case WM_MENU_COMMAND: menu_command(msg.code); return 0;
    default: return 0;
    }
}

} // namespace

// The reader's key bits run in this order (F3 is bit 0, Escape bit 14).
// clang-format off
extern "C" const EmuKey emu_keys[EMU_KEY_COUNT + 1] = {
    {VK_F3, KC_BACK, "F3"},
    {VK_F4, KC_DEL, "F4"},
    {VK_LEFT, KC_LEFT, "Left"},
    {VK_F2, KC_MENU, "F2"},
    {VK_F1, KC_MUSIC, "F1"},
    {VK_ENTER, KC_OK, "Enter"},
    {VK_RIGHT, KC_RIGHT, "Right"},
    {VK_ADD, KC_PLUS, "numeric-pad +"},
    {VK_SUBTRACT, KC_MINUS, "numeric-pad -"},
    {VK_DOWN, KC_DOWN, "Down"},
    {VK_UP, KC_UP, "Up"},
    {VK_INSERT, 0, "Insert"},
    {VK_HOME, 0, "Home"},
    {VK_END, 0, "End"},
    {VK_ESCAPE, KC_POWER, "Escape"},
    {0, 0, nullptr},
};
// clang-format on

extern "C" int hw_nextevent(int *type, int *par1, int *par2) {
    const Winsys *ws = emu_window();
    if (!ws)
        return 0;
    // A close request is passed on at once, before any further message.
    if (emu_closing() == 1) {
        emu_set_closing(2);
        input.exit_asked = 1;
        return 0;
    }
    WinMsg msg;
    if (!ws->next_message(&msg))
        return 0;
    int t = 0, p1 = 0, p2 = 0;
    int produced = emu_closing() == 0 && translate(msg, &t, &p1, &p2);
    WindowProc(&msg);
    if (produced) {
        if (type)
            *type = t;
        if (par1)
            *par1 = p1;
        if (par2)
            *par2 = p2;
    }
    return produced;
}

extern "C" int hw_input_waiting(void) {
    const Winsys *ws = emu_window();
    return ws && (emu_closing() == 1 || ws->has_message()) ? 1 : 0;
}

extern "C" int hw_keystate(int key) {
    for (int i = 0; emu_keys[i].vk; i++)
        if (input.prekeys[i] && input.sent[i] == key)
            return 1;
    return 0;
}

// The runtime asks after every input poll; the answer stays 1 from then on.
extern "C" int hw_exiting(void) { return input.exit_asked; }

extern "C" int hw_useraction(void) {
    for (int i = 0; emu_keys[i].vk; i++)
        if (input.prekeys[i])
            return 1;
    return 0;
}

extern "C" int hw_winmessage(const char *caption, const char *text, int type) {
    const Winsys *ws = emu_window() ? emu_window() : winsys_current();
    if (!ws)
        return 0;
    return ws->message_box(caption ? caption : "", text ? text : "", type);
}

extern "C" void emu_input_reset(void) { input = Input{}; }
