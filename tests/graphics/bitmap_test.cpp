// bitmap_test.cpp: the Bitmap record and the blitter: depths, masks, clipping,
// placement, capture from the canvas, copying and mirroring.
#include "lx_test.h"
#include "screen_assert.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using lxtest::AreaEquals;
using lxtest::AreaIs;
using lxtest::GreyAt;

struct FreeBitmap {
    void operator()(Bitmap *b) const { free(b); }
};
using BitmapPtr = std::unique_ptr<Bitmap, FreeBitmap>;

// A bitmap of the given depth whose pixels hold values(x, y) (the raw value
// at depths 1 to 8, a grey at depth 24) and, with mask, mask(x, y).
template <typename Values>
BitmapPtr make_bitmap(int w, int h, int depth, Values values, int (*mask)(int, int) = nullptr) {
    int scan = depth == 24 ? 3 * w : (w * depth + 7) / 8;
    int mscan = (w + 7) / 8;
    size_t size = sizeof(Bitmap) + size_t(scan) * h + (mask ? size_t(mscan) * h : 0);
    Bitmap *b = (Bitmap *)calloc(1, size);
    b->width = w;
    b->height = h;
    b->depth = short(depth | (mask ? 0x8000 : 0));
    b->scanline = scan;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            unsigned char *row = b->data + y * scan;
            int v = values(x, y);
            if (depth == 24) {
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
            } else {
                int per = 8 / depth;
                row[x / per] |= v << ((per - 1 - x % per) * depth);
            }
            if (mask && mask(x, y))
                b->data[size_t(scan) * h + y * mscan + x / 8] |= 0x80 >> (x % 8);
        }
    return BitmapPtr(b);
}

// Raw value of pixel (x, y) of a 1- to 8-bit bitmap.
int value_at(const Bitmap *b, int x, int y) {
    int depth = b->depth & 0xFF, per = 8 / depth;
    int byte = b->data[y * b->scanline + x / per];
    return (byte >> ((per - 1 - x % per) * depth)) & ((1 << depth) - 1);
}

