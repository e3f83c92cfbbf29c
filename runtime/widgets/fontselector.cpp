// fontselector.cpp: the font selector: a panel at the bottom of the screen
// with a column of faces, an optional column of sizes and a sample of the
// selected font, drawn once the user pauses.
#include "lx_internal.h"
#include "lx_pixels.h"
#include "graphics/graphics_internal.h"
#include "settings/settings_internal.h"
#include "widgets/widgets_internal.h"
#include "lx_popup.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

enum {
    STYLE_BOLD = 1,
    STYLE_ITALIC = 2,
    RESULT_BYTES = 128,
    PROBE_SIZE = 18, // faces are opened at this size to learn their style
    DEFAULT_SIZE = 18,
    SAMPLE_DELAY = 750,    // ms of quiet before the sample follows the selection
    SIZE_PAGE_DELAY = 500, // the same after a page jump in the size column
    // One line, left-aligned; 0x010 is a bit of the line flags that the text
    // layout does not use.
    LINE_FLAGS = PLACE_LEFT | 0x010,
    SAMPLE_FLAGS = PLACE_CENTRE | PLACE_MIDDLE,
};

enum { COL_FACES = 0, COL_SIZES = 1 };

// The sizes offered in the second column, in pixels.
const int SIZES[] = {10, 11, 12, 13, 14, 15, 16, 18, 20, 22,
                     24, 26, 28, 30, 32, 34, 38, 42, 46, 50};
const int SIZECOUNT = sizeof SIZES / sizeof SIZES[0];

// The face column is as wide as the longest name one expects to see.
const char *const kWidestFace = "Lucida Sans Unicode Italic  ";
const char *const kWidestSize = " 99 ";
// A style's mark after the family name: none, bold, italic, both.
const char *const STYLE_SUFFIX[4] = {"", " Bold", " Italic", " BI"};

const int kHeaderFallback = 16;
const int kMenuFallback = 18;
const int kBlack = 0, kWhite = 0xFFFFFF, kGrey = 0xAAAAAA;

struct FontSelector {
    LxPopup popup; // open while the selector is; the screen, handler and key timing under it
    char *ctitle;
    FontSelectHandler cproc;
    int wsize;
    char **facelist; // own copies of the names EnumFonts gave
    int facecount;
    char **realnames;
    unsigned char *flags;
    int cface, csize;
    int col;
    int dx, dy, dw, dh;
    int itemh, maxn, iy;
    int ftw, szw;
    int pressed, pcol, pface, psize;
};

FontSelector fs;

int fontselector_handler(int type, int par1, int par2);

int font_size(const Font *f, int fallback) { return f ? f->size : fallback; }

int count_of(int col) { return col == COL_FACES ? fs.facecount : SIZECOUNT; }
int &selection_of(int col) { return col == COL_FACES ? fs.cface : fs.csize; }
int size_x(void) { return fs.ftw + 25; }
int columns_height(void) { return fs.maxn * fs.itemh; }
int sample_left(void) { return fs.wsize ? size_x() + fs.szw + 15 : fs.ftw + 25; }

// One column: the page holding the selection, the selection on a bar (black
// while the column is active, grey otherwise), and its scroll bar.
void draw_column(int col, int x, int w) {
    int count = count_of(col), sel = selection_of(col);
    int first = sel / fs.maxn * fs.maxn;
    for (int i = 0; i < fs.maxn && first + i < count; i++) {
        int n = first + i, y = fs.iy + i * fs.itemh;
        char text[RESULT_BYTES + 16];
        if (col == COL_FACES)
            snprintf(text, sizeof text, "%s%s", fs.realnames[n], STYLE_SUFFIX[fs.flags[n] & 3]);
        else
            snprintf(text, sizeof text, "%i", SIZES[n]);
        if (n == sel) {
            bool active = fs.col == col;
            FillArea(x, y, w, fs.itemh, active ? kBlack : kGrey);
            SetFont(menu_s_font, active ? kWhite : kBlack);
        } else {
            SetFont(menu_n_font, kBlack);
        }
        DrawTextRect(x + 2, y + 2, w, 1, text, LINE_FLAGS);
    }
    lx_scrollbar(x + w + 2, fs.iy, 5, columns_height(), sel * 100 / count);
}

