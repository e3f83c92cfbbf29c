// timeedit.cpp: the time editor: a popup box of six numeric fields (day,
// month, two-digit year, hour, minute, second) edited with keys and touch.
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

enum { FIELDS = 6, DAY = 0, MONTH = 1, YEAR = 2 };

// Font sizes to lay out by when a theme font could not be opened: those of
// the default fonts.
const int kHeaderFallback = 16;
const int kMenuFallback = 18;

// Days per month; February of a year divisible by 4 has 29 (the year field
// counts within 2000..2099, where that rule holds without exception).
const int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// The smallest value of each field: day and month count from 1.
const int VMIN[FIELDS] = {1, 1, 0, 0, 0, 0};
// The largest at opening; the day's is worked out again after every change.
const int VMAX_START[FIELDS] = {31, 12, 99, 23, 59, 59};
// The separator drawn after each field ("" for none: the date and the time
// stand apart).
const char *const SEPARATOR[FIELDS] = {"/", "/", "", ":", ":", ""};

struct TimeEdit {
    LxPopup popup; // open while the editor is; the screen, handler and key timing under it
    int v[FIELDS];
    int vmax[FIELDS];
    int pos;
    int dx, dy, dw, dh;
    int iw, iy, ih;
    TimeEditHandler chproc;
    int pressed, ppos;
};

TimeEdit te;

int timeedit_handler(int type, int par1, int par2);

int font_size(const Font *f, int fallback) { return f ? f->size : fallback; }

int field_x(int i) { return te.dx + te.iw / 2 + i * (te.iw + te.iw / 2) + 2; }

// The days of the month in the fields. A month just stepped past 1 or 12
// counts as the month it wraps to, which it becomes right after.
void days_of_month(void) {
    int month = te.v[MONTH] < 1 ? 12 : te.v[MONTH] > 12 ? 1 : te.v[MONTH];
    int year = ((te.v[YEAR] % 100) + 100) % 100;
    int days = DAYS[month - 1];
    if (month == 2 && year % 4 == 0)
        days = 29;
    te.vmax[DAY] = days;
}

void draw_time(void) {
    Canvas *prev = lx_draw_on_screen();
    FillArea(te.dx + 4, te.iy, te.dw - 8, te.ih, window_color);
    SetFont(menu_s_font, window_font ? window_font->color : 0);
    for (int i = 0; i < FIELDS; i++) {
        char text[16];
        snprintf(text, sizeof text, i == DAY ? " %2i" : " %02i", te.v[i]);
        int x = field_x(i);
        DrawString(x, te.iy, text);
        if (i == te.pos) {
            // A box with clipped corners.
            InvertArea(x + 1, te.iy, te.iw - 2, 1);
            InvertArea(x, te.iy + 1, te.iw, te.ih - 2);
            InvertArea(x + 1, te.iy + te.ih - 1, te.iw - 2, 1);
        }
        if (*SEPARATOR[i])
            DrawString(x + te.iw + te.iw / 4, te.iy, SEPARATOR[i]);
    }
    SetCanvas(prev);
}

void repaint_timeedit(int bw) {
    if (bw)
        PartialUpdateBW(te.dx, te.dy, te.dw + 4, te.dh + 4);
    else
        PartialUpdate(te.dx, te.dy, te.dw + 4, te.dh + 4);
}

void close_timeedit(void) { lx_popup_close(&te.popup, 1); }

// A popup below is closing: the editor goes as the back key takes it.
void dismiss_timeedit(LxPopup *) { close_timeedit(); }

// The fields as local time; mktime carries a day beyond the month's end
// into the next month and leaves daylight saving time to the system.
time_t fields_time(void) {
    struct tm t;
    memset(&t, 0, sizeof t);
    t.tm_mday = te.v[DAY];
    t.tm_mon = te.v[MONTH] - 1;
    t.tm_year = 100 + te.v[YEAR];
    t.tm_hour = te.v[3];
    t.tm_min = te.v[4];
    t.tm_sec = te.v[5];
    t.tm_isdst = -1;
    return mktime(&t);
}

void confirm(void) {
    TimeEditHandler proc = te.chproc;
    time_t t = fields_time();
    close_timeedit();
    if (proc)
        proc(t);
}

void redraw_fields(void) {
    if (!te.popup.open)
        return;
    draw_time();
    repaint_timeedit(1);
}

// The fields now, or once a flood of keys has been taken.
void show_fields(void) {
    if (!lx_redraw_later(redraw_fields))
        redraw_fields();
}

void change(int delta) {
    int i = te.pos;
    te.v[i] += delta;
    days_of_month();
    if (te.v[i] < VMIN[i])
        te.v[i] = te.vmax[i];
    else if (te.v[i] > te.vmax[i])
        te.v[i] = VMIN[i];
    show_fields();
}

void mark(int i) {
    te.pos = i;
    show_fields();
}

