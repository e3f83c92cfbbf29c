// keyboard_draw.cpp: the on-screen keyboard's geometry and drawing: the
// window, the text line with its cursor, the key areas, the button bar and
// the touch grid, with the built-in key images.
#include "keyboard_state.h"
#include "lx_pixels.h"
#include "settings/settings_internal.h"
#include "widgets/widgets_internal.h"
#include "text/text_internal.h"

#include <stdlib.h>
#include <string.h>

namespace {

const int kWhite = 0xFFFFFF;
const int kBlack = 0;
const int kTouchBackground = 0xAAAAAA;
const int kButtonBar = 0x555555;

// Built-in key images: '#' black, '+' dark grey, '.' transparent.
// clang-format off
const char *const kShiftArt[] = {
    ".......#.......",
    "......###......",
    ".....##.##.....",
    "....##...##....",
    "...##.....##...",
    "..##.......##..",
    ".#####...#####.",
    ".....#...#.....",
    ".....#...#.....",
    ".....#...#.....",
    ".....#####.....",
};
const char *const kBackspaceArt[] = {
    ".....##############",
    "....##............#",
    "...##...#.....#...#",
    "..##.....#...#....#",
    ".##.......#.#.....#",
    "##.........#......#",
    ".##.......#.#.....#",
    "..##.....#...#....#",
    "...##...#.....#...#",
    "....##............#",
    ".....##############",
};
const char *const kEnterArt[] = {
    "...............##",
    "...............##",
    "....#..........##",
    "...##..........##",
    "..###..........##",
    ".#################",
    "##################",
    ".#################",
    "..###.............",
    "...##.............",
    "....#.............",
};
const char *const kCancelArt[] = {
    "##.........##",
    "###.......###",
    ".###.....###.",
    "..###...###..",
    "...###.###...",
    "....#####....",
    ".....###.....",
    "....#####....",
    "...###.###...",
    "..###...###..",
    ".###.....###.",
    "###.......###",
    "##.........##",
};
// clang-format on

struct KeyImages {
    // The first pair serves the key-navigated form and the tsk_ ones the touch form. The arrow and
    // backspace art is built twice so that each pointer owns its own bitmap and kbd_draw_reset()
    // can free them one by one.
    Bitmap *keyboard_bs, *keyboard_arrow;
    Bitmap *tsk_arrow, *tsk_bs, *tsk_enter, *tsk_can;
};
KeyImages images;

// A masked 2-bit bitmap from rows of art.
Bitmap *art_bitmap(const char *const *rows, int h) {
    int w = (int)strlen(rows[0]);
    int scan = (w + 3) / 4, mscan = (w + 7) / 8;
    size_t size = sizeof(Bitmap) + (size_t)h * scan + (size_t)h * mscan;
    Bitmap *b = (Bitmap *)lx_malloc(size);
    memset(b, 0, size);
    b->width = (unsigned short)w;
    b->height = (unsigned short)h;
    b->depth = (short)(2 | 0x8000);
    b->scanline = (unsigned short)scan;
    unsigned char *mask = b->data + (size_t)h * scan;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            char c = rows[y][x];
            if (c == '.')
                continue;
            // Black is value 0 and leaves the pixel bits as they were, so the mask alone tells it
            // from a transparent pixel. For x = 5 a '+' sets 0x10 in pixel byte 1 of the row and
            // 0x04 in mask byte 0.
            int v = c == '+' ? 1 : 0;
            b->data[y * scan + x / 4] |= (unsigned char)(v << (6 - 2 * (x % 4)));
            mask[y * mscan + x / 8] |= (unsigned char)(0x80 >> (x % 8));
        }
    return b;
}

// Takes the row count from the array's size, so it works on the arrays themselves and not on a
// pointer to one.
#define ART(a) art_bitmap(a, (int)(sizeof(a) / sizeof(a[0])))

