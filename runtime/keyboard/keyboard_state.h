// keyboard_state.h: the on-screen keyboard's module state, shared by the
// keyboard files (layout reader, screen, drawing, editing) and nothing else.
#ifndef LX_KEYBOARD_STATE_H
#define LX_KEYBOARD_STATE_H

#include "lx_internal.h"
#include "keyboard/keyboard_internal.h"
#include "lx_popup.h"

#include <stdint.h>

// The names the keyboard's files share link with the lx_ prefix (see the
// link names of lx_internal.h).
#define kbd                  lx_kbd_layouts
#define ks                   lx_kbd_screen
#define kbd_layout_reset     lx_kbd_layout_reset
#define kbd_next_layout      lx_kbd_next_layout
#define draw_keyboard        lx_draw_keyboard
#define draw_edit_line       lx_draw_edit_line
#define kbd_compute_geometry lx_kbd_compute_geometry
#define ts_keyposition       lx_ts_keyposition
#define ts_current_keys      lx_ts_current_keys
#define kbd_draw_reset       lx_kbd_draw_reset
#define draw_touch_key       lx_draw_touch_key
#define kbd_open_fonts       lx_kbd_open_fonts
#define docked_keys          lx_docked_keys
#define kbd_grid_neighbour   lx_kbd_grid_neighbour
#define kbd_insert_char      lx_kbd_insert_char
#define kbd_backspace        lx_kbd_backspace
#define kbd_clear_text       lx_kbd_clear_text
#define update_buffer        lx_update_buffer
#define enter_char           lx_enter_char
#define kbd_word_left        lx_kbd_word_left
#define kbd_word_right       lx_kbd_word_right
#define kbd_char_left        lx_kbd_char_left
#define kbd_char_right       lx_kbd_char_right

