// scale_test.cpp: drawing scaled, turned and mirrored images, and reducing
// canvas areas to a few greys by the three dithering methods.
#include "lx_test.h"
#include "screen_assert.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using lxtest::AreaEquals;
using lxtest::AreaIs;
using lxtest::GreyAt;

// A canvas of its own memory, white, clipped to its full size.
struct OwnCanvas {
    OwnCanvas(int w, int h, int depth) : memory(size_t(w) * h * (depth / 8), 0xff) {
        c = Canvas{w, h, w * (depth / 8), depth, 0, w - 1, 0, h - 1, memory.data()};
    }
    unsigned char *at(int x, int y) { return &memory[size_t(y) * c.scanline + x * (c.depth / 8)]; }
    std::vector<unsigned char> memory;
    Canvas c;
};

class ScaleTest : public lxtest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ClearScreen();
    }
    // Paints one row of the frame buffer with the given greys.
    void paint(int x, int y, const std::vector<int> &greys) {
        for (size_t i = 0; i < greys.size(); i++)
            DrawPixel(x + int(i), y, greys[i] * 0x010101);
    }
};

TEST_F(ScaleTest, SameSizeCopiesAndLargerBoxInterpolates) {
    const unsigned char src[4] = {0, 255, 255, 0};
    Stretch(src, 8, 2, 2, 2, 10, 10, 2, 2, 0);
    EXPECT_TRUE(AreaEquals("copy", 10, 10, 2, 2, {0, 255, 255, 0}));

    // Steps of half a pixel; each term is shifted on its own, so the centre
    // is 63 + 63.
    Stretch(src, 8, 2, 2, 2, 20, 10, 3, 3, 0);
    EXPECT_TRUE(AreaEquals("3x3", 20, 10, 3, 3, {0, 127, 255, 127, 126, 127, 255, 127, 0}));
}

// The eight orientations, one to one, on a 3 x 2 source a b c / d e f.
TEST_F(ScaleTest, FlagsTurnAndMirrorInEightWays) {
    const int a = 10, b = 20, c = 30, d = 40, e = 50, f = 60;
    const unsigned char src[6] = {a, b, c, d, e, f};
    struct Case {
        int flags;
        int w, h;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {0, 3, 2, {a, b, c, d, e, f}},  {1, 2, 3, {d, a, e, b, f, c}}, // a quarter turn clockwise
        {2, 2, 3, {c, f, b, e, a, d}},                                 // counter-clockwise
        {3, 3, 2, {f, e, d, c, b, a}},                                 // half turn
        {4, 3, 2, {c, b, a, f, e, d}},                                 // mirrored left-right
        {5, 2, 3, {f, c, e, b, d, a}},                                 // mirrored, then clockwise
        {6, 2, 3, {a, d, b, e, c, f}},                                 // transposed
        {8, 3, 2, {d, e, f, a, b, c}},                                 // mirrored top-bottom
        {7, 3, 2, {d, e, f, a, b, c}}, // left-right and half turn: top-bottom
        {9, 2, 3, {a, d, b, e, c, f}}, // top-bottom and clockwise: transposed
        {10, 2, 3, {f, c, e, b, d, a}}, {11, 3, 2, {c, b, a, f, e, d}},
        {12, 3, 2, {f, e, d, c, b, a}}, // both mirrors: half turn
        {13, 2, 3, {c, f, b, e, a, d}}, {14, 2, 3, {d, a, e, b, f, c}},
        {15, 3, 2, {a, b, c, d, e, f}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.flags);
        ClearScreen();
        Stretch(src, 8, 3, 2, 3, 5, 7, k.w, k.h, k.flags);
        EXPECT_TRUE(AreaEquals("turn", 5, 7, k.w, k.h, k.shown));
        EXPECT_TRUE(AreaIs("around", 5 + k.w, 7, 1, k.h, 255));
    }
}