int mask_at(const Bitmap *b, int x, int y) {
    const unsigned char *mask = b->data + size_t(b->height) * b->scanline;
    return (mask[y * ((b->width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
}

// A canvas of its own memory (8 or 24 bits), white, with its clip at its
// full size.
struct OwnCanvas {
    OwnCanvas(int w, int h, int depth) : memory(size_t(w) * h * (depth / 8), 0xff) {
        c = Canvas{w, h, w * (depth / 8), depth, 0, w - 1, 0, h - 1, memory.data()};
    }
    const unsigned char *at(int x, int y) const {
        return &memory[size_t(y) * c.scanline + x * (c.depth / 8)];
    }
    std::vector<unsigned char> memory;
    Canvas c;
};

class BitmapTest : public lxtest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ClearScreen();
    }
};

TEST_F(BitmapTest, NewBitmapIsWhiteTwoBitWithoutMask) {
    BitmapPtr b(NewBitmap(5, 2));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->width, 5);
    EXPECT_EQ(b->height, 2);
    EXPECT_EQ(b->depth, 2);
    EXPECT_EQ(b->scanline, 2);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(b->data[i], 0xFF);
    EXPECT_EQ(NewBitmap(-1, 3), nullptr);
    EXPECT_EQ(NewBitmap(3, 70000), nullptr);
}

// Every source depth turns into the same greys, on 8- and 24-bit canvases;
// a depth the blitter does not know draws nothing.
TEST_F(BitmapTest, BlitterReadsEveryDepthAsGrey) {
    struct Case {
        int depth;
        std::vector<int> values; // raw values, one row
        std::vector<int> greys;
    };
    const Case cases[] = {
        {1, {1, 0, 1, 1, 0, 0, 1, 0, 1}, {255, 0, 255, 255, 0, 0, 255, 0, 255}},
        {2, {0, 1, 2, 3, 3, 2}, {0, 85, 170, 255, 255, 170}},
        {4, {0, 1, 7, 15, 8}, {0, 17, 119, 255, 136}},
        {8, {0, 1, 128, 254, 255}, {0, 1, 128, 254, 255}},
        {24, {0, 77, 200}, {0, 77, 200}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.depth);
        int w = int(k.values.size());
        BitmapPtr b = make_bitmap(w, 1, k.depth, [&](int x, int) { return k.values[x]; });
        ClearScreen();
        DrawBitmap(3, 4, b.get());
        EXPECT_TRUE(AreaEquals("depth", 3, 4, w, 1, k.greys));
        EXPECT_TRUE(AreaIs("left", 2, 4, 1, 1, 255));

        OwnCanvas own(12, 3, 24);
        SetCanvas(&own.c);
        DrawBitmap(1, 1, b.get());
        SetCanvas(nullptr);
        for (int x = 0; x < w; x++)
            for (int c = 0; c < 3; c++)
                EXPECT_EQ(own.at(1 + x, 1)[c], k.greys[x]) << x;
    }
    // Colour pixels at depth 24 follow the grey weights.
    unsigned char rgb[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    lx_area(0, 0, 3, 1, rgb, 9, nullptr, 1, 0, 0, 24);
    EXPECT_TRUE(AreaEquals("rgb", 0, 0, 3, 1, {76, 150, 27}));

    unsigned char bytes[4] = {0, 0, 0, 0};
    ClearScreen();
    lx_area(0, 0, 4, 1, bytes, 4, nullptr, 1, 0, 0, 3);
    lx_area(0, 0, 4, 1, bytes, 4, nullptr, 1, 0, 0, 16);
    EXPECT_TRUE(AreaIs("unknown depth", 0, 0, 4, 1, 255));
}

// Every depth with a mask, drawn from any source column (the blitter takes
// whole source bytes once aligned), on both canvas depths.
TEST_F(BitmapTest, BlitterMasksEveryDepthFromAnyColumn) {
    const int w = 29;
    auto mask = [](int x, int) { return (x * 5) % 3 != 0 || x % 8 == 7 ? 1 : 0; };
    for (int depth : {1, 2, 4, 8, 24}) {
        int top = depth >= 8 ? 255 : (1 << depth) - 1;
        auto value = [&](int x, int) { return (x * 7 + 3) % (top + 1); };
        auto grey = [&](int x) { return depth >= 8 ? value(x, 0) : value(x, 0) * 255 / top; };
        BitmapPtr b = make_bitmap(w, 2, depth, value, +mask);
        BitmapPtr plain = make_bitmap(w, 2, depth, value);
        for (int sx : {0, 1, 3, 5, 8, 13}) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << " from " << sx);
            ClearScreen();
            DrawBitmapArea(10, 10, b.get(), sx, 1, w, 1);
            DrawBitmapArea(10, 12, plain.get(), sx, 1, w, 1);
            EXPECT_TRUE(lxtest::AreaMatches("masked", 9, 10, w + 2, 3, [&](int x, int y) {
                int j = x - 10;
                if (j < 0 || j >= w - sx || y == 11)
                    return 255;
                return y == 12 || mask(sx + j, 0) ? grey(sx + j) : 255;
            }));

            OwnCanvas own(w + 2, 1, 24);
            SetCanvas(&own.c);
            DrawBitmapArea(1, 0, b.get(), sx, 0, w, 1);
            SetCanvas(nullptr);
            for (int j = 0; j < w - sx; j++)
                for (int c = 0; c < 3; c++)
                    ASSERT_EQ(own.at(1 + j, 0)[c], mask(sx + j, 0) ? grey(sx + j) : 255) << j;
        }
    }
}

