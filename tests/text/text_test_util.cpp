// text_test_util.cpp: the shared screen fixture and reference measurements
// of the text tests.
#include "text_test_util.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace texttest {

// Gives each text test a white frame buffer to draw on and measures the result by reading that
// buffer pixel by pixel. Fonts opened through the fixture stay in one list until teardown closes
// them. ft_advance needs no screen: it asks FreeType directly for a value to compare with.
void TextTest::SetUp() {
    lxtest::ScreenTest::SetUp();
    clear();
}

void TextTest::TearDown() {
    // The font is deselected before the list is closed, so that no closed font stays current.
    SetFont(nullptr, 0);
    for (Font *f : fonts_)
        CloseFont(f);
    fonts_.clear();
    lxtest::ScreenTest::TearDown();
}

Font *TextTest::open(const char *name, int size, int antialias) {
    Font *f = OpenFont(name, size, antialias);
    if (f)
        fonts_.push_back(f);
    return f;
}

void TextTest::clear(int grey) {
    Canvas *c = hw_getframebuffer();
    SetCanvas(c);
    SetClip(0, 0, c->width, c->height);
    // The product repeats the grey in all three colour bytes: 255 gives 0xFFFFFF.
    FillArea(0, 0, c->width, c->height, grey * 0x010101);
}

Box TextTest::ink(int x, int y, int w, int h, int below) const {
    // x1 stays -1 until a pixel qualifies; the Box then keeps its zero defaults, so w == 0 means
    // no ink.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            if (fb(i, j) < below) {
                x0 = std::min(x0, i);
                y0 = std::min(y0, j);
                x1 = std::max(x1, i);
                y1 = std::max(y1, j);
            }
    Box b;
    if (x1 >= 0) {
        b.x = x0;
        b.y = y0;
        b.w = x1 - x0 + 1;
        b.h = y1 - y0 + 1;
    }
    return b;
}

int TextTest::ink_outside(int x, int y, int w, int h, int below) const {
    Canvas *c = hw_getframebuffer();
    int n = 0;
    for (int j = 0; j < c->height; j++)
        for (int i = 0; i < c->width; i++)
            if ((i < x || i >= x + w || j < y || j >= y + h) && fb(i, j) < below)
                n++;
    return n;
}

std::vector<std::pair<int, int>> TextTest::column_runs(int y, int h, int below) const {
    Canvas *c = hw_getframebuffer();
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    // The extra step at i == width counts as blank and closes a run touching the right edge: ink
    // in the last two of 600 columns gives {598, 600}.
    for (int i = 0; i <= c->width; i++) {
        bool inked = false;
        for (int j = y; i < c->width && j < y + h && !inked; j++)
            inked = fb(i, j) < below;
        if (inked && start < 0)
            start = i;
        if (!inked && start >= 0) {
            runs.push_back({start, i});
            start = -1;
        }
    }
    return runs;
}

std::vector<unsigned char> TextTest::snapshot() const {
    Canvas *c = hw_getframebuffer();
    return std::vector<unsigned char>(c->pixels, c->pixels + c->scanline * c->height);
}

int ft_advance(const std::string &host_path, int size, unsigned long c) {
    FT_Library lib;
    if (FT_Init_FreeType(&lib))
        return -1;
    FT_Face face;
    int adv = -1;
    if (FT_New_Face(lib, host_path.c_str(), 0, &face) == 0) {
        FT_Set_Pixel_Sizes(face, 0, size);
        // FreeType gives the advance in 1/64 pixel, so 640 becomes 10; any failure leaves -1.
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_DEFAULT) == 0)
            adv = static_cast<int>(face->glyph->advance.x >> 6);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return adv;
}

} // namespace texttest
