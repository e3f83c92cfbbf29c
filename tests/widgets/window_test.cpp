// window_test.cpp: arrow symbols, the framed window, the scroll bar and the
// hourglass, checked on frame-buffer pixels and the record of updates.
#include <string>
#include <vector>

#include "lx_test.h"
#include "screen_assert.h"

namespace {

using lxtest::AreaIs;
using lxtest::AreaMatches;
using lxtest::GreyAt;

class WindowTest : public lxtest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ClearScreen();
    }
    // Columns (or rows) of black pixels in the square, as lengths.
    static std::vector<int> column_lengths(int x, int y, int size) {
        std::vector<int> out;
        for (int c = 0; c < size; c++) {
            int n = 0;
            for (int r = 0; r < size; r++)
                n += GreyAt(x + c, y + r) == 0;
            out.push_back(n);
        }
        return out;
    }
    static std::vector<int> row_lengths(int x, int y, int size) {
        std::vector<int> out;
        for (int r = 0; r < size; r++) {
            int n = 0;
            for (int c = 0; c < size; c++)
                n += GreyAt(x + c, y + r) == 0;
            out.push_back(n);
        }
        return out;
    }
};

TEST_F(WindowTest, ArrowsAreTrianglesPointingTheirWay) {
    struct Case {
        int kind;
        bool by_column;
        std::vector<int> lengths;
    } cases[] = {
        {1, true, {0, 0, 1, 3, 5, 7, 0}}, // left: lines at x + 5, 4, 3, 2
        {2, true, {0, 7, 5, 3, 1, 0, 0}}, // right: at x + 1, 2, 3, 4
        {3, false, {0, 0, 1, 3, 5, 7, 0}}, {4, false, {0, 7, 5, 3, 1, 0, 0}},
        {7, true, {0, 0, 0, 0, 0, 0, 0}}, // other kinds draw nothing
    };
    for (const Case &c : cases) {
        ClearScreen();
        lx_drawsymbol(20, 30, 7, c.kind, 0);
        EXPECT_EQ(c.by_column ? column_lengths(20, 30, 7) : row_lengths(20, 30, 7), c.lengths)
            << "kind " << c.kind;
    }
    // The tip of the left arrow is the middle row.
    ClearScreen();
    lx_drawsymbol(20, 30, 7, 1, 0);
    EXPECT_EQ(GreyAt(22, 33), 0);
    EXPECT_EQ(GreyAt(22, 32), 255);
}

TEST_F(WindowTest, FrameWithoutTitleStillHasItsTitleBarAndOpenCorners) {
    int hh = header_font->height;
    lx_windowframe(100, 200, 300, 150, 0x555555, 0xFFFFFF, nullptr, 0);
    EXPECT_TRUE(AreaIs("titlebar", 100, 201, 300, hh + 4, 0x55));
    // Two outlines: the inside starts two pixels in from each edge.
    EXPECT_TRUE(AreaIs("inside", 102, 201 + hh + 4, 296, 150 - hh - 7, 0xFF));
    EXPECT_TRUE(AreaIs("bottom edge", 101, 349, 298, 1, 0x55));
    EXPECT_TRUE(AreaIs("left edge", 100, 201, 1, 148, 0x55));
    for (auto [x, y] : {std::pair{100, 200}, {399, 200}, {100, 349}, {399, 349}})
        EXPECT_EQ(GreyAt(x, y), 255) << "corner " << x << "," << y;
}

TEST_F(WindowTest, TitleIsDrawnInTheHeaderFontAndTheCloseBoxAtTheRight) {
    int hh = header_font->height;
    lx_windowframe(0, 0, 400, 100, 0, 0xFFFFFF, "Title", 1);
    // White title text on the black bar, left aligned from x = 6.
    int white = 0;
    for (int y = 2; y < hh + 2; y++)
        for (int x = 6; x < 80; x++)
            white += GreyAt(x, y) > 128;
    EXPECT_GT(white, 20);
    EXPECT_TRUE(AreaIs("after the title", 150, 2, 100, hh, 0));
    // The box: white square with cut corners and a black cross.
    int bx = 400 - hh - 2;
    EXPECT_EQ(GreyAt(bx, 6), 255);
    EXPECT_EQ(GreyAt(bx, 3), 0); // cut corner
    EXPECT_EQ(GreyAt(bx + 2, 5), 0);
    EXPECT_EQ(GreyAt(bx + hh - 4, 5), 0);
    EXPECT_EQ(GreyAt(bx + hh / 2, 4), 255);

    // Mode 2 shows it selected (inverted); mode 0 draws no box.
    lx_windowframe(0, 0, 400, 100, 0, 0xFFFFFF, nullptr, 2);
    EXPECT_EQ(GreyAt(bx + hh / 2, 4), 0);
    lx_windowframe(0, 0, 400, 100, 0, 0xFFFFFF, nullptr, 0);
    EXPECT_TRUE(AreaIs("no box", bx, 3, hh - 1, hh, 0));
}

