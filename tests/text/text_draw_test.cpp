// text_draw_test.cpp: strings drawn into the frame buffer: ink inside the
// measured box, grey edges, blending, rotation, clipping, justification,
// symbols and the caches behind measuring.
#include "lx_inside.h"
#include "text_test_util.h"

#include "screen_assert.h"

#include "../../runtime/text/text_cache.h"

#include <algorithm>

using texttest::Box;
using texttest::TextTest;

namespace {

// A UTF-8 byte yields at most one 16-bit unit, so strlen(s) + 1 elements hold the whole string and
// its terminator. The vector is then cut to the count that utf2ucs returns.
std::vector<unsigned short> codes(const char *s) {
    std::vector<unsigned short> out(strlen(s) + 1);
    int n = utf2ucs(s, out.data(), static_cast<int>(out.size()));
    out.resize(n);
    return out;
}

} // namespace

TEST_F(TextTest, DrawStringInksOnlyItsMeasuredBoxWithGreyEdges) {
    Font *f = open("LiberationSans", 16);
    ASSERT_NE(f, nullptr);
    SetFont(f, 0);
    const int x = 50, y = 40;
    DrawString(x, y, "Lorvex");
    int w = StringWidth("Lorvex");
    EXPECT_GT(w, 30);
    Box b = ink(0, 0, 300, 200);
    ASSERT_GT(b.w, 0);
    EXPECT_EQ(ink_outside(x, y, w, f->line_height), 0);
    // Side bearings leave some room at both ends of the advance, so the ink may start up to 3
    // pixels in and stop up to 4 short.
    EXPECT_LE(b.x, x + 3);
    EXPECT_GE(b.x + b.w, x + w - 4);
    EXPECT_LE(b.y + b.h, y + f->ascent + 1); // no descenders in the word
    int greys = 0, black = 0;
    for (int j = b.y; j < b.y + b.h; j++)
        for (int i = b.x; i < b.x + b.w; i++) {
            int v = fb(i, j);
            greys += v > 0 && v < 255;
            black += v == 0;
        }
    EXPECT_GT(greys, 10);
    EXPECT_GT(black, 10);
}

TEST_F(TextTest, StringWidthIsTheAdvanceTheDrawingUses) {
    Font *f = open("LiberationSans", 16);
    SetFont(f, 0);
    // The line is cut between the space and the V, and two separate calls cannot kern across that
    // cut. The pictures can only match if this pair has no kerning of its own.
    ASSERT_EQ(lookup_kerning(' ', 'V'), 0);
    DrawString(20, 30, "Wave AVA Vex");
    std::vector<unsigned char> whole = snapshot();
    clear();
    DrawString(20, 30, "Wave AVA ");
    DrawString(20 + StringWidth("Wave AVA "), 30, "Vex");
    EXPECT_TRUE(whole == snapshot());
}

TEST_F(TextTest, FullCoverageSetsTheColourUprightAndBlendsItRotated) {
    Font *f = open("LiberationSans", 28);
    struct Case {
        // extreme is the darkest value expected on a white page and the brightest on a black one.
        // White blended at full coverage ends one step short, at 254, while black reaches 0 both
        // ways.
        int colour, background, rotated, extreme;
    } cases[] = {
        {0x000000, 255, 0, 0},
        {0x000000, 255, 1, 0},
        {0xFFFFFF, 0, 0, 255},
        {0xFFFFFF, 0, 1, 254},
    };
    for (const Case &c : cases) {
        // The sum tells the four cases apart in a failure: 0, 1, 0xFFFFFF and 0x1000000.
        SCOPED_TRACE(c.colour + c.rotated);
        clear(c.background);
        SetFont(f, c.colour);
        if (c.rotated)
            DrawStringR(100, 300, "HIH");
        else
            DrawString(100, 100, "HIH");
        Canvas *cv = hw_getframebuffer();
        int lo = 255, hi = 0;
        for (int j = 0; j < cv->height; j++)
            for (int i = 0; i < cv->width; i++) {
                lo = std::min(lo, fb(i, j));
                hi = std::max(hi, fb(i, j));
            }
        EXPECT_EQ(c.background ? lo : hi, c.extreme);
    }
}