void timeedit_key(int key, int step) {
    int touch = QueryTouchpanel();
    switch (key) {
    case KC_LEFT: mark((te.pos + FIELDS - 1) % FIELDS); break;
    case KC_RIGHT: mark((te.pos + 1) % FIELDS); break;
    case KC_UP: change(step); break;
    case KC_DOWN: change(-step); break;
    case KC_PREV:
        if (touch)
            change(step);
        else
            close_timeedit();
        break;
    case KC_NEXT:
        if (touch)
            change(-step);
        else
            confirm();
        break;
    case KC_OK: confirm(); break;
    case KC_BACK: close_timeedit(); break;
    default: break;
    }
}

enum { AREA_OUTSIDE = -2, AREA_NONE = -1 };

// The field under a point, AREA_NONE inside the box but on no field, or
// AREA_OUTSIDE.
int pointer_field(int x, int y) {
    if (x < te.dx || x > te.dx + te.dw || y < te.dy || y > te.dy + te.dh)
        return AREA_OUTSIDE;
    if (y < te.iy || y > te.iy + te.ih)
        return AREA_NONE;
    int c = x - te.dx - te.iw / 2 - 2;
    int pitch = te.iw + te.iw / 2;
    if (c < 0 || c % pitch > te.iw || c / pitch >= FIELDS)
        return AREA_NONE;
    return c / pitch;
}

int timeedit_handler(int type, int par1, int par2) {
    if (!lx_popup_on_top(&te.popup))
        return 0;
    switch (type) {
    case EVT_KEYPRESS: timeedit_key(par1, 1); break;
    case EVT_KEYREPEAT: timeedit_key(par1, 10); break;
    case EVT_POINTERDOWN:
    case EVT_POINTERPAUSE: {
        int f = pointer_field(par1, par2);
        if (type == EVT_POINTERDOWN) {
            te.ppos = te.pos;
            te.pressed = f == te.pos;
        }
        if (f >= 0 && f != te.pos)
            mark(f);
        break;
    }
    case EVT_POINTERUP: {
        int f = pointer_field(par1, par2);
        if (f == AREA_OUTSIDE)
            SendEvent(GetEventHandler(), EVT_KEYPRESS, KC_BACK, 0);
        else if (te.pressed && f == te.ppos)
            SendEvent(GetEventHandler(), EVT_KEYPRESS, KC_OK, 0);
        te.pressed = 0;
        break;
    }
    default: break;
    }
    return 0;
}

} // namespace

extern "C" {

void OpenTimeEdit(const char *title, int x, int y, time_t t, TimeEditHandler hproc) {
    close_timeedit();
    int T = font_size(header_font, kHeaderFallback) * 5 / 4;
    int F = font_size(menu_s_font, kMenuFallback);
    SetFont(menu_s_font, -1);
    te.iw = StringWidth(" 99 ");
    if (te.iw <= 0)
        te.iw = 2 * F; // no font to measure with
    te.dw = 9 * te.iw + te.iw / 2 + 4;
    te.dh = 2 * F + T;
    int W = ScreenWidth(), H = ScreenHeight();
    if (x + te.dw + 4 >= W)
        x = W - te.dw - 4;
    if (y + te.dh + 4 >= H)
        y = H - te.dh - 4;
    // Moved in from the left and top edges too, so that the box is whole.
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    te.dx = x;
    te.dy = y;
    te.iy = y + T + 2 * F / 4;
    te.ih = F;

    struct tm lt;
    memset(&lt, 0, sizeof lt);
    localtime_r(&t, &lt);
    te.v[DAY] = lt.tm_mday;
    te.v[MONTH] = lt.tm_mon + 1;
    te.v[YEAR] = ((lt.tm_year + 1900) % 100 + 100) % 100;
    te.v[3] = lt.tm_hour;
    te.v[4] = lt.tm_min;
    te.v[5] = lt.tm_sec > 59 ? 59 : lt.tm_sec; // a leap second
    memcpy(te.vmax, VMAX_START, sizeof te.vmax);
    te.pos = 0;
    te.pressed = 0;
    te.chproc = hproc;

    lx_popup_open(&te.popup, LX_POPUP_TIME, x, y, te.dw + 4, te.dh + 4, timeedit_handler,
                  dismiss_timeedit);
    Canvas *prev = lx_draw_on_screen();
    DimArea(x + 4, y + 4, te.dw, te.dh, 0);
    FillArea(x, y + 1, te.dw, te.dh - 2, menu_n_color);
    DrawRect(x, y + 1, te.dw, te.dh - 2, header_color);
    DrawRect(x + 1, y, te.dw - 2, te.dh, header_color);
    FillArea(x, y + 1, te.dw, T, header_color);
    if (title && header_font) {
        // One line, cut with an ellipsis at the box's edge: a long title
        // must not reach the screen outside the saved area.
        SetFont(header_font, -1);
        DrawTextRect(x + 15, y + 2, te.dw - 20, 1, GetLangText(title), PLACE_LEFT | PLACE_ELLIPSIS);
    }
    SetCanvas(prev);
    draw_time();
    repaint_timeedit(0);
}

void lx_timeedit_reset(void) {
    lx_popup_discard(&te.popup);
    te = TimeEdit{};
}

} // extern "C"
