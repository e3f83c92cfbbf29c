// list.cpp: full-screen lists: a grid of equal cells drawn by the caller
// under a title, with paging, page tabs, long presses and the pointer, and
// the dummy list that shows one text until the user leaves.
#include "lx_internal.h"
#include "lx_pixels.h"
#include "graphics/graphics_internal.h"
#include "settings/settings_internal.h"
#include "widgets/widgets_internal.h"
#include "lx_popup.h"

#include <stdlib.h>

#include <initializer_list>

namespace {

enum {
    HOLD_KEY_MS = 500,     // a held OK or page-forward key
    HOLD_POINTER_MS = 750, // a held pointer
    PAGE_JUMP = 5,         // held left and right keys stop at pages 4, 9, 14, ...
    TITLE_MARGIN = 10,
    GRID_TOP_MIN = 10,
    GRID_BOTTOM_GAP = 24, // between the grid and the status panel
};

const int kWhite = 0xFFFFFF;

struct List {
    char *ctitle;
    char *ctext;
    const Bitmap *cbkg; // the caller's, not owned
    int isdummy;
    int nitems;
    int pos;
    ListHandler handlerproc;
    int iw, ih;
    int sw, sh;
    int titleh;
    int listx, listy, listh;
    int nx, ny;
    int maxn;
    int npages;
    const Bitmap *button_back, *button_prev, *button_next; // loaded once
    int buttons_loaded;
    int cmenu_open;
    int softupdate;
};

List list;

int call(int action, int x, int y, int index, int state) {
    return list.handlerproc ? list.handlerproc(action, x, y, index, state) : 0;
}

void release_button(const Bitmap *b) {
    if (b && b != def_button_back && b != def_button_prev && b != def_button_next)
        free(const_cast<Bitmap *>(b));
}

void load_buttons(void) {
    if (list.buttons_loaded)
        return;
    list.buttons_loaded = 1;
    list.button_back = GetResource("BUTTON_BACK", def_button_back);
    list.button_prev = GetResource("BUTTON_PREV", def_button_prev);
    list.button_next = GetResource("BUTTON_NEXT", def_button_next);
}

int width_of(const Bitmap *b) { return b ? b->width : 0; }
int height_of(const Bitmap *b) { return b ? b->height : 0; }

// The translated text as a copy of the list's own.
char *translated_copy(const char *s) { return s ? lx_strdup(GetLangText(s)) : nullptr; }

void set_texts(const char *title, const char *text) {
    lx_free(list.ctitle);
    lx_free(list.ctext);
    list.ctitle = translated_copy(title);
    list.ctext = translated_copy(text);
}

void measure_screen(void) {
    list.sw = ScreenWidth();
    list.sh = ScreenHeight();
    list.titleh = list.ctitle ? title_height : 0;
}

int page_first(void) { return list.pos / list.maxn * list.maxn; }
int page_number(void) { return list.pos / list.maxn; }

// Columns run right to left in a right-to-left language.
int visual_column(int column) { return IsRTL() ? list.nx - 1 - column : column; }

// The corner of item i when it is on the page shown.
bool item_to_screen(int i, int *x, int *y) {
    *x = *y = 0;
    if (list.isdummy || list.maxn <= 0)
        return false;
    int first = page_first();
    if (i < first || i >= first + list.maxn)
        return false;
    int column = visual_column((i - first) % list.nx);
    int row = (i - first) / list.nx;
    *x = list.listx + column * list.iw;
    *y = list.listy + row * list.ih;
    return true;
}

// The callback for the current item, at its corner.
void call_current(int action) {
    int x, y;
    item_to_screen(list.pos, &x, &y);
    call(action, x, y, list.pos, 1);
}

// A key the list has no use for goes to the callback; its result becomes
// the list handler's, so that a key the callback takes skips the runtime's
// default action for it (the main menu on KC_MENU, the player, the volume).
int other_key(int type, int key) {
    int x, y;
    item_to_screen(list.pos, &x, &y);
    return call(LIST_KEY, x, y, key, type);
}

// Clears a cell to the background and lets the callback draw it; the top y
// of the cell, or 0 when the item is not on the page shown.
int paint_item(int i) {
    int x, y;
    if (!item_to_screen(i, &x, &y))
        return 0;
    if (list.cbkg)
        DrawBitmapArea(x, y, list.cbkg, x, y, list.iw, list.ih);
    else
        FillArea(x, y, list.iw, list.ih, kWhite);
    call(LIST_PAINT, x, y, i, i == list.pos);
    return y;
}

void draw_title(bool touch) {
    if (!list.ctitle || !title_font)
        return;
    SetFont(title_font, -1);
    const int flags = PLACE_CENTRE | PLACE_MIDDLE | PLACE_ELLIPSIS;
    if (touch && !list.isdummy) {
        int pw = width_of(list.button_prev), nw = width_of(list.button_next);
        DrawTextRect(pw + TITLE_MARGIN, 0, list.sw - pw - nw - 2 * TITLE_MARGIN, list.titleh,
                     list.ctitle, flags);
    } else {
        DrawTextRect(TITLE_MARGIN, 0, list.sw - 2 * TITLE_MARGIN, list.titleh, list.ctitle, flags);
    }
}

void finish_update(void) {
    if (list.softupdate) {
        list.softupdate = 0;
        SoftUpdate();
    } else {
        FullUpdate();
    }
}

void paint_list(void) {
    ClearScreen();
    if (list.cbkg)
        DrawBitmap(0, 0, list.cbkg);
    const bool touch = QueryTouchpanel() != 0;
    draw_title(touch);
    if (list.isdummy) {
        if (window_font && list.ctext) {
            SetFont(window_font, -1);
            // 0x010 is kept from the layout's flag word; it places nothing.
            DrawTextRect(20, list.titleh + 20, list.sw - 40, list.sh - list.titleh - 60, list.ctext,
                         PLACE_CENTRE | 0x010);
        }
        DrawPanel(nullptr, "", "", -1);
        finish_update();
        return;
    }
    const int page = page_number(), first = page_first();
    const bool last_page = page == list.npages - 1;
    if (touch) {
        DrawBitmap(0, 0, page == 0 ? list.button_back : list.button_prev);
        if (!last_page)
            DrawBitmap(list.sw - width_of(list.button_next), 0, list.button_next);
    }
    int kind = list.npages == 1 ? LIST_PAGE_ONLY
               : page == 0      ? LIST_PAGE_FIRST
               : last_page      ? LIST_PAGE_LAST
                                : LIST_PAGE_MIDDLE;
    call(LIST_BEGINPAGE, 0, 0, first, kind);
    if (list.softupdate) {
        // The frame is flashed clean first; the cells follow in one
        // whole-screen partial update.
        DrawTabs(nullptr, page, list.npages);
        FullUpdate();
    }
    for (int i = first; i < first + list.maxn && i < list.nitems; i++)
        paint_item(i);
    DrawTabs(nullptr, page, list.npages);
    call(LIST_ENDPAGE, 0, 0, first, kind);
    finish_update();
}

int clamp_index(int i) {
    if (i > list.nitems - 1)
        i = list.nitems - 1;
    return i < 0 ? 0 : i;
}

// Redraws the cells of the old and the new current item and updates the
// full-width band from the higher one's top to the lower one's bottom in
// black and white.
void update_items(int oldi, int newi) {
    oldi = clamp_index(oldi);
    newi = clamp_index(newi);
    int x, y0, y1;
    if (!item_to_screen(oldi, &x, &y0) || !item_to_screen(newi, &x, &y1))
        return;
    paint_item(oldi);
    if (newi != oldi)
        paint_item(newi);
    int top = y0 < y1 ? y0 : y1;
    int bottom = (y0 > y1 ? y0 : y1) + list.ih;
    PartialUpdateBW(0, top, list.sw, bottom - top);
}

// Makes i current: within the page only its band is updated, on another
// page the whole page is drawn again.
void move_to(int i) {
    i = clamp_index(i);
    if (i == list.pos)
        return;
    int oldi = list.pos;
    bool same_page = i / list.maxn == oldi / list.maxn;
    list.pos = i;
    // Under a flood of keys the page is drawn once they have been taken.
    if (lx_redraw_later(paint_list))
        return;
    if (same_page)
        update_items(oldi, i);
    else
        paint_list();
}

int list_handler(int type, int par1, int par2);

// The long press, for the item of the list shown: a list left for another
// handler (another page of the configuration editor is a new opening) has
// cleared it, and one covered by a popup ignores it.
void openmenu_timer(void) {
    if (GetEventHandler() != list_handler)
        return;
    list.cmenu_open = 1;
    call_current(LIST_LONGPRESS);
}

// The user leaves: a long press still to come belongs to what was left.
void leave(void) {
    ClearTimer(openmenu_timer);
    call_current(LIST_LEAVE);
}

// The page buttons stand where they are drawn in either direction: the left
// one leads back, the right one forward. Keys are read mirrored in a
// right-to-left language, so the buttons send them mirrored too.
void page_button(bool back) {
    int key = back == !IsRTL() ? KC_LEFT : KC_RIGHT;
    SendEvent(GetEventHandler(), EVT_KEYPRESS, key, 0);
}

// The item under a point of the grid, or -1.
int item_at(int x, int y) {
    if (y < list.titleh || x < list.listx || y < list.listy)
        return -1;
    int column = (x - list.listx) / list.iw;
    int row = (y - list.listy) / list.ih;
    if (column >= list.nx || row >= list.ny)
        return -1;
    int index = page_first() + row * list.nx + visual_column(column);
    return index < list.nitems ? index : -1;
}

void pointer_event(int type, int x, int y) {
    int item = item_at(x, y);
    call(LIST_POINTER, x, y, item, type);
    switch (type) {
    case EVT_POINTERDOWN:
        list.cmenu_open = 0;
        if (item >= 0 && item != list.pos)
            move_to(item);
        if (item >= 0)
            SetHardTimer("HOLD_OK", openmenu_timer, HOLD_POINTER_MS);
        break;
    case EVT_POINTERPAUSE:
        // As with a held key, a pause on the item pressed leaves its long
        // press as the press armed it (or as it fired): only a pause on
        // another item makes that one current and arms it anew.
        if (item >= 0 && item != list.pos) {
            list.cmenu_open = 0;
            move_to(item);
            SetHardTimer("HOLD_OK", openmenu_timer, HOLD_POINTER_MS);
        }
        break;
    case EVT_POINTERUP: {
        ClearTimer(openmenu_timer);
        // The buttons answer above the grid only: a cell's release is its own.
        bool top = y <= height_of(list.button_next) && y < list.listy;
        if (top && x <= width_of(list.button_prev))
            page_button(true);
        if (top && x >= list.sw - width_of(list.button_next))
            page_button(false);
        if (item >= 0 && item == list.pos)
            SendEvent(GetEventHandler(), EVT_KEYUP, KC_OK, 0);
        break;
    }
    default: break;
    }
}

void key_up(void) {
    int first = page_first(), rel = list.pos - first;
    int row = rel / list.nx, column = rel % list.nx;
    if (row > 0) {
        move_to(list.pos - list.nx);
        return;
    }
    // From the top row round to the lowest row of the column that holds an item.
    int r = list.ny - 1;
    while (r > 0 && first + r * list.nx + column >= list.nitems)
        r--;
    move_to(first + r * list.nx + column);
}

void key_down(void) {
    int first = page_first(), rel = list.pos - first;
    int row = rel / list.nx, column = rel % list.nx;
    if (row < list.ny - 1 && list.pos + list.nx < list.nitems)
        move_to(list.pos + list.nx);
    else
        move_to(first + column);
}

void show_page(int page) {
    list.pos = clamp_index(page * list.maxn);
    if (!lx_redraw_later(paint_list))
        paint_list();
}

void key_left(bool repeat) {
    int page = page_number(), column = (list.pos - page_first()) % list.nx;
    if (repeat) {
        if (page == 0)
            return;
        int p = page - 1;
        while (p > 0 && p % PAGE_JUMP != PAGE_JUMP - 1)
            p--;
        show_page(p);
        return;
    }
    if (column > 0)
        move_to(list.pos - 1);
    else if (page == 0)
        leave();
    else
        show_page(page - 1);
}

void key_right(bool repeat) {
    int page = page_number(), column = (list.pos - page_first()) % list.nx;
    int last = list.npages - 1;
    if (repeat) {
        if (page == last)
            return;
        int p = page + 1;
        while (p < last && p % PAGE_JUMP != PAGE_JUMP - 1)
            p++;
        show_page(p);
        return;
    }
    if (column < list.nx - 1) {
        if (list.pos + 1 < list.nitems)
            move_to(list.pos + 1);
    } else if (page < last) {
        show_page(page + 1);
    }
}

// The keys the list acts on itself (their releases too belong to it).
bool list_key(int key) {
    switch (key) {
    case KC_DEL:
    case KC_OK:
    case KC_NEXT:
    case KC_UP:
    case KC_DOWN:
    case KC_LEFT:
    case KC_RIGHT:
    case KC_PREV:
    case KC_BACK: return true;
    default: return false;
    }
}

// A key press or repeat; the callback's result for a key the list does not
// use, else 0.
int key_event(int type, int key) {
    if (!list_key(key))
        return other_key(type, key);
    const bool repeat = type == EVT_KEYREPEAT;
    if (IsRTL()) {
        if (key == KC_LEFT)
            key = KC_RIGHT;
        else if (key == KC_RIGHT)
            key = KC_LEFT;
    }
    switch (key) {
    case KC_DEL:
        if (!repeat)
            call_current(LIST_DELETE);
        break;
    case KC_OK:
    case KC_NEXT:
        // Repeats leave the long press armed by the press alone: arming it
        // again would fire it once more, and a release after that would
        // also choose the item.
        if (!repeat) {
            list.cmenu_open = 0;
            SetHardTimer("HOLD_OK", openmenu_timer, HOLD_KEY_MS);
        }
        break;
    case KC_UP: key_up(); break;
    case KC_DOWN: key_down(); break;
    case KC_LEFT: key_left(repeat); break;
    case KC_RIGHT: key_right(repeat); break;
    case KC_PREV:
    case KC_BACK: leave(); break;
    default: break;
    }
    return 0;
}

int list_handler(int type, int par1, int par2) {
    // An event queued for the list before another handler took its place
    // (a repaint asked just before the list was left) draws nothing.
    if (GetEventHandler() != list_handler)
        return 0;
    switch (type) {
    case EVT_SHOW: paint_list(); return 0;
    case EVT_ORIENTATION: call(LIST_ORIENTATION, 0, 0, par1, 0); return 0;
    default: break;
    }
    if (list.isdummy) {
        if (type == EVT_KEYPRESS || type == EVT_POINTERUP)
            call(LIST_LEAVE, 0, 0, 0, 1);
        return 0;
    }
    switch (type) {
    case EVT_POINTERUP:
    case EVT_POINTERDOWN:
    case EVT_POINTERMOVE:
    case EVT_POINTERHELD:
    case EVT_POINTERPAUSE: pointer_event(type, par1, par2); break;
    case EVT_KEYUP:
        if (par1 == KC_OK || par1 == KC_NEXT) {
            ClearTimer(openmenu_timer);
            if (!list.cmenu_open)
                call_current(LIST_CHOOSE);
            list.cmenu_open = 0;
        } else if (!list_key(par1)) {
            return other_key(type, par1);
        }
        break;
    case EVT_KEYPRESS:
    case EVT_KEYREPEAT: return key_event(type, par1);
    default: break;
    }
    return 0;
}

} // namespace