// Mask bits of 0 leave the canvas alone, and nothing is drawn outside the
// clip rectangle; a source corner picks the right mask bits too.
TEST_F(BitmapTest, BlitterHonoursMaskAndClip) {
    // A black 10 x 3 bitmap whose mask clears a diagonal.
    BitmapPtr b = make_bitmap(
        10, 3, 2, [](int, int) { return 0; }, [](int x, int y) { return x != y + 1 ? 1 : 0; });
    DrawBitmap(0, 0, b.get());
    EXPECT_TRUE(lxtest::AreaMatches("masked", 0, 0, 10, 3,
                                    [](int x, int y) { return x == y + 1 ? 255 : 0; }));

    ClearScreen();
    SetClip(2, 1, 5, 1);
    DrawBitmap(0, 0, b.get());
    SetClip(0, 0, ScreenWidth(), ScreenHeight());
    EXPECT_TRUE(lxtest::AreaMatches("clipped", 0, 0, 10, 3, [](int x, int y) {
        return y == 1 && x >= 2 && x <= 6 && x != 2 ? 0 : 255;
    }));

    // From source corner (1, 1): canvas (0, 0) is source (1, 1), transparent.
    ClearScreen();
    DrawBitmapArea(0, 0, b.get(), 1, 1, 4, 2);
    EXPECT_TRUE(AreaEquals("corner", 0, 0, 5, 2, {0, 255, 0, 0, 255, 0, 0, 255, 0, 255}));

    // A bitmap hanging off every edge of the screen writes only inside it.
    BitmapPtr big = make_bitmap(ScreenWidth() + 20, 8, 8, [](int, int) { return 0; });
    ClearScreen();
    DrawBitmap(-10, ScreenHeight() - 4, big.get());
    DrawBitmap(-10, -4, big.get());
    EXPECT_TRUE(AreaIs("bottom", 0, ScreenHeight() - 4, ScreenWidth(), 4, 0));
    EXPECT_TRUE(AreaIs("top", 0, 0, ScreenWidth(), 4, 0));
    EXPECT_TRUE(AreaIs("between", 0, 4, ScreenWidth(), ScreenHeight() - 8, 255));

    // Coordinates at the ends of the int range draw nothing and end.
    ClearScreen();
    DrawBitmap(INT_MAX - 2, 0, b.get());
    DrawBitmap(INT_MIN, INT_MIN, b.get());
    DrawBitmapArea(INT_MAX, 0, b.get(), -3, 0, 10, 3);
    DrawBitmapArea(0, 0, b.get(), INT_MIN, INT_MIN, 5, 5);
    DrawBitmapArea(0, 0, b.get(), INT_MAX, 0, 5, 5);
    DrawBitmapRect(0, 0, INT_MIN, 5, b.get(), PLACE_CENTRE);
    DrawBitmap(0, 0, nullptr);
    EXPECT_TRUE(AreaIs("nothing", 0, 0, ScreenWidth(), ScreenHeight(), 255));
}

TEST_F(BitmapTest, DrawBitmapAreaCutsToTheBitmap) {
    // Pixel value x % 4 in each row; rows 2 and 3 are drawn from column 2.
    BitmapPtr b = make_bitmap(6, 4, 2, [](int x, int) { return x % 4; });
    struct Case {
        int sx, sy, w, h;
        int x0, y0, cols, rows; // the canvas area expected to change
    };
    const Case cases[] = {
        {2, 2, 10, 10, 20, 20, 4, 2}, // cut to the bitmap
        {0, 0, 3, 1, 20, 20, 3, 1},
        {-2, -1, 4, 3, 22, 21, 2, 2}, // a corner outside keeps pixels in place
        {6, 0, 5, 5, 0, 0, 0, 0},     // nothing left
        {0, 4, 5, 5, 0, 0, 0, 0},
        {0, 0, 0, 3, 0, 0, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.sx * 100 + k.sy);
        ClearScreen();
        DrawBitmapArea(20, 20, b.get(), k.sx, k.sy, k.w, k.h);
        int sx = k.sx < 0 ? 0 : k.sx;
        EXPECT_TRUE(lxtest::AreaMatches("area", 16, 16, 16, 12, [&](int x, int y) {
            bool in = x >= k.x0 && x < k.x0 + k.cols && y >= k.y0 && y < k.y0 + k.rows;
            return in ? 85 * ((sx + x - k.x0) % 4) : 255;
        }));
    }
}