void load_images(void) {
    // The images are made together and cleared together, so one pointer stands for them all.
    if (images.keyboard_bs)
        return;
    images.keyboard_bs = ART(kBackspaceArt);
    images.keyboard_arrow = ART(kShiftArt);
    images.tsk_arrow = ART(kShiftArt);
    images.tsk_bs = ART(kBackspaceArt);
    images.tsk_enter = ART(kEnterArt);
    images.tsk_can = ART(kCancelArt);
}

int font_height(Font *f, int fallback) { return f ? f->height : fallback; }

// Draws one character with the current font: n codes, 1 or 2 (a surrogate
// pair).
void draw_codes(int x, int y, const uint16_t *codes, int n) {
    uint16_t s[3] = {codes[0], n > 1 ? codes[1] : (uint16_t)0, 0};
    char utf[8];
    ucs2utf(s, utf, sizeof utf);
    DrawString(x, y, utf);
}

void draw_char(int x, int y, uint16_t c) { draw_codes(x, y, &c, 1); }

// Whether codes (n of them) begin with a UTF-16 surrogate pair.
bool is_pair(const uint16_t *codes, int n) {
    return n >= 2 && codes[0] >= 0xD800 && codes[0] <= 0xDBFF && codes[1] >= 0xDC00 &&
           codes[1] <= 0xDFFF;
}

void draw_centred_bitmap(int x, int y, int w, int h, const Bitmap *b) {
    DrawBitmap(x + (w - b->width) / 2, y + (h - b->height) / 2, b);
}

// The font is set before StringWidth() measures with it. Without a font nothing is drawn.
void draw_centred_text(int x, int y, int w, int h, const char *text, Font *f) {
    if (!f)
        return;
    SetFont(f, kBlack);
    DrawString(x + (w - StringWidth(text)) / 2, y + (h - f->height) / 2, text);
}

// ---- Key-navigated form ----

// One key cell with its character; sel marks the selected key. A space key
// is its cell alone: the blanks that centre a short line are space keys too.
void draw_key(int x, int y, uint16_t c, int sel) {
    if (c == TSK_BS)
        draw_centred_bitmap(x, y, ks.cw, ks.ch, images.keyboard_bs);
    else if (c && c != ' ')
        draw_char(x + (ks.cw - CharWidth(c)) / 2, y + ks.ch / 5, c);
    if (sel) {
        InvertArea(x - 2, y, ks.cw + 4, ks.ch - 1);
        DrawRect(x - 1, y - 1, ks.cw + 2, ks.ch + 1, kBlack);
    }
}

// A row of n keys of the current key set from key position first.
void draw_key_row(int x, int y, int first, int n, int area, int ry) {
    const uint16_t *keys = kbd.keydata[kbd.clang][ks.cshift];
    for (int i = 0; i < n; i++)
        draw_key(x + i * ks.cw, y, keys[first + i], ks.area == area && ks.rx == i && ks.ry == ry);
}

// The white patch interrupts the separator line under the marker, so the lines must be drawn
// first. The symbol itself appears in the idle area alone, where the arrow keys jump to the region
// on that side.
void draw_marker(int cx, int cy, int kind) {
    FillArea(cx - 4, cy - 4, 9, 9, kWhite);
    if (ks.area == AREA_IDLE)
        lx_drawsymbol(cx - 3, cy - 3, 7, kind, kBlack);
}

void draw_separators(void) {
    // The horizontal lines run 4 pixels outside the three block rows, which reach one and a half
    // cells from the centre line. The vertical ones lie 2 cells from the middle, halfway across
    // the gaps between the blocks.
    int top = ks.acy - ks.ch - ks.ch / 2 - 4;
    int bottom = ks.acy + ks.ch + ks.ch / 2 + 4;
    int left = ks.a2cx - 2 * ks.cw, right = ks.a2cx + 2 * ks.cw;
    DrawLine(left, top, left, bottom, header_color);
    DrawLine(right, top, right, bottom, header_color);
    DrawLine(ks.ex, bottom, ks.ex + ks.ew, bottom, header_color);
    if (kbd.toparea)
        DrawLine(ks.ex, top, ks.ex + ks.ew, top, header_color);
    draw_marker(left, ks.acy, 1);
    draw_marker(right, ks.acy, 2);
    draw_marker(ks.a2cx, bottom, 4);
    if (kbd.toparea)
        draw_marker(ks.a2cx, top, 3);
}

