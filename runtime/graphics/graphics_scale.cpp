// graphics_scale.cpp: drawing raw images scaled, turned and mirrored into a
// box of the current canvas, and reducing canvas areas to a few greys.
#include "lx_internal.h"
#include "lx_pixels.h"
#include "graphics/graphics_internal.h"

#include <stdint.h>

namespace {

// How one of the eight orientations lays sample rows (i) and sample columns
// (j) onto the canvas: whether i runs along the canvas columns, and whether i
// and j count forwards (+1) or backwards (-1) from the box's edge.
struct Orientation {
    bool i_across;
    int i_dir;
    int j_dir;
};

// clang-format off
const Orientation orientations[8] = {
    {false, +1, +1}, // 0 unchanged
    {true, -1, +1},  // 1 a quarter turn clockwise
    {true, +1, -1},  // 2 a quarter turn counter-clockwise
    {false, -1, -1}, // 3 a half turn
    {false, +1, -1}, // 4 mirrored left-right
    {true, -1, -1},  // 5 mirrored left-right, then a quarter turn clockwise
    {true, +1, +1},  // 6 transposed
    {false, -1, +1}, // 7 mirrored top-bottom
};
// clang-format on

int orientation_of(int flags) {
    int r = flags & 3;
    bool lr = flags & MIRROR_LEFTRIGHT, tb = flags & MIRROR_TOPBOTTOM;
    if (lr && tb)
        return 3 - r;
    if (lr)
        return r + 4;
    if (tb)
        return 7 - r;
    return r;
}

// The clip rectangle of c, kept inside its memory.
bool drawable(const Canvas *c, int *x0, int *y0, int *x1, int *y1) {
    if (!c || !c->pixels || (c->depth != 8 && c->depth != 24))
        return false;
    *x0 = c->clip_left > 0 ? c->clip_left : 0;
    *y0 = c->clip_top > 0 ? c->clip_top : 0;
    *x1 = c->clip_right < c->width - 1 ? c->clip_right : c->width - 1;
    *y1 = c->clip_bottom < c->height - 1 ? c->clip_bottom : c->height - 1;
    return *x0 <= *x1 && *y0 <= *y1;
}

// The indices k in 0..len-1 whose canvas position (start + k counting
// forwards, start + len - 1 - k backwards) lies in lo..hi.
bool index_range(int64_t start, int64_t len, int dir, int lo, int hi, int64_t *k0, int64_t *k1) {
    if (dir > 0) {
        *k0 = lo - start;
        *k1 = hi - start;
    } else {
        *k0 = start + len - 1 - hi;
        *k1 = start + len - 1 - lo;
    }
    if (*k0 < 0)
        *k0 = 0;
    if (*k1 > len - 1)
        *k1 = len - 1;
    return *k0 <= *k1;
}

inline int mask_bit(const unsigned char *mask, int mscan, int row, int col) {
    return (mask[(size_t)row * mscan + (col >> 3)] >> (7 - (col & 7))) & 1;
}

// One call's samples: the source, the visited sample rows i0..i1 and
// columns j0..j1, the canvas pointer of sample (i0, j0) with its steps per
// row and column, and the fixed-point source steps.
struct Samples {
    const unsigned char *src;
    int scanline, sw, sh;
    const unsigned char *mask;
    int mscan;
    unsigned char *first;
    ptrdiff_t step_i, step_j;
    int64_t i0, i1, j0, j1;
    int64_t F, G, I_base, J_base;
};

template <int Bpp> inline void put_grey(unsigned char *p, int v) {
    p[0] = (unsigned char)v;
    if (Bpp == 3)
        p[1] = p[2] = (unsigned char)v;
}

// One to one: sample (i, j) is source pixel (i, j).
template <int Depth, int Bpp> void copy_samples(const Samples &s) {
    for (int64_t i = s.i0; i <= s.i1; i++) {
        const unsigned char *srow = s.src + (size_t)i * s.scanline;
        unsigned char *p = s.first + (i - s.i0) * s.step_i;
        for (int64_t j = s.j0; j <= s.j1; j++, p += s.step_j) {
            if (s.mask && !mask_bit(s.mask, s.mscan, (int)i, (int)j))
                continue;
            put_grey<Bpp>(p, lx_pixel_grey(srow, (int)j, Depth));
        }
    }
}

// Scaled: each sample blends the four source pixels around its position;
// the last source row and column are their own neighbours.
template <int Depth, int Bpp> void blend_samples(const Samples &s) {
    for (int64_t i = s.i0; i <= s.i1; i++) {
        int64_t I = s.I_base + i * s.G;
        int sr = (int)(I >> 10), fy = (int)(I & 1023);
        int sr1 = sr + 1 < s.sh ? sr + 1 : sr;
        const unsigned char *r0 = s.src + (size_t)sr * s.scanline,
                            *r1 = s.src + (size_t)sr1 * s.scanline;
        unsigned char *p = s.first + (i - s.i0) * s.step_i;
        for (int64_t j = s.j0; j <= s.j1; j++, p += s.step_j) {
            int64_t J = s.J_base + j * s.F;
            int sc = (int)(J >> 10), fx = (int)(J & 1023);
            int sc1 = sc + 1 < s.sw ? sc + 1 : sc;
            if (s.mask &&
                !(mask_bit(s.mask, s.mscan, sr, sc) && mask_bit(s.mask, s.mscan, sr, sc1) &&
                  mask_bit(s.mask, s.mscan, sr1, sc) && mask_bit(s.mask, s.mscan, sr1, sc1)))
                continue;
            int p00 = lx_pixel_grey(r0, sc, Depth), p01 = lx_pixel_grey(r0, sc1, Depth);
            int p10 = lx_pixel_grey(r1, sc, Depth), p11 = lx_pixel_grey(r1, sc1, Depth);
            int v = (((1024 - fy) * (1024 - fx) * p00) >> 20) + (((1024 - fy) * fx * p01) >> 20) +
                    ((fy * (1024 - fx) * p10) >> 20) + ((fy * fx * p11) >> 20);
            put_grey<Bpp>(p, v > 255 ? 255 : v);
        }
    }
}

typedef void (*Sampler)(const Samples &);

// The sampler of a source depth, canvas pixel size and mode, chosen once per
// call so that the inner loops decide nothing else; null for an unknown depth.
Sampler sampler_for(int depth, int bpp, bool one_to_one) {
#define LX_SAMPLERS(d)                                                                             \
    {                                                                                              \
        d, {                                                                                       \
            {blend_samples<d, 1>, copy_samples<d, 1>}, { blend_samples<d, 3>, copy_samples<d, 3> } \
        }                                                                                          \
    }
    static const struct {
        int depth;
        Sampler sampler[2][2]; // [three-byte canvas][one to one]
    } samplers[] = {LX_SAMPLERS(1), LX_SAMPLERS(2), LX_SAMPLERS(4), LX_SAMPLERS(8),
                    LX_SAMPLERS(24)};
#undef LX_SAMPLERS
    for (const auto &e : samplers)
        if (e.depth == depth)
            return e.sampler[bpp == 3][one_to_one];
    return nullptr;
}

} // namespace

