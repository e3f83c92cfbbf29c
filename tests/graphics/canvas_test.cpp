// canvas_test.cpp: the current canvas and the drawing primitives: clipping,
// the grey rule, areas, lines, frames, dimming and the name variants.
#include "lx_test.h"
#include "screen_assert.h"

#include <climits>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

using lxtest::AreaEquals;
using lxtest::AreaIs;
using lxtest::AreaMatches;

class CanvasTest : public lxtest::ScreenTest {
protected:
    // The base set-up runs first, then the screen is cleared, so a test can count on grey 255
    // wherever it has not drawn.
    void SetUp() override {
        ScreenTest::SetUp();
        ClearScreen();
    }
};

// A canvas of its own memory, with guard bytes around the pixels.
struct OwnCanvas {
    // The size covers the rows plus 64 guard bytes at each end: a 6 x 5 canvas at depth 24 takes
    // 90 + 128 = 218 bytes. The clip edges are inclusive, hence w - 1 and h - 1. c.pixels points
    // into memory, so the vector must not be resized, and a copied OwnCanvas would still point at
    // the source's bytes.
    OwnCanvas(int w, int h, int depth) : memory(size_t(w) * h * (depth / 8) + 2 * kGuard, 0x5a) {
        c.width = w;
        c.height = h;
        c.depth = depth;
        c.scanline = w * (depth / 8);
        c.clip_left = 0;
        c.clip_right = w - 1;
        c.clip_top = 0;
        c.clip_bottom = h - 1;
        c.pixels = memory.data() + kGuard;
        // White pixels differ from the 0x5a guards, which this fill must leave alone.
        memset(c.pixels, 0xff, size_t(c.scanline) * h);
    }
    // One pass checks both ends, pairing byte i with its mirror from the back. It notices writes
    // that change a guard byte, up to 64 bytes before or after the pixels.
    bool guards_intact() const {
        for (size_t i = 0; i < kGuard; i++)
            if (memory[i] != 0x5a || memory[memory.size() - 1 - i] != 0x5a)
                return false;
        return true;
    }
    // Gives the first byte of a pixel without a range check; at depth 24, at(2, 0) lies 6 bytes
    // into the row.
    const unsigned char *at(int x, int y) const {
        return c.pixels + y * c.scanline + x * (c.depth / 8);
    }
    static constexpr size_t kGuard = 64;
    std::vector<unsigned char> memory;
    Canvas c{};
};

TEST_F(CanvasTest, SetCanvasAndClearScreen) {
    OwnCanvas own(8, 4, 8);
    EXPECT_EQ(SetCanvas(&own.c), &own.c);
    EXPECT_EQ(GetCanvas(), &own.c);
    // Blackened first, as the canvas starts white and a clear that did nothing would otherwise
    // pass.
    FillArea(0, 0, 8, 4, 0);
    SetClip(2, 1, 2, 2);
    ClearScreen(); // the clip does not limit it
    EXPECT_TRUE(AreaIs("clear-own", 0, 0, 8, 4, 255, &own.c));
    // A null canvas selects the frame buffer again, and the call returns the canvas now in use.
    EXPECT_EQ(SetCanvas(nullptr), hw_getframebuffer());
    EXPECT_EQ(GetCanvas(), hw_getframebuffer());
}

TEST_F(CanvasTest, SetClipWithNegativeExtents) {
    // A negative extent counts back from the given point and includes it: 10 - 5 + 1 = 6 on the
    // left, 20 - 3 + 1 = 18 at the top.
    SetClip(10, 20, -5, -3);
    Canvas *c = GetCanvas();
    EXPECT_EQ(c->clip_left, 6);
    EXPECT_EQ(c->clip_right, 10);
    EXPECT_EQ(c->clip_top, 18);
    EXPECT_EQ(c->clip_bottom, 20);
    FillArea(0, 0, 600, 800, 0);
    EXPECT_TRUE(AreaMatches("clip-negative", 0, 0, 20, 30, [](int x, int y) {
        return x >= 6 && x <= 10 && y >= 18 && y <= 20 ? 0 : 255;
    }));
}

TEST_F(CanvasTest, SetClipWithHugeExtentsReachesTheCanvasEdge) {
    // 10 + INT_MAX does not fit an int, so the far edge has to be limited without a wrapped sum.
    SetClip(10, 20, INT_MAX, INT_MAX);
    FillArea(0, 0, 600, 800, 0);
    EXPECT_TRUE(AreaMatches("clip-huge", 0, 0, 600, 800,
                            [](int x, int y) { return x >= 10 && y >= 20 ? 0 : 255; }));
}