void draw_sample(void) {
    int left = sample_left();
    int w = fs.dw - 15 - left, h = columns_height();
    Font *f = OpenFont(fs.facelist[fs.cface], SIZES[fs.csize], 1);
    if (f) {
        SetFont(f, kBlack);
        DrawTextRect(left, fs.iy, w, h, GetLangText("@Font_example"), SAMPLE_FLAGS);
        CloseFont(f);
    } else {
        SetFont(window_font, -1);
        DrawTextRect(left, fs.iy, w, h, GetLangText("@Cant_load_font"), SAMPLE_FLAGS);
    }
}

// Mode 0 redraws the columns with a black-and-white update (a new
// selection), mode 1 the same with a normal update (a change of column),
// mode 2 the whole panel with the sample and a full update. Modes 0 and 1
// leave the sample standing: it changes only in mode 2.
void draw_fontselector(int mode) {
    Canvas *prev = lx_draw_on_screen();
    SetFont(menu_s_font, -1);
    fs.ftw = StringWidth(kWidestFace);
    if (fs.ftw > ScreenWidth() / 3)
        fs.ftw = ScreenWidth() / 3;
    fs.szw = StringWidth(kWidestSize);
    if (mode != 2) {
        int w = fs.wsize ? fs.ftw + fs.szw + 29 : fs.ftw + 15;
        FillArea(10, fs.iy, w, columns_height(), -1);
    } else {
        DimArea(fs.dx + 4, fs.dy + 4, fs.dw, fs.dh, 0);
        lx_windowframe(fs.dx, fs.dy, fs.dw, fs.dh, header_color, kWhite, fs.ctitle, 0);
    }
    draw_column(COL_FACES, 10, fs.ftw);
    if (fs.wsize)
        draw_column(COL_SIZES, size_x(), fs.szw);
    if (mode == 2)
        draw_sample();
    SetCanvas(prev);
    if (mode == 2)
        FullUpdate();
    else if (mode == 1)
        PartialUpdate(fs.dx, fs.dy, fs.dw, fs.dh);
    else
        PartialUpdateBW(fs.dx, fs.dy, fs.dw, fs.dh);
}

// The sample is owed while another popup lies over the selector: drawn
// then, it would cover that popup and be lost when it closes.
void draw_timer(void) {
    if (!fs.popup.open)
        return;
    if (lx_popup_on_top(&fs.popup))
        draw_fontselector(2);
    else
        SetHardTimer("DRAW_TIMER", draw_timer, SAMPLE_DELAY);
}

void redraw_columns(void) {
    if (fs.popup.open)
        draw_fontselector(0);
}

// After the selection changed: the columns now (or once a flood of keys has
// been taken), the sample once the user pauses.
void selection_changed(int delay) {
    if (!lx_redraw_later(redraw_columns))
        draw_fontselector(0);
    SetHardTimer("DRAW_TIMER", draw_timer, delay);
}

// The first face of the same family whose style is the given face's with
// bits added; the face itself when the family has none.
int lookup_font(int face, int bits) {
    int want = (fs.flags[face] | bits) & 3;
    for (int i = 0; i < fs.facecount; i++)
        if ((fs.flags[i] & 3) == want && strcmp(fs.realnames[i], fs.realnames[face]) == 0)
            return i;
    return face;
}

void free_faces(void) {
    for (int i = 0; i < fs.facecount; i++) {
        lx_free(fs.facelist[i]);
        lx_free(fs.realnames[i]);
    }
    lx_free(fs.facelist);
    lx_free(fs.realnames);
    lx_free(fs.flags);
    fs.facelist = fs.realnames = nullptr;
    fs.flags = nullptr;
    fs.facecount = 0;
}

void close_fontselector(void) {
    if (!fs.popup.open)
        return;
    ClearTimer(draw_timer);
    free_faces();
    lx_popup_close(&fs.popup, 1);
    lx_free(fs.ctitle);
    fs.ctitle = nullptr;
}

// A popup below is closing: the selector goes as the back key takes it.
void dismiss_fontselector(LxPopup *) { close_fontselector(); }

void result_name(char *out, int face) {
    if (fs.wsize)
        snprintf(out, RESULT_BYTES, "%s,%i", fs.facelist[face], SIZES[fs.csize]);
    else
        snprintf(out, RESULT_BYTES, "%s", fs.facelist[face]);
}

