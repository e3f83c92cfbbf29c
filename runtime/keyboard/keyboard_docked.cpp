// keyboard_docked.cpp: the docked on-screen keyboard: a grid of keys kept
// open across the bottom of the screen that hands every key to the program
// as it is typed, with a row of the keys terminals need above the layout.
#include "keyboard_state.h"
#include "lx_pixels.h"
#include "graphics/graphics_internal.h"
#include "settings/settings_internal.h"
#include "keyboard/keyboard_internal.h"
#include "widgets/widgets_internal.h"

#include <string.h>

namespace {

const int kBackground = 0xAAAAAA; // as between the modal touch keys
const int kBlack = 0;
const int kKeyHeight = 40; // as the modal touch keys
const int kMinKeyHeight = 24;
const int kPad = 4; // grey above and below the keys
const int kMaxKeyWidth = 100;
const int kSmallLabelSize = 14;

// The row of terminal keys, the grid's first row: what each key does and
// its face, a text or an arrow (lx_drawsymbol's kinds 1 to 4); the last key
// hides the keyboard.
struct RowKey {
    int kind;
    int code;
    const char *label;
    int arrow;
};
const RowKey kTerminalRow[] = {
    {DOCK_SEND, DK_ESCAPE, "Esc", 0},    {DOCK_SEND, DK_TAB, "Tab", 0},
    {DOCK_CTRL, 0, "Ctrl", 0},           {DOCK_SEND, DK_LEFT, nullptr, 1},
    {DOCK_SEND, DK_UP, nullptr, 3},      {DOCK_SEND, DK_DOWN, nullptr, 4},
    {DOCK_SEND, DK_RIGHT, nullptr, 2},   {DOCK_SEND, DK_HOME, "Home", 0},
    {DOCK_SEND, DK_END, "End", 0},       {DOCK_SEND, DK_PAGEUP, "PgUp", 0},
    {DOCK_SEND, DK_PAGEDOWN, "PgDn", 0}, {DOCK_SEND, DK_CLOSE, nullptr, 0},
};
const int kTerminalKeys = (int)(sizeof kTerminalRow / sizeof kTerminalRow[0]);

// A layout without touch grid shows its key set's rows (11 columns; the
// 9-key rows of the three blocks centred), then a row of its own commands.
const int kKeySetColumns = 11;
const int kMaxKeys = kTerminalKeys + KBD_TS_MAX_KEYS + kKeySetColumns;

struct Docked {
    int open;
    DockedKeyHandler handler;
    int width, height; // the screen size the grid was laid out for
    int top;           // first row of the keyboard's area
    int layout, shift; // the layout slot and shift state the grid shows
    DockKey keys[kMaxKeys];
    int count;
    int ctrl;    // the sticky Ctrl is on
    int touch;   // keys are tapped (else chosen with the reader's keys)
    int sel;     // the chosen key of the key form
    int pressed; // the key under a pointer press, -1 when none
    int save_msgtop;
    // Keys drawn but not yet updated: the band is updated once the
    // program's handler has had the key, so that its echo comes first.
    int damaged, dx0, dy0, dx1, dy1;
    Font *small_font; // for labels too wide for the theme's font
};
Docked dock;

// ---- The grid ----

int touch_rows(int slot, int shift) {
    const TouchLayout &ts = kbd.tskeyboard[slot];
    int rows = 0;
    for (int i = 0; i < ts.count[shift]; i++)
        if (ts.keys[shift][i].y + 1 > rows)
            rows = ts.keys[shift][i].y + 1;
    return rows;
}

int keyset_rows(void) { return (kbd.toparea ? 6 : 4) + 1; }

// The most rows any layout of the file needs, so that the keyboard keeps
// its height when shift or the layout key changes the grid.
int layout_rows(void) {
    int most = 0;
    int n = kbd.nlangs > 0 ? kbd.nlangs : 1;
    for (int slot = 0; slot < n && slot < KBD_SLOTS; slot++)
        for (int shift = 0; shift < 2; shift++) {
            int rows = kbd.tskeyboard[slot].count[shift] > 0 ? touch_rows(slot, shift)
                                                             : keyset_rows();
            if (rows > most)
                most = rows;
        }
    return most;
}

void add_key(int kind, int code, int x, int y, int w, int h) {
    if (dock.count < kMaxKeys)
        dock.keys[dock.count++] = DockKey{kind, code, x, y, w, h};
}

// The width of one column of a grid of cols columns across the screen.
int column_width(int cols) {
    int u = (dock.width - 8) / (cols > 0 ? cols : 1);
    return u > kMaxKeyWidth ? kMaxKeyWidth : u;
}

// A key of a layout (touch code or key-set character) in the grid.
void add_layout_key(uint16_t code, int x, int y, int w, int h) {
    switch (code) {
    case TSK_LANG: add_key(DOCK_LAYOUT, 0, x, y, w, h); break;
    case TSK_SHIFT: add_key(DOCK_SHIFT, 0, x, y, w, h); break;
    case TSK_BS: add_key(DOCK_SEND, DK_BACKSPACE, x, y, w, h); break;
    case TSK_OK: add_key(DOCK_SEND, DK_ENTER, x, y, w, h); break;
    case TSK_CANCEL: add_key(DOCK_SEND, DK_CLOSE, x, y, w, h); break;
    case 0: add_key(DOCK_CHAR, ' ', x, y, w, h); break;
    default: add_key(DOCK_CHAR, code, x, y, w, h); break;
    }
}

void add_touch_grid(int y0, int kh) {
    const TouchLayout &ts = kbd.tskeyboard[dock.layout];
    int u = column_width(kbd.tscols);
    int x0 = (dock.width - kbd.tscols * u) / 2;
    for (int i = 0; i < ts.count[dock.shift]; i++) {
        const TouchKey &k = ts.keys[dock.shift][i];
        add_layout_key(k.code, x0 + k.x * u, y0 + k.y * kh, k.w * u, kh);
    }
}

void add_keyset_grid(int y0, int kh) {
    const uint16_t *keys = kbd.keydata[dock.layout][dock.shift];
    int u = column_width(kKeySetColumns);
    int x0 = (dock.width - kKeySetColumns * u) / 2;
    int y = y0;
    auto row = [&](int first, int n, int col) {
        for (int i = 0; i < n; i++) {
            add_layout_key(keys[first + i], x0 + (col + i) * u, y, u, kh);
        }
        y += kh;
    };
    if (kbd.toparea) {
        row(0, 11, 0);
        row(11, 11, 0);
    }
    for (int r = 0; r < 3; r++)
        row(22 + 9 * r, 9, 1);
    row(49, 11, 0);
    // The commands the touch grids have and key sets lack.
    add_key(DOCK_SHIFT, 0, x0, y, 2 * u, kh);
    add_key(DOCK_LAYOUT, 0, x0 + 2 * u, y, 2 * u, kh);
    add_key(DOCK_CHAR, ' ', x0 + 4 * u, y, 4 * u, kh);
    add_key(DOCK_SEND, DK_ENTER, x0 + 8 * u, y, 3 * u, kh);
}

// Lays the grid out for the screen's size and the current layout and shift.
void lay_out(void) {
    dock.width = ScreenWidth();
    dock.height = ScreenHeight();
    dock.layout = kbd.clang >= 0 && kbd.clang < KBD_SLOTS ? kbd.clang : 0;
    dock.touch = QueryTouchpanel();
    int rows = 1 + layout_rows();
    int kh = kKeyHeight;
    int room = dock.height / 2 - 2 * kPad - 1; // at most half the screen
    if (rows * kh > room)
        kh = room / rows;
    if (kh < kMinKeyHeight)
        kh = kMinKeyHeight;
    // The panel updates bands of whole 4-row groups: a top on such a row
    // keeps the keyboard's updates off the program's rows.
    dock.top = (dock.height - rows * kh - 2 * kPad - 1) & ~3;
    dock.count = 0;
    int y = dock.height - rows * kh - kPad;
    int u = column_width(kTerminalKeys);
    int x0 = (dock.width - kTerminalKeys * u) / 2;
    for (int i = 0; i < kTerminalKeys; i++)
        add_key(kTerminalRow[i].kind, kTerminalRow[i].code, x0 + i * u, y, u, kh);
    y += kh;
    if (kbd.tskeyboard[dock.layout].count[dock.shift] > 0)
        add_touch_grid(y, kh);
    else
        add_keyset_grid(y, kh);
    if (dock.sel >= dock.count)
        dock.sel = dock.count - 1;
    if (dock.pressed >= dock.count)
        dock.pressed = -1;
    // Messages appear above the keyboard.
    lxstate.keyboard.msgtop = dock.save_msgtop < dock.top ? dock.save_msgtop : dock.top;
}

// Lays out again when the screen turned or the modal keyboard changed the
// layout since the grid was made.
void follow_screen(void) {
    if (dock.width != ScreenWidth() || dock.height != ScreenHeight()) {
        // The turn set the messages' top back to the new screen's height.
        dock.save_msgtop = lxstate.keyboard.msgtop;
        lay_out();
    } else if (dock.layout != kbd.clang) {
        lay_out();
    }
}

int find_key(int x, int y) {
    for (int i = 0; i < dock.count; i++) {
        const DockKey &k = dock.keys[i];
        if (x >= k.x && x < k.x + k.w && y >= k.y && y < k.y + k.h)
            return i;
    }
    return -1;
}

// ---- Drawing ----

// Keyboard drawing goes to the screen, inside the keyboard's area, and
// leaves the program's canvas, clip and font as they were.
struct DrawScope {
    Canvas *canvas;
    Font *font;
    int color;
    int clip[4];
    DrawScope() {
        canvas = lx_draw_on_screen();
        font = lx_current_font();
        color = lx_current_color();
        Canvas *c = GetCanvas();
        clip[0] = c->clip_left;
        clip[1] = c->clip_top;
        clip[2] = c->clip_right;
        clip[3] = c->clip_bottom;
        SetClip(0, dock.top, dock.width, dock.height - dock.top);
    }
    ~DrawScope() {
        Canvas *c = GetCanvas();
        c->clip_left = clip[0];
        c->clip_top = clip[1];
        c->clip_right = clip[2];
        c->clip_bottom = clip[3];
        SetFont(font, color);
        SetCanvas(canvas);
    }
};

// The theme's font for the labels, or a smaller one of its face when one
// of them does not fit its key: the row keeps one size.
Font *label_font(int room) {
    if (!menu_s_font)
        return nullptr;
    SetFont(menu_s_font, kBlack);
    int fits = 1;
    for (const RowKey &r : kTerminalRow)
        if (r.label && StringWidth(r.label) > room)
            fits = 0;
    if (fits)
        return menu_s_font;
    if (!dock.small_font)
        dock.small_font = OpenFont(menu_s_font->name, kSmallLabelSize, 1);
    return dock.small_font ? dock.small_font : menu_s_font;
}

void draw_label(const DockKey &k, const char *label, int arrow) {
    int cx = k.x + k.w / 2, cy = k.y + k.h / 2;
    int s = (k.h / 3) | 1;
    if (label) {
        Font *f = label_font(k.w - 8);
        if (!f)
            return;
        SetFont(f, kBlack);
        DrawString(cx - StringWidth(label) / 2, cy - f->height / 2, label);
    } else if (arrow) {
        lx_drawsymbol(cx - s / 2, cy - s / 2, s, arrow, kBlack);
    } else if (k.kind == DOCK_SEND && k.code == DK_CLOSE) {
        // An arrow down onto a bar: the keyboard goes down.
        lx_drawsymbol(cx - s / 2, cy - s / 2 - 2, s, 4, kBlack);
        FillArea(cx - s / 2, cy + s / 2 + 1, s, 2, kBlack);
    }
}

void draw_key(int i) {
    const DockKey &k = dock.keys[i];
    FillArea(k.x, k.y, k.w, k.h, kBackground);
    uint16_t face = 0;
    if (k.kind == DOCK_CHAR)
        face = (uint16_t)k.code;
    else if (k.kind == DOCK_SHIFT)
        face = TSK_SHIFT;
    else if (k.kind == DOCK_LAYOUT)
        face = TSK_LANG;
    else if (k.kind == DOCK_SEND && k.code == DK_BACKSPACE)
        face = TSK_BS;
    else if (k.kind == DOCK_SEND && k.code == DK_ENTER)
        face = TSK_OK;
    draw_touch_key(k.x, k.y, k.w, k.h, face);
    if (i < kTerminalKeys)
        draw_label(k, kTerminalRow[i].label, kTerminalRow[i].arrow);
    else if (!face)
        draw_label(k, nullptr, 0);
    // A sticky key that is on has a thick frame.
    if ((k.kind == DOCK_CTRL && dock.ctrl) || (k.kind == DOCK_SHIFT && dock.shift)) {
        DrawRect(k.x + 4, k.y + 4, k.w - 8, k.h - 8, kBlack);
        DrawRect(k.x + 5, k.y + 5, k.w - 10, k.h - 10, kBlack);
    }
    if (!dock.touch && i == dock.sel)
        InvertArea(k.x + 2, k.y + 2, k.w - 4, k.h - 4);
    if (i == dock.pressed)
        InvertArea(k.x + 3, k.y + 3, k.w - 6, k.h - 6);
}

void damage(const DockKey &k) {
    if (!dock.damaged) {
        dock.dx0 = k.x;
        dock.dy0 = k.y;
        dock.dx1 = k.x + k.w;
        dock.dy1 = k.y + k.h;
        dock.damaged = 1;
        return;
    }
    dock.dx0 = k.x < dock.dx0 ? k.x : dock.dx0;
    dock.dy0 = k.y < dock.dy0 ? k.y : dock.dy0;
    dock.dx1 = k.x + k.w > dock.dx1 ? k.x + k.w : dock.dx1;
    dock.dy1 = k.y + k.h > dock.dy1 ? k.y + k.h : dock.dy1;
}

// Draws key i into the frame buffer; flush() shows it.
void redraw_key(int i) {
    if (i < 0 || i >= dock.count)
        return;
    DrawScope scope;
    draw_key(i);
    damage(dock.keys[i]);
}

// Updates the band of the keys drawn since the last update, black and white.
void flush(void) {
    if (!dock.damaged || !dock.open || dock.width != ScreenWidth() || dock.height != ScreenHeight())
        return;
    dock.damaged = 0;
    PartialUpdateBW(dock.dx0, dock.dy0, dock.dx1 - dock.dx0, dock.dy1 - dock.dy0);
}

void draw_all(void) {
    dock.damaged = 0;
    {
        DrawScope scope;
        FillArea(0, dock.top, dock.width, dock.height - dock.top, kBackground);
        DrawLine(0, dock.top, dock.width - 1, dock.top, header_color);
        for (int i = 0; i < dock.count; i++)
            draw_key(i);
    }
    PartialUpdate(0, dock.top, dock.width, dock.height - dock.top);
}

// ---- Keys ----

void close_docked(void) {
    if (!dock.open)
        return;
    int H = ScreenHeight();
    lxstate.keyboard.msgtop = dock.save_msgtop < H ? dock.save_msgtop : H;
    dock.open = 0;
    dock.handler = nullptr;
    dock.pressed = -1;
    dock.ctrl = 0;
    dock.damaged = 0;
}

// Hands a key to the program with the modifiers in force; a sticky Ctrl is
// used up by it. The keyboard is drawn before the handler runs, which may
// draw, update or close it.
void send(int key, const char *text) {
    int modifiers = dock.ctrl ? DK_CTRL : 0;
    if (dock.ctrl) {
        dock.ctrl = 0;
        for (int i = 0; i < dock.count; i++)
            if (dock.keys[i].kind == DOCK_CTRL)
                redraw_key(i);
    }
    DockedKeyHandler handler = dock.handler;
    if (key == DK_CLOSE)
        close_docked();
    if (handler)
        handler(key, text, modifiers);
}

void activate(int i) {
    if (i < 0 || i >= dock.count)
        return;
    DockKey k = dock.keys[i];
    switch (k.kind) {
    case DOCK_CHAR: {
        unsigned short s[2] = {(unsigned short)k.code, 0};
        char utf[8];
        if (ucs2utf(s, utf, sizeof utf) > 0)
            send(DK_TEXT, utf);
        break;
    }
    case DOCK_SEND: send(k.code, ""); break;
    case DOCK_CTRL:
        dock.ctrl = !dock.ctrl;
        redraw_key(i);
        break;
    case DOCK_SHIFT:
        dock.shift = !dock.shift;
        lay_out();
        draw_all();
        break;
    case DOCK_LAYOUT:
        kbd_next_layout();
        lay_out();
        draw_all();
        break;
    default: break;
    }
}

// Keys that a held OK types again: characters and the keys that send.
int repeats(int i) {
    return i >= 0 && i < dock.count &&
           (dock.keys[i].kind == DOCK_CHAR ||
            (dock.keys[i].kind == DOCK_SEND && dock.keys[i].code != DK_CLOSE));
}

void docked_rect(int i, int *x, int *y, int *w, int *h) {
    const DockKey &k = dock.keys[i];
    *x = k.x;
    *y = k.y;
    *w = k.w;
    *h = k.h;
}

// The reader's keys in the key form.
int on_key(int type, int key) {
    if (dock.touch)
        return 0;
    int press = type == EVT_KEYPRESS, repeat = type == EVT_KEYREPEAT;
    switch (key) {
    case KC_UP:
    case KC_DOWN:
    case KC_LEFT:
    case KC_RIGHT:
        if (press || repeat) {
            int from = dock.sel;
            dock.sel = kbd_grid_neighbour(dock.count, from, key, docked_rect);
            redraw_key(from);
            redraw_key(dock.sel);
            flush();
        }
        return 1;
    case KC_OK:
        if (press || (repeat && repeats(dock.sel))) {
            activate(dock.sel);
            flush();
        }
        return 1;
    case KC_BACK:
        if (press)
            send(DK_CLOSE, "");
        return 1;
    default: return 0;
    }
}

// Pointer events: a key acts when the press and the release are on it.
int on_pointer(int type, int x, int y) {
    int inside = y >= dock.top && y < dock.height;
    if (type == EVT_POINTERDOWN) {
        if (!inside)
            return 0;
        int previous = dock.pressed;
        dock.pressed = find_key(x, y);
        if (previous != dock.pressed)
            redraw_key(previous);
        redraw_key(dock.pressed);
        flush();
        return 1;
    }
    if (type == EVT_POINTERUP) {
        int was = dock.pressed;
        if (was < 0)
            return inside;
        dock.pressed = -1;
        redraw_key(was);
        if (inside && find_key(x, y) == was)
            activate(was);
        flush();
        return 1;
    }
    return inside || dock.pressed >= 0; // moves, holds and pauses of a press
}

} // namespace

