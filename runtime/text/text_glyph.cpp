// text_glyph.cpp: character widths, kerning, cached 2-bit glyph images and
// drawing one line of text into the current canvas.
#include "text_cache.h"
#include "lx_pixels.h"
#include "graphics/graphics_internal.h"
#include "text/text_internal.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Measures and draws text in the current font, filling that font's SizeCache as characters are
// first met. DrawString and DrawStringR decode UTF-8 and pass the codes to lx_textblock, which
// walks a pen along the line: glyph_for finds or renders an image, draw_glyph or
// draw_glyph_rotated blends it into the canvas, and CharWidth and lookup_kerning supply the
// advance. lx_stringwidth adds up the same two values without drawing. All of them read the state
// behind text_current(), so SetFont must first select a font with a face. Font codes inside the
// text change that state, and both walkers restore the starting font afterwards.
enum { NULL_FONT_WIDTH = 10, SPACE = 32 };

// Blending tables: entry [v][b] is the byte b after coverage v of the
// colour component (v = 0..3 stands for opacity 0, 85, 170, 255). Built
// for the last colour used, which rarely changes between lines.
struct BlendTable {
    int target;  // the component the table blends towards, -1 for none yet
    int rotated; // rotated lines blend full coverage too
    uint8_t value[4][256];
};

struct GlyphState {
    // Slot 0 serves grey canvases as well as the red component, so drawing to both depths in turn
    // can rebuild it each time.
    BlendTable tables[3]; // grey, or red, green and blue
};

GlyphState glyphs_state = {{{-1, 0, {}}, {-1, 0, {}}, {-1, 0, {}}}};

// The returned reference points into the slot and is overwritten by the next call for that slot
// with another target or rotation. Callers that need three components at once must therefore use
// three different slots.
const BlendTable &blend_table(int slot, int target, int rotated) {
    BlendTable &t = glyphs_state.tables[slot];
    if (t.target == target && t.rotated == rotated)
        return t;
    static const int OPACITY[4] = {0, 85, 170, 255};
    for (int v = 0; v < 4; v++)
        for (int b = 0; b < 256; b++) {
            int o = OPACITY[v];
            // The shift divides by 256 while full opacity is 255, so the formula can miss the
            // target by one: target 255 over byte 0 gives (255 * 255) >> 8 = 254. Upright text
            // stores the target itself instead; rotated text keeps the formula's result.
            if (v == 3 && !rotated)
                t.value[v][b] = static_cast<uint8_t>(target);
            else
                t.value[v][b] = static_cast<uint8_t>(b + ((o * (target - b)) >> 8));
        }
    t.target = target;
    t.rotated = rotated;
    return t;
}

