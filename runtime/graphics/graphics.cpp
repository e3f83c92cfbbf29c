// graphics.cpp: the current canvas and the drawing primitives (pixels,
// filled, inverted and dimmed areas, lines, rectangles, the selection frame)
// and the landscape and 16-grey resource name variants.
#include "lx_internal.h"
#include "lx_pixels.h"
#include "graphics/graphics_internal.h"

#include "hw.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

struct GraphicsState {
    Canvas *screen; // the frame buffer, once the screen is open
    Canvas *canvas; // the current canvas: what drawing goes to
    char land[64];  // LAND's result
    char n4bpp[64]; // N4BPP's result
};

GraphicsState gfx;

// A clipped rectangle in canvas pixels, inclusive bounds.
struct Span {
    int x0, y0, x1, y1;
};

// The clip rectangle, also kept inside the canvas's memory: it is stored as
// the caller gave it, and the primitives must never write outside the canvas.
bool clip_bounds(const Canvas *c, Span *s) {
    if (!c || !c->pixels || (c->depth != 8 && c->depth != 24))
        return false;
    s->x0 = c->clip_left > 0 ? c->clip_left : 0;
    s->y0 = c->clip_top > 0 ? c->clip_top : 0;
    s->x1 = c->clip_right < c->width - 1 ? c->clip_right : c->width - 1;
    s->y1 = c->clip_bottom < c->height - 1 ? c->clip_bottom : c->height - 1;
    return s->x0 <= s->x1 && s->y0 <= s->y1;
}

// Intersects (x, y, w, h) with the clip rectangle; false when nothing is left.
bool clip_area(const Canvas *c, int x, int y, int w, int h, Span *s) {
    if (w <= 0 || h <= 0 || !clip_bounds(c, s))
        return false;
    int64_t x1 = (int64_t)x + w - 1, y1 = (int64_t)y + h - 1;
    if (x > s->x0)
        s->x0 = x;
    if (y > s->y0)
        s->y0 = y;
    if (x1 < s->x1)
        s->x1 = (int)x1;
    if (y1 < s->y1)
        s->y1 = (int)y1;
    return s->x0 <= s->x1 && s->y0 <= s->y1;
}

int to_int(int64_t v) { return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : (int)v; }

unsigned char *pixel_at(const Canvas *c, int x, int y) {
    return c->pixels + (size_t)y * c->scanline + (size_t)x * (c->depth / 8);
}

// The Bresenham walk of DrawLine along its major axis (a; the minor axis is
// b): it draws the points a1, a1 + sa, ... up to but not including a2. After
// k steps b has moved floor(k * db / da) times, so the walk starts directly
// at the first step inside the clip range [lo, hi] of the major axis and
// stops after its last one: a line of any length costs at most one step per
// pixel of the canvas. swap puts a and b back as x and y.
void walk_line(int a1, int b1, int a2, int b2, int lo, int hi, bool swap, int color) {
    int64_t da = llabs((int64_t)a2 - a1) + 1, db = llabs((int64_t)b2 - b1) + 1;
    int sa = a2 > a1 ? 1 : a2 < a1 ? -1 : 0;
    int sb = b2 > b1 ? 1 : b2 < b1 ? -1 : 0;
    int64_t steps = da - 1; // points drawn before the end point
    int64_t first, last;
    if (sa > 0) {
        first = (int64_t)lo - a1;
        last = (int64_t)hi - a1;
    } else {
        first = (int64_t)a1 - hi;
        last = (int64_t)a1 - lo;
    }
    if (first < 0)
        first = 0;
    if (last > steps - 1)
        last = steps - 1;
    if (first > last)
        return;
    __int128 moved = (__int128)first * db;
    int64_t e = (int64_t)(moved % da);
    int64_t a = a1 + (int64_t)sa * first;
    int64_t b = b1 + (int64_t)sb * (int64_t)(moved / da);
    for (int64_t k = first; k <= last; k++) {
        if (swap)
            DrawPixel((int)b, (int)a, color);
        else
            DrawPixel((int)a, (int)b, color);
        a += sa;
        e += db;
        if (e >= da) {
            e -= da;
            b += sb;
        }
    }
}

} // namespace

