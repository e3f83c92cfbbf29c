// config_editor.cpp: the configuration editor: the settings of a Config as a
// full-screen list of tall cells, each opening the editor that suits it
// (keyboard, menu of variants, time editor, font selector), nested pages.
#include "lx_internal.h"
#include "lx_pixels.h"
#include "core/core_internal.h"
#include "settings/settings_internal.h"
#include "widgets/widgets_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace {

enum {
    MAX_SHOWN = 256,   // list positions of one page
    LEVELS = 8,        // the top page and seven nested ones
    MIN_CELL = 55,     // cell content height without icons
    TEXT_BYTES = 256,  // the keyboard's text and the font keys
    MENU_ENTRIES = 16, // of the variants menu and each submenu
    MENU_ITEMS = 14,   // items of one box before "@More" takes the rest
    MENU_ARRAYS = 15,  // submenus one variants menu may make
    VALUE_BASE = 100,  // menu values are the variant's index plus this
    IPROC_DELAY = 100,

    TITLE_HINT_FLAGS = PLACE_LEFT | PLACE_BOTTOM | PLACE_ELLIPSIS | PLACE_RTL_MIRROR,
    // 0x010 is a bit of the line flags that the text layout does not use.
    HINT_FLAGS = PLACE_LEFT | 0x010 | PLACE_ELLIPSIS | PLACE_RTL_MIRROR,
    TITLE_FLAGS = PLACE_LEFT | PLACE_MIDDLE | PLACE_ELLIPSIS | PLACE_RTL_MIRROR,
    VALUE_FLAGS = PLACE_RIGHT | PLACE_MIDDLE | PLACE_RTL_MIRROR,
};

// The cells' fonts: bold title, italic hint, plain value.
const char *const kTitleFont = "LiberationSans-Bold";
const char *const kHintFont = "LiberationSans-Italic";
const char *const kValueFont = "LiberationSans";
const char *const kMore = "...";
const char *const kTimeFormat = "%d/%m/%y %H:%M:%S";

struct ConfigEditor {
    int open;
    Config *ccfg;
    const ConfigEditorItem *cce; // the page shown, in the current layout
    ConfigEditorItem *own;       // the editor's copy of a converted legacy page
    int cindex[MAX_SHOWN];
    int nitems;
    int maxw, maxh;
    const ConfigEditorItem *curce;
    int level;
    char *title_stack[LEVELS];
    const ConfigEditorItem *ce_stack[LEVELS]; // as given, converted again when shown
    int pos_stack[LEVELS];
    Font *font1, *font2, *font3;
    EventHandler prevhandler;
    int keytm1, keytm2;
    ConfigEditorHandler hproc;
    ConfigItemHandler iproc;
    const char *iproc_key; // the key the pending "iproc" timer reports
    int iproc_due;         // that timer is pending
    char keybuffer[TEXT_BYTES];
    MenuItem cmenu[MENU_ENTRIES];
    MenuItem *xmenu[MENU_ARRAYS + 1];
    int xcount;
};

ConfigEditor ce;

void empty_iproc(const char *) {}

int kind_of(const ConfigEditorItem *it) { return (int)(it->kind & CFG_KIND_MASK); }
int hidden(const ConfigEditorItem *it) { return (it->kind & CFG_HIDDEN) != 0; }

// A page in the current layout that stays valid while it is shown: a
// legacy page's conversion is copied, since the next conversion anywhere
// (another OpenConfig with a template) frees the converter's own list.
const ConfigEditorItem *page_list(const ConfigEditorItem *list) {
    const ConfigEditorItem *conv = check_ce_version(list);
    lx_free(ce.own);
    ce.own = nullptr;
    if (conv == list || !conv)
        return conv;
    size_t n = 0;
    while (conv[n].kind != CFG_END)
        n++;
    ce.own = (ConfigEditorItem *)lx_malloc((n + 1) * sizeof *ce.own);
    memcpy(ce.own, conv, (n + 1) * sizeof *ce.own);
    return ce.own;
}

