// hw_emulator_input.cpp: the emulator's input pump: desktop keys into reader
// keys, the left button into the touch pointer, the right-button menu.
#include <cstdio>

#include "hw.h"
#include "hw_emulator.h"
#include "lx_internal.h"

namespace {

// Desktop virtual-key codes; position i stands for the reader key bit 2^i.
// The table ends with 0.
const int vkeys[16] = {
    0x72, // F3          -> KC_BACK
    0x73, // F4          -> KC_DEL
    0x25, // Left arrow  -> KC_LEFT
    0x71, // F2          -> KC_MENU
    0x70, // F1          -> KC_MUSIC
    0x0D, // Enter       -> KC_OK
    0x27, // Right arrow -> KC_RIGHT
    0x6B, // keypad +    -> KC_PLUS
    0x6D, // keypad -    -> KC_MINUS
    0x28, // Down arrow  -> KC_DOWN
    0x26, // Up arrow    -> KC_UP
    0x2D, // Insert      -> no reader key
    0x24, // Home        -> no reader key
    0x23, // End         -> no reader key
    0x1B, // Escape      -> KC_POWER
    0,
};

// Reader key code of each key bit, in the order of vkeys.
const int key_codes[16] = {
    KC_BACK, KC_DEL, KC_LEFT, KC_MENU, KC_MUSIC, KC_OK, KC_RIGHT, KC_PLUS,
    KC_MINUS, KC_DOWN, KC_UP, 0, 0, 0, KC_POWER, 0,
};

struct Input {
    int prekeys[16];    // held state of each desktop key of vkeys
    int pointer_active; // the left button is down in the window
};
Input input;

int bit_index(int bit) {
    for (int i = 0; i < 16; i++)
        if (bit == (1 << i))
            return i;
    return -1;
}

void menu_command(int command) {
    fprintf(stderr, "[cmd=%i]\n", command);
    if (command == 901)
        lxstate.exit_request = 1;
    else
        emu_device_command(command);
}

// Puts the radio marks on the entries that match the device's state.
void mark_menu(void) {
    WinMenuEntry *menu = emu_menu();
    menu[0].checked_command = 200 + hw_power() / 20;
    menu[1].checked_command = 302 - hw_issdinserted();
    menu[2].checked_command = 402 - hw_ischarging();
}

// Translates one message; 1 with the event filled in, 0 for no event.
int translate(const WinMsg &msg, int *type, int *par1, int *par2) {
    switch (msg.kind) {
    case WM_KEY_DOWN:
    case WM_KEY_UP: {
        if (msg.code == 0)
            return 0;
        int i = 0;
        while (vkeys[i] && vkeys[i] != msg.code)
            i++;
        if (!vkeys[i])
            return 0;
        int down = msg.kind == WM_KEY_DOWN;
        // The desktop's own key repeat sends more downs: no new event.
        if (input.prekeys[i] == down)
            return 0;
        input.prekeys[i] = down;
        *type = down ? EVT_KEYPRESS : EVT_KEYUP;
        *par1 = lx_key(1 << i);
        *par2 = 0;
        return 1;
    }
    case WM_LBUTTON_DOWN:
    case WM_LBUTTON_UP:
    case WM_MOUSE_MOVE:
        if (msg.kind == WM_LBUTTON_DOWN)
            input.pointer_active = 1;
        else if (msg.kind == WM_LBUTTON_UP)
            input.pointer_active = 0;
        else if (!input.pointer_active)
            return 0;
        *type = msg.kind == WM_LBUTTON_DOWN ? EVT_POINTERDOWN
              : msg.kind == WM_LBUTTON_UP   ? EVT_POINTERUP
                                            : EVT_POINTERMOVE;
        // The low and high halves of the message's position, unsigned.
        *par1 = msg.x & 0xffff;
        *par2 = msg.y & 0xffff;
        return 1;
    case WM_RBUTTON_DOWN:
        mark_menu();
        emu_window()->popup_menu(emu_menu(), msg.x, msg.y);
        return 0;
    case WM_MENU_COMMAND:
        menu_command(msg.code);
        return 0;
    default:
        return 0;
    }
}

} // namespace

extern "C" int lx_key(int bit) {
    int i = bit_index(bit);
    return i < 0 ? 0 : key_codes[i];
}

extern "C" int hw_nextevent(int *type, int *par1, int *par2) {
    const Winsys *ws = emu_window();
    if (!ws)
        return 0;
    // A close request is passed on at once, before any further message.
    if (emu_closing() == 1) {
        emu_set_closing(2);
        lxstate.exit_request = 1;
        return 0;
    }
    WinMsg msg;
    if (!ws->next_message(&msg))
        return 0;
    int t = 0, p1 = 0, p2 = 0;
    int produced = emu_closing() == 0 && translate(msg, &t, &p1, &p2);
    WindowProc(&msg);
    if (produced) {
        if (type) *type = t;
        if (par1) *par1 = p1;
        if (par2) *par2 = p2;
    }
    return produced;
}

extern "C" int hw_input_waiting(void) {
    const Winsys *ws = emu_window();
    return ws && (emu_closing() == 1 || ws->has_message()) ? 1 : 0;
}

extern "C" int hw_keystate(int key) {
    for (int i = 0; i < 16; i++)
        if (lx_key(1 << i) == key)
            return input.prekeys[i];
    return 0;
}

extern "C" int hw_useraction(void) {
    for (int i = 0; vkeys[i]; i++)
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
