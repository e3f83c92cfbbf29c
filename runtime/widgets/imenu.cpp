// imenu.cpp: menus: framed boxes of lines drawn over the screen, nested up to
// five deep, laid out in pages with a scroll bar, driven by keys and touch.
#include "lx_internal.h"
#include "lx_pixels.h"
#include "graphics/graphics_internal.h"
#include "settings/settings_internal.h"
#include "widgets/widgets_internal.h"
#include "lx_popup.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

enum {
    MAX_MENUS = 5,
    CONTENT_ITEMS = 15, // the box is made as tall as the first 15 lines
    LINE_BUFFER = 120,  // a line's text is drawn from at most 119 bytes
    // One line, left-aligned (mirrored for right-to-left), with an ellipsis;
    // 0x010 is a bit of the line flags that the text layout does not use.
    LINE_FLAGS = PLACE_LEFT | 0x010 | PLACE_ELLIPSIS | PLACE_RTL_MIRROR,
    SCROLL_ZONE = 8, // the strip of the box that pages, in pixels
};

// Font sizes to lay out by when a theme font could not be opened: those of
// the default fonts.
const int kHeaderFallback = 16;
const int kMenuFallback = 18;

struct Menu {
    LxPopup popup; // the screen under the box and its shadow, handler, key timing
    MenuHandler hproc;
    int count;
    int selected;
    int page;     // the page shown
    int lastpage; // 0 when every line fits on one page
    int x, y, w, h;
    int hh, ih, sh; // header, item and separator heights
    int lm, rm;     // margins left and right of the text
    int16_t *top, *itempage, *kind, *value;
    const MenuItem **submenu;
    char **text; // translated copies
};

struct Menus {
    Menu M[MAX_MENUS];
    int level = -1;     // the top open menu, -1 when none
    Menu *cm = nullptr; // M[level]
    // The result handler of menus that a popup below them closed; it hears
    // -1 once that closing is over.
    MenuHandler dismissed = nullptr;
};

Menus menus;

int menu_handler(int type, int par1, int par2);

int font_size(const Font *f, int fallback) { return f ? f->size : fallback; }

int isactive(int kind) {
    return kind == ITEM_ACTIVE || kind == ITEM_SUBMENU || kind == ITEM_BULLET;
}

int item_height(const Menu *m, int kind) {
    switch (kind) {
    case ITEM_HEADER: return m->hh;
    case ITEM_ACTIVE:
    case ITEM_INACTIVE:
    case ITEM_SUBMENU:
    case ITEM_BULLET: return m->ih;
    case ITEM_SEPARATOR: return m->sh;
    default: return 0;
    }
}

const char *item_text(const MenuItem &it) {
    const char *t = it.text ? GetLangText(it.text) : nullptr;
    return t ? t : "";
}

// The line as drawn: at most 119 bytes, ended on a whole character, with
// control bytes shown as blanks.
void line_text(char *out, const char *text) {
    size_t n = strlen(text);
    if (n > LINE_BUFFER - 1) {
        n = LINE_BUFFER - 1;
        while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80)
            n--;
    }
    for (size_t i = 0; i < n; i++)
        out[i] = (unsigned char)text[i] < 32 ? ' ' : text[i];
    out[n] = 0;
}

int scrollbar_x(const Menu *m) { return IsRTL() ? m->x + 3 : m->x + m->w - 7; }