// The shown items of a page given in either layout.
int count_shown(const ConfigEditorItem *list) {
    int n = 0;
    for (const ConfigEditorItem *it = check_ce_version(list); it && it->kind != CFG_END; it++)
        n += !hidden(it);
    return n;
}

// The stored value of a time setting: seconds since the epoch, read whole
// (past 2038 they no longer fit an int).
time_t read_time(const ConfigEditorItem *it) {
    const char *v = ReadString(ce.ccfg, it->name, nullptr);
    return v ? (time_t)strtoll(v, nullptr, 0) : 0;
}

const char *current_value(const ConfigEditorItem *it) {
    return ReadString(ce.ccfg, it->name, it->deflt ? it->deflt : "");
}

int variant_count(const ConfigEditorItem *it) {
    int n = 0;
    while (it->variants && it->variants[n])
        n++;
    return n;
}

// A variant as stored and shown: without the colon that puts it in a group.
const char *variant_text(const char *v) { return v[0] == ':' ? v + 1 : v; }

// What the cell shows on its right, by kind.
const char *value_text(const ConfigEditorItem *it, char *buf, size_t size) {
    switch (kind_of(it)) {
    case CFG_INDEX: {
        int n = variant_count(it);
        if (n == 0)
            return "";
        int i = ReadInt(ce.ccfg, it->name, atoi(it->deflt ? it->deflt : "0"));
        return variant_text(it->variants[i >= 0 && i < n ? i : 0]);
    }
    case CFG_TIME: {
        time_t t = read_time(it);
        struct tm lt;
        if (!localtime_r(&t, &lt))
            return "";
        strftime(buf, size, kTimeFormat, &lt);
        return buf;
    }
    case CFG_ACTION:
    case CFG_PAGE: return kMore;
    default: return current_value(it);
    }
}

int text_width(Font *f, const char *s) {
    if (!f || !s)
        return 0;
    SetFont(f, 0);
    return StringWidth(s);
}

void draw_cell(int cx, int y, int index, int current) {
    if (index < 0 || index >= ce.nitems)
        return;
    const ConfigEditorItem *it = &ce.cce[ce.cindex[index]];
    int W = ScreenWidth(), H = ce.maxh;
    int L = ce.maxw > 0 ? ce.maxw + 10 : 5;
    int R = W - L;
    bool rtl = IsRTL();
    if (rtl)
        L = 5; // the icons are on the right
    L += cx;
    int G = GetHardwareDepth() < 3 ? 0xAAAAAA : 0xDDDDDD;
    if (it->icon)
        DrawBitmap(rtl ? cx + W - it->icon->width - 5 : cx + 5, y + 2, it->icon);
    if (current) {
        DrawRect(L + 6, y, R - 17, H, 0);
        DrawRect(L + 4, y + 1, R - 13, H - 2, 0);
        DrawRect(L + 3, y + 2, R - 11, H - 4, 0);
        DrawRect(L + 2, y + 3, R - 9, H - 6, 0);
        DrawRect(L + 1, y + 4, R - 7, H - 8, 0);
        DrawRect(L, y + 6, R - 5, H - 12, 0);
    }
    DrawRect(L + 6, y + 2, R - 17, H - 4, G);
    FillArea(L + 4, y + 3, R - 13, H - 6, G);
    DrawRect(L + 3, y + 4, R - 11, H - 8, G);
    DrawRect(L + 2, y + 6, R - 9, H - 12, G);
    if (GetHardwareDepth() <= 2) {
        // Four greys only: the light grey of the body is a white dither.
        if (current) {
            DimArea(L + 6, y + 2, R - 17, H - 4, 0xFFFFFF);
            DimArea(L + 4, y + 3, R - 13, H - 6, 0xFFFFFF);
            DimArea(L + 3, y + 4, R - 11, H - 8, 0xFFFFFF);
            DimArea(L + 2, y + 6, R - 9, H - 12, 0xFFFFFF);
        } else {
            DimArea(L + 2, y + 2, R - 9, H - 4, 0xFFFFFF);
        }
    }

    int x = L + 10, w = R - 25;
    const char *title = GetLangText(it->text ? it->text : "");
    const char *hint = it->hint ? GetLangText(it->hint) : nullptr;
    if (hint) {
        SetFont(ce.font1, 0);
        DrawTextRect(x, y, w, H * 3 / 5, title, TITLE_HINT_FLAGS);
        SetFont(ce.font2, 0);
        DrawTextRect(x, y + H * 3 / 5 + H / 10, w, 1, hint, HINT_FLAGS);
    } else {
        SetFont(ce.font1, 0);
        DrawTextRect(x, y, w, H, title, TITLE_FLAGS);
    }
    int T = text_width(ce.font1, title);
    int th = text_width(ce.font2, hint);
    if (th > T)
        T = th;
    char buf[64];
    const char *value = GetLangText(value_text(it, buf, sizeof buf));
    int vx, vw;
    if (rtl) {
        vx = x;
        vw = W - x - T - 27;
    } else {
        vx = x + T + 7;
        vw = W - vx - 20;
    }
    if (vw > 0) {
        SetFont(ce.font3, 0);
        DrawTextRect(vx, y + 5, vw, H - 10, value, VALUE_FLAGS);
    }
}

