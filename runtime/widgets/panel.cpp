// panel.cpp: the status panel along the bottom edge (battery, clock, playing
// mark, the caller's icon and caption, a title with a progress bar or a row
// of page tabs) and its timed redraw.
#include "lx_internal.h"
#include "core/core_internal.h"
#include "graphics/graphics_internal.h"
#include "widgets/widgets_internal.h"
#include "lx_popup.h"

#include "hw.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace {

enum {
    TEXT_MAX = 128,     // caption and title, terminator included
    BATTERY_IMAGES = 6, // levels 0..5; the charging image follows them
    PANEL_W = 800,      // the built-in panel without a theme
    PANEL_H = 26,
    TAB_W = 68, // the built-in tabs
    TAB_H = 26,
    TAB_OVERLAP = 16,  // neighbouring tabs overlap by this much
    PERCENT_STEP = 17, // battery percent per image
    UPDATE_FIRST_MS = 240000,
    UPDATE_NEXT_MS = 120000,
};

const int kWhite = 0xFFFFFF;
const int kLightGrey = 0xAAAAAA;
const int kDarkGrey = 0x555555;
const int kBlack = 0;

// The "showclock" setting's values that change the clock's behaviour; any
// other value stops the timed redraw 4 minutes after the last drawing
// unless music plays or the battery charges.
enum { CLOCK_ALWAYS = 1, CLOCK_EVERY_2_MIN = 2, CLOCK_NEVER = 3 };

struct Panel {
    // Fetched from the theme the first time the panel is drawn or measured.
    int loaded;
    Bitmap *tab_panel;
    const Bitmap *batt_icons[BATTERY_IMAGES + 1];
    const Bitmap *playing_icon;
    Font *panel_font, *panel_t_font;
    int panel_cap_offset, panel_t_offset, panel_pb_offset, panel_pb_width;
    // Fetched the first time tabs are drawn.
    int tabs_loaded;
    Bitmap *tab_active, *tab_inactive;
    Font *tab_font_a, *tab_font_i;

    // The last drawing.
    int lwidth, rwidth;
    int clock_left;
    // What lx_update_panel redraws, and for which handler.
    int upd_set; // 0 until DrawPanel or DrawTabs ran
    EventHandler upd_e;
    int upd_tabs;
    const Bitmap *upd_icon; // the caller's, not owned
    char upd_text[TEXT_MAX];
    char upd_title[TEXT_MAX];
    int upd_percent;
    int upd_current, upd_total;
};

Panel panel;

// Images that may be the runtime's built-in ones, which are never freed.
bool builtin(const Bitmap *b) {
    static const Bitmap *const *const kBuiltin[] = {
        &def_playing,   &def_battery_0, &def_battery_1, &def_battery_2,
        &def_battery_3, &def_battery_4, &def_battery_5, &def_battery_c,
    };
    for (const Bitmap *const *p : kBuiltin)
        if (b == *p)
            return true;
    return false;
}

void release_image(const Bitmap *b) {
    if (b && !builtin(b))
        free(const_cast<Bitmap *>(b));
}

Bitmap *filled_bitmap(int w, int h, unsigned char byte) {
    Bitmap *b = NewBitmap(w, h);
    if (b)
        memset(b->data, byte, (size_t)b->height * b->scanline);
    return b;
}

void load_panel(void) {
    if (panel.loaded)
        return;
    panel.loaded = 1;
    panel.tab_panel = GetResource("panel", nullptr);
    if (!panel.tab_panel)
        panel.tab_panel = filled_bitmap(PANEL_W, PANEL_H, 0x55); // dark grey
    static const struct {
        const char *name;
        const Bitmap *const *deflt;
    } kBatteries[BATTERY_IMAGES + 1] = {
        {"batt_0", &def_battery_0}, {"batt_1", &def_battery_1}, {"batt_2", &def_battery_2},
        {"batt_3", &def_battery_3}, {"batt_4", &def_battery_4}, {"batt_5", &def_battery_5},
        {"batt_c", &def_battery_c},
    };
    for (int i = 0; i <= BATTERY_IMAGES; i++)
        panel.batt_icons[i] = GetResource(kBatteries[i].name, *kBatteries[i].deflt);
    panel.playing_icon = GetResource("icon_playing", def_playing);
    panel.panel_font = GetThemeFont("panel.caption.font", "default,14,0xffffff");
    panel.panel_cap_offset = GetThemeInt("panel.caption.offset", 0);
    panel.panel_t_font = GetThemeFont("panel.title.font", "default,12,0");
    panel.panel_t_offset = GetThemeInt("panel.title.offset", 0);
    panel.panel_pb_offset = GetThemeInt("panel.progressbar.offset", 0);
    panel.panel_pb_width = GetThemeInt("panel.progressbar.width", 4);
}

