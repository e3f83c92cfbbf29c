// bitmap.cpp: the Bitmap record, the blitter and its placement forms, capture
// from the canvas, copying and mirroring.
#include "lx_internal.h"
#include "lx_pixels.h"
#include "graphics/graphics_internal.h"

#include "hw.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Bytes of one mask row.
inline int mask_scanline(const Bitmap *b) { return (b->width + 7) / 8; }

inline size_t pixel_bytes(const Bitmap *b) { return (size_t)b->height * b->scanline; }

inline bool has_mask(const Bitmap *b) { return (b->depth & 0x8000) != 0; }

inline const unsigned char *mask_of(const Bitmap *b) {
    return has_mask(b) ? b->data + pixel_bytes(b) : nullptr;
}

inline size_t bitmap_bytes(const Bitmap *b) {
    size_t n = sizeof(Bitmap) + pixel_bytes(b);
    if (has_mask(b))
        n += (size_t)b->height * mask_scanline(b);
    return n;
}

// The clip rectangle of c, kept inside its memory; false when nothing can be
// drawn (no canvas, an unsupported depth, an empty clip).
bool drawable(const Canvas *c, int *x0, int *y0, int *x1, int *y1) {
    if (!c || !c->pixels || (c->depth != 8 && c->depth != 24))
        return false;
    *x0 = c->clip_left > 0 ? c->clip_left : 0;
    *y0 = c->clip_top > 0 ? c->clip_top : 0;
    *x1 = c->clip_right < c->width - 1 ? c->clip_right : c->width - 1;
    *y1 = c->clip_bottom < c->height - 1 ? c->clip_bottom : c->height - 1;
    return *x0 <= *x1 && *y0 <= *y1;
}

inline int mask_bit(const unsigned char *row, int col) {
    return (row[col >> 3] >> (7 - (col & 7))) & 1;
}

inline void set_mask_bit(unsigned char *row, int col, int v) {
    unsigned char bit = (unsigned char)(0x80 >> (col & 7));
    if (v)
        row[col >> 3] |= bit;
    else
        row[col >> 3] &= (unsigned char)~bit;
}

// Raw pixel value (not grey) of a packed row, depths 1, 2, 4 and 8.
inline int packed_value(const unsigned char *row, int col, int depth) {
    int per_byte = 8 / depth;
    int shift = (per_byte - 1 - col % per_byte) * depth;
    return (row[col / per_byte] >> shift) & ((1 << depth) - 1);
}

inline void set_packed_value(unsigned char *row, int col, int depth, int v) {
    int per_byte = 8 / depth;
    int shift = (per_byte - 1 - col % per_byte) * depth;
    unsigned char m = (unsigned char)(((1 << depth) - 1) << shift);
    row[col / per_byte] = (unsigned char)((row[col / per_byte] & ~m) | ((v << shift) & m));
}

void swap_rows(unsigned char *base, int rows, int scan) {
    for (int i = 0; i < rows / 2; i++) {
        unsigned char *a = base + (size_t)i * scan, *b = base + (size_t)(rows - 1 - i) * scan;
        for (int k = 0; k < scan; k++) {
            unsigned char t = a[k];
            a[k] = b[k];
            b[k] = t;
        }
    }
}

void mirror_row(unsigned char *row, int width, int depth) {
    for (int k = 0; k < width / 2; k++) {
        int o = width - 1 - k;
        if (depth == 24) {
            for (int c = 0; c < 3; c++) {
                unsigned char t = row[3 * k + c];
                row[3 * k + c] = row[3 * o + c];
                row[3 * o + c] = t;
            }
        } else {
            int a = packed_value(row, k, depth), b = packed_value(row, o, depth);
            set_packed_value(row, k, depth, b);
            set_packed_value(row, o, depth, a);
        }
    }
}

void mirror_mask_row(unsigned char *row, int width) {
    for (int k = 0; k < width / 2; k++) {
        int o = width - 1 - k;
        int a = mask_bit(row, k), b = mask_bit(row, o);
        set_mask_bit(row, k, b);
        set_mask_bit(row, o, a);
    }
}

// One row of the blitter: n pixels from source column col on, for one
// source depth and one canvas pixel size, so that the inner loop has no
// decisions left but the mask bit.
typedef void (*BlitRow)(unsigned char *dst, const unsigned char *src, const unsigned char *mask,
                        int col, int n);