// A black top row ends up on the side the turn takes it to, also when the
// image is scaled on the way.
TEST_F(ScaleTest, TurnedWhileScaling) {
    // 4 x 4 source: top row black, the rest white; drawn into 7 x 7, so that
    // every second sample falls on a source pixel exactly.
    unsigned char src[16];
    memset(src, 255, sizeof src);
    memset(src, 0, 4);
    struct Case {
        int flags;
        int black_x, black_y; // a pixel that must be black
        int white_x, white_y; // its opposite, white
    };
    const Case cases[] = {
        {0, 2, 0, 2, 6}, {1, 6, 2, 0, 2}, {2, 0, 2, 6, 2}, {3, 2, 6, 2, 0},
        {5, 6, 2, 0, 2}, {8, 2, 6, 2, 0}, {6, 0, 2, 6, 2},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.flags);
        ClearScreen();
        FillArea(100, 100, 7, 7, 0x808080);
        Stretch(src, 8, 4, 4, 4, 100, 100, 7, 7, k.flags);
        EXPECT_EQ(GreyAt(100 + k.black_x, 100 + k.black_y), 0);
        EXPECT_EQ(GreyAt(100 + k.white_x, 100 + k.white_y), 255);
    }
    // A 2 x 1 ramp drawn into a column: flags 1 runs it downwards, 2 upwards.
    const unsigned char ramp[2] = {0, 255};
    Stretch(ramp, 8, 2, 1, 2, 50, 50, 1, 3, 1);
    Stretch(ramp, 8, 2, 1, 2, 52, 50, 1, 3, 2);
    Stretch(ramp, 8, 2, 1, 2, 54, 50, 3, 1, 0);
    EXPECT_TRUE(AreaEquals("down", 50, 50, 1, 3, {0, 127, 255}));
    EXPECT_TRUE(AreaEquals("up", 52, 50, 1, 3, {255, 127, 0}));
    EXPECT_TRUE(AreaEquals("across", 54, 50, 3, 1, {0, 127, 255}));
    // A one-pixel box has no step: it shows the middle of the source.
    const unsigned char column[3] = {0, 90, 255};
    Stretch(column, 8, 1, 3, 1, 60, 50, 1, 1, 0);
    EXPECT_EQ(GreyAt(60, 50), 90);
}

// Every source depth reads as the same greys when scaled.
TEST_F(ScaleTest, SourceDepthsReadAsGrey) {
    struct Case {
        int bpp;
        std::vector<unsigned char> row; // two pixels
    };
    const Case cases[] = {
        {1, {0x40}}, // 0, 1
        {2, {0x30}}, // 0, 3
        {4, {0x0F}}, // 0, 15
        {8, {0, 255}}, {24, {0, 0, 0, 255, 255, 255}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.bpp);
        ClearScreen();
        Stretch(k.row.data(), k.bpp, 2, 1, int(k.row.size()), 0, 0, 3, 1, 0);
        EXPECT_TRUE(AreaEquals("ramp", 0, 0, 3, 1, {0, 127, 255}));
    }
    const unsigned char red[3] = {255, 0, 0};
    Stretch(red, 24, 1, 1, 3, 0, 1, 1, 1, 0);
    EXPECT_EQ(GreyAt(0, 1), 76);
    ClearScreen();
    Stretch(red, 3, 1, 1, 3, 0, 0, 1, 1, 0); // unknown depth: nothing
    Stretch(nullptr, 8, 1, 1, 1, 0, 0, 1, 1, 0);
    EXPECT_EQ(GreyAt(0, 0), 255);
}

// Without scaling exactly the transparent pixels are skipped; with scaling
// also every sample that would blend in a transparent neighbour.
TEST_F(ScaleTest, MaskSkipsTransparentSamples) {
    // A black 3 x 3 2-bit bitmap with a transparent centre.
    Bitmap *b = (Bitmap *)calloc(1, sizeof(Bitmap) + 3 + 3);
    b->width = 3;
    b->height = 3;
    b->depth = short(2 | 0x8000);
    b->scanline = 1;
    const unsigned char mask[3] = {0xE0, 0xA0, 0xE0};
    memcpy(b->data + 3, mask, 3);

    StretchBitmap(10, 10, 3, 3, b, 0);
    EXPECT_TRUE(lxtest::AreaMatches("copy", 10, 10, 3, 3,
                                    [](int x, int y) { return x == 11 && y == 11 ? 255 : 0; }));
    // Into 5 x 5 the samples step by half a pixel: all but the last row and
    // column touch the centre.
    StretchBitmap(20, 10, 5, 5, b, 0);
    EXPECT_TRUE(lxtest::AreaMatches("scaled", 20, 10, 5, 5,
                                    [](int x, int y) { return x == 24 || y == 14 ? 0 : 255; }));
    // Turned, the transparent hole turns with the picture.
    StretchBitmap(30, 10, 5, 5, b, 3);
    EXPECT_TRUE(lxtest::AreaMatches("half turn", 30, 10, 5, 5,
                                    [](int x, int y) { return x == 30 || y == 10 ? 0 : 255; }));
    StretchBitmap(0, 0, 5, 5, nullptr, 0);
    free(b);
}