void load_tabs(void) {
    if (panel.tabs_loaded)
        return;
    panel.tabs_loaded = 1;
    panel.tab_active = GetResource("tab_active", nullptr);
    panel.tab_inactive = GetResource("tab_inactive", nullptr);
    if (!panel.tab_active || !panel.tab_inactive) {
        free(panel.tab_active);
        free(panel.tab_inactive);
        panel.tab_active = filled_bitmap(TAB_W, TAB_H, 0xFF);   // white
        panel.tab_inactive = filled_bitmap(TAB_W, TAB_H, 0xAA); // light grey
    }
    panel.tab_font_a = GetThemeFont("tab.caption.font.active", "defaultb,14,0");
    panel.tab_font_i = GetThemeFont("tab.caption.font.normal", "defaultb,14,0");
}

int panel_height(void) { return panel.tab_panel ? panel.tab_panel->height : 0; }
int image_w(const Bitmap *b) { return b ? b->width : 0; }

int text_width(Font *f, const char *s) {
    if (!f || !s || !*s)
        return 0;
    SetFont(f, -1);
    return StringWidth(s);
}

// The battery's image: a charge outside 0..100 from the device still picks
// one of the six levels.
const Bitmap *battery_image(void) {
    if (IsCharging())
        return panel.batt_icons[BATTERY_IMAGES];
    int i = GetBatteryPower() / PERCENT_STEP;
    if (i < 0)
        i = 0;
    if (i > BATTERY_IMAGES - 1)
        i = BATTERY_IMAGES - 1;
    return panel.batt_icons[i];
}

// Images sit centred on the panel's middle line.
void draw_centred(int x, const Bitmap *b) {
    if (!b)
        return;
    DrawBitmap(x, ScreenHeight() - panel_height() / 2 - b->height / 2, b);
}

// Texts of the panel stand on its bottom edge, lifted by the caption offset.
int caption_y(void) {
    int lh = panel.panel_font ? panel.panel_font->height : 0;
    return ScreenHeight() - lh - panel.panel_cap_offset;
}

void draw_caption_text(int x, const char *s, int color) {
    if (!panel.panel_font || !s || !*s)
        return;
    SetFont(panel.panel_font, color);
    DrawString(x, caption_y(), s);
}

void draw_progress(int mx, int mw, int percent) {
    if (percent > 100)
        percent = 100;
    int bottom = ScreenHeight() - panel.panel_pb_offset;
    int pb = panel.panel_pb_width;
    // A white bar with its corners cut, dotted light grey where not filled.
    FillArea(mx + 1, bottom - pb, mw - 2, pb, kWhite);
    FillArea(mx, bottom - pb + 1, mw, pb - 2, kWhite);
    for (int x = mx + 2; x < mx + mw - 2; x += 2)
        for (int y = bottom - 2; y > bottom - pb + 1; y -= 2)
            DrawPixel(x, y, kLightGrey);
    if (percent <= 0)
        return;
    int x0 = mx + 2;
    int x1 = x0 + percent * (mw - 4) / 100;
    FillArea(x0, bottom - pb + 1, x1 - x0, 1, kDarkGrey);
    for (int r = 1; r < pb - 2; r++)
        FillArea(x0, bottom - pb + 1 + r, x1 - x0, 1, kBlack);
}

void draw_title(int mx, int mw, const char *title, int percent) {
    Font *f = panel.panel_t_font;
    if (!f || !title || !*title)
        return;
    char suffix[32] = "";
    if (percent >= 0)
        snprintf(suffix, sizeof suffix, " - %i %%", percent);
    SetFont(f, -1);
    int sw = StringWidth(suffix);
    int tw = StringWidth(title);
    if (tw + sw > mw)
        tw = mw - sw < 0 ? 0 : mw - sw;
    int start = mx + (mw - tw - sw) / 2;
    int top = ScreenHeight() - panel_height();
    int h = panel_height() - panel.panel_t_offset;
    if (tw > 0)
        DrawTextRect(start, top, tw, h, title, PLACE_ELLIPSIS | PLACE_BOTTOM | PLACE_LEFT);
    if (sw > 0)
        DrawTextRect(start + tw, top, sw, h, suffix, PLACE_BOTTOM | PLACE_LEFT);
}