#ifdef __cplusplus
extern "C" {
#endif

enum {
    KBD_SLOTS = 4,        // layout slots; a file fills at most three
    KBD_FILE_LAYOUTS = 3, // sections read from one file
    KBD_KEYS = 64,        // room per key set; 60 are used
    KBD_USED_KEYS = 60,
    KBD_TS_MAX_KEYS = 84, // keys of one touch layout
    KBD_TS_MAX_ROWS = 7,
    KBD_TS_MAX_ROW_KEYS = 12,
};

// Special key codes of touch layouts.
enum { TSK_LANG = 1, TSK_SHIFT = 2, TSK_BS = 8, TSK_OK = 10, TSK_CANCEL = 27 };

// One touch key: code, column and width in units, row.
typedef struct TouchKey {
    uint16_t code;
    int16_t x;
    int16_t y;
    int16_t w;
} TouchKey;

// Both touch layouts of one layout slot, indexed by the shift state.
typedef struct TouchLayout {
    int count[2];
    TouchKey keys[2][KBD_TS_MAX_KEYS];
} TouchLayout;

// The layout tables that keyboard files fill.
typedef struct KbdLayouts {
    char klang[16];                           // keyboard file last loaded
    int nlangs;                               // layouts loaded, 1 to 3
    char lang[KBD_SLOTS][3];                  // layout tags
    uint16_t keydata[KBD_SLOTS][2][KBD_KEYS]; // [layout][shift][key]; TSK_BS for backspace
    int toparea;                              // some layout uses the two top rows
    TouchLayout tskeyboard[KBD_SLOTS];
    int tsrows;      // most rows of any touch layout
    int tscols;      // widest touch row, in units
    int clang;       // current layout
    int reloadkbd;   // a custom file was shown last
    char **kbd_list; // last EnumKeyboards result
} KbdLayouts;

extern KbdLayouts kbd;

// Selection areas of the key-navigated form.
enum {
    AREA_IDLE = 0,
    AREA_TEXT = 1,
    AREA_TOP = 2,
    AREA_LEFT = 3,
    AREA_MIDDLE = 4,
    AREA_RIGHT = 5,
    AREA_BOTTOM = 6,
    AREA_BUTTONS = 7,
};

// Buttons of the bar, also the command numbers of exec_cmd.
enum { CMD_SHIFT = 0, CMD_OK = 1, CMD_CANCEL = 2, CMD_LAYOUT = 3 };

// The open keyboard: editing state, geometry and what it saved.
typedef struct KbdScreen {
    int kbd_open;
    char *ctitle;
    KeyboardHandler cproc;
    char *rbuffer;
    char *savebuffer;
    uint16_t *cbuffer; // cmax + 2 characters
    int clen, cpos, cmax, cflags;
    int selectall;
    int cshift;
    int area, rx, ry;
    int wholekey;
    int use_ts;
    LxPopup popup; // the screen, handler and key timing under the keyboard
    int save_msgtop;
    Font *keyboard_font;
    Font *keyboard_tsfont;
    int tsx;
    int64_t t1;
    int ckey;
    int tsel; // touch key chosen with the reader's arrows, -1 when none

    // Geometry of the current opening.
    int eh, lh, dx, dy, dw, dh, ch, cw;
    int ex, ey, ew;
    int a1cx, a2cx, a3cx, acy;
    int barx, bary, barw;
    int buttonx, buttonw, buttonh;
} KbdScreen;

extern KbdScreen ks;

// Update modes of draw_keyboard.
enum { KBD_NO_UPDATE = 0, KBD_UPDATE_BW = 1, KBD_UPDATE_NORMAL = 2 };

// keyboard_layout.cpp
void kbd_layout_reset(void);
// Makes the next loaded layout current and saves its tag as the global
// configuration's "layout".
void kbd_next_layout(void);

// keyboard_draw.cpp
void draw_keyboard(int update);
void draw_edit_line(int alone);
void kbd_compute_geometry(void);
// The rectangle of touch key i of the current touch layout.
void ts_keyposition(int i, int *x, int *y, int *w, int *h);
// The current touch layout's key list and count.
const TouchKey *ts_current_keys(int *count);
void kbd_draw_reset(void);
// One touch key in the rectangle (x, y, w, h): its white face with cut
// corners and, centred, what code shows (a character, the layout tag, the
// image of a special key, nothing for 0).
void draw_touch_key(int x, int y, int w, int h, uint16_t code);
// Opens the two key fonts of the theme once; they are kept until reset.
void kbd_open_fonts(void);

// keyboard_docked.cpp: what a key of the docked keyboard does: types a
// character, sends a DK_ key, or works shift, the layout key or Ctrl.
enum { DOCK_CHAR, DOCK_SEND, DOCK_SHIFT, DOCK_LAYOUT, DOCK_CTRL };
typedef struct DockKey {
    int kind;
    int code; // the character of DOCK_CHAR, the DK_ key of DOCK_SEND
    int x, y, w, h;
} DockKey;
// The open docked keyboard's keys as laid out now, the terminal row first
// (count 0 when closed).
const DockKey *docked_keys(int *count);

// keyboard_grid.cpp: the key an arrow leads to from key from of a grid of
// count keys, listed row by row, left to right, whose rectangles rect
// gives: along the row with a wrap, or the nearest key of the row above or
// below (wrapping too). 0 for a from outside the grid, -1 for no keys.
typedef void (*KeyRectFn)(int i, int *x, int *y, int *w, int *h);
int kbd_grid_neighbour(int count, int from, int key, KeyRectFn rect);

// keyboard_edit.cpp
void kbd_insert_char(uint16_t c);
void kbd_backspace(void);
void kbd_clear_text(void);
void update_buffer(void);
void enter_char(void);
int kbd_word_left(int pos);
int kbd_word_right(int pos);
// The cursor position one character left or right of pos: a surrogate
// pair is stepped over whole.
int kbd_char_left(int pos);
int kbd_char_right(int pos);

#ifdef __cplusplus
}
#endif

#endif
