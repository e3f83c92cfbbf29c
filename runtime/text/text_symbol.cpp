// text_symbol.cpp: the small built-in symbols that text may contain
// (arrows, the OK badge, pause, bullet, up/down pair).
#include "text_cache.h"
#include "lx_pixels.h"
#include "graphics/graphics_internal.h"
#include "widgets/widgets_internal.h"

#include <string.h>

namespace {

// The letters of the OK badge at each image size, '#' for a white stroke:
// the O, one free column, the K, with one free row above and below.
struct OkLetters {
    // Side of the square image in pixels. The letters must fit it exactly: O width + 1 + K width
    // equals size, and each letter has size - 2 rows, since build_ok_image reads them by these
    // sums.
    int size;
    const char *const *o_rows;
    const char *const *k_rows;
};

const char *const O7[] = {"###", "#.#", "#.#", "#.#", "###"};
const char *const K7[] = {"#.#", "##.", "#..", "##.", "#.#"};
const char *const O9[] = {".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."};
const char *const K9[] = {"#..#", "#..#", "#.#.", "##..", "#.#.", "#..#", "#..#"};
const char *const O11[] = {".###.", "#...#", "#...#", "#...#", "#...#",
                           "#...#", "#...#", "#...#", ".###."};
const char *const K11[] = {"#...#", "#...#", "#..#.", "#.#..", "##...",
                           "#.#..", "#..#.", "#...#", "#...#"};
const char *const O13[] = {".####.", "##..##", "##..##", "##..##", "##..##", "##..##",
                           "##..##", "##..##", "##..##", "##..##", ".####."};
const char *const K13[] = {"##..##", "##.##.", "##.##.", "####..", "###...", "###...",
                           "####..", "##.##.", "##.##.", "##..##", "##..##"};
const char *const O15[] = {".#####.", "##...##", "##...##", "##...##", "##...##",
                           "##...##", "##...##", "##...##", "##...##", "##...##",
                           "##...##", "##...##", ".#####."};
const char *const K15[] = {"##...##", "##...##", "##..##.", "##.##..", "####...",
                           "###....", "###....", "####...", "##.##..", "##..##.",
                           "##...##", "##...##", "##...##"};

// clang-format off
const OkLetters OK_LETTERS[] = {
    {7, O7, K7}, {9, O9, K9}, {11, O11, K11}, {13, O13, K13}, {15, O15, K15},
};
// clang-format on
enum { OK_IMAGES = sizeof OK_LETTERS / sizeof OK_LETTERS[0] };

struct SymbolState {
    // Same index as OK_LETTERS; null means not built yet.
    Bitmap *ok[OK_IMAGES]; // built on first use from the letters above
};

SymbolState symbols;

// A 2-bit masked bitmap: white and opaque on the strokes, transparent
// elsewhere.
Bitmap *build_ok_image(const OkLetters &l) {
    // Bytes per row, rounded up: four 2-bit pixels or eight mask bits to a byte. For d = 9 that is
    // 3 and 2, so 27 pixel bytes are followed by 18 mask bytes.
    int d = l.size, scan = (d + 3) / 4, mscan = (d + 7) / 8;
    size_t bytes = sizeof(Bitmap) + static_cast<size_t>(d * scan + d * mscan);
    Bitmap *b = static_cast<Bitmap *>(lx_malloc(bytes));
    // Zeroed pixels and mask mean transparent, so the loop below only has to set the strokes.
    memset(b, 0, bytes);
    b->width = static_cast<unsigned short>(d);
    b->height = static_cast<unsigned short>(d);
    b->depth = static_cast<short>(0x8000 | 2);
    b->scanline = static_cast<unsigned short>(scan);
    unsigned char *pix = b->data, *mask = b->data + d * scan;
    int ow = static_cast<int>(strlen(l.o_rows[0]));
    for (int row = 1; row < d - 1; row++) {
        for (int col = 0; col < d; col++) {
            char ch = '.';
            // With d = 7 and ow = 3, columns 0 to 2 come from the O, column 3 stays free and
            // columns 4 to 6 read K columns 0 to 2.
            if (col < ow)
                ch = l.o_rows[row - 1][col];
            else if (col > ow)
                ch = l.k_rows[row - 1][col - ow - 1];
            if (ch != '#')
                continue;
            // The leftmost pixel sits in the highest bits: column 5 sets 0x30 in pixel byte 1 and
            // 0x04 in mask byte 0.
            pix[row * scan + col / 4] |= static_cast<unsigned char>(3 << (6 - 2 * (col % 4)));
            mask[row * mscan + col / 8] |= static_cast<unsigned char>(0x80 >> (col % 8));
        }
    }
    return b;
}

// Picks the smallest image that is at least d wide, or the largest one when d exceeds them all: 8
// gives 9, 20 gives 15. The cache keeps ownership, so callers must not free the result.
const Bitmap *ok_image(int d) {
    int i = 0;
    while (i < OK_IMAGES - 1 && d > OK_LETTERS[i].size)
        i++;
    if (!symbols.ok[i])
        symbols.ok[i] = build_ok_image(OK_LETTERS[i]);
    return symbols.ok[i];
}

} // namespace

extern "C" int DrawSymbol(int x, int y, int n) {
    x = text_clamp(x);
    y = text_clamp(y);
    Font *f = lx_current_font();
    int a = f ? f->ascent : 0;
    int s = (2 * a) / 3;
    // Kept odd so that the badge's d = s + 2 is odd like the image sizes: ascent 20 gives s = 13
    // and d = 15, ascent 18 gives 12, lowered to 11.
    if (s % 2 == 0)
        s -= 1;
    // Puts the symbol's bottom edge on the baseline, y + a.
    int top = y + a - s;
    int color = text_current()->color;
    switch (n) {
    case 1:
    case 2:
    case 3:
    case 4: lx_drawsymbol(x, top, s, n, color); return s;
    case 5: {
        int g = s, t = top - 1, d = g + 2;
        // The two overlapping fills form a block with its corner pixels left out; the letters then
        // go on top, the fill showing through their transparent parts.
        FillArea(x - 1, t - 1, g + 4, g + 4, color);
        FillArea(x - 2, t, g + 6, g + 2, color);
        DrawBitmapRect(x, t, d, d, ok_image(d), PLACE_CENTRE | PLACE_MIDDLE);
        return d;
    }
    case 6: {
        // For s = 13 each bar is 4 wide, with a gap of 5.
        int b = (3 * s) / 8;
        FillArea(x, top, b, s, color);
        FillArea(x + s - b, top, b, s, color);
        return s;
    }
    // U+2022 in UTF-8, drawn as text and therefore placed at y, not top.
    case 7: DrawString(x, y, "\xE2\x80\xA2"); return s;
    case 8: {
        int q = (3 * s) / 4;
        lx_drawsymbol(x + 2, top - q / 2, q, 3, color);
        lx_drawsymbol(x + 2, top + q / 2, q, 4, color);
        return q;
    }
    // An unknown number draws nothing but still returns s.
    default: return s;
    }
}

void lx_text_symbol_reset(void) {
    for (Bitmap *&b : symbols.ok) {
        lx_free(b);
        // Cleared so that the next ok_image call builds the image again instead of returning freed
        // memory.
        b = nullptr;
    }
}