template <int Bpp> inline void put_grey(unsigned char *dst, unsigned v) {
    dst[0] = (unsigned char)v;
    if (Bpp == 3)
        dst[1] = dst[2] = (unsigned char)v;
}

// The greys of the pixels of every byte value at a packed depth, leftmost
// first, so that a source byte is unpacked by one look-up.
template <int Depth> struct Unpacked {
    static constexpr int per_byte = 8 / Depth;
    unsigned char grey[256][per_byte];
    constexpr Unpacked() : grey() {
        for (int b = 0; b < 256; b++)
            for (int q = 0; q < per_byte; q++) {
                int v = (b >> ((per_byte - 1 - q) * Depth)) & ((1 << Depth) - 1);
                grey[b][q] = (unsigned char)(v * 255 / ((1 << Depth) - 1));
            }
    }
};
constexpr Unpacked<1> unpacked1;
constexpr Unpacked<2> unpacked2;
constexpr Unpacked<4> unpacked4;

template <int Depth> const unsigned char (*unpacked_table())[8 / Depth] {
    if constexpr (Depth == 1)
        return unpacked1.grey;
    else if constexpr (Depth == 2)
        return unpacked2.grey;
    else
        return unpacked4.grey;
}

template <int Depth, int Bpp, bool Masked> void
blit_row(unsigned char *dst, const unsigned char *src, const unsigned char *mask, int col, int n) {
    int k = 0;
    if constexpr (Depth < 8) {
        // Packed pixels: once the column is aligned, one source byte at a
        // time through the look-up table.
        constexpr int per_byte = 8 / Depth;
        const unsigned char(*table)[per_byte] = unpacked_table<Depth>();
        for (; k < n && (col + k) % per_byte; k++)
            if (!Masked || mask_bit(mask, col + k))
                put_grey<Bpp>(dst + k * Bpp, (unsigned)lx_pixel_grey(src, col + k, Depth));
        const unsigned char *s = src + (col + k) / per_byte;
        for (; k + per_byte <= n; k += per_byte, s++) {
            const unsigned char *g = table[*s];
            unsigned shown = (1u << per_byte) - 1; // mask bits of the group
            if (Masked) {
                int c = col + k;
                shown = ((unsigned)(mask[c >> 3] << (c & 7)) & 0xFF) >> (8 - per_byte);
            }
            if (Bpp == 1 && shown == (1u << per_byte) - 1) {
                memcpy(dst + k, g, per_byte);
                continue;
            }
            for (int q = 0; q < per_byte; q++)
                if (shown & (1u << (per_byte - 1 - q)))
                    put_grey<Bpp>(dst + (k + q) * Bpp, g[q]);
        }
    }
    for (; k < n; k++)
        if (!Masked || mask_bit(mask, col + k))
            put_grey<Bpp>(dst + k * Bpp, (unsigned)lx_pixel_grey(src, col + k, Depth));
}

// The row function of a source depth, canvas pixel size and mask; null for
// a depth the blitter does not know.
BlitRow blit_row_for(int depth, int bpp, bool masked) {
#define LX_ROWS(d)                                                                                 \
    {                                                                                              \
        d, {                                                                                       \
            {blit_row<d, 1, false>, blit_row<d, 1, true>}, {                                       \
                blit_row<d, 3, false>, blit_row<d, 3, true>                                        \
            }                                                                                      \
        }                                                                                          \
    }
    static const struct {
        int depth;
        BlitRow row[2][2]; // [three-byte canvas][masked]
    } rows[] = {LX_ROWS(1), LX_ROWS(2), LX_ROWS(4), LX_ROWS(8), LX_ROWS(24)};
#undef LX_ROWS
    for (const auto &r : rows)
        if (r.depth == depth)
            return r.row[bpp == 3][masked];
    return nullptr;
}

} // namespace