// Draws line i, highlighted or not; returns its height.
int draw_item(const Menu *m, int i, int highlighted) {
    char text[LINE_BUFFER];
    line_text(text, m->text[i]);
    int x = m->x, w = m->w, top = m->top[i], kind = m->kind[i];
    int tw = w - m->lm - m->rm - 2;
    bool rtl = IsRTL();
    switch (kind) {
    case ITEM_HEADER:
        FillArea(x, top, w, m->hh, header_color);
        SetFont(header_font, -1);
        DrawTextRect(rtl ? x + m->rm + 5 : x + m->lm + 5, top, tw, 1, text, LINE_FLAGS);
        return m->hh;
    case ITEM_ACTIVE:
    case ITEM_INACTIVE:
    case ITEM_SUBMENU:
    case ITEM_BULLET:
        FillArea(x + 2, top, w - 4, m->ih, menu_n_color);
        if (highlighted) {
            FillArea(x + 3, top + 1, w - 6, m->ih - 2, menu_s_color);
            SetFont(menu_s_font, -1);
        } else {
            SetFont(menu_n_font, kind == ITEM_INACTIVE ? menu_d_color : -1);
        }
        DrawTextRect(rtl ? x + m->rm + 2 : x + m->lm, top, tw, 1, text, LINE_FLAGS);
        if (kind == ITEM_SUBMENU) {
            if (rtl)
                DrawSymbol(x + m->lm, top, 1);
            else
                DrawSymbol(x + m->lm + tw, top, 2);
        } else if (kind == ITEM_BULLET) {
            DrawSymbol(rtl ? x + m->rm + tw + m->lm / 3 : x + m->lm / 3, top, 7);
        }
        return m->ih;
    case ITEM_SEPARATOR: {
        int mid = top + m->sh / 2;
        DrawLine(x + 5, mid - 1, x + w - 5, mid - 1, menu_n_font ? menu_n_font->color : 0);
        DrawLine(x + 5, mid, x + w - 5, mid, menu_d_color);
        return m->sh;
    }
    default: return 0;
    }
}

// A single line taller than the box the screen allows goes on a page of its
// own: with nothing to scroll to, the thumb stays at the top.
int scroll_percent(const Menu *m) { return m->count > 1 ? m->selected * 100 / (m->count - 1) : 0; }

void draw_scrollbar(const Menu *m) {
    if (m->lastpage != 0)
        lx_scrollbar(scrollbar_x(m), m->y + 4, 5, m->h - 8, scroll_percent(m));
}

// The box and its shadow, black-and-white or normally.
void update_screen(int bw) {
    const Menu *m = menus.cm;
    if (bw)
        PartialUpdateBW(m->x, m->y, m->w + 4, m->h + 4);
    else
        PartialUpdate(m->x, m->y, m->w + 4, m->h + 4);
}

void draw_menu(Menu *m) {
    Canvas *prev = lx_draw_on_screen();
    m->page = m->itempage[m->selected];
    DimArea(m->x + 4, m->y + 4, m->w, m->h, 0);
    FillArea(m->x, m->y + 1, m->w, m->h - 2, menu_n_color);
    // Two outlines, each one pixel short at the ends: the corners stay open.
    DrawRect(m->x, m->y + 1, m->w, m->h - 2, header_color);
    DrawRect(m->x + 1, m->y, m->w - 2, m->h, header_color);
    for (int i = 0; i < m->count; i++)
        if (m->itempage[i] == m->page)
            draw_item(m, i, i == m->selected);
    draw_scrollbar(m);
    if (lxstate.graphics.full_next)
        SoftUpdate();
    else
        update_screen(0);
    SetCanvas(prev);
}

// Within the page shown only the two lines and the scroll bar change: they
// are redrawn and the box goes to the panel in the fast black-and-white mode,
// which leaves the unchanged lines as they are. Another page is drawn whole.
void redraw_menu(void) {
    if (menus.cm)
        draw_menu(menus.cm);
}

void change_item(Menu *m, int n) {
    if (n == m->selected)
        return;
    int old = m->selected, old_page = m->page;
    m->selected = n;
    m->page = m->itempage[n];
    if (lx_redraw_later(redraw_menu))
        return;
    if (m->page != old_page) {
        draw_menu(m);
        return;
    }
    Canvas *prev = lx_draw_on_screen();
    draw_item(m, old, 0);
    draw_item(m, n, 1);
    draw_scrollbar(m);
    update_screen(1);
    SetCanvas(prev);
}