// The placement flags move a small bitmap inside the box and pick the part
// of a large one that shows.
TEST_F(BitmapTest, DrawBitmapRectPlacesByFlags) {
    // Pixel (x, y) holds (x + y) % 4, so every placement shows its offset.
    BitmapPtr b = make_bitmap(10, 10, 2, [](int x, int y) { return (x + y) % 4; });
    struct Case {
        int w, h, flags;
        int dx, dy; // where the bitmap's drawn part starts in the box
        int sx, sy; // its source corner
        int cols, rows;
    };
    const Case cases[] = {
        {20, 6, PLACE_CENTRE | PLACE_MIDDLE, 5, 0, 0, 2, 10, 6},
        {20, 6, 0, 0, 0, 0, 0, 10, 6},
        {20, 6, PLACE_RIGHT | PLACE_BOTTOM, 10, 0, 0, 4, 10, 6},
        {6, 20, PLACE_CENTRE | PLACE_MIDDLE, 0, 5, 2, 0, 6, 10},
        {6, 20, PLACE_RIGHT | PLACE_BOTTOM, 0, 10, 4, 0, 6, 10},
        {7, 13, PLACE_CENTRE | PLACE_RIGHT | PLACE_MIDDLE | PLACE_BOTTOM, 0, 1, 3, 0, 7, 10},
        {10, 10, PLACE_CENTRE | PLACE_BOTTOM, 0, 0, 0, 0, 10, 10},
        {0, 10, PLACE_CENTRE, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << " flags " << k.flags);
        ClearScreen();
        DrawBitmapRect(30, 40, k.w, k.h, b.get(), k.flags);
        EXPECT_TRUE(lxtest::AreaMatches("rect", 30, 40, 24, 24, [&](int x, int y) {
            int bx = x - 30 - k.dx, by = y - 40 - k.dy;
            if (bx < 0 || by < 0 || bx >= k.cols || by >= k.rows)
                return 255;
            return 85 * ((bx + k.sx + by + k.sy) % 4);
        }));
    }
    // The Rect form takes the same box and flags.
    ClearScreen();
    Rect r{30, 40, 20, 6, PLACE_CENTRE | PLACE_MIDDLE};
    DrawBitmapRect2(&r, b.get());
    EXPECT_EQ(GreyAt(35, 40), 85 * 2);
    EXPECT_EQ(GreyAt(34, 40), 255);
    EXPECT_EQ(GreyAt(44, 45), 85 * ((9 + 7) % 4));
}

// Capture takes the top two bits of each 8-bit pixel, or the weighted
// colour of a 24-bit one, and leaves everything outside the canvas white.
TEST_F(BitmapTest, BitmapFromScreenCapturesTwoBitLevels) {
    const int greys[8] = {0, 63, 64, 127, 128, 191, 192, 255};
    for (int x = 0; x < 8; x++)
        FillArea(100 + x, 50, 1, 2, greys[x] * 0x010101);
    SetClip(0, 0, 1, 1); // the clip does not matter for capture
    BitmapPtr b(BitmapFromScreen(100, 50, 8, 2));
    SetClip(0, 0, ScreenWidth(), ScreenHeight());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->depth, 2);
    EXPECT_EQ(b->scanline, 2);
    for (int x = 0; x < 8; x++)
        EXPECT_EQ(value_at(b.get(), x, 1), x / 2) << x;

    // Beyond the right and bottom edges, and left of column 0, white.
    int W = ScreenWidth(), H = ScreenHeight();
    FillArea(0, 0, W, H, 0);
    BitmapPtr edge(BitmapFromScreen(W - 6, H - 1, 10, 3));
    ASSERT_TRUE(edge);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 10; x++)
            EXPECT_EQ(value_at(edge.get(), x, y), y == 0 && x < 6 ? 0 : 3) << x << "," << y;
    BitmapPtr left(BitmapFromScreen(-2, 0, 8, 1));
    ASSERT_TRUE(left);
    EXPECT_EQ(left->data[0], 0xFF); // its first group starts left of the canvas
    EXPECT_EQ(left->data[1], 0x00);

    // 24-bit canvas: (3 r + 6 g + b) / 640.
    OwnCanvas own(4, 1, 24);
    const unsigned char colours[4][3] = {
        {255, 0, 0}, {0, 255, 0}, {100, 100, 100}, {255, 255, 255}};
    for (int x = 0; x < 4; x++)
        memcpy(own.memory.data() + 3 * x, colours[x], 3);
    SetCanvas(&own.c);
    BitmapPtr rgb(BitmapFromScreen(0, 0, 4, 1));
    SetCanvas(nullptr);
    ASSERT_TRUE(rgb);
    const int expected[4] = {765 / 640, 1530 / 640, 1000 / 640, 3};
    for (int x = 0; x < 4; x++)
        EXPECT_EQ(value_at(rgb.get(), x, 0), expected[x]) << x;

    EXPECT_EQ(BitmapFromScreen(0, 0, 0, 5), nullptr);
    EXPECT_EQ(BitmapFromScreen(0, 0, 5, -1), nullptr);
}