TEST_F(TextTest, RotatedLineReadsUpwardsFromItsStart) {
    Font *f = open("LiberationSans", 16);
    SetFont(f, 0);
    const int x = 100, y = 400;
    int w = StringWidth("Lorvex");
    DrawStringR(x, y, "Lorvex");
    EXPECT_GT(ink(x, y - w, f->line_height, w + 1).w, 0);
    // The line takes w rows ending at row y itself: with w = 50 that would be rows 351 to 400.
    EXPECT_EQ(ink_outside(x, y - w + 1, f->line_height, w), 0);
    // The tops of the letters face column x: the baseline is x + ascent,
    // and the 'L' stem sits just above row y.
    Box b = ink(0, 0, 600, 800);
    EXPECT_GE(b.x + b.w - 1, x + f->ascent - 2);
    EXPECT_LE(b.x + b.w - 1, x + f->ascent);
    EXPECT_GE(b.y + b.h - 1, y - 3);
}

TEST_F(TextTest, ClippedGlyphsKeepTheirAdvance) {
    Font *f = open("LiberationSans", 20);
    SetFont(f, 0);
    int cw = CharWidth('W');
    DrawString(10, 10, "WWW");
    std::vector<unsigned char> full = snapshot();
    clear();
    // The clip is exactly the second letter's cell. The first W is cut away but must still move
    // the pen by cw, or the visible one would differ from the unclipped picture.
    SetClip(10 + cw, 0, cw, 100);
    DrawString(10, 10, "WWW");
    SetClip(0, 0, ScreenWidth(), ScreenHeight());
    EXPECT_EQ(ink_outside(10 + cw, 0, cw, 100), 0);
    // The snapshot is flat, so a pixel is found through scanline, the bytes per row, which need
    // not equal the width.
    Canvas *c = hw_getframebuffer();
    for (int j = 0; j < 100; j++)
        for (int i = 10 + cw; i < 10 + 2 * cw; i++)
            ASSERT_EQ(fb(i, j), full[j * c->scanline + i]) << i << "," << j;
}

TEST_F(TextTest, BlackAndWhiteFontsDrawNoGreys) {
    Font *f = open("LiberationSans", 18, 0);
    EXPECT_EQ(f->antialias, 0);
    SetFont(f, 0);
    DrawString(10, 10, "Grey?");
    Box b = ink(0, 0, 200, 60);
    // With no ink the loops below would check no pixel and the test would pass for nothing.
    ASSERT_GT(b.w, 0);
    for (int j = b.y; j < b.y + b.h; j++)
        for (int i = b.x; i < b.x + b.w; i++)
            ASSERT_TRUE(fb(i, j) == 0 || fb(i, j) == 255);
}

TEST_F(TextTest, ColourTextOnA24BitCanvas) {
    std::vector<unsigned char> pixels(120 * 60 * 3, 255);
    // The four numbers before the pixel pointer are inclusive bounds, 0 to 119 across and 0 to 59
    // down.
    Canvas cv = {120, 60, 120 * 3, 24, 0, 119, 0, 59, pixels.data()};
    Canvas *old = SetCanvas(&cv);
    Font *f = open("LiberationSans", 30);
    SetFont(f, 0xFF0000);
    DrawString(5, 5, "Ok");
    // The pixels belong to this test, so the old canvas has to be current again before they are
    // freed.
    SetCanvas(old);
    int full = 0, partial = 0;
    // Red on white leaves the first byte at 255 whatever the coverage, while green and blue fall
    // together from 255 to 0. Ink is therefore counted on the second byte alone.
    for (size_t i = 0; i < pixels.size(); i += 3) {
        EXPECT_EQ(pixels[i], 255);
        EXPECT_EQ(pixels[i + 1], pixels[i + 2]);
        full += pixels[i + 1] == 0;
        partial += pixels[i + 1] > 0 && pixels[i + 1] < 255;
    }
    EXPECT_GT(full, 10);
    EXPECT_GT(partial, 10);
}