void free_menu(Menu *m) {
    lx_popup_discard(&m->popup);
    if (m->text)
        for (int i = 0; i < m->count; i++)
            lx_free(m->text[i]);
    lx_free(m->text);
    lx_free(m->top);
    lx_free(m->itempage);
    lx_free(m->kind);
    lx_free(m->value);
    lx_free(m->submenu);
    *m = Menu{};
}

void close_menu(int update) {
    Menu *m = menus.cm;
    if (!m)
        return;
    lx_popup_close(&m->popup, update);
    free_menu(m);
    menus.level--;
    menus.cm = menus.level >= 0 ? &menus.M[menus.level] : nullptr;
}

void tell_dismissed(void) {
    MenuHandler hproc = menus.dismissed;
    menus.dismissed = nullptr;
    if (hproc)
        hproc(-1);
}

// A popup below is closing: every menu closes with its box updated, and the
// result handler hears -1 once the screen under them all is back.
void dismiss_menu(LxPopup *) {
    if (!menus.cm)
        return;
    menus.dismissed = menus.cm->hproc;
    while (menus.level >= 0)
        close_menu(1);
    lx_popup_after(tell_dismissed);
}

// Chosen (a value) or left (-1): every menu closes before the handler hears
// of it; a handler that updates nothing gets the whole screen updated.
void finish(int value) {
    MenuHandler hproc = menus.cm->hproc;
    while (menus.level >= 0)
        close_menu(0);
    lxstate.graphics.full_next = 1;
    if (hproc)
        hproc(value);
    if (lxstate.graphics.full_next)
        PartialUpdate(0, 4, ScreenWidth(), ScreenHeight() - 4);
    lxstate.graphics.full_next = 0;
}

void open_submenu(const Menu *m) {
    int s = m->selected;
    if (m->kind[s] != ITEM_SUBMENU)
        return;
    // Right to left, the parent's left edge is the submenu's right edge.
    OpenMenu(m->submenu[s], 0, IsRTL() ? m->x : m->x + m->w - 4, m->top[s], m->hproc);
}

// The next selectable line up or down, wrapping; the selection stays when
// there is no other.
void move(Menu *m, int dir) {
    int i = m->selected;
    for (int k = 1; k < m->count; k++) {
        i = (i + dir + m->count) % m->count;
        if (isactive(m->kind[i])) {
            change_item(m, i);
            return;
        }
    }
}

void menu_key(Menu *m, int key) {
    if (IsRTL()) {
        if (key == KC_LEFT)
            key = KC_RIGHT;
        else if (key == KC_RIGHT)
            key = KC_LEFT;
    }
    switch (key) {
    case KC_UP: move(m, -1); break;
    case KC_DOWN: move(m, 1); break;
    case KC_OK:
    case KC_NEXT:
        if (m->kind[m->selected] == ITEM_SUBMENU)
            open_submenu(m);
        else
            finish(m->value[m->selected]);
        break;
    case KC_RIGHT: open_submenu(m); break;
    case KC_LEFT:
        if (menus.level > 0)
            close_menu(1);
        else
            finish(-1);
        break;
    case KC_BACK:
    case KC_PREV:
    case KC_POWER: finish(-1); break;
    default: break;
    }
}

enum { AREA_OUTSIDE = -1, AREA_ITEMS = 1, AREA_SCROLL = 2 };

int pointer_to_area(int p, int q) {
    const Menu *m = menus.cm;
    if (p < m->x || p > m->x + m->w || q < m->y || q > m->y + m->h)
        return AREA_OUTSIDE;
    if (m->lastpage > 0 && (IsRTL() ? p < m->x + SCROLL_ZONE : p > m->x + m->w - SCROLL_ZONE))
        return AREA_SCROLL;
    return AREA_ITEMS;
}