void show_page(const char *title, const ConfigEditorItem *list, int pos);

void iproc_timer(void) {
    ce.iproc_due = 0;
    if (ce.iproc)
        ce.iproc(ce.iproc_key);
}

// After a change: the list draws itself again and the application hears of
// it a moment later, once the screen is back.
void update_and_call_iproc(void) {
    SendEvent(GetEventHandler(), EVT_SHOW, 0, 0);
    ce.iproc_key = ce.curce ? ce.curce->name : nullptr;
    ce.iproc_due = 1;
    SetHardTimer("iproc", iproc_timer, IPROC_DELAY);
}

void free_menus(void) {
    for (int i = 0; i < ce.xcount; i++)
        lx_free(ce.xmenu[i]);
    ce.xcount = 0;
}

void menu_selected(int value) {
    free_menus();
    const ConfigEditorItem *it = ce.curce;
    if (value < 0 || !ce.open || !it)
        return;
    int i = value - VALUE_BASE;
    if (i < 0 || i >= variant_count(it))
        return;
    if (kind_of(it) == CFG_CHOICE)
        WriteString(ce.ccfg, it->name, variant_text(it->variants[i]));
    else
        WriteInt(ce.ccfg, it->name, i);
    update_and_call_iproc();
}

MenuItem *new_menu_array(void) {
    MenuItem *a = (MenuItem *)lx_malloc(MENU_ENTRIES * sizeof(MenuItem));
    memset(a, 0, MENU_ENTRIES * sizeof(MenuItem));
    ce.xmenu[ce.xcount++] = a;
    return a;
}

int menu_count(const MenuItem *a) {
    int n = 0;
    while (a[n].kind != ITEM_END)
        n++;
    return n;
}

// The variants as a menu: a variant written with a leading ":" joins a
// submenu under the variant before it; a box that holds 14 items gets a
// "@More" submenu for the rest.
void open_itemmenu(const ConfigEditorItem *it, int x, int y, int index_mode) {
    free_menus();
    memset(ce.cmenu, 0, sizeof ce.cmenu);
    const char *cur = current_value(it);
    int preselect = index_mode
                        ? ReadInt(ce.ccfg, it->name, atoi(it->deflt ? it->deflt : "0")) + VALUE_BASE
                        : VALUE_BASE;
    MenuItem *level = ce.cmenu; // where plain variants go
    MenuItem *group = nullptr;  // where ":" variants go, inside a group
    int added = 0;
    for (int i = 0; it->variants && it->variants[i]; i++) {
        const char *v = it->variants[i];
        if (!*v || (v[0] == ':' && !v[1]))
            continue;
        MenuItem *target;
        if (v[0] == ':') {
            if (!group && menu_count(level) > 0) {
                if (ce.xcount >= MENU_ARRAYS)
                    break;
                MenuItem &parent = level[menu_count(level) - 1];
                parent.kind = ITEM_SUBMENU;
                parent.value = 0;
                parent.submenu = group = new_menu_array();
            }
            target = group ? group : level;
        } else {
            group = nullptr;
            target = level;
        }
        int n = menu_count(target);
        if (n >= MENU_ITEMS) {
            if (ce.xcount >= MENU_ARRAYS)
                break;
            MenuItem *more = new_menu_array();
            target[n] = MenuItem{ITEM_SUBMENU, 0, "@More", more};
            if (target == group)
                group = more;
            else
                level = more;
            target = more;
            n = 0;
        }
        const char *text = variant_text(v);
        target[n] = MenuItem{ITEM_ACTIVE, (short)(i + VALUE_BASE), GetLangText(text), nullptr};
        added++;
        if (!index_mode && strcmp(text, cur) == 0)
            preselect = i + VALUE_BASE;
    }
    if (added > 0)
        OpenMenu(ce.cmenu, preselect, x, y, menu_selected);
    else
        free_menus();
}

