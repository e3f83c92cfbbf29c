// text_cache.h: the text module's private records: shared faces, per-size
// caches of widths, kerning and glyph images, and the current-font state.
#ifndef TEXT_CACHE_H
#define TEXT_CACHE_H

#include "lx_internal.h"
#include "text/text_internal.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdint.h>

// The names the text module's files share link with the lx_ prefix (see the
// link names of lx_internal.h).
#define text_current        lx_text_current
#define text_empty_glyph    lx_text_empty_glyph
#define text_find_sizecache lx_text_find_sizecache
#define text_free_sizecache lx_text_free_sizecache
#define text_fallback_face  lx_text_fallback_face
#define text_no_fallback    lx_text_no_fallback

// Width pages hold 16-bit advances so that large sizes measure correctly;
// this value marks a width not yet known.
enum { WIDTH_UNKNOWN = 0xFFFF, WIDTH_PAGES = 256, KERN_BUCKETS = 257, KERN_GROWTH = 16 };

// A cached glyph image: bearings and size, then width * height coverage
// values of 2 bits each (first pixel in the top bits of the first byte),
// rows without padding. The fields are 16 bits wide so that no size the
// font layer accepts can overflow them.
struct GlyphImage {
    int16_t left; // columns from the pen to the image's left edge
    int16_t top;  // rows from the baseline up to the image's top row
    uint16_t width;
    uint16_t height;
    // (width * height + 3) / 4 bytes of coverage follow.
};

inline const uint8_t *glyph_data(const GlyphImage *g) {
    return reinterpret_cast<const uint8_t *>(g + 1);
}

struct KernEntry {
    uint16_t left;
    uint16_t right;
    int16_t kern;
};

// A growable block of kerning pairs of one bucket.
struct KernBucket {
    uint16_t capacity;
    uint16_t count;
    KernEntry *entries;
};

// Caches of one pixel size of a face.
struct SizeCache {
    int size;  // -1 once released
    int users; // open Fonts of this face and size
    uint16_t *widths[WIDTH_PAGES];
    KernBucket *kerning[KERN_BUCKETS];
    GlyphImage **aa_glyphs;   // one slot per glyph index, grey-level renders
    GlyphImage **mono_glyphs; // black-and-white renders
    // Characters the face lacks, rendered from the fallback chain: pages of
    // 256 characters, [0] grey-level and [1] black-and-white renders.
    GlyphImage **fallback_glyphs[2][WIDTH_PAGES];
    // Characters beyond U+FFFF (surrogate pairs of the text), few in any
    // text: a list searched from the start.
    struct WideGlyph *wide;
    int wide_count, wide_capacity;
};

// One character beyond U+FFFF at one size: its advance and its images
// ([0] grey-level, [1] black-and-white; null until rendered).
struct WideGlyph {
    uint32_t code;
    int width;
    GlyphImage *image[2];
};

// One open FreeType face, shared by every Font of its resolved name.
struct FaceRecord {
    int users;
    FT_Face handle;
    int glyph_count;
    int cache_count;
    SizeCache **caches; // grown by one at a time; each cache stays where it is
    char *key;          // the resolved name it is stored under
};

// The current font and what measuring and drawing read from it.
struct TextCurrent {
    int color;
    int antialias;
    FaceRecord *face;
    SizeCache *cache;
    GlyphImage **glyphs; // the cache's table of the current flavour
};

// Coordinates further out than this cannot touch any canvas. Positions are
// worked out in 64 bits and clamped to it before they are drawn at, so that
// boxes and pens near the ends of the int range never overflow.
enum { TEXT_FAR = 1 << 28 };
inline int text_clamp(int64_t v) {
    return v < -TEXT_FAR ? -TEXT_FAR : v > TEXT_FAR ? TEXT_FAR : static_cast<int>(v);
}

extern "C" {

// The state the font file keeps for the glyph and layout files.
TextCurrent *text_current(void);
// The empty image failed glyphs share (never freed).
extern GlyphImage text_empty_glyph;
// Marks a character no face of the fallback chain has (never freed): it is
// drawn with the current face's glyph 0, as without a chain.
extern GlyphImage text_no_fallback;
// The first face of the fallback chain (text_fallback.cpp) that has
// character c, set to size pixels, with its glyph index in *glyph; null
// when none has it. Monospace fonts try the monospace faces first.
FT_Face text_fallback_face(unsigned int c, int size, int monospace, unsigned int *glyph);
// The size cache of size in face, appended when missing.
SizeCache *text_find_sizecache(FaceRecord *face, int size, int create);
// Frees everything a size cache holds (not the cache record itself).
void text_free_sizecache(SizeCache *cache, int glyph_count);
// File-local state of the glyph and symbol files, reset with the module.
void lx_text_glyph_reset(void);
void lx_text_symbol_reset(void);
void lx_text_fallback_reset(void);

} // extern "C"

#endif
