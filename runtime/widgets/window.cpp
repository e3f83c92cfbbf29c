// window.cpp: window decorations shared by the widgets: arrow symbols, the
// framed window with its title bar and close box, and the scroll bar.
#include "lx_internal.h"
#include "lx_pixels.h"
#include "settings/settings_internal.h"
#include "widgets/widgets_internal.h"

namespace {

const int kWhite = 0xFFFFFF;
const int kBlack = 0;

// Line height of the title bar's font (a usable size without a theme font).
int header_height(void) { return header_font ? header_font->height : 16; }

void draw_title(int x, int y, int w, const char *title) {
    if (!header_font)
        return;
    SetFont(header_font, -1);
    DrawTextRect(x + 6, y + 2, w - 12, 1, GetLangText(title), PLACE_RTL_MIRROR | PLACE_LEFT);
}

} // namespace

extern "C" void lx_drawsymbol(int x, int y, int size, int kind, int color) {
    int c = size - 1;
    if (c < 0)
        return;
    for (int f = 0; f <= c / 2; f++) {
        int g = c / 4 + f;
        switch (kind) {
        case 1: DrawLine(x + c - g, y + f, x + c - g, y + c - f, color); break;
        case 2: DrawLine(x + g, y + f, x + g, y + c - f, color); break;
        case 3: DrawLine(x + f, y + c - g, x + c - f, y + c - g, color); break;
        case 4: DrawLine(x + f, y + g, x + c - f, y + g, color); break;
        default: return;
        }
    }
}

extern "C" void lx_windowframe(int x, int y, int w, int h, int framecolor, int bgcolor,
                               const char *title, int closebox) {
    int hh = header_height();
    FillArea(x + 1, y + 1, w - 2, h - 2, bgcolor);
    // Two outlines, each one pixel short at the ends: the corners stay open.
    DrawRect(x, y + 1, w, h - 2, framecolor);
    DrawRect(x + 1, y, w - 2, h, framecolor);
    FillArea(x, y + 1, w, hh + 4, framecolor);
    if (title)
        draw_title(x, y, w, title);
    if (closebox != 1 && closebox != 2)
        return;
    int bx = IsRTL() ? x + 3 : x + w - hh - 2;
    FillArea(bx, y + 4, hh - 1, hh - 3, bgcolor);
    FillArea(bx + 1, y + 3, hh - 3, hh - 1, bgcolor);
    // The cross: two strokes, each three pixels thick.
    DrawLine(bx + 2, y + 5, bx + hh - 4, y + hh - 1, framecolor);
    DrawLine(bx + 3, y + 5, bx + hh - 4, y + hh - 2, framecolor);
    DrawLine(bx + 2, y + 6, bx + hh - 5, y + hh - 1, framecolor);
    DrawLine(bx + hh - 4, y + 5, bx + 2, y + hh - 1, framecolor);
    DrawLine(bx + hh - 5, y + 5, bx + 2, y + hh - 2, framecolor);
    DrawLine(bx + hh - 4, y + 6, bx + 3, y + hh - 1, framecolor);
    if (closebox == 2)
        InvertArea(bx + 1, y + 4, hh - 3, hh - 3);
}

namespace {

int clamp_percent(int percent) { return percent < 0 ? 0 : percent > 100 ? 100 : percent; }

} // namespace

extern "C" void lx_scrollbar_thumb(int x, int y, int w, int h, int percent, int *start,
                                   int *length) {
    percent = clamp_percent(percent);
    if (w > h) {
        *start = x + h + 2 + (w - 7 * h - 4) * percent / 100;
        *length = 5 * h;
    } else {
        *start = y + w + 2 + (h - 7 * w - 4) * percent / 100;
        *length = 5 * w;
    }
}

extern "C" void lx_scrollbar(int x, int y, int w, int h, int percent) {
    percent = clamp_percent(percent);
    int start, length;
    lx_scrollbar_thumb(x, y, w, h, percent, &start, &length);
    FillArea(x - 1, y - 1, w + 2, h + 2, kWhite);
    if (w > h) {
        for (int tx = x + h + 2; tx < x + w - h - 2; tx += 2)
            DrawLine(tx, y, tx, y + h - 1, kBlack);
        lx_drawsymbol(x, y, h, 1, kBlack);
        lx_drawsymbol(x + w - h, y, h, 2, kBlack);
        FillArea(start, y, length, h, kBlack);
    } else {
        for (int ty = y + w + 2; ty < y + h - w - 2; ty += 2)
            DrawLine(x, ty, x + w - 1, ty, kBlack);
        lx_drawsymbol(x, y, w, 3, kBlack);
        lx_drawsymbol(x, y + h - w, w, 4, kBlack);
        FillArea(x, start, w, length, kBlack);
    }
}