// Samples outside the clip are skipped, the rest land in their own place,
// also on a 24-bit canvas and for boxes hanging off the canvas.
TEST_F(ScaleTest, ClippedAndOffCanvasBoxes) {
    unsigned char src[12];
    for (int i = 0; i < 12; i++)
        src[i] = (unsigned char)(i * 20);
    SetClip(11, 0, 2, 50);
    Stretch(src, 8, 4, 3, 4, 10, 10, 4, 3, 0);
    SetClip(0, 0, ScreenWidth(), ScreenHeight());
    EXPECT_TRUE(lxtest::AreaMatches("clip", 10, 10, 4, 3, [&](int x, int y) {
        return x == 11 || x == 12 ? src[(y - 10) * 4 + (x - 10)] : 255;
    }));

    OwnCanvas own(3, 4, 24);
    SetCanvas(&own.c);
    Stretch(src, 8, 4, 3, 4, -1, -1, 3, 4, 1); // a quarter turn, one row and column off
    SetCanvas(nullptr);
    // Turned clockwise the box shows source (row 2 - col, column row); the
    // canvas starts at box pixel (1, 1).
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 2; x++) {
            int bx = x + 1, by = y + 1;
            int expected = src[(2 - bx) * 4 + by];
            for (int ch = 0; ch < 3; ch++)
                EXPECT_EQ(own.at(x, y)[ch], expected) << x << "," << y;
        }
    EXPECT_EQ(own.at(2, 0)[0], 255);
    EXPECT_EQ(own.at(0, 3)[0], 255);

    // A box far off the canvas, or of absurd size, draws nothing and ends.
    ClearScreen();
    Stretch(src, 8, 4, 3, 4, -100000, 5, 10, 10, 0);
    Stretch(src, 8, 4, 3, 4, 0, 2000000, 10, 10, 5);
    Stretch(src, 8, 4, 3, 4, 2000000000, 0, 2000000000, 3, 0);
    EXPECT_TRUE(AreaIs("untouched", 0, 0, ScreenWidth(), ScreenHeight(), 255));
}

TEST_F(ScaleTest, PosteriseMapsToEvenLevels) {
    std::vector<int> ramp(256), expected(256);
    for (int v = 0; v < 256; v++) {
        ramp[v] = v;
        expected[v] = 85 * (v / 64);
    }
    paint(0, 0, ramp);
    DitherArea(0, 0, 256, 1, 4, 0);
    EXPECT_TRUE(AreaEquals("posterise", 0, 0, 256, 1, expected));
}

// Ordered 2 x 2: thresholds 1 5 / 7 3, rows by canvas parity, columns from
// the area's left edge.
TEST_F(ScaleTest, OrderedDitherFollowsTheTwoByTwoPattern) {
    struct Case {
        int x, y, levels, grey;
        std::vector<int> shown; // 4 x 2
    };
    const Case cases[] = {
        {0, 0, 2, 128, {255, 0, 255, 0, 0, 255, 0, 255}},         // e = 4
        {1, 0, 2, 128, {255, 0, 255, 0, 0, 255, 0, 255}},         // columns count from x
        {0, 1, 2, 128, {0, 255, 0, 255, 255, 0, 255, 0}},         // rows from the canvas
        {0, 0, 2, 32, {255, 0, 255, 0, 0, 0, 0, 0}},              // e = 1: only threshold 1
        {0, 0, 2, 250, {255, 255, 255, 255, 255, 255, 255, 255}}, // e = 7
        {0, 0, 2, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {0, 0, 3, 160, {255, 127, 255, 127, 127, 127, 127, 127}}, // between 127 and 255: e = 2
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y << " grey " << k.grey);
        ClearScreen();
        FillArea(k.x, k.y, 4, 2, k.grey * 0x010101);
        DitherArea(k.x, k.y, 4, 2, k.levels, 1);
        EXPECT_TRUE(AreaEquals("ordered", k.x, k.y, 4, 2, k.shown));
    }
}