TEST_F(TextTest, CanvasesOfOtherDepthsAreLeftAlone) {
    // Packed depths are not drawn into: a byte per pixel would run past
    // their rows.
    for (int depth : {1, 2, 4}) {
        SCOPED_TRACE(depth);
        // Rows are rounded up to whole bytes: 80 pixels take 10, 20 and 40 bytes at depths 1, 2
        // and 4.
        const int w = 80, h = 30, scan = (w * depth + 7) / 8;
        std::vector<unsigned char> pixels(static_cast<size_t>(scan * h), 0xAA);
        Canvas cv = {w, h, scan, depth, 0, w - 1, 0, h - 1, pixels.data()};
        Canvas *old = SetCanvas(&cv);
        Font *f = open("LiberationSans", 30);
        SetFont(f, 0);
        // At x = 40 a byte per pixel would already lie past the end of even the 40-byte rows. The
        // rotated line starts on the last row, 29.
        DrawString(40, 0, "WWWW");
        DrawStringR(10, 29, "WWWW");
        SetCanvas(old);
        EXPECT_TRUE(
            std::all_of(pixels.begin(), pixels.end(), [](unsigned char b) { return b == 0xAA; }));
    }
}

TEST_F(TextTest, JustifiedSpacesShareTheExtraWidth) {
    Font *f = open("LiberationMono", 20);
    SetFont(f, 0);
    std::vector<unsigned short> line = codes("a b c");
    int w = lx_stringwidth(line.data(), 5);
    lx_textblock(10, 10, 0, line.data(), 5, 0, 0, 0);
    // The spaces leave blank columns, so each letter is one run, and first is the column where it
    // starts.
    auto natural = column_runs(0, 60);
    clear();
    lx_textblock(10, 10, w + 11, line.data(), 5, 0, 0, 0);
    auto stretched = column_runs(0, 60);
    ASSERT_EQ(natural.size(), 3u);
    ASSERT_EQ(stretched.size(), 3u);
    // extra = (11 << 8) / 2 = 1408: 5 pixels for the first space, 6 for the
    // second once the fractions add up.
    EXPECT_EQ(stretched[0].first - natural[0].first, 0);
    // In 256ths of a pixel, 1408 >> 8 is 5 after the first space and 2816 >> 8 is 11 after the
    // second, so the last letter takes up the whole extra width.
    EXPECT_EQ(stretched[1].first - natural[1].first, 5);
    EXPECT_EQ(stretched[2].first - natural[2].first, 11);
}

TEST_F(TextTest, FontSwitchCodeWithoutAListTakesNoRoom) {
    Font *f = open("LiberationSans", 20);
    SetFont(f, 0);
    DrawString(10, 10, "ab");
    std::vector<unsigned char> plain = snapshot();
    clear();
    // The literal is split because b is a hex digit: written together, \x02b would be read as a
    // single escape.
    DrawString(10, 10,
               "a\x02"
               "b");
    EXPECT_TRUE(plain == snapshot());
    EXPECT_EQ(StringWidth("a\x02"
                          "b"),
              StringWidth("ab"));
}

TEST_F(TextTest, RightToLeftTextIsDrawnInVisualOrder) {
    Font *f = open("LiberationSans", 20);
    SetFont(f, 0);
    DrawString(10, 10, "\xD7\x90\xD7\x91 ab"); // alef bet, space, ab
    std::vector<unsigned char> drawn = snapshot();
    clear();
    // The Hebrew letter that comes first in the text ends up rightmost, so alef (0x5D0) is last
    // here. lx_textblock gets the codes already in the order they appear from left to right.
    unsigned short visual[] = {'a', 'b', ' ', 0x5D1, 0x5D0};
    lx_textblock(10, 10, 0, visual, 5, 0, 0, 0);
    EXPECT_TRUE(drawn == snapshot());
}