void draw_keys(void) {
    if (!ks.keyboard_font)
        return;
    SetFont(ks.keyboard_font, kBlack);
    // Column 0 of the 11-wide rows lines up with the first column of the left block. The block
    // centres are 4 cells apart, which puts the blocks on columns 0 to 2, 4 to 6 and 8 to 10, the
    // grid that row_to_block() relies on.
    int x0 = ks.a1cx - 3 * ks.cw / 2;
    if (kbd.toparea) {
        draw_key_row(x0, ks.acy + ks.ch / 4 - 4 * ks.ch, 0, 11, AREA_TOP, 0);
        draw_key_row(x0, ks.acy + ks.ch / 4 - 3 * ks.ch, 11, 11, AREA_TOP, 1);
    }
    const int centres[3] = {ks.a1cx, ks.a2cx, ks.a3cx};
    // Tops of the block rows around the centre line; each is rounded on its
    // own, so with an odd cell height they are not exactly ch apart.
    const int row_tops[3] = {-3 * ks.ch / 2, -ks.ch / 2, ks.ch / 2};
    for (int b = 0; b < 3; b++) {
        int bx = centres[b] - 3 * ks.cw / 2;
        for (int r = 0; r < 3; r++)
            draw_key_row(bx, ks.acy + row_tops[r], 22 + 9 * r + 3 * b, 3, AREA_LEFT + b, r);
    }
    draw_key_row(x0, ks.acy + 2 * ks.ch - ks.ch / 4, 49, 11, AREA_BOTTOM, 0);
}

void draw_button(int x, int y, int w, int h, int index, const char *text, const Bitmap *image) {
    // The two overlapping fills leave out the four corner pixels, which keep the bar's colour and
    // make the corners look rounded.
    FillArea(x, y + 1, w, h - 2, kWhite);
    FillArea(x + 1, y, w - 2, h, kWhite);
    if (image)
        draw_centred_bitmap(x, y, w, h, image);
    else
        draw_centred_text(x, y, w, h, text, menu_s_font);
    if (ks.area == AREA_BUTTONS && ks.rx == index) {
        InvertArea(x + 2, y + 3, w - 4, h - 6);
        DrawRect(x + 3, y + 2, w - 6, h - 4, kBlack);
    }
}

void draw_button_bar(void) {
    int W = ScreenWidth();
    FillArea(ks.barx, ks.bary, ks.barw, ks.lh, kButtonBar);
    const char *ok = GetLangText("@OK");
    const char *cancel = GetLangText("@Cancel");
    int wC = 0, wL = 0;
    if (menu_s_font) {
        SetFont(menu_s_font, kBlack);
        wC = StringWidth(cancel);
        // Measured on the first language whichever is current, so the buttons keep their size and
        // place when the layout changes.
        wL = StringWidth(kbd.lang[0]);
    }
    int y = ks.bary + ks.lh / 4 - 2, h = ks.lh / 2 + 4;
    // The four buttons lie evenly about the middle with 10 pixels between them. With W = 600, wC =
    // 60 and wL = 20 they span 165 to 195, 205 to 295, 305 to 395 and 405 to 435. OK is given the
    // width of Cancel.
    draw_button(W / 2 - wC - wL - 55, y, wL + 10, h, CMD_SHIFT, nullptr, images.keyboard_arrow);
    draw_button(W / 2 - wC - 35, y, wC + 30, h, CMD_OK, ok, nullptr);
    draw_button(W / 2 + 5, y, wC + 30, h, CMD_CANCEL, cancel, nullptr);
    draw_button(W / 2 + wC + 45, y, wL + 10, h, CMD_LAYOUT, kbd.lang[kbd.clang], nullptr);
}