// Error diffusion, worked by hand: shares of 7, 7, 5 and 1 sixteenths to
// the right, below-left, below and below-right.
TEST_F(ScaleTest, ErrorDiffusionSpreadsTheError) {
    // 100 | 100 / 100 | 100 with 2 levels:
    //   (0,0) 100 -> 0, err 100: right 143, below 131, below-right 106
    //   (1,0) 143 -> 255, err -112: below-left 131 - 49 = 82, below 106 - 35 = 71
    //   (0,1) 82 -> 0, err 82: right 71 + 35 = 106;  (1,1) 106 -> 0
    FillArea(0, 0, 2, 2, 0x646464);
    DitherArea(0, 0, 2, 2, 2, 2);
    EXPECT_TRUE(AreaEquals("2x2", 0, 0, 2, 2, {0, 255, 0, 0}));

    // 0 | 200 / 150 | 0: (1,0) 200 -> 255, err -55 gives below-left
    // 150 - 24 = 126 (seven sixteenths; three would leave 140, shown white),
    // which goes to 0 and lifts (1,1) from 0 to 55, still black.
    paint(0, 3, {0, 200});
    paint(0, 4, {150, 0});
    DitherArea(0, 3, 2, 2, 2, 2);
    EXPECT_TRUE(AreaEquals("below-left", 0, 3, 2, 2, {0, 255, 0, 0}));

    // Near black and near white are taken without spreading an error.
    struct Case {
        std::vector<int> row;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {{3, 127}, {0, 0}},       // 3 would push 127 to 128
        {{252, 128}, {255, 255}}, // 252 would pull 128 to 127
        {{127, 127}, {0, 255}},   // 127 -> 0 pushes the next to 182
        {{0, 255}, {0, 255}},
    };
    for (const Case &k : cases) {
        ClearScreen();
        paint(10, 10, k.row);
        DitherArea(10, 10, 2, 1, 2, 2);
        EXPECT_TRUE(AreaEquals("row", 10, 10, 2, 1, k.shown));
    }
    // Nothing spreads past the area's last column or row.
    ClearScreen();
    FillArea(20, 20, 3, 3, 0x646464);
    DitherArea(20, 20, 2, 2, 2, 2);
    EXPECT_TRUE(AreaIs("right", 22, 20, 1, 3, 100));
    EXPECT_TRUE(AreaIs("below", 20, 22, 3, 1, 100));
}

TEST_F(ScaleTest, DitherLeavesBadLevelsAndTheOutsideAlone) {
    paint(0, 0, {10, 100, 200, 250});
    DitherArea(0, 0, 4, 1, 1, 0);
    DitherArea(0, 0, 4, 1, 17, 0);
    DitherArea(0, 0, 4, 1, 4, 9); // unknown method: values unchanged
    EXPECT_TRUE(AreaEquals("levels", 0, 0, 4, 1, {10, 100, 200, 250}));

    // Left of the clip nothing changes; inside, each pixel keeps its place
    // and the ordered columns still count from the area's edge (row 5 is
    // odd: thresholds 7 and 3).
    FillArea(0, 5, 8, 2, 0x808080);
    SetClip(2, 0, 100, 100);
    DitherArea(0, 5, 8, 2, 2, 1);
    SetClip(0, 0, ScreenWidth(), ScreenHeight());
    EXPECT_TRUE(AreaEquals("clip", 0, 5, 8, 2,
                           {128, 128, 0, 255, 0, 255, 0, 255, 128, 128, 255, 0, 255, 0, 255, 0}));

    // An area reaching past the canvas changes only what lies on it.
    int W = ScreenWidth(), H = ScreenHeight();
    FillArea(W - 2, H - 2, 2, 2, 0x646464);
    DitherArea(W - 2, H - 2, 10, 10, 2, 2);
    DitherArea(-5, -5, 3, 3, 2, 2);
    EXPECT_TRUE(AreaEquals("corner", W - 2, H - 2, 2, 2, {0, 255, 0, 0}));
}

// On a 24-bit canvas every pixel is first made grey, and the result goes
// to all three bytes.
TEST_F(ScaleTest, DitherOnColourCanvas) {
    OwnCanvas own(3, 1, 24);
    const unsigned char colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int x = 0; x < 3; x++)
        memcpy(own.at(x, 0), colours[x], 3);
    SetCanvas(&own.c);
    DitherArea(0, 0, 3, 1, 4, 0); // greys 76, 150, 27
    SetCanvas(nullptr);
    const int expected[3] = {85, 170, 0};
    for (int x = 0; x < 3; x++)
        for (int ch = 0; ch < 3; ch++)
            EXPECT_EQ(own.at(x, 0)[ch], expected[x]) << x;
}

} // namespace
