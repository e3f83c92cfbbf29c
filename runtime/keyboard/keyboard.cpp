// keyboard.cpp: the modal on-screen keyboard: opening and closing, its
// commands and the event handlers of the key-navigated and the touch form.
#include "keyboard_state.h"
#include "lx_pixels.h"
#include "graphics/graphics_internal.h"
#include "files/files_internal.h"
#include "keyboard/keyboard_internal.h"

#include "hw.h"

#include <stdlib.h>
#include <string.h>

// The state of the one open keyboard, shared with the drawing code. OpenKeyboard() sets
// ks.kbd_open once the other fields are filled, and both event handlers ignore events while it is
// 0. ks.area, ks.rx and ks.ry together name the selected key, except in AREA_IDLE and AREA_TEXT,
// where the column and row play no part.
KbdScreen ks;

namespace {

const int kDoubleTapMs = 300;

// The keyboard draws on the screen whatever canvas the program draws into.
// While OpenKeyboard or a handler runs, the screen is current and this holds
// the program's canvas, which is current again before the program's
// callback runs (give_canvas_back) or when the call ends.
Canvas *program_canvas;

struct OnScreen {
    Canvas *outer;
    OnScreen() : outer(program_canvas) { program_canvas = lx_draw_on_screen(); }
    ~OnScreen() {
        if (program_canvas)
            SetCanvas(program_canvas);
        program_canvas = outer;
    }
};

void give_canvas_back(void) {
    if (program_canvas)
        SetCanvas(program_canvas);
    program_canvas = nullptr;
}

// The whole keyboard, once a flood of keys has been taken.
void redraw_keyboard(void) {
    if (!ks.kbd_open)
        return;
    OnScreen on_screen;
    draw_keyboard(KBD_UPDATE_BW);
}

// Shows what a key changed, the whole keyboard in update mode or its text
// line alone: now, or once the keys waiting behind it have been taken.
enum { SHOW_LINE = -1 };
void show_change(int update) {
    if (lx_redraw_later(redraw_keyboard))
        return;
    if (update == SHOW_LINE)
        draw_edit_line(1);
    else
        draw_keyboard(update);
}

// The screen under the keyboard comes back, without an update: the caller
// makes it, unless the program's callback redraws the screen.
void close_keyboard(void) {
    lx_popup_close(&ks.popup, 0);
    lx_free(ks.ctitle);
    lx_free(ks.cbuffer);
    lx_free(ks.savebuffer);
    ks.ctitle = nullptr;
    ks.cbuffer = nullptr;
    ks.savebuffer = nullptr;
    lxstate.keyboard.msgtop = ks.save_msgtop;
    ks.kbd_open = 0;
}

void restore_text(void) {
    if (ks.rbuffer && ks.savebuffer) {
        strncpy(ks.rbuffer, ks.savebuffer, (size_t)ks.cmax - 1);
        ks.rbuffer[ks.cmax - 1] = 0;
    }
}

// OK and Cancel: close, give the text (or none) to the callback, and clean
// the keyboard's place on the panel unless the callback redrew the screen.
void finish(int accepted) {
    KeyboardHandler proc = ks.cproc;
    char *buffer = ks.rbuffer;
    int x = ks.dx, y = ks.dy, w = ks.dw + 4, h = ks.dh + 4;
    if (accepted)
        update_buffer();
    else
        restore_text();
    close_keyboard();
    give_canvas_back();
    lxstate.graphics.full_next = 1;
    if (proc)
        proc(accepted ? buffer : nullptr);
    if (lxstate.graphics.full_next == 1)
        PartialUpdate(x, y, w, h);
    lxstate.graphics.full_next = 0;
}

// The callback of a keyboard that a popup below it closed.
KeyboardHandler dismissed;

void tell_dismissed(void) {
    KeyboardHandler proc = dismissed;
    dismissed = nullptr;
    if (proc)
        proc(nullptr);
}

// A popup below is closing: the keyboard goes as Cancel takes it, and the
// program hears of it once the screen is back.
void dismiss_keyboard(LxPopup *) {
    dismissed = ks.cproc;
    restore_text();
    int x = ks.dx, y = ks.dy, w = ks.dw + 4, h = ks.dh + 4;
    close_keyboard();
    PartialUpdate(x, y, w, h);
    lx_popup_after(tell_dismissed);
}

void exec_cmd(int cmd) {
    switch (cmd) {
    case CMD_SHIFT:
        ks.cshift = 1 - ks.cshift;
        ks.area = AREA_IDLE;
        show_change(KBD_UPDATE_NORMAL);
        break;
    case CMD_OK: finish(1); break;
    case CMD_CANCEL: finish(0); break;
    case CMD_LAYOUT:
        kbd_next_layout();
        ks.area = AREA_IDLE;
        show_change(KBD_UPDATE_NORMAL);
        break;
    default: break;
    }
}

void choose(int area, int rx, int ry) {
    ks.area = area;
    ks.rx = rx;
    ks.ry = ry;
}

// From an 11-wide row down or up into the blocks, at block row ry.
void row_to_block(int c, int ry) {
    int area = c <= 3 ? AREA_LEFT : c <= 7 ? AREA_MIDDLE : AREA_RIGHT;
    int col = c % 4;
    choose(area, col > 2 ? 2 : col, ry);
}

// Up from the blocks or from the idle area: the top rows when shown, else
// the text line.
void go_up_from_blocks(void) {
    if (kbd.toparea) {
        choose(AREA_TOP, 5, 1);
    } else {
        choose(AREA_TEXT, 0, 0);
        ks.selectall = 0;
    }
}

// Arrow keys on the text line; returns whether the whole keyboard needs a
// redraw (the cursor moves redraw the line by themselves).
int text_line_key(int key) {
    switch (key) {
    case KC_OK: ks.area = AREA_IDLE; return 1;
    case KC_DOWN:
        if (kbd.toparea)
            choose(AREA_TOP, 5, 0);
        else
            choose(AREA_MIDDLE, 1, 1);
        return 1;
    case KC_LEFT:
        ks.selectall = 0;
        ks.cpos = kbd_char_left(ks.cpos);
        show_change(SHOW_LINE);
        return 0;
    case KC_RIGHT:
        if (ks.cpos < ks.clen)
            ks.cpos = kbd_char_right(ks.cpos);
        else
            ks.selectall = !ks.selectall;
        show_change(SHOW_LINE);
        return 0;
    default: return 0; // KC_UP and other keys: nothing
    }
}

// Keys in the key areas (top rows, blocks, bottom row).
void key_area_key(int key) {
    int a = ks.area;
    if (key == KC_OK) {
        enter_char();
        return;
    }
    if (a == AREA_TOP) {
        switch (key) {
        case KC_UP:
            if (ks.ry == 1) {
                ks.ry = 0;
            } else {
                choose(AREA_TEXT, 0, 0);
                ks.selectall = 0;
            }
            break;
        case KC_DOWN:
            if (ks.ry == 0)
                ks.ry = 1;
            else
                row_to_block(ks.rx, 0);
            break;
        case KC_LEFT: ks.rx = ks.rx == 0 ? 10 : ks.rx - 1; break;
        case KC_RIGHT: ks.rx = ks.rx == 10 ? 0 : ks.rx + 1; break;
        default: break;
        }
    } else if (a == AREA_BOTTOM) {
        switch (key) {
        case KC_UP: row_to_block(ks.rx, 2); break;
        case KC_DOWN: choose(AREA_BUTTONS, CMD_OK, 0); break;
        case KC_LEFT: ks.rx = ks.rx == 0 ? 10 : ks.rx - 1; break;
        case KC_RIGHT: ks.rx = ks.rx == 10 ? 0 : ks.rx + 1; break;
        default: break;
        }
    } else { // the three blocks
        switch (key) {
        case KC_UP:
            if (ks.ry > 0)
                ks.ry--;
            else
                go_up_from_blocks();
            break;
        case KC_DOWN:
            if (ks.ry < 2)
                ks.ry++;
            else
                choose(AREA_BOTTOM, 5, 0);
            break;
        case KC_LEFT:
            if (ks.rx > 0) {
                ks.rx--;
            } else {
                // Stepping off the side of a block enters the next one at its near column, keeping
                // the row, and the outer blocks join up. The a - 1 here and a + 1 below need
                // AREA_LEFT, AREA_MIDDLE and AREA_RIGHT to be consecutive values.
                ks.area = a == AREA_LEFT ? AREA_RIGHT : a - 1;
                ks.rx = 2;
            }
            break;
        case KC_RIGHT:
            if (ks.rx < 2) {
                ks.rx++;
            } else {
                ks.area = a == AREA_RIGHT ? AREA_LEFT : a + 1;
                ks.rx = 0;
            }
            break;
        default: break;
        }
    }
}

// Keys on the button bar; returns whether to redraw.
int button_key(int key) {
    switch (key) {
    // The column on the button bar is itself the command number, which is why draw_button_bar()
    // passes the CMD_ values as button indexes. It returns 0 because exec_cmd() does its own
    // drawing or closes the keyboard.
    case KC_OK: exec_cmd(ks.rx); return 0;
    case KC_UP: choose(AREA_BOTTOM, 5, 0); return 1;
    case KC_LEFT:
        if (ks.rx > 0)
            ks.rx--;
        return 1;
    case KC_RIGHT:
        if (ks.rx < 3)
            ks.rx++;
        return 1;
    default: return 0;
    }
}

int on_keypress(int key) {
    if (key == KC_BACK || key == KC_PREV) {
        exec_cmd(CMD_CANCEL);
        return 0;
    }
    if (key == KC_NEXT) {
        exec_cmd(CMD_OK);
        return 0;
    }
    if (key == KC_MENU)
        return 1;
    int redraw = 1;
    switch (ks.area) {
    case AREA_IDLE:
        // The release decides which region the press picks.
        ks.wholekey = 1;
        return 0;
    case AREA_TEXT: redraw = text_line_key(key); break;
    case AREA_BUTTONS: redraw = button_key(key); break;
    default: key_area_key(key); break;
    }
    if (redraw && ks.kbd_open)
        show_change(KBD_UPDATE_BW);
    return 0;
}

int on_keyup(int key, int repeats) {
    if (key == KC_MENU)
        return 1;
    if (!ks.wholekey)
        return 0;
    ks.wholekey = 0;
    if (repeats != 0 || ks.area != AREA_IDLE)
        return 0;
    switch (key) {
    case KC_OK: choose(AREA_MIDDLE, 1, 1); break;
    case KC_UP: go_up_from_blocks(); break;
    case KC_DOWN: choose(AREA_BOTTOM, 5, 0); break;
    case KC_LEFT: choose(AREA_LEFT, 1, 1); break;
    case KC_RIGHT: choose(AREA_RIGHT, 1, 1); break;
    default: break;
    }
    show_change(KBD_UPDATE_BW);
    return 0;
}

int on_keyrepeat(int key, int count) {
    if (key == KC_MENU)
        return 1;
    switch (key) {
    case KC_OK: exec_cmd(CMD_OK); return 0;
    case KC_UP:
        kbd_clear_text();
        update_buffer();
        break;
    case KC_LEFT:
        if (ks.area == AREA_TEXT) {
            // A word move moves only the cursor; the selection stays.
            ks.cpos = kbd_word_left(ks.cpos);
            show_change(SHOW_LINE);
            return 0;
        }
        kbd_backspace();
        update_buffer();
        break;
    case KC_RIGHT:
        if (ks.area == AREA_TEXT) {
            ks.cpos = kbd_word_right(ks.cpos);
            show_change(SHOW_LINE);
            return 0;
        }
        ks.selectall = 0;
        break;
    default: return 0;
    }
    ks.area = AREA_IDLE;
    if (count <= 1)
        show_change(KBD_UPDATE_BW);
    else
        show_change(SHOW_LINE);
    return 0;
}

int keyboard_handler(int type, int par1, int par2) {
    if (!ks.kbd_open || !lx_popup_on_top(&ks.popup))
        return 0;
    OnScreen on_screen;
    switch (type) {
    case EVT_KEYPRESS: return on_keypress(par1);
    case EVT_KEYUP: return on_keyup(par1, par2);
    case EVT_KEYREPEAT: return on_keyrepeat(par1, par2);
    default: return 0;
    }
}

// The first key of the current touch layout whose rectangle holds the point.
int ts_find_key(int x, int y) {
    int count = 0;
    ts_current_keys(&count);
    for (int i = 0; i < count; i++) {
        int kx, ky, kw, kh;
        ts_keyposition(i, &kx, &ky, &kw, &kh);
        if (x >= kx && x <= kx + kw && y >= ky && y <= ky + kh)
            return i;
    }
    return -1;
}

void ts_pointer_down(int x, int y) {
    int key = ts_find_key(x, y);
    if (y >= ks.ey && y <= ks.ey + ks.eh) {
        int64_t now = hw_timeinms();
        // A tap places the cursor through ks.tsx, which draw_edit_line() uses up. A second one
        // within 300 ms selects everything: taps at 1000 and 1200 do so, and one at 1300 then
        // drops the selection and places the cursor again.
        if (now - ks.t1 > kDoubleTapMs || ks.selectall) {
            ks.tsx = x;
            ks.selectall = 0;
        } else {
            ks.selectall = 1;
        }
        ks.t1 = now;
        draw_edit_line(1);
    }
    ks.ckey = key;
    if (key >= 0) {
        int kx, ky, kw, kh;
        ts_keyposition(key, &kx, &ky, &kw, &kh);
        // Shows the key as pressed. The inversion stays until ts_pointer_up() redraws the
        // keyboard.
        InvertArea(kx + 3, ky + 3, kw - 6, kh - 6);
        PartialUpdateBW(kx, ky, kw, kh);
    }
}

// What touch key i does, tapped or chosen with the reader's keys; the
// commands redraw or close by themselves, the rest redraw here.
void ts_act(int i) {
    int count = 0;
    const TouchKey *keys = ts_current_keys(&count);
    if (i >= 0 && i < count) {
        switch (keys[i].code) {
        case TSK_LANG: exec_cmd(CMD_LAYOUT); return;
        case TSK_SHIFT: exec_cmd(CMD_SHIFT); return;
        case TSK_OK: exec_cmd(CMD_OK); return;
        case TSK_CANCEL: exec_cmd(CMD_CANCEL); return;
        case TSK_BS: kbd_backspace(); break;
        default: kbd_insert_char(keys[i].code); break;
        }
        update_buffer();
    }
    show_change(KBD_UPDATE_BW);
}

void ts_pointer_up(int x, int y) {
    if (ks.ckey < 0)
        return;
    int pressed = ks.ckey;
    ks.ckey = -1;
    ts_act(ts_find_key(x, y) == pressed ? pressed : -1);
}

// The reader's keys on the touch form: the arrows choose a key (the first
// press shows the first character key), OK types it, or accepts the text
// while no key is chosen; a held OK accepts, back cancels.
int ts_reader_key(int type, int key, int count) {
    if (key == KC_MENU)
        return 1;
    if (type == EVT_KEYREPEAT) {
        if (key == KC_OK && count <= 1)
            exec_cmd(CMD_OK);
        else if (key == KC_UP || key == KC_DOWN || key == KC_LEFT || key == KC_RIGHT)
            type = EVT_KEYPRESS; // a held arrow goes on moving
    }
    if (type != EVT_KEYPRESS)
        return 0;
    int n = 0;
    const TouchKey *keys = ts_current_keys(&n);
    switch (key) {
    case KC_BACK:
    case KC_PREV: exec_cmd(CMD_CANCEL); break;
    case KC_NEXT: exec_cmd(CMD_OK); break;
    case KC_OK:
        if (ks.tsel >= 0 && ks.tsel < n)
            ts_act(ks.tsel);
        else
            exec_cmd(CMD_OK);
        break;
    case KC_UP:
    case KC_DOWN:
    case KC_LEFT:
    case KC_RIGHT:
        if (ks.tsel < 0 || ks.tsel >= n) {
            ks.tsel = 0;
            for (int i = n - 1; i >= 0; i--)
                if (keys[i].code > ' ')
                    ks.tsel = i;
        } else {
            ks.tsel = kbd_grid_neighbour(n, ks.tsel, key, ts_keyposition);
        }
        show_change(KBD_UPDATE_BW);
        break;
    default: break;
    }
    return 0;
}

int ts_keyboard_handler(int type, int par1, int par2) {
    if (!ks.kbd_open || !lx_popup_on_top(&ks.popup))
        return 0;
    OnScreen on_screen;
    switch (type) {
    case EVT_POINTERDOWN: ts_pointer_down(par1, par2); break;
    case EVT_POINTERUP: ts_pointer_up(par1, par2); break;
    case EVT_KEYPRESS:
    case EVT_KEYREPEAT:
    case EVT_KEYUP: return ts_reader_key(type, par1, par2);
    default: break;
    }
    return 0;
}

} // namespace