TEST_F(TextTest, SymbolsStandOnTheBaseline) {
    // The size whose ascent is 20: symbols take s = 13, room 15.
    Font *f = nullptr;
    // These fonts come straight from OpenFont, so the test closes them itself: the misses at once,
    // the match at the very end.
    for (int size = 10; size < 40 && !f; size++) {
        Font *t = OpenFont("LiberationSans", size, 1);
        if (t->ascent == 20)
            f = t;
        else
            CloseFont(t);
    }
    ASSERT_NE(f, nullptr);
    SetFont(f, 0);
    for (unsigned short c : {1, 17, 22, 31})
        EXPECT_EQ(CharWidth(c), 15) << c;
    // The baseline is at y + 20 = 120, and a 13-row symbol standing on it starts at row 107.
    const int x = 100, y = 100, top = y + 20 - 13;

    struct Case {
        // result is the width DrawSymbol returns, which can differ from the ink: symbol 5 returns
        // 15 but may ink 19 columns, from x - 2 to x + 16.
        int n, result;
        int bx, by, bw, bh; // the box nothing is drawn outside of
    } cases[] = {
        {1, 13, x, top, 13, 13},
        {4, 13, x, top, 13, 13},
        {5, 15, x - 2, top - 2, 13 + 6, 13 + 4},
        {6, 13, x, top, 13, 13},
        {8, 9, x + 2, top - 4, 9, 9 + 8},
        {9, 13, x, top, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        clear();
        EXPECT_EQ(DrawSymbol(x, y, c.n), c.result);
        EXPECT_EQ(ink_outside(c.bx, c.by, c.bw, c.bh), 0);
        // Symbol 9 has an empty box: it returns its width but must leave no ink at all, so there
        // is nothing to look for inside.
        if (c.bw) {
            EXPECT_GT(ink(c.bx, c.by, c.bw, c.bh).w, 0);
        }
    }
    // The pause sign: two bars of (3 * 13) / 8 = 4 columns.
    clear();
    DrawSymbol(x, y, 6);
    // The parts fill the 13 columns: 4 for a bar, 5 for the gap, 4 for the other bar.
    EXPECT_TRUE(lxtest::AreaIs("pause-left", x, top, 4, 13, 0));
    EXPECT_TRUE(lxtest::AreaIs("pause-gap", x + 4, top, 5, 13, 255));
    EXPECT_TRUE(lxtest::AreaIs("pause-right", x + 9, top, 4, 13, 0));
    // The OK badge: white letters inside the dark box.
    clear();
    DrawSymbol(x, y, 5);
    int white = 0;
    // Only the 13 by 13 square inside the badge is counted, as the page around it is white too.
    for (int j = top; j < top + 13; j++)
        for (int i = x; i < x + 13; i++)
            white += fb(i, j) == 255;
    EXPECT_GT(white, 20);
    EXPECT_EQ(fb(x - 2, top), 0);
    EXPECT_EQ(fb(x - 2, top - 2), 255); // a cut corner
    // In text a symbol code draws one pixel in and takes its room plus 2.
    clear();
    DrawString(x, y,
               "\x13"
               "A");
    Box b = ink(0, 0, 600, 300);
    EXPECT_EQ(b.x, x + 1);
    clear();
    DrawString(x + 15, y, "A");
    Box a = ink(0, 0, 600, 300);
    clear();
    DrawString(x, y,
               "\x13"
               "A");
    // The window opens at x + 14, past a 13-column symbol drawn from x + 1, so the left edge found
    // is that of the A.
    Box both = ink(x + 14, 0, 100, 300);
    EXPECT_EQ(both.x, a.x);
    CloseFont(f);
}

TEST_F(TextTest, MeasuringCachesWidthsAndKerningPairs) {
    Font *f = open("LiberationSans", 16);
    SetFont(f, 0);
    SizeCache *c = text_find_sizecache(static_cast<FaceRecord *>(f->face), 16, 0);
    // Widths are kept in pages picked by the high byte of the code, and a page stays null until
    // one of its characters is measured. Measuring 0x416 makes page 4 and fills slot 0x16 alone.
    EXPECT_EQ(c->widths[0x04], nullptr);
    int zhe = CharWidth(0x416);
    ASSERT_NE(c->widths[0x04], nullptr);
    EXPECT_EQ(c->widths[0x04][0x16], zhe);
    EXPECT_EQ(c->widths[0x04][0x17], WIDTH_UNKNOWN);
    // A width known to be 0 stays 0 without loading the glyph again.
    c->widths[0x04][0x17] = 0;
    EXPECT_EQ(CharWidth(0x417), 0);

    int k = lookup_kerning('A', 'V');
    EXPECT_EQ(lookup_kerning('A', 'V'), k);
    KernBucket *b = c->kerning[((uint32_t('A') << 16) | 'V') % KERN_BUCKETS];
    ASSERT_NE(b, nullptr);
    // The second lookup has to find the stored pair, not append it again.
    EXPECT_EQ(b->count, 1);
    // A pair stored with a value answers with it: FreeType is not asked.
    b->entries[0].kern = -7;
    EXPECT_EQ(lookup_kerning('A', 'V'), -7);
    // The planted -7 shows that measuring a string takes its kerning from this cache as well. The
    // temporary vector lives until the whole expression ends, so its data pointer is valid during
    // the call.
    EXPECT_EQ(lx_stringwidth(codes("AV").data(), 2), CharWidth('A') + CharWidth('V') - 7);
}