TEST_F(CanvasTest, FillAreaIsClipped) {
    struct Case {
        const char *name;
        int x, y, w, h;
        int x0, y0, x1, y1; // filled, inclusive; x0 > x1 for nothing
    };
    // Fill-left covers columns -10 to 19, of which 0 to 19 remain; fill-across-clip would run to
    // 114 and stops at 39. A negative height fills nothing here, whereas SetClip accepts negative
    // extents.
    const Case cases[] = {
        {"fill-left", -10, 0, 30, 5, 0, 0, 19, 4},
        {"fill-zero-width", 5, 5, 0, 10, 1, 0, 0, 0},
        {"fill-negative-height", 5, 5, 10, -4, 1, 0, 0, 0},
        {"fill-outside-clip", 50, 50, 10, 10, 1, 0, 0, 0},
        {"fill-across-clip", 15, 15, 100, 100, 15, 15, 39, 39},
    };
    for (const Case &c : cases) {
        ClearScreen();
        SetClip(0, 0, 40, 40);
        FillArea(c.x, c.y, c.w, c.h, 0x000000);
        // The window is 20 pixels wider and higher than the clip, so paint that spills over its
        // right or bottom edge shows up.
        EXPECT_TRUE(AreaMatches(c.name, 0, 0, 60, 60, [&](int x, int y) {
            return x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1 ? 0 : 255;
        }));
    }
}

TEST_F(CanvasTest, ClipOutsideTheCanvasNeverWritesOutsideIt) {
    OwnCanvas own(6, 5, 24);
    SetCanvas(&own.c);
    // The requested clip runs from -100 to 899, far past the 6 x 5 canvas, so the drawing calls
    // cannot rely on the request alone to stay within the pixels.
    SetClip(-100, -100, 1000, 1000);
    FillArea(-50, -50, 500, 500, 0x102030);
    InvertArea(-50, -50, 500, 500);
    InvertAreaBW(-50, -50, 500, 500);
    DimArea(-50, -50, 500, 500, 0);
    DrawLine(-20, -20, 30, 30, 0);
    // The four sides fall on columns -1 and 6 and rows -1 and 5, each exactly one pixel off the
    // canvas, where an off-by-one would reach a neighbouring row or a guard.
    DrawRect(-1, -1, 8, 7, 0);
    EXPECT_TRUE(own.guards_intact());
}

TEST_F(CanvasTest, ColoursBecomeGreysOrBytes) {
    struct Case {
        int color, grey;
    };
    // The primaries give 76 + 150 + 27 = 253 but white gives 255, so the weighted shares must be
    // summed before rounding. The last case sets bits above the low 24, which the expected bytes
    // leave out.
    const Case cases[] = {{0xff0000, 76},
                          {0x00ff00, 150},
                          {0x0000ff, 27},
                          {0xffffff, 255},
                          {0x000000, 0},
                          {0x808080, 128},
                          {0x7f000000 | 0x123456, 45}};
    OwnCanvas rgb(1, 1, 24);
    for (const Case &c : cases) {
        // The previous turn left the 24-bit canvas current, and fb() checks need the frame buffer.
        SetCanvas(nullptr);
        FillArea(0, 0, 1, 1, c.color);
        DrawPixel(1, 0, c.color);
        EXPECT_EQ(fb(0, 0), c.grey) << std::hex << c.color;
        EXPECT_EQ(fb(1, 0), c.grey) << std::hex << c.color;
        SetCanvas(&rgb.c);
        FillArea(0, 0, 1, 1, c.color);
        const unsigned char *p = rgb.at(0, 0);
        // At depth 24 a pixel is stored as red, green, blue, with no grey conversion.
        EXPECT_EQ(p[0], (c.color >> 16) & 0xff);
        EXPECT_EQ(p[1], (c.color >> 8) & 0xff);
        EXPECT_EQ(p[2], c.color & 0xff);
    }
}

TEST_F(CanvasTest, DrawPixelHonoursTheClip) {
    SetClip(10, 10, 5, 5);
    // Each entry is x, y and the grey expected afterwards. The clip covers 10 to 14 both ways, so
    // the points sit on its corners or just beyond an edge.
    const int points[][3] = {{9, 10, 255},  {10, 10, 0},  {14, 14, 0},
                             {15, 14, 255}, {12, 9, 255}, {-1, -1, 255}};
    for (const auto &p : points)
        DrawPixel(p[0], p[1], 0);
    for (const auto &p : points) {
        // The point at -1, -1 has no pixel to read back; it is drawn but not compared.
        if (p[0] >= 0) {
            EXPECT_EQ(fb(p[0], p[1]), p[2]) << p[0] << "," << p[1];
        }
    }
}