// Renders glyph index g of the current face into a new cached image.
GlyphImage *render_glyph(FT_Face face, unsigned int g, int antialias) {
    // The glyph is loaded at the pixel size now set on the shared face, so that size must be the
    // one cur.cache belongs to. SetFont sets it, and OpenFont puts it back after opening another
    // size of the same face.
    if (FT_Load_Glyph(face, g, FT_LOAD_DEFAULT) != 0)
        return &text_empty_glyph;
    FT_GlyphSlot slot = face->glyph;
    if (FT_Render_Glyph(slot, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
        return &text_empty_glyph;
    const FT_Bitmap &bm = slot->bitmap;
    // GlyphImage holds 16-bit fields, so an image that does not fit is replaced by the empty one
    // rather than cut.
    if (bm.width > 0xFFFF || bm.rows > 0xFFFF || slot->bitmap_left < INT16_MIN ||
        slot->bitmap_left > INT16_MAX || slot->bitmap_top < INT16_MIN ||
        slot->bitmap_top > INT16_MAX)
        return &text_empty_glyph;
    unsigned w = bm.width, h = bm.rows;
    // Four pixels go to a byte, rounded up: a 5 by 3 image has 15 pixels and takes (15 + 3) / 4 =
    // 4 bytes. An image without pixels, such as a space, is just the header.
    size_t bytes = (static_cast<size_t>(w) * h + 3) / 4;
    GlyphImage *img = static_cast<GlyphImage *>(lx_malloc(sizeof(GlyphImage) + bytes));
    img->left = static_cast<int16_t>(slot->bitmap_left);
    img->top = static_cast<int16_t>(slot->bitmap_top);
    img->width = static_cast<uint16_t>(w);
    img->height = static_cast<uint16_t>(h);
    uint8_t *out = reinterpret_cast<uint8_t *>(img + 1);
    // The pixels are or-ed in below, so the bytes have to start at zero.
    memset(out, 0, bytes);
    // n counts pixels across the whole image and is not reset per row, which is what leaves the
    // rows unpadded. In an image 5 wide, row 1 starts at n = 5, the second pixel of byte 1.
    size_t n = 0;
    for (unsigned j = 0; j < h; j++) {
        const unsigned char *row = bm.buffer + static_cast<ptrdiff_t>(j) * bm.pitch;
        for (unsigned k = 0; k < w; k++, n++) {
            unsigned v;
            // Each source format is reduced to coverage 0..3. A black-and-white bit becomes 0 or
            // 3, and a grey byte keeps its top two bits, so 63 gives 0, 64 gives 1 and 192 gives
            // 3. Any other format is drawn as a checkerboard.
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                v = ((row[k >> 3] >> (7 - (k & 7))) & 1) * 3;
            else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                v = row[k] >> 6;
            else
                v = ((j + k) & 1) ? 3 : 0;
            out[n >> 2] |= static_cast<uint8_t>(v << (6 - 2 * (n & 3)));
        }
    }
    return img;
}

int is_monospace(const TextCurrent &cur) { return FT_IS_FIXED_WIDTH(cur.face->handle) ? 1 : 0; }

// A character the current face lacks: its image from the fallback chain,
// rendered once per size and flavour.
GlyphImage *fallback_glyph(TextCurrent &cur, unsigned short c) {
    GlyphImage **&page = cur.cache->fallback_glyphs[cur.antialias ? 0 : 1][c >> 8];
    if (!page) {
        page = static_cast<GlyphImage **>(lx_malloc(256 * sizeof(GlyphImage *)));
        memset(page, 0, 256 * sizeof(GlyphImage *));
    }
    GlyphImage *&slot = page[c & 0xFF];
    if (!slot) {
        unsigned int g = 0;
        FT_Face face = text_fallback_face(c, cur.cache->size, is_monospace(cur), &g);
        slot = face ? render_glyph(face, g, cur.antialias) : &text_no_fallback;
    }
    return slot;
}

const GlyphImage *glyph_for(TextCurrent &cur, unsigned short c) {
    unsigned int g = char_index(c);
    if (g == 0) {
        const GlyphImage *img = fallback_glyph(cur, c);
        if (img != &text_no_fallback)
            return img;
    }
    if (g >= static_cast<unsigned>(cur.face->glyph_count))
        return &text_empty_glyph;
    GlyphImage *&slot = cur.glyphs[g];
    if (!slot)
        slot = render_glyph(cur.face->handle, g, cur.antialias);
    return slot;
}

// The character of a UTF-16 surrogate pair at text[i] (within count), or
// 0 when there is none.
unsigned int pair_at(const unsigned short *text, int i, int count) {
    if (i + 1 >= count || text[i] < 0xD800 || text[i] > 0xDBFF || text[i + 1] < 0xDC00 ||
        text[i + 1] > 0xDFFF)
        return 0;
    return 0x10000 + ((text[i] - 0xD800u) << 10) + (text[i + 1] - 0xDC00u);
}

// A character beyond U+FFFF in the current font: its face (the current one
// or a fallback face, set to the size) and glyph, 0 for the face's box.
FT_Face wide_face(TextCurrent &cur, unsigned int code, unsigned int *glyph) {
    FT_Face face = cur.face->handle;
    *glyph = FT_Get_Char_Index(face, code);
    if (*glyph == 0) {
        unsigned int g = 0;
        if (FT_Face f = text_fallback_face(code, cur.cache->size, is_monospace(cur), &g)) {
            *glyph = g;
            return f;
        }
    }
    return face;
}

// The cache entry of a character beyond U+FFFF, its width measured when new.
WideGlyph &wide_entry(TextCurrent &cur, unsigned int code) {
    SizeCache *c = cur.cache;
    for (int i = 0; i < c->wide_count; i++)
        if (c->wide[i].code == code)
            return c->wide[i];
    if (c->wide_count == c->wide_capacity) {
        c->wide_capacity = c->wide_capacity ? 2 * c->wide_capacity : 16;
        c->wide = static_cast<WideGlyph *>(
            lx_realloc(c->wide, sizeof(WideGlyph) * static_cast<size_t>(c->wide_capacity)));
    }
    WideGlyph &w = c->wide[c->wide_count++];
    w = WideGlyph{code, 0, {nullptr, nullptr}};
    unsigned int g = 0;
    FT_Face face = wide_face(cur, code, &g);
    if (FT_Load_Glyph(face, g, FT_LOAD_DEFAULT) == 0) {
        long adv = face->glyph->advance.x >> 6;
        w.width = adv < 0 ? 0 : adv >= WIDTH_UNKNOWN ? WIDTH_UNKNOWN - 1 : static_cast<int>(adv);
    }
    return w;
}

const GlyphImage *wide_glyph(TextCurrent &cur, unsigned int code) {
    WideGlyph &w = wide_entry(cur, code);
    GlyphImage *&img = w.image[cur.antialias ? 0 : 1];
    if (!img) {
        unsigned int g = 0;
        FT_Face face = wide_face(cur, code, &g);
        img = render_glyph(face, g, cur.antialias);
    }
    return img;
}

// The width of the surrogate pair at text[i], -1 when there is none; kept
// out of the measuring loop, which rarely meets one.
__attribute__((noinline)) int pair_width(TextCurrent &cur, const unsigned short *text, int i,
                                         int count) {
    unsigned int wide = cur.face ? pair_at(text, i, count) : 0;
    return wide ? wide_entry(cur, wide).width : -1;
}

struct Clip {
    int left, right, top, bottom; // inclusive
};

// Cuts the canvas's clip box down to its pixels, since the drawing loops check against nothing
// else before writing. The result may be empty, with left beyond right; both glyph routines then
// draw nothing.
Clip canvas_clip(const Canvas *c) {
    Clip k = {c->clip_left, c->clip_right, c->clip_top, c->clip_bottom};
    if (k.left < 0)
        k.left = 0;
    if (k.top < 0)
        k.top = 0;
    if (k.right > c->width - 1)
        k.right = c->width - 1;
    if (k.bottom > c->height - 1)
        k.bottom = c->height - 1;
    return k;
}

inline unsigned coverage(const uint8_t *data, unsigned n) {
    return (data[n >> 2] >> (6 - ((n & 3) << 1))) & 3;
}

// Upright glyph: image pixel (j, k) goes to (x0 + k, y0 + j).
void draw_glyph(Canvas *cv, const Clip &clip, const GlyphImage *g, int x0, int y0, int color) {
    int W = g->width, H = g->height;
    // The visible part is worked out once, as half-open ranges of image columns and rows, so the
    // loops need no test per pixel. With clip.left 10 and x0 7, k0 is 3; with clip.right 20, x0 15
    // and W 10, k1 is 6.
    int k0 = clip.left - x0 > 0 ? clip.left - x0 : 0;
    int k1 = clip.right - x0 + 1 < W ? clip.right - x0 + 1 : W;
    int j0 = clip.top - y0 > 0 ? clip.top - y0 : 0;
    int j1 = clip.bottom - y0 + 1 < H ? clip.bottom - y0 + 1 : H;
    if (k0 >= k1 || j0 >= j1)
        return;
    const uint8_t *data = glyph_data(g);
    if (cv->depth == 24) {
        const BlendTable &r = blend_table(0, (color >> 16) & 0xFF, 0);
        const BlendTable &gr = blend_table(1, (color >> 8) & 0xFF, 0);
        const BlendTable &b = blend_table(2, color & 0xFF, 0);
        for (int j = j0; j < j1; j++) {
            uint8_t *p = cv->pixels + static_cast<ptrdiff_t>(y0 + j) * cv->scanline + (x0 + k0) * 3;
            unsigned n = static_cast<unsigned>(j * W + k0);
            for (int k = k0; k < k1; k++, n++, p += 3) {
                unsigned v = coverage(data, n);
                if (v) {
                    p[0] = r.value[v][p[0]];
                    p[1] = gr.value[v][p[1]];
                    p[2] = b.value[v][p[2]];
                }
            }
        }
        return;
    }
    const BlendTable &t = blend_table(0, lx_color_grey(color), 0);
    for (int j = j0; j < j1; j++) {
        uint8_t *p = cv->pixels + static_cast<ptrdiff_t>(y0 + j) * cv->scanline + x0 + k0;
        unsigned n = static_cast<unsigned>(j * W + k0);
        int k = k0;
        // Whole empty bytes of coverage are skipped four pixels at a time.
        while (k < k1) {
            // The skip needs n at the start of a byte and four pixels left in the clipped row.
            // Without the second test a byte that straddles two rows could carry k past k1.
            if ((n & 3) == 0 && k + 4 <= k1 && data[n >> 2] == 0) {
                k += 4;
                n += 4;
                p += 4;
                continue;
            }
            unsigned v = coverage(data, n);
            if (v)
                *p = t.value[v][*p];
            k++;
            n++;
            p++;
        }
    }
}

// Rotated glyph: image pixel (j, k) goes to column x0 + j, row y0 - k; every
// covered pixel is blended, full coverage included.
void draw_glyph_rotated(Canvas *cv, const Clip &clip, const GlyphImage *g, int x0, int y0,
                        int color) {
    int W = g->width, H = g->height;
    if (W == 0 || H == 0)
        return;
    const uint8_t *data = glyph_data(g);
    int bpp = cv->depth == 24 ? 3 : 1;
    // On a grey canvas just t[0] is set; the blending loop stops at bpp, so the other two are not
    // read.
    const BlendTable *t[3];
    if (bpp == 3) {
        t[0] = &blend_table(0, (color >> 16) & 0xFF, 1);
        t[1] = &blend_table(1, (color >> 8) & 0xFF, 1);
        t[2] = &blend_table(2, color & 0xFF, 1);
    } else {
        t[0] = &blend_table(0, lx_color_grey(color), 1);
    }
    for (int j = 0; j < H; j++) {
        int col = x0 + j;
        if (col < clip.left || col > clip.right)
            continue;
        // Image columns run up the canvas and image rows run to the right, so text reads from
        // bottom to top. Clipping is tested for each column and row here instead of being worked
        // out beforehand.
        for (int k = 0; k < W; k++) {
            int row = y0 - k;
            if (row < clip.top || row > clip.bottom)
                continue;
            unsigned v = coverage(data, static_cast<unsigned>(j * W + k));
            if (!v)
                continue;
            uint8_t *p = cv->pixels + static_cast<ptrdiff_t>(row) * cv->scanline + col * bpp;
            for (int i = 0; i < bpp; i++)
                p[i] = t[i]->value[v][p[i]];
        }
    }
}

// The advance of a character not yet in the width cache, loaded from the
// face or the fallback chain; out of line, so that the cached case stays
// short.
__attribute__((noinline)) uint16_t measure_char(TextCurrent &cur, unsigned short c) {
    FT_Face face = cur.face->handle;
    unsigned int g = char_index(c);
    if (g == 0) {
        // A character the face lacks takes the width it is drawn with.
        unsigned int fg = 0;
        if (FT_Face f = text_fallback_face(c, cur.cache->size, is_monospace(cur), &fg)) {
            face = f;
            g = fg;
        }
    }
    long adv = 0;
    if (FT_Load_Glyph(face, g, FT_LOAD_DEFAULT) == 0)
        adv = face->glyph->advance.x >> 6;
    if (adv < 0)
        adv = 0;
    if (adv >= WIDTH_UNKNOWN)
        adv = WIDTH_UNKNOWN - 1;
    return static_cast<uint16_t>(adv);
}

// The symbol a code 17..22 stands for.
int symbol_of(unsigned short c) { return c == 22 ? 8 : c - 16; }

} // namespace

extern "C" int CharWidth(unsigned short c) {
    TextCurrent &cur = *text_current();
    if (!lx_current_font() || !cur.face)
        return NULL_FONT_WIDTH;
    if (c <= 31)
        return (2 * lx_current_font()->ascent) / 3 + 2;
    uint16_t *&page = cur.cache->widths[c >> 8];
    if (!page) {
        page = static_cast<uint16_t *>(lx_malloc(256 * sizeof(uint16_t)));
        for (int i = 0; i < 256; i++)
            page[i] = WIDTH_UNKNOWN;
    }
    uint16_t &w = page[c & 0xFF];
    if (w != WIDTH_UNKNOWN)
        return w;
    w = measure_char(cur, c);
    return w;
}

extern "C" int lookup_kerning(unsigned short left, unsigned short right) {
    TextCurrent &cur = *text_current();
    if (!cur.face)
        return 0;
    // 65536 leaves remainder 1 when divided by 257, so the bucket is in effect (left + right) %
    // 257. "AV" and "VA" both land in bucket 151, which is why an entry stores both codes and the
    // search compares both.
    KernBucket *&b =
        cur.cache->kerning[((static_cast<uint32_t>(left) << 16) | right) % KERN_BUCKETS];
    if (b) {
        for (unsigned i = 0; i < b->count; i++)
            if (b->entries[i].left == left && b->entries[i].right == right)
                return b->entries[i].kern;
    } else {
        b = static_cast<KernBucket *>(lx_malloc(sizeof(KernBucket)));
        b->capacity = 0;
        b->count = 0;
        b->entries = nullptr;
    }
    int kern = 0;
    FT_Face face = cur.face->handle;
    // A side without a glyph leaves the kerning at 0. That zero is stored like any other result,
    // so the pair is not put to FreeType again.
    unsigned gl = char_index(left), gr = gl ? char_index(right) : 0;
    if (gl && gr && FT_HAS_KERNING(face)) {
        FT_Vector v;
        if (FT_Get_Kerning(face, gl, gr, FT_KERNING_DEFAULT, &v) == 0)
            kern = static_cast<int>(v.x >> 6);
    }
    if (kern < INT16_MIN)
        kern = INT16_MIN;
    if (kern > INT16_MAX)
        kern = INT16_MAX;
    if (b->count == b->capacity) {
        // Capacity is a 16-bit count growing in steps of 16. It stops at 65520, since one more
        // step would wrap it round to 0.
        if (b->capacity > 0xFFFF - KERN_GROWTH)
            return kern; // a full bucket answers without remembering
        b->capacity = static_cast<uint16_t>(b->capacity + KERN_GROWTH);
        b->entries = static_cast<KernEntry *>(
            lx_realloc(b->entries, sizeof(KernEntry) * b->capacity));
    }
    b->entries[b->count++] = {left, right, static_cast<int16_t>(kern)};
    return kern;
}

extern "C" int lx_stringwidth(const unsigned short *text, int count) {
    if (!text || count <= 0)
        return 0;
    Font *start_font = lx_current_font();
    TextCurrent &cur = *text_current();
    int start_color = cur.color;
    int switched = 0, sum = 0;
    unsigned short prev = 0;
    bool first = true;
    for (int i = 0; i < count && text[i]; i++) {
        unsigned short c = text[i];
        if (c >= 1 && c <= 9) {
            // Any switch that took effect is undone at the end, even when
            // a later code selects nothing. The drawing kerns no pair across
            // a code (the two sides may be in different fonts), nor does this.
            switched |= cmd_change_font(c, start_color);
            first = true;
            continue;
        }
        if (__builtin_expect(c >= 0xD800 && c <= 0xDBFF, 0)) {
            int w = pair_width(cur, text, i, count);
            if (w >= 0) {
                // A character beyond U+FFFF: no kerning on either side.
                sum += w;
                i++;
                first = true;
                continue;
            }
        }
        sum += CharWidth(c);
        if (!first)
            sum += lookup_kerning(prev, c);
        prev = c;
        first = false;
    }
    if (switched)
        SetFont(start_font, start_color);
    return sum;
}

extern "C" int StringWidth(const char *s) {
    if (!s)
        return 0;
    size_t len = strlen(s);
    // Without a face the answer is 10 per byte of the string, not per character, so a two-byte
    // letter counts 20.
    if (!lx_current_font() || !text_current()->face)
        return static_cast<int>(len) * NULL_FONT_WIDTH;
    unsigned short stackbuf[256];
    // UTF-8 spends at least one byte on each 16-bit code, so len + 1 codes are enough for the text
    // and its end. Strings of up to 255 bytes stay on the stack.
    unsigned short *codes = len + 1 <= 256
                                ? stackbuf
                                : static_cast<unsigned short *>(lx_malloc((len + 1) * 2));
    int n = utf2ucs(s, codes, static_cast<int>(len + 1));
    int w = lx_stringwidth(codes, n);
    if (codes != stackbuf)
        lx_free(codes);
    return w;
}

extern "C" void lx_textblock(int x, int y, int jw, const unsigned short *text, int count, int color,
                             int rotation, int base) {
    TextCurrent &cur = *text_current();
    Canvas *cv = GetCanvas();
    // Glyphs are blended byte by byte: only grey and colour canvases.
    if (!text || count <= 0 || !lx_current_font() || !cur.face || !cv || !cv->pixels ||
        (cv->depth != 8 && cv->depth != 24))
        return;
    Font *start_font = lx_current_font();
    int start_color = cur.color;
    unsigned short *converted = nullptr;
    if (base == 1)
        text = converted = rtl_convert_l(text, count, nullptr, nullptr);
    else if (base == 2)
        text = converted = rtl_convert_r(text, count);
    int64_t extra = 0; // 8.8 fixed point per space
    if (jw > 0) {
        int w = lx_stringwidth(text, count);
        int spaces = 0;
        for (int i = 0; i < count; i++)
            spaces += text[i] == SPACE;
        if (w < jw && spaces > 0)
            extra = ((static_cast<int64_t>(jw) - w) << 8) / spaces;
    }
    const int a0 = lx_current_font()->ascent;
    const bool rotated = rotation != 0;
    const Clip clip = canvas_clip(cv);
    int64_t px = x, py = y, frac = 0;
    int switched = 0;
    for (int i = 0; i < count; i++) {
        unsigned short c = text[i];
        int64_t t = 0;
        if (c <= 9) {
            switched |= cmd_change_font(c, start_color);
        } else if (c >= 17 && c <= 22) {
            c = static_cast<unsigned short>(symbol_of(c));
            t = DrawSymbol(text_clamp(px + 1), text_clamp(py), c) + 2;
        } else {
            // After a switch to the null font glyphs take room but draw nothing.
            unsigned int wide = __builtin_expect(c >= 0xD800 && c <= 0xDBFF, 0) && cur.face
                                    ? pair_at(text, i, count)
                                    : 0;
            const GlyphImage *g = !cur.face ? &text_empty_glyph
                                  : wide    ? wide_glyph(cur, wide)
                                            : glyph_for(cur, c);
            if (g->width && g->height) {
                int64_t gx = rotated ? px + a0 - g->top : px + g->left;
                int64_t gy = rotated ? py - g->left : py + a0 - g->top;
                // Clamped glyphs lie wholly outside the canvas anyway.
                int x0 = text_clamp(gx), y0 = text_clamp(gy);
                if (!rotated)
                    draw_glyph(cv, clip, g, x0, y0, color);
                else
                    draw_glyph_rotated(cv, clip, g, x0, y0, color);
            }
            if (wide) {
                // The pair is one character; its second half takes no room.
                t = wide_entry(cur, wide).width;
                i++;
                c = text[i];
            } else {
                t = CharWidth(c);
            }
        }
        if (c == SPACE) {
            t += extra >> 8;
            frac += extra & 0xFF;
            if (frac >= 256) {
                t += 1;
                frac -= 256;
            }
        }
        if (i + 1 < count)
            t += lookup_kerning(c, text[i + 1]);
        if (!rotated)
            px += t;
        else
            py -= t;
    }
    if (switched)
        SetFont(start_font, start_color);
    lx_free(converted);
}

// Draws a UTF-8 string as one line with the given rotation.
static void draw_line(int x, int y, const char *s, int rotation) {
    if (!s || !lx_current_font() || !text_current()->face)
        return;
    size_t len = strlen(s);
    unsigned short stackbuf[256];
    unsigned short *codes = len + 1 <= 256
                                ? stackbuf
                                : static_cast<unsigned short *>(lx_malloc((len + 1) * 2));
    int n = utf2ucs(s, codes, static_cast<int>(len + 1));
    // A justification width of 0 leaves the spaces alone. The base direction is judged from the
    // decoded codes, and y is the top of the line, as lx_textblock adds the ascent itself.
    lx_textblock(x, y, 0, codes, n, text_current()->color, rotation, check_rtlbase(codes));
    if (codes != stackbuf)
        lx_free(codes);
}

extern "C" void DrawString(int x, int y, const char *s) { draw_line(x, y, s, 0); }

extern "C" void DrawStringR(int x, int y, const char *s) { draw_line(x, y, s, -90); }

void lx_text_glyph_reset(void) {
    // The tables are static and own no memory. A target of -1 matches no colour component, so the
    // next call to blend_table builds afresh.
    for (BlendTable &t : glyphs_state.tables)
        t.target = -1;
}