// ---- Touch form ----

void draw_touch_keys(void) {
    int top = ks.ey + ks.eh;
    FillArea(ks.dx + 1, top + 1, ks.dw - 2, ks.dy + ks.dh - 2 - top, kTouchBackground);
    DrawLine(ks.dx + 1, top, ks.dx + ks.dw - 2, top, header_color);
    int count = 0;
    const TouchKey *keys = ts_current_keys(&count);
    for (int i = 0; i < count; i++) {
        int x, y, w, h;
        ts_keyposition(i, &x, &y, &w, &h);
        draw_touch_key(x, y, w, h, keys[i].code);
        if (i == ks.tsel)
            InvertArea(x + 2, y + 2, w - 4, h - 4); // chosen with the arrows
    }
}

} // namespace

void draw_touch_key(int x, int y, int w, int h, uint16_t code) {
    load_images();
    FillArea(x + 2, y + 2, w - 4, h - 4, kWhite);
    DrawRect(x + 1, y + 2, w - 2, h - 4, kBlack);
    DrawRect(x + 2, y + 1, w - 4, h - 2, kBlack);
    int ix = x + 1, iy = y + 1, iw = w - 2, ih = h - 2;
    switch (code) {
    case 0: break; // the face alone
    case TSK_LANG: draw_centred_text(ix, iy, iw, ih, kbd.lang[kbd.clang], menu_s_font); break;
    case TSK_SHIFT: draw_centred_bitmap(ix, iy, iw, ih, images.tsk_arrow); break;
    case TSK_BS: draw_centred_bitmap(ix, iy, iw, ih, images.tsk_bs); break;
    case TSK_OK: draw_centred_bitmap(ix, iy, iw, ih, images.tsk_enter); break;
    case TSK_CANCEL: draw_centred_bitmap(ix, iy, iw, ih, images.tsk_can); break;
    default:
        if (!ks.keyboard_tsfont)
            break;
        SetFont(ks.keyboard_tsfont, kBlack);
        draw_char(ix + (iw - CharWidth(code)) / 2, iy + (ih - ks.keyboard_tsfont->height) / 2,
                  code);
        break;
    }
}

void kbd_open_fonts(void) {
    if (!ks.keyboard_font)
        ks.keyboard_font = GetThemeFont("keyboard.font", "#defaultb,24,0");
    if (!ks.keyboard_tsfont)
        ks.keyboard_tsfont = GetThemeFont("keyboard.font.ts", "#defaultb,24,0");
}

// Gives the keys for the current language and shift state. Drawing and hit testing both go through
// here, so an index from ts_find_key() stays good until the language or the shift changes.
const TouchKey *ts_current_keys(int *count) {
    const TouchLayout &ts = kbd.tskeyboard[kbd.clang];
    int shift = ks.cshift ? 1 : 0;
    *count = ts.count[shift];
    return ts.keys[shift];
}

// Turns a key's place in grid units into screen pixels. With cells 49 wide, a key at column 2 that
// is 2 units wide starts 98 pixels from ks.buttonx and is 98 wide. The index is not checked, so it
// must be below the count from ts_current_keys().
void ts_keyposition(int i, int *x, int *y, int *w, int *h) {
    int count = 0;
    const TouchKey *keys = ts_current_keys(&count);
    const TouchKey &k = keys[i];
    *x = ks.buttonx + k.x * ks.buttonw;
    *y = ks.ey + ks.eh + 4 + k.y * ks.buttonh;
    *w = k.w * ks.buttonw;
    *h = ks.buttonh;
}