TEST_F(CanvasTest, InvertAreaComplementsEveryByte) {
    for (int x = 0; x < 256; x++)
        DrawPixel(x, 0, x * 0x010101);
    InvertArea(0, 0, 256, 1);
    EXPECT_TRUE(AreaMatches("invert", 0, 0, 256, 1, [](int x, int) { return 255 - x; }));

    OwnCanvas rgb(1, 1, 24);
    SetCanvas(&rgb.c);
    // Three different bytes show that each is complemented by itself: 0x10 to 0xef, 0xc0 to 0x3f,
    // 0x80 to 0x7f.
    FillArea(0, 0, 1, 1, 0x10c080);
    InvertArea(0, 0, 1, 1);
    const unsigned char *p = rgb.at(0, 0);
    EXPECT_EQ(p[0], 0xef);
    EXPECT_EQ(p[1], 0x3f);
    EXPECT_EQ(p[2], 0x7f);
}

TEST_F(CanvasTest, InvertAreaBWSwapsOnlyNearBlackAndNearWhite) {
    // The limits below hold for this depth, so the test stops here on any other. With 64, grey 63
    // becomes 192 and 192 becomes 63, while 64 and 191 stay.
    ASSERT_EQ(hw_depth(), 2); // threshold 64
    for (int x = 0; x < 256; x++)
        DrawPixel(x, 0, x * 0x010101);
    InvertAreaBW(0, 0, 256, 1);
    EXPECT_TRUE(AreaMatches("invert-bw", 0, 0, 256, 1,
                            [](int x, int) { return x < 64 || x >= 192 ? 255 - x : x; }));
    EXPECT_EQ(fb(0, 0), 255);
    EXPECT_EQ(fb(200, 0), 55);

    // At depth 24 the grey decides, and all three bytes take its complement.
    OwnCanvas rgb(3, 1, 24);
    SetCanvas(&rgb.c);
    DrawPixel(0, 0, 0x200000); // grey 9
    DrawPixel(1, 0, 0x808080); // grey 128: left alone
    DrawPixel(2, 0, 0xffff00); // grey 227
    InvertAreaBW(0, 0, 3, 1);
    // The outer pixels become 255 - 9 = 246 and 255 - 227 = 28 in all three bytes, losing their
    // colour.
    const int expected[3][3] = {{246, 246, 246}, {0x80, 0x80, 0x80}, {28, 28, 28}};
    for (int x = 0; x < 3; x++)
        for (int b = 0; b < 3; b++)
            EXPECT_EQ(rgb.at(x, 0)[b], expected[x][b]) << x << "/" << b;
}

TEST_F(CanvasTest, DimAreaPaintsACheckerboardOfAbsoluteParity) {
    DimArea(0, 0, 2, 2, 0);
    EXPECT_TRUE(AreaEquals("dim-2x2", 0, 0, 2, 2, {0, 255, 255, 0}));
    // Two neighbouring areas form one continuous pattern.
    DimArea(11, 10, 3, 4, 0);
    // Pixels with an even x + y are painted. The first area starts at 11 + 10 = 21, so its corner
    // stays white; a pattern counted from each area's own corner would blacken it.
    DimArea(14, 10, 3, 4, 0);
    EXPECT_TRUE(AreaMatches("dim-joined", 10, 10, 8, 5, [](int x, int y) {
        return x >= 11 && x <= 16 && y <= 13 && (x + y) % 2 == 0 ? 0 : 255;
    }));
}

// Collects pixels of grey exactly 0 in the w x h window at the origin. Being a set, it ignores
// drawing order and repeated points, and anything outside the window goes unseen.
std::set<std::pair<int, int>> black_pixels(int w, int h) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (lxtest::GreyAt(x, y) == 0)
                out.insert({x, y});
    return out;
}