extern "C" {

Canvas *SetCanvas(Canvas *c) {
    gfx.canvas = c ? c : gfx.screen;
    return gfx.canvas;
}

Canvas *GetCanvas(void) { return gfx.canvas; }

Canvas *lx_draw_on_screen(void) {
    Canvas *previous = gfx.canvas;
    SetCanvas(nullptr);
    return previous;
}

void lx_set_screen(Canvas *screen) { gfx.screen = gfx.canvas = screen; }

Canvas *lx_screen(void) { return gfx.screen ? gfx.screen : hw_getframebuffer(); }

void ClearScreen(void) {
    Canvas *c = gfx.canvas;
    if (c && c->pixels)
        memset(c->pixels, 0xff, (size_t)c->scanline * (size_t)c->height);
}

void SetClip(int x, int y, int w, int h) {
    Canvas *c = gfx.canvas;
    if (!c)
        return;
    // The far edge is worked out in 64 bits and held to the int range, so a
    // huge extent ("to the end of the canvas") cannot wrap around.
    if (w < 0) {
        c->clip_left = to_int((int64_t)x + w + 1);
        c->clip_right = x;
    } else {
        c->clip_left = x;
        c->clip_right = to_int((int64_t)x + w - 1);
    }
    if (h < 0) {
        c->clip_top = to_int((int64_t)y + h + 1);
        c->clip_bottom = y;
    } else {
        c->clip_top = y;
        c->clip_bottom = to_int((int64_t)y + h - 1);
    }
}

void DrawPixel(int x, int y, int color) {
    const Canvas *c = gfx.canvas;
    Span s;
    if (!clip_bounds(c, &s) || x < s.x0 || x > s.x1 || y < s.y0 || y > s.y1)
        return;
    unsigned char *p = pixel_at(c, x, y);
    if (c->depth == 8) {
        *p = (unsigned char)lx_color_grey(color);
    } else {
        p[0] = (unsigned char)(color >> 16);
        p[1] = (unsigned char)(color >> 8);
        p[2] = (unsigned char)color;
    }
}

void FillArea(int x, int y, int w, int h, int color) {
    const Canvas *c = gfx.canvas;
    Span s;
    if (!clip_area(c, x, y, w, h, &s))
        return;
    size_t n = (size_t)(s.x1 - s.x0 + 1);
    if (c->depth == 8) {
        unsigned char grey = (unsigned char)lx_color_grey(color);
        if (n == (size_t)c->scanline) {
            // Whole packed rows: one block.
            memset(pixel_at(c, s.x0, s.y0), grey, n * (size_t)(s.y1 - s.y0 + 1));
            return;
        }
        for (int row = s.y0; row <= s.y1; row++)
            memset(pixel_at(c, s.x0, row), grey, n);
        return;
    }
    unsigned char r = (unsigned char)(color >> 16), g = (unsigned char)(color >> 8),
                  b = (unsigned char)color;
    for (int row = s.y0; row <= s.y1; row++) {
        unsigned char *p = pixel_at(c, s.x0, row);
        for (size_t i = 0; i < n; i++, p += 3) {
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
    }
}

void InvertArea(int x, int y, int w, int h) {
    const Canvas *c = gfx.canvas;
    Span s;
    if (!clip_area(c, x, y, w, h, &s))
        return;
    size_t n = (size_t)(s.x1 - s.x0 + 1) * (size_t)(c->depth / 8);
    for (int row = s.y0; row <= s.y1; row++) {
        unsigned char *p = pixel_at(c, s.x0, row);
        for (size_t i = 0; i < n; i++)
            p[i] = (unsigned char)(255 - p[i]);
    }
}

void InvertAreaBW(int x, int y, int w, int h) {
    const Canvas *c = gfx.canvas;
    Span s;
    if (!clip_area(c, x, y, w, h, &s))
        return;
    // Only near-black and near-white swap; anti-aliased middle greys stay.
    int bits = hw_depth();
    if (bits < 1)
        bits = 1;
    if (bits > 8)
        bits = 8;
    int t = 1 << (8 - bits);
    size_t n = (size_t)(s.x1 - s.x0 + 1);
    for (int row = s.y0; row <= s.y1; row++) {
        unsigned char *p = pixel_at(c, s.x0, row);
        if (c->depth == 8) {
            for (size_t i = 0; i < n; i++)
                if (p[i] < t || p[i] >= 256 - t)
                    p[i] = (unsigned char)(255 - p[i]);
        } else {
            for (size_t i = 0; i < n; i++, p += 3) {
                int g = lx_rgb_grey(p[0], p[1], p[2]);
                if (g < t || g >= 256 - t)
                    p[0] = p[1] = p[2] = (unsigned char)(255 - g);
            }
        }
    }
}

void DimArea(int x, int y, int w, int h, int color) {
    Span s;
    if (!clip_area(gfx.canvas, x, y, w, h, &s))
        return;
    // Parity of absolute coordinates, so neighbouring areas join seamlessly.
    for (int row = s.y0; row <= s.y1; row++)
        for (int col = s.x0 + ((s.x0 + row) & 1); col <= s.x1; col += 2)
            DrawPixel(col, row, color);
}

void DrawLine(int x1, int y1, int x2, int y2, int color) {
    Span clip;
    if (clip_bounds(gfx.canvas, &clip)) {
        // Mainly horizontal only when strictly wider than high.
        if (llabs((int64_t)x2 - x1) > llabs((int64_t)y2 - y1))
            walk_line(x1, y1, x2, y2, clip.x0, clip.x1, false, color);
        else
            walk_line(y1, x1, y2, x2, clip.y0, clip.y1, true, color);
    }
    DrawPixel(x2, y2, color);
}

void DrawRect(int x, int y, int w, int h, int color) {
    DrawLine(x, y, x + w - 1, y, color);
    DrawLine(x, y, x, y + h - 1, color);
    DrawLine(x, y + h - 1, x + w - 1, y + h - 1, color);
    DrawLine(x + w - 1, y, x + w - 1, y + h - 1, color);
}

void DrawSelection(int x, int y, int w, int h, int color) {
    DrawRect(x, y + 2, w, h - 4, color);
    DrawRect(x + 1, y + 1, w - 2, h - 2, color);
    DrawRect(x + 2, y, w - 4, h, color);
    DrawPixel(x + 3, y + 3, color);
    DrawPixel(x + w - 4, y + 3, color);
    DrawPixel(x + 3, y + h - 4, color);
    DrawPixel(x + w - 4, y + h - 4, color);
}

char *LAND(const char *name) {
    snprintf(gfx.land, sizeof gfx.land, "^%.62s", name ? name : "");
    return gfx.land;
}

char *N4BPP(const char *name) {
    snprintf(gfx.n4bpp, sizeof gfx.n4bpp, "%.61s:4", name ? name : "");
    return gfx.n4bpp;
}

void lx_graphics_reset(void) {
    gfx = GraphicsState();
    lxstate.graphics = LxGraphicsState{};
}

} // extern "C"