// Works out the layout from the screen size, the font heights and the loaded key layout, from the
// bottom of the screen upwards. ks.dh has to be final before ks.dy, and the other vertical
// positions follow from ks.dy.
void kbd_compute_geometry(void) {
    int W = ScreenWidth(), H = ScreenHeight();
    int hm = font_height(menu_s_font, 20);
    int hh = font_height(header_font, 18);
    int hk = font_height(ks.keyboard_font, 27);
    ks.eh = 3 * hm / 2;
    ks.lh = 2 * hm;
    ks.dx = 0;
    // Leaves 4 pixels at the right for the shadow.
    ks.dw = W - 4;
    if (ks.use_ts) {
        // The 40 for each row must match ks.buttonh, set at the end.
        ks.dh = ks.eh + hh + 40 * kbd.tsrows + 16;
    } else {
        ks.ch = 3 * hk / 2;
        int wide = 20;
        if (ks.keyboard_font) {
            SetFont(ks.keyboard_font, kBlack);
            wide = 2 * CharWidth('W');
        }
        ks.cw = wide > ks.ch ? wide : ks.ch;
        ks.dh = ks.eh + hh + 7 * ks.ch + ks.lh + 4;
        // Takes off the two top rows and the quarter cell around them. This has to agree with
        // ks.acy below: for a cell height of 40 the window loses 80 + 10 = 90, and the centre line
        // moves up from 160 to 70 below the text line.
        if (!kbd.toparea)
            ks.dh -= 2 * ks.ch + ks.ch / 4;
    }
    ks.dy = H - ks.dh - 34;
    ks.ex = ks.dx + 10;
    ks.ey = ks.dy + hh + 7;
    ks.ew = ks.dw - 20;
    ks.a1cx = W / 2 - 4 * ks.cw;
    ks.a2cx = W / 2;
    ks.a3cx = W / 2 + 4 * ks.cw;
    ks.acy = kbd.toparea ? ks.ey + ks.eh + 4 * ks.ch
                         : ks.ey + ks.eh + ks.ch + ks.ch / 2 + ks.ch / 4;
    ks.barx = 2;
    ks.bary = ks.dy + ks.dh - ks.lh;
    ks.barw = W - 8;
    int cols = kbd.tscols > 0 ? kbd.tscols : 1;
    int u = (W - 12) / cols;
    ks.buttonx = (ks.dw - cols * u) / 2;
    ks.buttonw = u < 100 ? u : 100;
    ks.buttonh = 40;
}