extern "C" {

Bitmap *NewBitmap(int w, int h) {
    if (w < 0 || h < 0 || w > 0xFFFF || h > 0xFFFF)
        return nullptr;
    int scan = (w + 3) / 4;
    Bitmap *b = (Bitmap *)lx_malloc(sizeof(Bitmap) + (size_t)scan * h);
    b->width = (unsigned short)w;
    b->height = (unsigned short)h;
    b->depth = 2;
    b->scanline = (unsigned short)scan;
    memset(b->data, 0xFF, (size_t)scan * h);
    return b;
}

void lx_area(int x, int y, int w, int h, const unsigned char *data, int scanline,
             const unsigned char *mask, int mscan, int sx, int sy, int depth) {
    Canvas *c = GetCanvas();
    int cx0, cy0, cx1, cy1;
    if (!data || w <= 0 || h <= 0 || !lx_depth_supported(depth) ||
        !drawable(c, &cx0, &cy0, &cx1, &cy1))
        return;
    // The rows and columns of the source that land inside the clip.
    int64_t r0 = cy0 - (int64_t)y, r1 = cy1 - (int64_t)y;
    int64_t j0 = cx0 - (int64_t)x, j1 = cx1 - (int64_t)x;
    if (r0 < 0)
        r0 = 0;
    if (j0 < 0)
        j0 = 0;
    if (r1 > h - 1)
        r1 = h - 1;
    if (j1 > w - 1)
        j1 = w - 1;
    if (r0 > r1 || j0 > j1)
        return;
    int bpp = c->depth / 8;
    BlitRow row = blit_row_for(depth, bpp, mask != nullptr);
    int n = (int)(j1 - j0 + 1), col = (int)(sx + j0);
    for (int64_t r = r0; r <= r1; r++) {
        const unsigned char *src = data + (size_t)(sy + r) * scanline;
        const unsigned char *mrow = mask ? mask + (size_t)(sy + r) * mscan : nullptr;
        unsigned char *dst = c->pixels + (size_t)(y + r) * c->scanline + (size_t)(x + j0) * bpp;
        row(dst, src, mrow, col, n);
    }
}

void DrawBitmap(int x, int y, const Bitmap *bm) {
    if (!bm)
        return;
    lx_area(x, y, bm->width, bm->height, bm->data, bm->scanline, mask_of(bm), mask_scanline(bm), 0,
            0, bm->depth & 0xFF);
}

void DrawBitmapArea(int x, int y, const Bitmap *bm, int sx, int sy, int w, int h) {
    if (!bm)
        return;
    // A corner left of or above the bitmap keeps every source pixel in the
    // place it would have had, and only the part inside the bitmap is read.
    if (sx < 0 || sy < 0) {
        int64_t x64 = (int64_t)x - (sx < 0 ? sx : 0), y64 = (int64_t)y - (sy < 0 ? sy : 0);
        int64_t w64 = (int64_t)w + (sx < 0 ? sx : 0), h64 = (int64_t)h + (sy < 0 ? sy : 0);
        if (w64 <= 0 || h64 <= 0 || x64 > INT_MAX || y64 > INT_MAX)
            return; // nothing of the bitmap, or all of it past any canvas
        x = (int)x64;
        y = (int)y64;
        w = (int)w64;
        h = (int)h64;
        sx = sx < 0 ? 0 : sx;
        sy = sy < 0 ? 0 : sy;
    }
    if (w > bm->width - sx)
        w = bm->width - sx;
    if (h > bm->height - sy)
        h = bm->height - sy;
    if (w <= 0 || h <= 0)
        return;
    lx_area(x, y, w, h, bm->data, bm->scanline, mask_of(bm), mask_scanline(bm), sx, sy,
            bm->depth & 0xFF);
}

// One axis of DrawBitmapRect: where the bitmap goes in the box and which part
// of it is drawn. As in text blocks, right wins over centre and middle wins
// over bottom; centre_wins says which of the two this axis follows.
static void place_axis(int size, int box, bool centre, bool far, bool centre_wins, int *shift,
                       int *from, int *len) {
    if (centre && far) {
        if (centre_wins)
            far = false;
        else
            centre = false;
    }
    *shift = 0;
    *from = 0;
    if (size < box) {
        *len = size;
        if (far)
            *shift = box - size;
        else if (centre)
            *shift = (box - size) / 2;
    } else {
        *len = box;
        if (far)
            *from = size - box;
        else if (centre)
            *from = (size - box) / 2;
    }
}

void DrawBitmapRect(int x, int y, int w, int h, const Bitmap *bm, int flags) {
    if (!bm || w <= 0 || h <= 0)
        return;
    int dx, sx, dw, dy, sy, dh;
    place_axis(bm->width, w, flags & PLACE_CENTRE, flags & PLACE_RIGHT, false, &dx, &sx, &dw);
    place_axis(bm->height, h, flags & PLACE_MIDDLE, flags & PLACE_BOTTOM, true, &dy, &sy, &dh);
    DrawBitmapArea(x + dx, y + dy, bm, sx, sy, dw, dh);
}

void DrawBitmapRect2(const Rect *r, const Bitmap *bm) {
    if (!r)
        return;
    DrawBitmapRect(r->x, r->y, r->w, r->h, bm, (int)r->flags);
}

void StretchBitmap(int x, int y, int w, int h, const Bitmap *bm, int flags) {
    if (!bm)
        return;
    lx_stretch(bm->data, bm->depth & 0xFF, bm->width, bm->height, bm->scanline, x, y, w, h, flags,
               mask_of(bm), mask_scanline(bm));
}

Bitmap *BitmapFromScreen(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF)
        return nullptr;
    int depth = hw_depth() == 2 ? 2 : 4;
    int per_byte = 8 / depth;
    int scan = (w + per_byte - 1) / per_byte;
    Bitmap *b = (Bitmap *)malloc(sizeof(Bitmap) + (size_t)scan * h);
    if (!b)
        return nullptr;
    b->width = (unsigned short)w;
    b->height = (unsigned short)h;
    b->depth = (short)depth;
    b->scanline = (unsigned short)scan;
    memset(b->data, 0xFF, (size_t)scan * h);
    const Canvas *c = GetCanvas();
    if (!c || !c->pixels || (c->depth != 8 && c->depth != 24))
        return b;
    int cbpp = c->depth / 8;
    int top = depth == 2 ? 3 : 15;
    int divisor = depth == 2 ? 640 : 160; // (3r + 6g + b) of white is 2550
    for (int r = 0; r < h; r++) {
        int64_t cy = (int64_t)y + r;
        if (cy < 0 || cy >= c->height)
            continue;
        const unsigned char *crow = c->pixels + (size_t)cy * c->scanline;
        unsigned char *brow = b->data + (size_t)r * scan;
        for (int g = 0; g < scan; g++) {
            int64_t first = (int64_t)x + (int64_t)g * per_byte;
            if (first < 0 || first >= c->width)
                continue;
            unsigned char byte = 0;
            for (int k = 0; k < per_byte; k++) {
                int64_t cx = first + k;
                int v = top; // past the canvas's right edge: white
                if (cx < c->width) {
                    const unsigned char *p = crow + (size_t)cx * cbpp;
                    if (cbpp == 1)
                        v = p[0] >> (8 - depth);
                    else
                        v = (3 * p[0] + 6 * p[1] + p[2]) / divisor;
                }
                byte = (unsigned char)(byte | (v << ((per_byte - 1 - k) * depth)));
            }
            brow[g] = byte;
        }
    }
    return b;
}