extern "C" int OpenKeyboard(const char *title, char *buffer, int maxlen, int flags,
                            KeyboardHandler hproc) {
    if (!buffer || maxlen < 1)
        return 0;
    if (ks.kbd_open)
        CloseKeyboard();
    OnScreen on_screen;
    const char *t = GetLangText(title ? title : "");
    ks.ctitle = lx_strdup(t ? t : "");
    ks.cproc = hproc;
    ks.rbuffer = buffer;
    ks.cmax = maxlen;
    ks.cflags = flags;
    // The caller's text at opening, kept for Cancel and read from here: the
    // buffer may lack its terminator within maxlen bytes.
    size_t n = strnlen(buffer, (size_t)maxlen - 1);
    ks.savebuffer = (char *)lx_malloc((size_t)maxlen);
    memcpy(ks.savebuffer, buffer, n);
    ks.savebuffer[n] = 0;
    ks.cbuffer = (uint16_t *)lx_malloc(((size_t)maxlen + 2) * sizeof(uint16_t));
    ks.clen = ks.cpos = utf2ucs(ks.savebuffer, ks.cbuffer, maxlen);
    ks.selectall = 1;
    kbd_open_fonts();
    if (kbd.reloadkbd)
        LoadKeyboard(kbd.klang);

    ks.use_ts = QueryTouchpanel() && kbd.tsrows > 0;
    kbd_compute_geometry();

    ks.save_msgtop = lxstate.keyboard.msgtop;
    if (lxstate.keyboard.msgtop > ks.dy)
        lxstate.keyboard.msgtop = ks.dy;

    ks.cshift = 0;
    ks.area = AREA_IDLE;
    ks.rx = ks.ry = 0;
    ks.wholekey = 0;
    ks.tsx = -1;
    ks.t1 = 0;
    ks.ckey = -1;
    ks.tsel = -1;
    lx_popup_open(&ks.popup, LX_POPUP_KEYBOARD, ks.dx, ks.dy, ks.dw + 4, ks.dh + 4,
                  ks.use_ts ? ts_keyboard_handler : keyboard_handler, dismiss_keyboard);
    ks.kbd_open = 1;

    if (lxstate.graphics.full_next) {
        draw_keyboard(KBD_NO_UPDATE);
        SoftUpdate();
    } else {
        draw_keyboard(KBD_UPDATE_NORMAL);
    }
    SetKeyboardRate(500, 500);
    return 1;
}