// The panel with battery and clock at one side, the caller's icon and
// caption at the other, and the title (with its progress bar) between.
int lx_drawpanel(const Bitmap *icon, const char *caption, const char *title, int percent,
                 int clock) {
    load_panel();
    const int W = ScreenWidth(), H = ScreenHeight(), PH = panel_height();
    DrawBitmap(0, H - PH, panel.tab_panel);

    const Bitmap *batt = battery_image();
    char time_text[16];
    time_t now = hw_gettime();
    struct tm tm;
    localtime_r(&now, &tm);
    snprintf(time_text, sizeof time_text, "%02i:%02i", tm.tm_hour, tm.tm_min);
    const int BW = image_w(batt), TW = text_width(panel.panel_font, time_text);
    const bool show_time = clock && lxstate.widgets.showclock != CLOCK_NEVER;

    panel.clock_left = GetThemeInt("panel.clockleft", 0) != 0;
    int &lwidth = panel.lwidth, &rwidth = panel.rwidth;
    if (panel.clock_left) {
        lwidth = BW + TW + 15;
        rwidth = 6;
        if (show_time)
            draw_caption_text(BW + 15, time_text, kWhite);
        draw_centred(5, batt);
    } else {
        lwidth = 6;
        rwidth = BW + TW + 15;
        if (show_time)
            draw_caption_text(W - rwidth, time_text, kWhite);
        draw_centred(W - BW - 10, batt);
    }

    if (IsPlayingMP3() && panel.playing_icon) {
        int pw = panel.playing_icon->width;
        if (panel.clock_left) {
            draw_centred(lwidth, panel.playing_icon);
            lwidth += pw;
        } else {
            draw_centred(W - rwidth - pw, panel.playing_icon);
            rwidth += pw;
        }
    }

    const int CW = text_width(panel.panel_font, caption);
    if (panel.clock_left) {
        lwidth += 15;
        if (icon) {
            draw_centred(W - rwidth - icon->width, icon);
            rwidth += icon->width + 6;
        }
        if (CW > 0) {
            draw_caption_text(W - rwidth - CW - 3, caption, -1);
            rwidth += CW + 18;
        }
    } else {
        rwidth += 15;
        if (icon) {
            draw_centred(lwidth, icon);
            lwidth += icon->width + 6;
        }
        if (CW > 0) {
            draw_caption_text(lwidth, caption, -1);
            lwidth += CW + 15;
        }
    }

    const int mx = lwidth, mw = W - lwidth - rwidth;
    if (percent >= 0 && mw > 9)
        draw_progress(mx, mw, percent);
    draw_title(mx, mw, title, percent);
    return PH;
}

// The tab row's geometry from the last drawing: first tab's x, step, the
// number of tabs that fit and the first index shown.
struct TabRow {
    int e, g, n, first;
};

TabRow tab_row(int current, int total) {
    TabRow r;
    r.e = panel.lwidth + 10;
    // A theme's tab narrower than the overlap still steps forward.
    r.g = image_w(panel.tab_active) - TAB_OVERLAP;
    if (r.g < 1)
        r.g = 1;
    r.n = (ScreenWidth() - r.e - panel.rwidth - 36) / r.g;
    if (r.n < 0)
        r.n = 0;
    r.first = current - r.n / 2;
    if (r.first + r.n > total)
        r.first = total - r.n;
    if (r.first < 0)
        r.first = 0;
    return r;
}

int tab_x(const TabRow &r, int p) { return r.e + (IsRTL() ? r.n - 1 - p : p) * r.g; }

void draw_tab(const TabRow &r, int index, bool active, const Rect &pos) {
    int x = tab_x(r, index - r.first);
    int y = ScreenHeight() - panel_height();
    DrawBitmap(x, y, active ? panel.tab_active : panel.tab_inactive);
    Font *f = active ? panel.tab_font_a : panel.tab_font_i;
    if (!f)
        return;
    char number[16];
    snprintf(number, sizeof number, "%i", index + 1);
    SetFont(f, -1);
    DrawTextRect(x + pos.x, y + pos.y, pos.w, pos.h, number, (int)pos.flags);
}

void lx_drawtabs(const Bitmap *icon, int current, int total, int clock) {
    lx_drawpanel(icon, nullptr, nullptr, -1, clock);
    load_tabs();
    Rect pos;
    GetThemeRect("tab.caption.position", &pos, 0, 0, TAB_W, 24, PLACE_CENTRE | PLACE_MIDDLE);
    TabRow r = tab_row(current, total);
    const int last = r.first + r.n - 1;
    // The tabs nearest the current one are drawn last and lie on top.
    for (int i = r.first; i < current && i <= last && i < total; i++)
        draw_tab(r, i, false, pos);
    for (int i = last < total - 1 ? last : total - 1; i > current && i >= r.first; i--)
        draw_tab(r, i, false, pos);
    if (current >= r.first && current <= last && current < total)
        draw_tab(r, current, true, pos);
}