void draw_edit_line(int alone) {
    if (alone)
        FillArea(ks.ex, ks.ey, ks.ew, ks.eh, kWhite);
    if (!menu_s_font || !ks.cbuffer) {
        if (alone)
            PartialUpdateBW(ks.ex, ks.ey, ks.ew, ks.eh);
        return;
    }
    SetFont(menu_s_font, kBlack);

    // Display order, with the cursor mapped to its place in it.
    const unsigned short *pos = ks.cbuffer + ks.cpos;
    unsigned short *vis = rtl_convert_l(ks.cbuffer, ks.clen, &pos, nullptr);
    int vcur = (int)(pos - vis);
    if (vcur < 0 || vcur > ks.clen)
        vcur = ks.clen;

    // Widths of the characters; a text wider than the line scrolls so that
    // the cursor stays in view.
    int *xs = (int *)lx_malloc(((size_t)ks.clen + 1) * sizeof(int));
    int x = 0;
    for (int i = 0; i < ks.clen; i++) {
        xs[i] = x;
        if (is_pair(vis + i, ks.clen - i)) {
            // A surrogate pair is one character; its second half is at its end.
            x += lx_stringwidth(vis + i, 2);
            xs[++i] = x;
        } else {
            x += CharWidth(vis[i]);
        }
    }
    xs[ks.clen] = x;
    int room = ks.ew - 6;
    int shift = 0;
    if (x > room) {
        shift = xs[vcur] - room;
        if (shift < 0)
            shift = 0;
    }
    int left = ks.ex + 2 - shift;

    // A tap on the text line puts the cursor at the nearer edge of the
    // character under it.
    if (ks.tsx > 0) {
        int v = ks.clen;
        for (int i = 0; i < ks.clen; i++) {
            int n = is_pair(vis + i, ks.clen - i) ? 2 : 1;
            int cx = left + xs[i], cw = xs[i + n] - xs[i];
            if (ks.tsx < cx + cw) {
                v = ks.tsx > cx + cw / 2 ? i + n : i;
                break;
            }
            i += n - 1;
        }
        int idx = v;
        unsigned short *back = rtl_convert_l(ks.cbuffer, ks.clen, nullptr, &idx);
        lx_free(back);
        if (idx < 0)
            idx = 0;
        if (idx > ks.clen)
            idx = ks.clen;
        ks.cpos = idx;
        vcur = v;
        ks.tsx = -1;
    }

    Canvas *c = GetCanvas();
    int cl = c->clip_left, cr = c->clip_right, ct = c->clip_top, cb = c->clip_bottom;
    SetClip(ks.ex, ks.ey, ks.ew, ks.eh);
    for (int i = 0; i < ks.clen; i++) {
        if (is_pair(vis + i, ks.clen - i)) {
            draw_codes(left + xs[i], ks.ey + ks.eh / 5, vis + i, 2);
            i++;
        } else {
            draw_char(left + xs[i], ks.ey + ks.eh / 5, vis[i]);
        }
    }
    int cx = left + xs[vcur];
    if (ks.selectall) {
        InvertArea(ks.ex, ks.ey + 2, left + xs[ks.clen] - ks.ex, ks.eh - 4);
    } else if (ks.area == AREA_TEXT || ks.use_ts) {
        InvertArea(cx - 1, ks.ey + 2, 2, ks.eh - 4);
    } else {
        DrawPixel(cx - 1, ks.ey + ks.eh - 2, kBlack);
        DrawLine(cx - 2, ks.ey + ks.eh - 1, cx, ks.ey + ks.eh - 1, kBlack);
    }
    c->clip_left = cl;
    c->clip_right = cr;
    c->clip_top = ct;
    c->clip_bottom = cb;
    lx_free(xs);
    lx_free(vis);
    if (alone)
        PartialUpdateBW(ks.ex, ks.ey, ks.ew, ks.eh);
}

// Paints from back to front: the shadow, the window over it, then the text line and the keys. The
// panel is updated once at the end, shadow included, and KBD_NO_UPDATE leaves that to the caller.
void draw_keyboard(int update) {
    load_images();
    DimArea(ks.dx + 4, ks.dy + 4, ks.dw, ks.dh, kBlack);
    lx_windowframe(ks.dx, ks.dy, ks.dw, ks.dh, header_color, kWhite, ks.ctitle, 0);
    draw_edit_line(0);
    if (ks.use_ts) {
        draw_touch_keys();
    } else {
        DrawLine(ks.ex, ks.ey + ks.eh, ks.ex + ks.ew, ks.ey + ks.eh, header_color);
        FillArea(ks.dx, ks.dy + ks.dh - 28, ks.dw, 28, header_color);
        draw_separators();
        draw_keys();
        draw_button_bar();
    }
    int x = ks.dx, y = ks.dy, w = ks.dw + 4, h = ks.dh + 4;
    if (update == KBD_UPDATE_BW)
        PartialUpdateBW(x, y, w, h);
    else if (update == KBD_UPDATE_NORMAL)
        PartialUpdate(x, y, w, h);
}

// The pointers are cleared after freeing so that load_images() builds the images again at the next
// drawing.
void kbd_draw_reset(void) {
    lx_free(images.keyboard_bs);
    lx_free(images.keyboard_arrow);
    lx_free(images.tsk_arrow);
    lx_free(images.tsk_bs);
    lx_free(images.tsk_enter);
    lx_free(images.tsk_can);
    images = KeyImages{};
}