extern "C" int OpenDockedKeyboard(DockedKeyHandler handler) {
    if (!handler || !lxstate.core.opened)
        return -1;
    kbd_open_fonts();
    if (kbd.reloadkbd)
        LoadKeyboard(kbd.klang);
    if (!dock.open) {
        dock.shift = 0;
        dock.ctrl = 0;
        dock.pressed = -1;
        dock.sel = -1;
        dock.save_msgtop = lxstate.keyboard.msgtop;
    }
    lay_out();
    if (dock.top < 0) {
        dock.open = 1; // so that closing puts the messages' top back
        close_docked();
        return -1;
    }
    if (dock.sel < 0)
        for (int i = 0; i < dock.count && dock.sel < 0; i++)
            if (dock.keys[i].kind == DOCK_CHAR)
                dock.sel = i;
    dock.handler = handler;
    dock.open = 1;
    draw_all();
    return dock.top;
}

extern "C" void CloseDockedKeyboard(void) { close_docked(); }

extern "C" int DockedKeyboardTop(void) {
    if (!dock.open)
        return -1;
    follow_screen();
    return dock.top;
}

extern "C" int DockedKeyboardEvent(int type, int par1, int par2) {
    if (!dock.open)
        return 0;
    follow_screen();
    switch (type) {
    case EVT_KEYPRESS:
    case EVT_KEYREPEAT:
    case EVT_KEYUP: return on_key(type, par1);
    case EVT_POINTERDOWN:
    case EVT_POINTERUP:
    case EVT_POINTERMOVE:
    case EVT_POINTERHELD:
    case EVT_POINTERPAUSE: return on_pointer(type, par1, par2);
    default: return 0;
    }
}

extern "C" void DrawDockedKeyboard(void) {
    if (!dock.open)
        return;
    lay_out();
    draw_all();
}

const DockKey *docked_keys(int *count) {
    *count = dock.open ? dock.count : 0;
    return dock.keys;
}

extern "C" void lx_docked_keyboard_reset(void) {
    CloseFont(dock.small_font);
    memset(&dock, 0, sizeof dock);
}