void text_entered(char *text) {
    if (!text || !ce.open || !ce.curce)
        return;
    WriteString(ce.ccfg, ce.curce->name, text);
    update_and_call_iproc();
}

void time_updated(time_t t) {
    if (!ce.open || !ce.curce)
        return;
    char buf[32];
    snprintf(buf, sizeof buf, "%lld", (long long)t);
    WriteString(ce.ccfg, ce.curce->name, buf);
    update_and_call_iproc();
}

void write_face(const char *key, const char *suffix, const char *value) {
    char name[TEXT_BYTES];
    snprintf(name, sizeof name, "%s%s", key, suffix);
    WriteString(ce.ccfg, name, value);
}

void font_selected(char *face, char *bold, char *italic, char *bolditalic) {
    if (!ce.open || !ce.curce || !ce.curce->name)
        return;
    const char *key = ce.curce->name;
    WriteString(ce.ccfg, key, face);
    write_face(key, ".b", bold);
    write_face(key, ".i", italic);
    write_face(key, ".bi", bolditalic);
    update_and_call_iproc();
}

void choose(int cy, int index) {
    if (index < 0 || index >= ce.nitems)
        return;
    const ConfigEditorItem *it = &ce.cce[ce.cindex[index]];
    ce.curce = it;
    int W = ScreenWidth();
    int P = (30 * (W - ce.maxw) - 300) / 100;
    int px = IsRTL() ? P + 20 : W - P + 20;
    int py = cy + ce.maxh / 2;
    const char *text = it->text ? it->text : "";
    switch (kind_of(it)) {
    case CFG_TEXT:
        snprintf(ce.keybuffer, sizeof ce.keybuffer, "%s", current_value(it));
        OpenKeyboard(text, ce.keybuffer, TEXT_BYTES - 1, 0, text_entered);
        break;
    case CFG_CHOICE: open_itemmenu(it, px, py, 0); break;
    case CFG_INDEX: open_itemmenu(it, px, py, 1); break;
    case CFG_TIME: OpenTimeEdit(text, px, py, read_time(it), time_updated); break;
    case CFG_FONT_WITH_SIZE: OpenFontSelector(text, current_value(it), 1, font_selected); break;
    case CFG_FONT: OpenFontSelector(text, current_value(it), 0, font_selected); break;
    case CFG_ACTION: ce.iproc(it->name); break;
    case CFG_PAGE:
        // Seven nested pages at most, and only a page that shows something.
        if (ce.level < LEVELS - 1 && count_shown(it->submenu) > 0) {
            ce.pos_stack[ce.level] = index;
            ce.level++;
            show_page(text, it->submenu, 0);
        }
        break;
    default: break;
    }
}

void close_fonts(void) {
    CloseFont(ce.font1);
    CloseFont(ce.font2);
    CloseFont(ce.font3);
    ce.font1 = ce.font2 = ce.font3 = nullptr;
}

void free_titles(void) {
    for (char *&t : ce.title_stack) {
        lx_free(t);
        t = nullptr;
    }
}