// The line of the page shown under row q: the lowest one starting at or
// above it; -1 above the page's first line.
int touched_item(const Menu *m, int q) {
    int found = -1;
    for (int i = 0; i < m->count; i++)
        if (m->itempage[i] == m->page && m->top[i] <= q)
            found = i;
    return found;
}

// The first selectable line from i onwards in direction dir, else the
// nearest one back from it.
int selectable_from(const Menu *m, int i, int dir) {
    for (int j = i; j >= 0 && j < m->count; j += dir)
        if (isactive(m->kind[j]))
            return j;
    for (int j = i - dir; j >= 0 && j < m->count; j -= dir)
        if (isactive(m->kind[j]))
            return j;
    return m->selected;
}

// A press above (dir -1) or below (+1) the thumb: the first line off the
// page shown, or the list's first or last line. A line that cannot be
// chosen (a header, a rule) hands the highlight on to the next one that can.
void jump_page(Menu *m, int dir) {
    int i = m->selected;
    while (i >= 0 && i < m->count && m->itempage[i] == m->page)
        i += dir;
    if (i < 0)
        i = 0;
    else if (i >= m->count)
        i = m->count - 1;
    i = selectable_from(m, i, dir);
    printf("pitem=%d cur=%d nitems=%d curtab=%d ytab=%d i=%d dir=%d\n", dir < 0 ? 1 : 2,
           m->selected, m->count, m->page, m->itempage[i], i, dir);
    fflush(stdout);
    change_item(m, i);
}

void menu_press(Menu *m, int p, int q) {
    int area = pointer_to_area(p, q);
    if (area == AREA_ITEMS) {
        int i = touched_item(m, q);
        if (i >= 0 && isactive(m->kind[i]) && i != m->selected)
            change_item(m, i);
    } else if (area == AREA_SCROLL && m->count > 1) {
        // The thumb where draw_scrollbar draws it.
        int thumb, length;
        lx_scrollbar_thumb(scrollbar_x(m), m->y + 4, 5, m->h - 8, scroll_percent(m), &thumb,
                           &length);
        if (q >= thumb + length)
            jump_page(m, 1);
        else if (q < thumb)
            jump_page(m, -1);
    }
}

// A release answers through the keys, so that the line the press highlighted
// is the one chosen.
void menu_release(const Menu *m, int p, int q) {
    int area = pointer_to_area(p, q);
    if (area == AREA_OUTSIDE) {
        SendEvent(GetEventHandler(), EVT_KEYPRESS, KC_BACK, 0);
    } else if (area == AREA_ITEMS) {
        int i = touched_item(m, q);
        if (i >= 0 && isactive(m->kind[i]))
            SendEvent(GetEventHandler(), EVT_KEYPRESS, KC_OK, 0);
    }
}

int menu_handler(int type, int par1, int par2) {
    Menu *m = menus.cm;
    if (!m || !lx_popup_on_top(&m->popup))
        return 0;
    switch (type) {
    case EVT_KEYPRESS:
    case EVT_KEYREPEAT: menu_key(m, par1); break;
    case EVT_POINTERDOWN:
    case EVT_POINTERPAUSE: menu_press(m, par1, par2); break;
    case EVT_POINTERUP: menu_release(m, par1, par2); break;
    default: break;
    }
    return 0;
}

// Places the lines in pages: a line that would reach below the box's inner
// bottom starts the next page, which leaves room for a header when the list
// has one above.
void layout_pages(Menu *m, const MenuItem *items) {
    int top = m->y + 2, page = 0, header_above = 0;
    for (int i = 0; i < m->count; i++) {
        const MenuItem &it = items[i];
        int height = item_height(m, it.kind);
        if (top + height > m->y + m->h - 2) {
            page++;
            top = m->y + 2 + (header_above ? m->hh : 0);
        }
        m->top[i] = (int16_t)top;
        m->itempage[i] = (int16_t)page;
        m->kind[i] = it.kind;
        m->value[i] = it.value;
        m->submenu[i] = it.kind == ITEM_SUBMENU ? it.submenu : nullptr;
        m->text[i] = lx_strdup(item_text(it));
        top += height;
        if (it.kind == ITEM_HEADER)
            header_above = 1;
    }
    m->lastpage = page;
}

} // namespace