Bitmap *CopyBitmap(const Bitmap *bm) {
    if (!bm)
        return nullptr;
    size_t n = bitmap_bytes(bm);
    Bitmap *b = (Bitmap *)lx_malloc(n);
    memcpy(b, bm, n);
    return b;
}

void MirrorBitmap(Bitmap *bm, int flags) {
    if (!bm)
        return;
    int depth = bm->depth & 0xFF;
    unsigned char *mask = has_mask(bm) ? bm->data + pixel_bytes(bm) : nullptr;
    int mscan = mask_scanline(bm);
    if (flags & MIRROR_TOPBOTTOM) {
        swap_rows(bm->data, bm->height, bm->scanline);
        if (mask)
            swap_rows(mask, bm->height, mscan);
    }
    if (flags & MIRROR_LEFTRIGHT) {
        // Rows too short for their width (a malformed record) are left alone.
        bool pixels_ok = lx_depth_supported(depth) &&
                         (int64_t)bm->scanline * 8 >= (int64_t)bm->width * depth;
        for (int r = 0; r < bm->height; r++) {
            if (pixels_ok)
                mirror_row(bm->data + (size_t)r * bm->scanline, bm->width, depth);
            if (mask)
                mirror_mask_row(mask + (size_t)r * mscan, bm->width);
        }
    }
}

} // extern "C"