// Ends the editor: the Config is saved (it stays the application's), the
// handler of the opening comes back.
void finish(void) {
    // A change left to be told a moment later is told now, while its
    // Config is open and before the exit.
    if (ce.iproc_due) {
        ClearTimer(iproc_timer);
        iproc_timer();
    }
    SaveConfig(ce.ccfg);
    close_fonts();
    free_titles();
    free_menus();
    lx_free(ce.own);
    ce.own = nullptr;
    ce.open = 0;
    ConfigEditorHandler hproc = ce.hproc;
    lx_restoreeventhandler(ce.prevhandler, ce.keytm1, ce.keytm2);
    if (hproc)
        hproc();
}

void leave(void) {
    if (ce.level > 0) {
        lx_free(ce.title_stack[ce.level]);
        ce.title_stack[ce.level] = nullptr;
        ce.level--;
        show_page(ce.title_stack[ce.level], ce.ce_stack[ce.level], ce.pos_stack[ce.level]);
    } else {
        finish();
    }
}

int configedit_handler(int action, int x, int y, int index, int state) {
    if (!ce.open)
        return 0;
    switch (action) {
    case LIST_PAINT: draw_cell(x, y, index, state); break;
    case LIST_CHOOSE:
    case LIST_LONGPRESS: choose(y, index); break;
    case LIST_LEAVE: leave(); break;
    default: break;
    }
    return 0;
}

void show_page(const char *title, const ConfigEditorItem *list, int pos) {
    const ConfigEditorItem *page = page_list(list);
    if (!page)
        return;
    ce.cce = page;
    for (const ConfigEditorItem *it = page; it->kind != CFG_END; it++) {
        int k = kind_of(it);
        if (k != CFG_ACTION && k != CFG_PAGE && it->name && it->deflt &&
            !ReadString(ce.ccfg, it->name, nullptr))
            WriteString(ce.ccfg, it->name, it->deflt);
    }
    ce.nitems = 0;
    ce.maxw = 0;
    ce.maxh = MIN_CELL;
    for (int i = 0; page[i].kind != CFG_END && ce.nitems < MAX_SHOWN; i++) {
        if (hidden(&page[i]))
            continue;
        ce.cindex[ce.nitems++] = i;
        if (const Bitmap *icon = page[i].icon) {
            if (icon->width > ce.maxw)
                ce.maxw = icon->width;
            if (icon->height > ce.maxh)
                ce.maxh = icon->height;
        }
    }
    if (ce.nitems == 0)
        return;
    if (!ce.font1) {
        ce.font1 = OpenFont(kTitleFont, ce.maxh * 45 / 100, 1);
        ce.font2 = OpenFont(kHintFont, ce.maxh / 4, 1);
        ce.font3 = OpenFont(kValueFont, ce.maxh * 37 / 100, 1);
    }
    ce.maxh += 4;
    char *copy = lx_strdup(title ? title : ""); // title may be the entry it replaces
    lx_free(ce.title_stack[ce.level]);
    ce.title_stack[ce.level] = copy;
    ce.ce_stack[ce.level] = list;
    OpenList(ce.title_stack[ce.level], nullptr, ScreenWidth(), ce.maxh + 1, ce.nitems, pos,
             configedit_handler);
}

} // namespace

extern "C" {

void OpenConfigEditor(const char *title, Config *cfg, const ConfigEditorItem *items,
                      ConfigEditorHandler hproc, ConfigItemHandler iproc) {
    if (!cfg || count_shown(items) == 0)
        return;
    if (ce.open) {
        // A second editor replaces the first, whose settings are kept; the
        // handler to go back to stays the one from before the first.
        SaveConfig(ce.ccfg);
        close_fonts();
        free_titles();
        free_menus();
    } else {
        ce.prevhandler = GetEventHandler();
        ce.keytm1 = lxstate.core.repeat_delay;
        ce.keytm2 = lxstate.core.repeat_interval;
    }
    ce.open = 1;
    ce.ccfg = cfg;
    ce.hproc = hproc;
    ce.iproc = iproc ? iproc : empty_iproc;
    ce.curce = nullptr;
    ce.level = 0;
    lx_setsoftupdate();
    show_page(title, items, 0);
}

void lx_configedit_reset(void) {
    close_fonts();
    free_titles();
    free_menus();
    lx_free(ce.own);
    ClearTimer(iproc_timer);
    ce = ConfigEditor{};
}

} // extern "C"
