// lx_pixels.h: the one grey rule, the grey of a pixel of a source row, and
// the little-endian fields of the file formats; inline, for the runtime and
// the tools that work on its file formats.
#ifndef LX_PIXELS_H
#define LX_PIXELS_H

#include <stdint.h>

// The grey of red, green and blue levels, the one rule of every drawing
// code, and of a colour 0xRRGGBB.
static inline int lx_rgb_grey(int r, int g, int b) { return (r * 77 + g * 151 + b * 28) >> 8; }
static inline int lx_color_grey(int color) {
    return lx_rgb_grey((color >> 16) & 0xff, (color >> 8) & 0xff, color & 0xff);
}

// Little-endian fields of the file formats (BMP, theme files).
static inline unsigned lx_get_le16(const unsigned char *p) {
    return (unsigned)p[0] | (unsigned)p[1] << 8;
}
static inline uint32_t lx_get_le32(const unsigned char *p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
static inline void lx_put_le16(unsigned char *p, unsigned v) {
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}
static inline void lx_put_le32(unsigned char *p, uint32_t v) {
    lx_put_le16(p, v & 0xffff);
    lx_put_le16(p + 2, v >> 16);
}

// The grey (0..255) of pixel col of a source row at 1, 2, 4, 8 or 24 bits
// per pixel; the leftmost pixel of a byte sits in its highest bits.
static inline int lx_pixel_grey(const unsigned char *row, int col, int depth) {
    switch (depth) {
    case 1: return ((row[col >> 3] >> (7 - (col & 7))) & 1) * 255;
    case 2: return ((row[col >> 2] >> (6 - 2 * (col & 3))) & 3) * 85;
    case 4: return ((row[col >> 1] >> ((col & 1) ? 0 : 4)) & 15) * 17;
    case 8: return row[col];
    default: {
        const unsigned char *p = row + 3 * col;
        return lx_rgb_grey(p[0], p[1], p[2]);
    }
    }
}
static inline int lx_depth_supported(int depth) {
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 24;
}

#endif