void choose(void) {
    char face[RESULT_BYTES], bold[RESULT_BYTES], italic[RESULT_BYTES], bolditalic[RESULT_BYTES];
    result_name(face, fs.cface);
    result_name(bold, lookup_font(fs.cface, STYLE_BOLD));
    result_name(italic, lookup_font(fs.cface, STYLE_ITALIC));
    result_name(bolditalic, lookup_font(fs.cface, STYLE_BOLD | STYLE_ITALIC));
    FontSelectHandler proc = fs.cproc;
    close_fontselector();
    if (proc)
        proc(face, bold, italic, bolditalic);
}

void select_in(int col, int n, int delay) {
    selection_of(col) = n;
    selection_changed(delay);
}

void fontselector_key(int key) {
    int count = count_of(fs.col), sel = selection_of(fs.col);
    switch (key) {
    case KC_UP: select_in(fs.col, (sel + count - 1) % count, SAMPLE_DELAY); break;
    case KC_DOWN: select_in(fs.col, (sel + 1) % count, SAMPLE_DELAY); break;
    case KC_RIGHT:
        if (fs.wsize && fs.col == COL_FACES) {
            fs.col = COL_SIZES;
            draw_fontselector(1);
        }
        break;
    case KC_LEFT:
        if (fs.col == COL_SIZES) {
            fs.col = COL_FACES;
            draw_fontselector(1);
        } else {
            close_fontselector();
        }
        break;
    case KC_PREV:
    case KC_BACK: close_fontselector(); break;
    case KC_OK:
    case KC_NEXT: choose(); break;
    default: break;
    }
}

enum {
    HIT_OUTSIDE = -2,
    HIT_NONE = -1,
    HIT_FACES = 0,
    HIT_FACE_BAR = 1,
    HIT_SIZES = 2,
    HIT_SIZE_BAR = 3,
};

int pointer_area(int x, int y) {
    if (y < fs.dy || y > fs.dy + fs.dh)
        return HIT_OUTSIDE;
    if (y < fs.iy || x <= 9)
        return HIT_NONE;
    int xr = x - 10;
    if (xr >= (fs.wsize ? fs.ftw + fs.szw + 30 : fs.ftw + 15))
        return HIT_NONE;
    if (xr < fs.ftw)
        return HIT_FACES;
    if (xr < fs.ftw + 15)
        return HIT_FACE_BAR;
    if (xr < fs.ftw + fs.szw + 15)
        return HIT_SIZES;
    return HIT_SIZE_BAR;
}

// The entry of the column under row y on the page shown, or -1.
int line_at(int col, int y) {
    int row = (y - fs.iy) / fs.itemh;
    int n = selection_of(col) / fs.maxn * fs.maxn + row;
    return row < fs.maxn && n < count_of(col) ? n : -1;
}

// A new selection redraws as a key's does, with the sample to follow (the
// full update then also shows the other column's grey bar); a mere change
// of column is shown at once in greys.
void touch_column(int col, int y) {
    int n = line_at(col, y);
    bool column_change = fs.col != col;
    fs.col = col;
    if (n >= 0 && n != selection_of(col))
        select_in(col, n, SAMPLE_DELAY);
    else if (column_change)
        draw_fontselector(1);
}

// A press on a scroll bar: above the thumb jumps to the last entry of the
// page before, below it to the first entry of the page after.
void touch_scrollbar(int col, int y) {
    int count = count_of(col), sel = selection_of(col);
    int thumb = (fs.itemh * fs.maxn - 24) * (sel * 100 / count) / 100 + fs.iy;
    int first = sel / fs.maxn * fs.maxn, n;
    if (y > thumb + 17) {
        n = first + fs.maxn;
        if (n > count - 1)
            n = count - 1;
    } else if (y < thumb + 7) {
        n = first - 1;
        if (n < 0)
            n = 0;
    } else {
        return;
    }
    if (n != sel)
        select_in(col, n, col == COL_SIZES ? SIZE_PAGE_DELAY : SAMPLE_DELAY);
}

void pointer_press(int type, int x, int y) {
    int area = pointer_area(x, y);
    int col = area == HIT_FACES || area == HIT_FACE_BAR ? COL_FACES : COL_SIZES;
    if (type == EVT_POINTERDOWN) {
        fs.pcol = col;
        fs.pface = fs.cface;
        fs.psize = fs.csize;
        fs.pressed = (area == HIT_FACES || area == HIT_SIZES) &&
                     line_at(col, y) == selection_of(col);
    }
    if (area == HIT_FACES || area == HIT_SIZES)
        touch_column(col, y);
    else if (area == HIT_FACE_BAR || area == HIT_SIZE_BAR)
        touch_scrollbar(col, y);
}