TEST_F(CanvasTest, LinesIncludeBothEnds) {
    struct Case {
        int x1, y1, x2, y2;
        std::set<std::pair<int, int>> pixels;
    };
    // For 0,0 to 5,2 there are 6 columns and 3 rows, so the line moves down a row after every
    // second pixel.
    const Case cases[] = {
        {0, 0, 0, 0, {{0, 0}}},
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {5, 2, 0, 0, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {1, 1, 1, 4, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
        {0, 0, 1, 5, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {1, 5}}},
    };
    for (const Case &c : cases) {
        ClearScreen();
        DrawLine(c.x1, c.y1, c.x2, c.y2, 0);
        EXPECT_EQ(black_pixels(12, 12), c.pixels)
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
    // Clipped pixel by pixel.
    ClearScreen();
    SetClip(0, 0, 3, 3);
    DrawLine(0, 0, 5, 5, 0);
    std::set<std::pair<int, int>> clipped = {{0, 0}, {1, 1}, {2, 2}};
    EXPECT_EQ(black_pixels(12, 12), clipped);
}

// The walk exactly as a plain Bresenham loop over every point, for lines
// that fit the screen.
std::set<std::pair<int, int>> reference_line(int x1, int y1, int x2, int y2) {
    std::set<std::pair<int, int>> out;
    // These count points, not distances, so a single point has dx = dy = 1. On a horizontal line
    // dy = 1, and e would reach dx only after the last step, so y stays put.
    int dx = abs(x2 - x1) + 1, dy = abs(y2 - y1) + 1;
    int sx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, sy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
    int e = 0, x = x1, y = y1;
    // Points are dropped after the walk has computed them, so the window never disturbs the error
    // term.
    auto keep = [&](int px, int py) {
        if (px >= 0 && px < 40 && py >= 0 && py < 40)
            out.insert({px, py});
    };
    // Here dx is at least 2, so sx is not 0 and x reaches x2. Equal counts take the other branch,
    // where a single point ends after one pass.
    if (dx > dy) {
        do {
            keep(x, y);
            x += sx;
            e += dy;
            // One subtraction is enough: e was below dx and dy is smaller than dx, so the sum
            // stays under 2 * dx.
            if (e >= dx) {
                e -= dx;
                y += sy;
            }
        } while (x != x2);
    } else {
        do {
            keep(x, y);
            y += sy;
            e += dx;
            if (e >= dy) {
                e -= dy;
                x += sx;
            }
        } while (y != y2);
    }
    // Both loops stop on reaching the end point without keeping it, so it is added here; for a
    // single point the set absorbs the repeat.
    keep(x2, y2);
    return out;
}

TEST_F(CanvasTest, ClippedLinesFollowTheSameWalk) {
    // Lines that start and end outside the clip, in every direction.
    const int ends[][4] = {{-30, -7, 70, 33},   {70, 33, -30, -7},  {5, -50, 20, 90},
                           {20, 90, 5, -50},    {-9, 39, 45, 2},    {39, -9, 2, 45},
                           {-100, 20, 100, 21}, {17, 100, 18, -100}};
    for (const auto &l : ends) {
        ClearScreen();
        SetClip(0, 0, 40, 40);
        // A line entering from outside must arrive with the error term of the full walk;
        // restarting at the clip edge would shift its steps.
        DrawLine(l[0], l[1], l[2], l[3], 0);
        EXPECT_EQ(black_pixels(40, 40), reference_line(l[0], l[1], l[2], l[3]))
            << l[0] << "," << l[1] << " - " << l[2] << "," << l[3];
        EXPECT_TRUE(AreaIs("line-outside-clip", 40, 0, 20, 60, 255));
    }
    // A line of four billion points costs no more than one across the screen.
    ClearScreen();
    SetClip(0, 0, 600, 800);
    // The line has 4000000001 columns, more than an int holds, and 3 rows. The screen lies near
    // its middle, about 1.5 rows' worth of steps in, so row 11 shows across the full width.
    DrawLine(-2000000000, 10, 2000000000, 12, 0);
    EXPECT_TRUE(
        AreaMatches("line-huge", 0, 9, 600, 4, [](int, int y) { return y == 11 ? 0 : 255; }));
}

// Pictures as rows of text: '#' black, '.' white.
std::vector<int> picture(const std::vector<const char *> &rows) {
    // Rows are joined from top to bottom, so each must be as long as the compared area is wide.
    std::vector<int> out;
    for (const char *row : rows)
        for (const char *p = row; *p; p++)
            out.push_back(*p == '#' ? 0 : 255);
    return out;
}

TEST_F(CanvasTest, RectangleAndSelectionFrames) {
    // The frame is one pixel thick, spans columns 1 to 5 and rows 1 to 4, and leaves its inside
    // untouched.
    DrawRect(1, 1, 5, 4, 0);
    EXPECT_TRUE(
        AreaEquals("rect", 0, 0, 7, 6,
                   picture({".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."})));
    ClearScreen();
    // The selection frame is three pixels thick, with stepped corners outside and inside.
    DrawSelection(0, 0, 10, 10, 0);
    EXPECT_TRUE(AreaEquals(
        "selection", 0, 0, 10, 10,
        picture({"..######..", ".########.", "##########", "####..####", "###....###", "###....###",
                 "####..####", "##########", ".########.", "..######.."})));
}

TEST_F(CanvasTest, ResourceNameVariants) {
    EXPECT_STREQ(LAND("books"), "^books");
    EXPECT_STREQ(N4BPP("books"), "books:4");
    // Both results stop at 63 characters: the mark plus 62, or 61 plus the two-character suffix.
    // The name is shortened and the suffix survives.
    std::string seventy(70, 'n');
    EXPECT_EQ(std::string(LAND(seventy.c_str())), "^" + std::string(62, 'n'));
    EXPECT_EQ(std::string(N4BPP(seventy.c_str())), std::string(61, 'n') + ":4");
    // The pointer is held across the N4BPP call, so a buffer shared by the two would turn this
    // text into the other name.
    char *land = LAND("a");
    N4BPP("b");
    EXPECT_STREQ(land, "^a") << "each function has its own buffer";
}

} // namespace