TEST_F(WindowTest, ScrollBarThumbFollowsTheClampedPosition) {
    struct Case {
        int x, y, w, h, percent;
        int thumb_x, thumb_y, thumb_w, thumb_h;
    } cases[] = {
        // Horizontal: thumb 5h wide at x + h + 2 + (w - 7h - 4) * p / 100.
        {100, 100, 200, 10, 0, 112, 100, 50, 10},
        {100, 100, 200, 10, 150, 112 + 126, 100, 50, 10}, // far end
        {100, 100, 200, 10, -5, 112, 100, 50, 10},        // near end
        {100, 100, 200, 10, 50, 112 + 63, 100, 50, 10},
        // Vertical (also when w equals h).
        {50, 100, 8, 300, 100, 50, 100 + 8 + 2 + 240, 8, 40},
        {50, 100, 20, 20, 0, 50, 100 + 20 + 2, 20, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.percent);
        FillArea(0, 0, ScreenWidth(), ScreenHeight(), 0xAAAAAA);
        lx_scrollbar(c.x, c.y, c.w, c.h, c.percent);
        EXPECT_TRUE(AreaIs("thumb", c.thumb_x, c.thumb_y, c.thumb_w, c.thumb_h, 0));
        // The white border around the bar, one pixel wide.
        EXPECT_EQ(GreyAt(c.x - 1, c.y - 1), 255);
        EXPECT_EQ(GreyAt(c.x - 2, c.y - 1), 0xAA);
    }
    // The dotted track of a horizontal bar, outside the thumb.
    FillArea(0, 0, ScreenWidth(), ScreenHeight(), 0xFFFFFF);
    lx_scrollbar(100, 100, 200, 10, 0);
    EXPECT_TRUE(AreaIs("track line", 200, 100, 1, 10, 0));
    EXPECT_TRUE(AreaIs("track gap", 201, 100, 1, 10, 255));
}

TEST_F(WindowTest, HourglassSavesShowsAndRestoresTheScreen) {
    FillArea(0, 0, ScreenWidth(), ScreenHeight(), 0xAAAAAA);
    int before = offscreen_update_count();
    HideHourglass(); // nothing shown: nothing changes
    EXPECT_EQ(offscreen_update_count(), before);
    EXPECT_TRUE(AreaIs("untouched", 0, 0, ScreenWidth(), ScreenHeight(), 0xAA));

    int H = ScreenHeight();
    ShowHourglassAt(100, -1);
    // 32 x 32, centred vertically, its centre at x = 100.
    ASSERT_EQ(offscreen_update_count(), before + 1);
    UpdateRecord u = offscreen_update(before);
    EXPECT_EQ(u.bw, 0);
    EXPECT_LE(u.x, 84);
    EXPECT_GE(u.x + u.w, 116);
    EXPECT_LE(u.y, (H - 32) / 2);
    EXPECT_GE(u.y + u.h, (H - 32) / 2 + 32);
    int changed = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < ScreenWidth(); x++)
            if (GreyAt(x, y) != 0xAA) {
                changed++;
                EXPECT_TRUE(x >= 84 && x < 116 && y >= (H - 32) / 2 && y < (H - 32) / 2 + 32)
                    << x << "," << y;
            }
    EXPECT_GT(changed, 0);

    // Shown again elsewhere: the first one is taken off the screen.
    ShowHourglass();
    EXPECT_TRUE(AreaIs("first place", 84, (H - 32) / 2, 32, 32, 0xAA));
    HideHourglass();
    EXPECT_TRUE(AreaIs("restored", 0, 0, ScreenWidth(), ScreenHeight(), 0xAA));
    int after = offscreen_update_count();
    HideHourglass();
    EXPECT_EQ(offscreen_update_count(), after);
}

} // namespace