extern "C" int OpenCustomKeyboard(const char *path, const char *title, char *buffer, int maxlen,
                                  int flags, KeyboardHandler hproc) {
    FILE *f = path ? lx_fopen(path, "r") : nullptr;
    load_kbd_from_file(f); // the built-in layout when there is no file
    if (f)
        lx_fclose(f);
    // The language index is left from the previous layout, which may have had more languages than
    // this one.
    if (kbd.clang >= kbd.nlangs)
        kbd.clang = 0;
    // Keeps OpenKeyboard() from loading the standard layout over the one just read. Setting it
    // back to 1 afterwards makes the next plain opening load kbd.klang again.
    kbd.reloadkbd = 0;
    OpenKeyboard(title, buffer, maxlen, flags, hproc);
    kbd.reloadkbd = 1;
    return 1;
}

// Closes without calling the callback or restoring the caller's text, and does nothing if no
// keyboard is open.
extern "C" void CloseKeyboard(void) {
    if (ks.kbd_open)
        close_keyboard();
}

extern "C" void lx_keyboard_reset(void) {
    lxstate.keyboard = LxKeyboardState{};
    lx_popup_discard(&ks.popup);
    program_canvas = nullptr;
    dismissed = nullptr;
    lx_free(ks.ctitle);
    lx_free(ks.cbuffer);
    lx_free(ks.savebuffer);
    // The key fonts are kept open across openings; the text module is reset
    // after this one, so their faces are still there to close them from.
    CloseFont(ks.keyboard_font);
    CloseFont(ks.keyboard_tsfont);
    memset(&ks, 0, sizeof ks);
    kbd_draw_reset();
    kbd_layout_reset();
}