extern "C" {

void OpenMenu(const MenuItem *items, int preselect, int x, int y, MenuHandler hproc) {
    if (menus.level >= MAX_MENUS - 1 || !items)
        return;
    Menu m{};
    int nsize = font_size(menu_n_font, kMenuFallback);
    m.hh = font_size(header_font, kHeaderFallback) * 5 / 4;
    m.ih = nsize * 5 / 4;
    m.sh = m.ih / 3 > 3 ? m.ih / 3 : 4;
    m.lm = nsize / 3;
    m.rm = m.ih * 2 / 3;

    int count = 0, widest = 0, content = 0, selected = 0;
    for (; items[count].kind != ITEM_END; count++) {
        const MenuItem &it = items[count];
        if (it.kind == ITEM_BULLET)
            m.lm = nsize;
        if (it.kind != ITEM_SEPARATOR) {
            SetFont(it.kind == ITEM_HEADER ? header_font : menu_s_font, -1);
            int tw = StringWidth(item_text(it));
            if (tw > widest)
                widest = tw;
        }
        if (count < CONTENT_ITEMS) {
            if (it.kind == ITEM_HEADER)
                content += m.hh;
            else if (it.kind != ITEM_SEPARATOR)
                content += m.ih;
            else if (count < CONTENT_ITEMS - 1)
                content += m.sh;
        }
        if (preselect != 0 && it.value == preselect)
            selected = count;
    }
    if (count == 0)
        return;
    if (!isactive(items[selected].kind)) {
        int i = selected + 1;
        while (i < count && !isactive(items[i].kind))
            i++;
        if (i == count) {
            i = selected - 1;
            while (i >= 0 && !isactive(items[i].kind))
                i--;
        }
        if (i < 0)
            return; // nothing to choose
        selected = i;
    }

    int W = ScreenWidth(), H = ScreenHeight();
    m.w = (widest + 2 * m.lm + m.rm + 7) & ~3;
    m.h = (content + 7) & ~3;
    if (x != -1 && IsRTL()) {
        x -= m.w; // x was the right edge
        if (x < 4)
            x = 4;
    }
    if (m.w > W - 20)
        m.w = W - 20;
    if (m.h > H - 20)
        m.h = H - 20;
    if (x == -1)
        x = (W - m.w) / 2;
    if (y == -1)
        y = (H - m.h) / 2;
    if (y <= 3)
        y = 4;
    if (x + m.w + 4 > W)
        x = W - m.w - 4;
    if (y + m.h > H)
        y = H - m.h - 4;
    m.x = x;
    m.y = y;
    m.count = count;
    m.selected = selected;
    m.hproc = hproc;

    size_t n = (size_t)count;
    m.top = (int16_t *)lx_malloc(n * sizeof(int16_t));
    m.itempage = (int16_t *)lx_malloc(n * sizeof(int16_t));
    m.kind = (int16_t *)lx_malloc(n * sizeof(int16_t));
    m.value = (int16_t *)lx_malloc(n * sizeof(int16_t));
    m.submenu = (const MenuItem **)lx_malloc(n * sizeof(MenuItem *));
    m.text = (char **)lx_malloc(n * sizeof(char *));
    layout_pages(&m, items);
    m.page = m.itempage[m.selected];

    menus.level++;
    menus.cm = &menus.M[menus.level];
    *menus.cm = m;
    lx_popup_open(&menus.cm->popup, LX_POPUP_MENU, x, y, m.w + 4, m.h + 4, menu_handler,
                  dismiss_menu);
    draw_menu(menus.cm);
}

void lx_menu_reset(void) {
    for (Menu &m : menus.M)
        free_menu(&m);
    menus = Menus{};
}

} // extern "C"