extern "C" {

void OpenList(const char *title, const Bitmap *background, int width, int height, int count,
              int current, ListHandler hproc) {
    // A cell without width or height would give a grid without slots.
    if (count <= 0 || width <= 0 || height <= 0)
        return;
    list.iw = width;
    list.ih = height;
    list.isdummy = 0;
    set_texts(title, nullptr);
    list.nitems = count;
    list.cbkg = background;
    list.pos = clamp_index(current);
    list.handlerproc = hproc;
    load_buttons();
    measure_screen();
    // On a touch device the page buttons stand in the title line: it is at
    // least as tall as they are, so that no cell lies under them.
    if (QueryTouchpanel()) {
        for (const Bitmap *b : {list.button_back, list.button_prev, list.button_next})
            if (list.titleh < height_of(b))
                list.titleh = height_of(b);
    }
    list.listx = 0;
    list.listy = list.titleh < GRID_TOP_MIN ? GRID_TOP_MIN : list.titleh;
    list.listh = list.sh - list.listy - PanelHeight() - GRID_BOTTOM_GAP;
    list.nx = list.sw / list.iw;
    list.ny = list.listh / list.ih;
    if (list.nx < 1)
        list.nx = 1;
    if (list.ny < 1)
        list.ny = 1;
    if (list.nx * list.iw < list.sw)
        list.listx = (list.sw - list.nx * list.iw) / 2;
    list.maxn = list.nx * list.ny;
    list.npages = (list.nitems - 1) / list.maxn + 1;
    list.cmenu_open = 0;
    ClearTimer(openmenu_timer);
    SetEventHandler(list_handler);
}

void OpenDummyList(const char *title, const Bitmap *background, const char *text,
                   ListHandler hproc) {
    list.isdummy = 1;
    set_texts(title, text);
    list.nitems = 0;
    list.pos = 0;
    list.cbkg = background;
    list.handlerproc = hproc;
    measure_screen();
    list.cmenu_open = 0;
    ClearTimer(openmenu_timer);
    SetEventHandler(list_handler);
}

int lx_setsoftupdate(void) {
    list.softupdate = 1;
    return 1;
}

void lx_list_reset(void) {
    lx_free(list.ctitle);
    lx_free(list.ctext);
    release_button(list.button_back);
    release_button(list.button_prev);
    release_button(list.button_next);
    list = List{};
}

} // extern "C"