void lx_panelupdate_timer(void);

void lx_schedule_panel_update(void) {
    int mode = lxstate.widgets.showclock;
    if (mode == CLOCK_ALWAYS || mode == CLOCK_NEVER)
        return;
    SetHardTimer("PANEL_UPDATE", lx_panelupdate_timer,
                 mode == CLOCK_EVERY_2_MIN ? UPDATE_NEXT_MS : UPDATE_FIRST_MS);
}

void lx_panelupdate_timer(void) {
    int clock = IsPlayingMP3() || IsCharging() || lxstate.widgets.showclock == CLOCK_EVERY_2_MIN;
    lx_update_panel(clock);
    if (clock)
        SetHardTimer("PANEL_UPDATE", lx_panelupdate_timer, UPDATE_NEXT_MS);
}

// Copies up to TEXT_MAX - 1 bytes; a cut never leaves half a UTF-8
// character at the end.
void copy_text(char *dst, const char *src) {
    snprintf(dst, TEXT_MAX, "%s", src ? src : "");
    size_t n = strlen(dst);
    if (!src || src[n] == 0)
        return;
    size_t lead = n;
    while (lead > 0 && ((unsigned char)dst[lead - 1] & 0xC0) == 0x80)
        lead--;
    if (lead == 0)
        return;
    unsigned char b = (unsigned char)dst[lead - 1];
    size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (n - (lead - 1) < need)
        dst[lead - 1] = 0;
}

} // namespace

extern "C" {

int DrawPanel(const Bitmap *icon, const char *caption, const char *title, int percent) {
    panel.upd_set = 1;
    panel.upd_e = GetEventHandler();
    panel.upd_tabs = 0;
    panel.upd_icon = icon;
    copy_text(panel.upd_text, caption);
    copy_text(panel.upd_title, title);
    utf_toupper(panel.upd_title);
    panel.upd_percent = percent;
    lx_schedule_panel_update();
    return lx_drawpanel(icon, panel.upd_text, panel.upd_title, percent, 1);
}

int DrawTabs(const Bitmap *icon, int current, int total) {
    panel.upd_set = 1;
    panel.upd_e = GetEventHandler();
    panel.upd_tabs = 1;
    panel.upd_icon = icon;
    panel.upd_text[0] = panel.upd_title[0] = 0;
    panel.upd_percent = -1;
    panel.upd_current = current;
    panel.upd_total = total;
    lx_schedule_panel_update();
    lx_drawtabs(icon, current, total, 1);
    return panel_height();
}

int PanelHeight(void) {
    load_panel();
    return panel_height();
}

int TabN(int x) {
    if (!panel.upd_set || !panel.upd_tabs || !panel.tabs_loaded)
        return -1;
    TabRow r = tab_row(panel.upd_current, panel.upd_total);
    if (x < r.e)
        return -1;
    int p = (x - r.e) / r.g;
    if (p >= r.n)
        return -1;
    if (IsRTL())
        p = r.n - 1 - p;
    int index = r.first + p;
    return index < panel.upd_total ? index : -1;
}

// The timed redraw draws on the screen, whatever canvas the program draws
// into, and only while the screen that drew the panel is the one shown: its
// handler has the input and no popup lies over it.
void lx_update_panel(int flag) {
    if (!panel.upd_set || GetEventHandler() != panel.upd_e || lx_popups_open(LX_POPUP_ANY))
        return;
    Canvas *prev = lx_draw_on_screen();
    if (panel.upd_tabs)
        lx_drawtabs(panel.upd_icon, panel.upd_current, panel.upd_total, flag);
    else
        lx_drawpanel(panel.upd_icon, panel.upd_text, panel.upd_title, panel.upd_percent, flag);
    SetCanvas(prev);
    int ph = panel_height();
    PartialUpdate(0, ScreenHeight() - ph, ScreenWidth(), ph);
}

void lx_panel_reset(void) {
    free(panel.tab_panel);
    for (const Bitmap *b : panel.batt_icons)
        release_image(b);
    release_image(panel.playing_icon);
    CloseFont(panel.panel_font);
    CloseFont(panel.panel_t_font);
    free(panel.tab_active);
    free(panel.tab_inactive);
    CloseFont(panel.tab_font_a);
    CloseFont(panel.tab_font_i);
    panel = Panel{};
}

} // extern "C"