void pointer_release(int x, int y) {
    if (pointer_area(x, y) == HIT_OUTSIDE)
        SendEvent(GetEventHandler(), EVT_KEYPRESS, KC_BACK, 0);
    else if (fs.pressed && fs.col == fs.pcol && fs.cface == fs.pface && fs.csize == fs.psize)
        SendEvent(GetEventHandler(), EVT_KEYPRESS, KC_OK, 0);
    fs.pressed = 0;
}

int fontselector_handler(int type, int par1, int par2) {
    if (!lx_popup_on_top(&fs.popup))
        return 0;
    switch (type) {
    case EVT_KEYPRESS:
    case EVT_KEYREPEAT: fontselector_key(par1); break;
    case EVT_POINTERDOWN:
    case EVT_POINTERPAUSE: pointer_press(type, par1, par2); break;
    case EVT_POINTERUP: pointer_release(par1, par2); break;
    default: break;
    }
    return 0;
}

// Each face opened once to learn its family name and style.
void probe_faces(char **names) {
    int n = 0;
    while (names[n])
        n++;
    fs.facecount = n;
    fs.facelist = (char **)lx_malloc((size_t)n * sizeof(char *));
    fs.realnames = (char **)lx_malloc((size_t)n * sizeof(char *));
    fs.flags = (unsigned char *)lx_malloc((size_t)n);
    for (int i = 0; i < n; i++) {
        fs.facelist[i] = lx_strdup(names[i]);
        Font *f = OpenFont(names[i], PROBE_SIZE, 1);
        fs.realnames[i] = lx_strdup(f && f->family ? f->family : names[i]);
        fs.flags[i] = f ? (unsigned char)((f->bold ? STYLE_BOLD : 0) |
                                          (f->italic ? STYLE_ITALIC : 0))
                        : 0;
        CloseFont(f);
    }
}

// The face named in current ("name" or "name,size"), the last of equal
// names, and the first size at least the size asked for; a size above
// every offered one takes the largest.
void select_current(const char *current) {
    char name[RESULT_BYTES];
    snprintf(name, sizeof name, "%s", current ? current : "");
    int size = DEFAULT_SIZE;
    char *comma = strchr(name, ',');
    if (comma) {
        *comma = 0;
        size = atoi(comma + 1);
    }
    if (!fs.wsize)
        size = DEFAULT_SIZE;
    fs.cface = 0;
    for (int i = 0; i < fs.facecount; i++)
        if (strcasecmp(fs.facelist[i], name) == 0)
            fs.cface = i;
    fs.csize = SIZECOUNT - 1;
    for (int i = 0; i < SIZECOUNT; i++)
        if (SIZES[i] >= size) {
            fs.csize = i;
            break;
        }
    fs.col = COL_FACES;
}

} // namespace

extern "C" {

void OpenFontSelector(const char *title, const char *current, int withsize,
                      FontSelectHandler hproc) {
    if (fs.popup.open)
        close_fontselector();
    ShowHourglass();
    char **names = EnumFonts();
    if (!names || !names[0]) {
        HideHourglass();
        return;
    }
    fs.ctitle = lx_strdup(title ? title : "");
    fs.cproc = hproc;
    fs.wsize = withsize ? 1 : 0;
    probe_faces(names);
    select_current(current);

    int W = ScreenWidth(), H = ScreenHeight();
    int hsize = font_size(header_font, kHeaderFallback);
    fs.itemh = font_size(menu_n_font, kMenuFallback) + 4;
    fs.maxn = (H / 3 - hsize - 10) / fs.itemh;
    if (fs.maxn < 1)
        fs.maxn = 1;
    fs.dx = 0;
    fs.dw = W - 4;
    fs.dh = hsize + fs.maxn * fs.itemh + 10;
    fs.dy = H - fs.dh - 34;
    fs.iy = fs.dy + hsize + 6;

    HideHourglass();
    lx_popup_open(&fs.popup, LX_POPUP_FONTS, fs.dx, fs.dy, fs.dw + 4, fs.dh + 4,
                  fontselector_handler, dismiss_fontselector);
    fs.pressed = 0;
    draw_fontselector(2);
}

void lx_fontselector_reset(void) {
    free_faces();
    lx_popup_discard(&fs.popup);
    lx_free(fs.ctitle);
    fs = FontSelector{};
}

} // extern "C"