// What was captured draws back as the same four greys.
TEST_F(BitmapTest, CaptureAndDrawBackRoundTrip) {
    for (int x = 0; x < 13; x++)
        FillArea(10 + x, 10, 1, 5, 85 * ((x + 1) % 4) * 0x010101);
    BitmapPtr b(BitmapFromScreen(10, 10, 13, 5));
    ASSERT_TRUE(b);
    DrawBitmap(200, 300, b.get());
    EXPECT_TRUE(lxtest::AreaMatches("copy", 200, 300, 13, 5,
                                    [](int x, int) { return 85 * ((x - 200 + 1) % 4); }));
}

TEST_F(BitmapTest, CopyBitmapIsIndependentAndKeepsTheMask) {
    BitmapPtr b = make_bitmap(
        9, 3, 2, [](int x, int) { return x % 4; }, [](int x, int y) { return (x + y) % 2; });
    BitmapPtr c(CopyBitmap(b.get()));
    ASSERT_TRUE(c);
    size_t size = sizeof(Bitmap) + 3 * 3 + 3 * 2;
    EXPECT_EQ(memcmp(b.get(), c.get(), size), 0);
    c->data[0] = 0;
    EXPECT_NE(b->data[0], 0);
    EXPECT_EQ(CopyBitmap(nullptr), nullptr);
}

// Mirroring moves whole pixel values at every depth, and the mask with them;
// both flips together make a half turn.
TEST_F(BitmapTest, MirrorBitmapFlipsPixelsAndMask) {
    auto values = [](int depth) {
        return
            [depth](int x, int y) { return (x * 3 + y * 5 + 1) % (1 << (depth > 8 ? 8 : depth)); };
    };
    auto mask = [](int x, int y) { return (x * y + x) % 3 ? 1 : 0; };
    for (int depth : {1, 2, 4, 8}) {
        for (int flags :
             {int(MIRROR_LEFTRIGHT), int(MIRROR_TOPBOTTOM), MIRROR_LEFTRIGHT | MIRROR_TOPBOTTOM}) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << " flags " << flags);
            const int w = 7, h = 3;
            BitmapPtr b = make_bitmap(w, h, depth, values(depth), mask);
            MirrorBitmap(b.get(), flags);
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    int ox = flags & MIRROR_LEFTRIGHT ? w - 1 - x : x;
                    int oy = flags & MIRROR_TOPBOTTOM ? h - 1 - y : y;
                    ASSERT_EQ(value_at(b.get(), x, y), values(depth)(ox, oy)) << x << "," << y;
                    ASSERT_EQ(mask_at(b.get(), x, y), mask(ox, oy)) << x << "," << y;
                }
        }
    }
    // 24-bit pixels move as three-byte groups.
    BitmapPtr rgb = make_bitmap(3, 1, 24, [](int x, int) { return x * 100; });
    rgb->data[0] = 7; // a colour pixel, to see its bytes stay together
    MirrorBitmap(rgb.get(), MIRROR_LEFTRIGHT);
    const unsigned char expected[9] = {200, 200, 200, 100, 100, 100, 7, 0, 0};
    EXPECT_EQ(memcmp(rgb->data, expected, 9), 0);
    MirrorBitmap(nullptr, MIRROR_LEFTRIGHT);
}

} // namespace