extern "C" {

void lx_stretch(const unsigned char *src, int bpp, int sw, int sh, int scanline, int x, int y,
                int w, int h, int flags, const unsigned char *mask, int mscan) {
    Canvas *c = GetCanvas();
    int cx0, cy0, cx1, cy1;
    if (!src || sw <= 0 || sh <= 0 || w <= 0 || h <= 0 || !lx_depth_supported(bpp) ||
        !drawable(c, &cx0, &cy0, &cx1, &cy1))
        return;
    const Orientation &o = orientations[orientation_of(flags)];
    int n = o.i_across ? w : h; // sample rows
    int m = o.i_across ? h : w; // samples per row

    // Only the samples that land inside the clip are visited.
    int64_t i0, i1, j0, j1;
    bool ok = o.i_across ? index_range(x, w, o.i_dir, cx0, cx1, &i0, &i1) &&
                               index_range(y, h, o.j_dir, cy0, cy1, &j0, &j1)
                         : index_range(y, h, o.i_dir, cy0, cy1, &i0, &i1) &&
                               index_range(x, w, o.j_dir, cx0, cx1, &j0, &j1);
    if (!ok)
        return;

    // Canvas position of sample (i0, j0), and the pointer steps per i and j.
    int cbpp = c->depth / 8;
    int64_t col, row;
    ptrdiff_t step_i, step_j;
    if (o.i_across) {
        col = o.i_dir > 0 ? x + i0 : (int64_t)x + w - 1 - i0;
        row = o.j_dir > 0 ? y + j0 : (int64_t)y + h - 1 - j0;
        step_i = (ptrdiff_t)o.i_dir * cbpp;
        step_j = (ptrdiff_t)o.j_dir * c->scanline;
    } else {
        row = o.i_dir > 0 ? y + i0 : (int64_t)y + h - 1 - i0;
        col = o.j_dir > 0 ? x + j0 : (int64_t)x + w - 1 - j0;
        step_i = (ptrdiff_t)o.i_dir * c->scanline;
        step_j = (ptrdiff_t)o.j_dir * cbpp;
    }
    Samples job;
    job.src = src;
    job.scanline = scanline;
    job.sw = sw;
    job.sh = sh;
    job.mask = mask;
    job.mscan = mscan;
    job.first = c->pixels + (size_t)row * c->scanline + (size_t)col * cbpp;
    job.step_i = step_i;
    job.step_j = step_j;
    job.i0 = i0;
    job.i1 = i1;
    job.j0 = j0;
    job.j1 = j1;
    // 10-bit fixed point steps through the source. A box one sample wide or
    // high has no step: its one sample is taken from the middle of the source.
    job.F = m > 1 ? ((int64_t)sw * 1024 - 1024) / (m - 1) : 0;
    job.G = n > 1 ? ((int64_t)sh * 1024 - 1024) / (n - 1) : 0;
    job.J_base = m > 1 ? 0 : (int64_t)(sw - 1) * 512;
    job.I_base = n > 1 ? 0 : (int64_t)(sh - 1) * 512;
    if (Sampler sample = sampler_for(bpp, cbpp, sw == m && sh == n))
        sample(job);
}

void Stretch(const unsigned char *src, int bpp, int sw, int sh, int scanline, int x, int y, int w,
             int h, int flags) {
    lx_stretch(src, bpp, sw, sh, scanline, x, y, w, h, flags, nullptr, 1);
}

void DitherArea(int x, int y, int w, int h, int levels, int method) {
    if (levels < 2 || levels > 16)
        return;
    Canvas *c = GetCanvas();
    int cx0, cy0, cx1, cy1;
    if (w <= 0 || h <= 0 || !drawable(c, &cx0, &cy0, &cx1, &cy1))
        return;
    // The part of the area inside the clip; the edges of the area itself
    // decide the column parity of the ordered dither.
    int64_t ax1 = (int64_t)x + w - 1, ay1 = (int64_t)y + h - 1;
    int x0 = x > cx0 ? x : cx0, y0 = y > cy0 ? y : cy0;
    int x1 = ax1 < cx1 ? (int)ax1 : cx1, y1 = ay1 < cy1 ? (int)ay1 : cy1;
    if (x0 > x1 || y0 > y1)
        return;

    int L[16];
    for (int k = 0; k < levels; k++)
        L[k] = k * 255 / (levels - 1);
    int bpp = c->depth / 8;
    auto at = [&](int px, int py) {
        return c->pixels + (size_t)py * c->scanline + (size_t)px * bpp;
    };

    if (bpp == 3)
        for (int py = y0; py <= y1; py++)
            for (int px = x0; px <= x1; px++) {
                unsigned char *p = at(px, py);
                p[0] = (unsigned char)lx_rgb_grey(p[0], p[1], p[2]);
            }

    // Ordered 2 x 2 thresholds: [row parity][column parity].
    static const int thresholds[2][2] = {{1, 5}, {7, 3}};
    int round = 128 / (levels - 1);

    for (int py = y0; py <= y1; py++) {
        for (int px = x0; px <= x1; px++) {
            unsigned char *p = at(px, py);
            int v = p[0], out = v;
            switch (method) {
            case 0: out = L[(v * levels) >> 8]; break;
            case 1: {
                int k = (v * (levels - 1)) >> 8;
                int lo = L[k], hi = L[k + 1];
                int e = ((v - lo) * 8) / (hi - lo);
                int t = thresholds[py & 1][(int)((px - (int64_t)x) & 1)];
                out = e >= t ? hi : lo;
                break;
            }
            case 2: {
                if (v < 4) {
                    out = 0;
                    break;
                }
                if (v > 251) {
                    out = 255;
                    break;
                }
                out = L[((v + round) * (levels - 1)) >> 8];
                int err = v - out;
                // Errors go only to pixels that are still to be visited.
                auto spread = [&](int nx, int ny, int share) {
                    if (nx < x0 || nx > x1 || ny > y1)
                        return;
                    unsigned char *q = at(nx, ny);
                    int s = q[0] + share;
                    q[0] = (unsigned char)(s < 0 ? 0 : s > 255 ? 255 : s);
                };
                spread(px + 1, py, err * 7 / 16);
                spread(px - 1, py + 1, err * 7 / 16);
                spread(px, py + 1, err * 5 / 16);
                spread(px + 1, py + 1, err / 16);
                break;
            }
            default: break;
            }
            if (bpp == 3)
                put_grey<3>(p, out);
            else
                put_grey<1>(p, out);
        }
    }
}

} // extern "C"
