// panel_test.cpp: the emulated panel: rotation, pixel mapping and the
// fade-in refresh, seen through the offscreen window image and its record.
#include "emulator_fixture.h"

#include <vector>

namespace {

using PanelTest = EmulatorTest;

TEST_F(PanelTest, UnchangedAreaTakesOnePassWithoutPresentOrSleep) {
    int64_t start = offscreen_now_ms();
    // Nothing on the window differs from the buffer, so the refresh needs no fade step; the
    // request still leaves one record with its whole rectangle.
    hw_update(0, 0, 600, 800, 0);
    EXPECT_EQ(offscreen_present_count(), 0);
    EXPECT_EQ(offscreen_sleep_count(), 0);
    EXPECT_EQ(offscreen_now_ms(), start);
    ASSERT_EQ(offscreen_update_count(), 1);
    UpdateRecord u = offscreen_update(0);
    EXPECT_EQ(u.kind, WINSYS_UPDATE_PARTIAL);
    EXPECT_EQ(u.w, 600);
    EXPECT_EQ(u.h, 800);
}

TEST_F(PanelTest, EmptyRectangleChangesNothing) {
    // The buffer is all black while the window is white, so an update that slipped through would
    // show as a dark pixel.
    memset(fb->pixels, 0, size_t(600) * 800);
    // Zero width, zero height, a negative width, and a start at column 700, right of the 600-pixel
    // screen.
    const int rects[][4] = {{0, 0, 0, 10}, {0, 0, 10, 0}, {5, 5, -3, 10}, {700, 0, 10, 10}};
    for (const auto &r : rects)
        hw_update(r[0], r[1], r[2], r[3], 0);
    EXPECT_EQ(offscreen_present_count(), 0);
    EXPECT_EQ(shown(0, 0), 255);
}

// Thirteen passes of 10 ms, shown in three frames of at most five passes.
TEST_F(PanelTest, WhiteToBlackFadesInThirteenPassesShownInThreeFrames) {
    for (int y = 100; y < 110; y++)
        for (int x = 50; x < 70; x++)
            set_fb(x, y, 0);
    int64_t start = offscreen_now_ms();
    hw_update(50, 100, 20, 10, 1);
    EXPECT_EQ(offscreen_present_count(), 3);
    EXPECT_EQ(offscreen_sleep_count(), 3);
    EXPECT_EQ(offscreen_slept_ms(), 130);
    EXPECT_EQ(offscreen_now_ms() - start, 130);
    EXPECT_EQ(shown(50, 100), 0);
    EXPECT_EQ(shown(69, 109), 0);
    // Outside the rectangle nothing moved, even where the buffer differs.
    set_fb(70, 100, 0);
    EXPECT_EQ(shown(70, 100), 255);
    EXPECT_EQ(offscreen_update(0).bw, 1);
}

// The offscreen backend with a present that notes the rectangle shown and
// what two window pixels show at each stage of a refresh.
std::vector<int> stages_white, stages_grey;
int presented[4];
void recording_present(int x, int y, int w, int h) {
    stages_white.push_back(int(offscreen_image()[0] & 0xff));
    stages_grey.push_back(int(offscreen_image()[10 * 600 + 10] & 0xff));
    presented[0] = x;
    presented[1] = y;
    presented[2] = w;
    presented[3] = h;
    winsys_offscreen.present(x, y, w, h);
}

class RecordingPanelTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        static Winsys recording = winsys_offscreen;
        recording.present = recording_present;
        winsys_select(&recording);
        hw_init();
        stages_white.clear();
        stages_grey.clear();
    }
    void TearDown() override {
        winsys_select(&winsys_offscreen);
        hw_init();
        PanelTest::TearDown();
    }
};

// Each frame shows the stage that its passes of at most 20 greys reach and
// pauses for them: 255 -> 0 is 155, 55, 0 after 50, 50 and 30 ms; 255 -> 170
// is there after the first frame (235, 215, 195, 175, 170 pass by pass).
TEST_F(RecordingPanelTest, FramesShowTheStagesOfTwentyGreysPerPass) {
    set_fb(0, 0, 0);
    set_fb(10, 10, 170);
    eink_waveform(0, 0, 20, 20, 0, 0);
    EXPECT_EQ(stages_white, (std::vector<int>{155, 55, 0}));
    EXPECT_EQ(stages_grey, (std::vector<int>{170, 170, 170}));
    EXPECT_EQ(offscreen_sleep_count(), 3);
    EXPECT_EQ(offscreen_slept_ms(), 130);
    // The black flag drives every pixel to 0 whatever the buffer holds.
    offscreen_reset();
    for (int x = 0; x < 4; x++)
        set_fb(x, 0, 255);
    eink_waveform(0, 0, 4, 1, 1, 0);
    EXPECT_EQ(offscreen_present_count(), 3);
    for (int x = 0; x < 4; x++)
        EXPECT_EQ(shown(x, 0), 0);
    // A change of less than a frame's reach pauses only for its passes:
    // white to 170 in five.
    offscreen_reset();
    set_fb(0, 0, 170);
    eink_waveform(0, 0, 1, 1, 0, 0);
    EXPECT_EQ(offscreen_sleep_count(), 1);
    EXPECT_EQ(offscreen_slept_ms(), 50);
}

// Only the window pixels that the update's rectangle covers are shown
// again, wherever the orientation or the turned view puts them.
TEST_F(RecordingPanelTest, FramesShowOnlyTheUpdatedRectangle) {
    struct Case {
        int orientation, turned, x, y, w, h;
    };
    // The frame-buffer rectangle (50, 100) 20 x 10 in the window.
    const Case cases[] = {
        {0, 0, 50, 100, 20, 10},  {1, 0, 490, 50, 10, 20}, {2, 0, 100, 730, 10, 20},
        {3, 0, 530, 690, 20, 10}, {1, 1, 50, 100, 20, 10},
    };
    for (const Case &c : cases) {
        hw_rotate(c.orientation);
        emu_set_view_turned(c.turned);
        memset(fb->pixels, 0xff, size_t(fb->scanline) * fb->height);
        hw_update(0, 0, fb->width, fb->height, 0);
        for (int y = 100; y < 110; y++)
            for (int x = 50; x < 70; x++)
                fb->pixels[y * fb->scanline + x] = 0;
        hw_update(50, 100, 20, 10, 0);
        EXPECT_EQ(presented[0], c.x) << "orientation " << c.orientation << " turned " << c.turned;
        EXPECT_EQ(presented[1], c.y) << "orientation " << c.orientation << " turned " << c.turned;
        EXPECT_EQ(presented[2], c.w) << "orientation " << c.orientation << " turned " << c.turned;
        EXPECT_EQ(presented[3], c.h) << "orientation " << c.orientation << " turned " << c.turned;
    }
    emu_set_view_turned(0);
    hw_rotate(0);
}

TEST_F(PanelTest, GreyLevelsOfOrdinaryAndRefinedUpdates) {
    struct Case {
        int grey, four, sixteen;
    };
    // The cases sit on both sides of the level borders. Four levels give grey / 64 * 85, sixteen
    // give grey / 16 * 17: 200 becomes 3 * 85 = 255 and then 12 * 17 = 204.
    const Case cases[] = {
        {0, 0, 0},       {15, 0, 0},      {16, 0, 17},     {63, 0, 51},
        {64, 85, 68},    {127, 85, 119},  {128, 170, 136}, {191, 170, 187},
        {192, 255, 204}, {200, 255, 204}, {254, 255, 255}, {255, 255, 255},
    };
    // Each case has its own pixel in row 7, with its index as the column; n restarts before each
    // reading so that pixels and cases stay paired.
    int n = 0;
    for (const Case &c : cases)
        set_fb(n++, 7, c.grey);
    hw_update(0, 0, 600, 800, 0);
    n = 0;
    for (const Case &c : cases)
        EXPECT_EQ(shown(n++, 7), c.four) << "grey " << c.grey << " with 4 levels";

    // Taken after the ordinary update, so that only the refinement's time and sleeps are measured.
    int64_t start = offscreen_now_ms();
    int sleeps = offscreen_sleep_count();
    hw_refine16();
    n = 0;
    for (const Case &c : cases)
        EXPECT_EQ(shown(n++, 7), c.sixteen) << "grey " << c.grey << " with 16 levels";
    // The refinement waits 100 ms before its first pass.
    EXPECT_GE(offscreen_now_ms() - start, 100);
    // The initial wait alone cannot account for two more sleeps. Grey 63 has to move from 0 to 51,
    // which is more than one step.
    EXPECT_GT(offscreen_sleep_count(), sleeps + 1);
    UpdateRecord u = offscreen_update(offscreen_update_count() - 1);
    EXPECT_EQ(u.kind, WINSYS_UPDATE_REFINE16);
}

TEST_F(RecordingPanelTest, FullUpdateFlashesBlackThenShowsTheContent) {
    set_fb(10, 10, 100);
    hw_fullupdate();
    // Twice thirteen passes, in frames of five.
    EXPECT_EQ(stages_white, (std::vector<int>{155, 55, 0, 100, 200, 255}));
    EXPECT_EQ(stages_grey, (std::vector<int>{155, 55, 0, 85, 85, 85}));
    EXPECT_EQ(offscreen_sleep_count(), 6);
    EXPECT_EQ(offscreen_slept_ms(), 260);
    EXPECT_EQ(shown(599, 799), 255);
    EXPECT_EQ(presented[2], 600);
    EXPECT_EQ(presented[3], 800);
    ASSERT_EQ(offscreen_update_count(), 1);
    EXPECT_EQ(offscreen_update(0).kind, WINSYS_UPDATE_FULL);
}

TEST_F(PanelTest, RotateSetsSizeAndScanline) {
    struct Case {
        int code, width, height;
    };
    const Case cases[] = {
        {1, 800, 600}, {0, 600, 800}, {2, 800, 600}, {3, 600, 800}, {7, 600, 800}};
    for (const Case &c : cases) {
        EXPECT_EQ(hw_rotate(c.code), 1);
        EXPECT_EQ(fb->width, c.width) << "orientation " << c.code;
        EXPECT_EQ(fb->height, c.height) << "orientation " << c.code;
        // At 8 bits a pixel is one byte, so a row is as long as the screen is wide.
        EXPECT_EQ(fb->scanline, c.width) << "orientation " << c.code;
    }
    // An unknown code keeps the size it finds.
    hw_rotate(1);
    // Done from landscape, because in portrait a kept size would look the same as a fall back to
    // the 600x800 of hw_init.
    hw_rotate(-1);
    EXPECT_EQ(fb->width, 800);
    EXPECT_EQ(hw_getframebuffer(), fb);
}

TEST_F(PanelTest, PixelMappingOfTheFourOrientations) {
    struct Case {
        int code;
        int x0, y0; // where frame-buffer pixel (0, 0) shows
        int x1, y1; // where frame-buffer pixel (10, 5) shows
    };
    // For pixel (10, 5), orientation 1 gives x = 599 - 5 = 594 and y = 10; orientation 3 gives 599
    // - 10 = 589 and 799 - 5 = 794.
    const Case cases[] = {
        {0, 0, 0, 10, 5},
        {1, 599, 0, 594, 10},
        {2, 0, 799, 5, 789},
        {3, 599, 799, 589, 794},
    };
    for (const Case &c : cases) {
        offscreen_reset();
        hw_rotate(c.code);
        memset(fb->pixels, 255, size_t(600) * 800);
        set_fb(0, 0, 0);
        set_fb(10, 5, 100);
        hw_update(0, 0, fb->width, fb->height, 0);
        EXPECT_EQ(shown(c.x0, c.y0), 0) << "orientation " << c.code;
        EXPECT_EQ(shown(c.x1, c.y1), 85) << "orientation " << c.code;
        // Exactly two window pixels differ from white.
        int dark = 0;
        // The count catches stray or doubled pixels, which the two position checks above would
        // miss.
        for (int i = 0; i < 600 * 800; i++)
            dark += (offscreen_image()[i] & 0xff) != 255;
        EXPECT_EQ(dark, 2) << "orientation " << c.code;
    }
}

TEST_F(PanelTest, LandscapeUpdateCoversTheWholeWindow) {
    hw_rotate(2);
    memset(fb->pixels, 0, size_t(800) * 600);
    hw_update(0, 0, 800, 600, 0);
    // All four corners are checked: an area cut to 600 along the long side would leave some of
    // them white.
    EXPECT_EQ(shown(0, 0), 0);
    EXPECT_EQ(shown(599, 799), 0);
    EXPECT_EQ(shown(599, 0), 0);
    EXPECT_EQ(shown(0, 799), 0);
}

TEST_F(PanelTest, ColourFrameBufferShowsItsWeightedGrey) {
    fb->depth = 24;
    // The scanline follows the depth only when the screen is rotated: 600 pixels of three bytes
    // make 1800.
    hw_rotate(0);
    ASSERT_EQ(fb->scanline, 1800);
    // (3 * 0 + 6 * 255 + 255) / 10 = 178 -> 170; (3 * 40 + 6 * 40 + 40) / 10 = 40 -> 0.
    memset(fb->pixels, 255, size_t(1800) * 200);
    fb->pixels[0] = 0;
    fb->pixels[3] = fb->pixels[4] = fb->pixels[5] = 40;
    // Rows beyond the pixel block are never read.
    hw_update(0, 0, 600, 800, 0);
    // Back to one byte per pixel. The window keeps its image, so the checks below still see the
    // colour update.
    fb->depth = 8;
    hw_rotate(0);
    EXPECT_EQ(shown(0, 0), 170);
    EXPECT_EQ(shown(1, 0), 0);
    EXPECT_EQ(shown(2, 0), 255);
}

TEST_F(PanelTest, OpeningAgainKeepsThePixelBlock) {
    unsigned char *pixels = fb->pixels;
    // Leaves portrait first, so that the width of 600 below proves that opening again restores the
    // orientation.
    hw_rotate(1);
    emulator_reset();
    hw_init();
    EXPECT_EQ(hw_getframebuffer(), fb);
    EXPECT_EQ(fb->pixels, pixels);
    EXPECT_EQ(fb->width, 600);
    EXPECT_EQ(fb->depth, 8);
    EXPECT_EQ(hw_depth(), 2);
    EXPECT_EQ(hw_capable16(), 1);
}

// Where a frame-buffer pixel shows, straight from the orientation table.
void window_pos(int o, int c, int r, int *x, int *y) {
    // In orientations 1 and 2 columns run along the window's height and rows along its width.
    // Column 3, row 7 in orientation 1 shows at x = 599 - 7 = 592, y = 3.
    switch (o) {
    case 1:
        *x = WIDTH - 1 - r;
        *y = c;
        break;
    case 2:
        *x = r;
        *y = HEIGHT - 1 - c;
        break;
    case 3:
        *x = WIDTH - 1 - c;
        *y = HEIGHT - 1 - r;
        break;
    default:
        *x = c;
        *y = r;
        break;
    }
}

TEST_F(PanelTest, PartialUpdatesShowExactlyTheirRectangle) {
    struct Case {
        int orientation, x, y, w, h;
    };
    // Rectangles at the edges, narrower and wider than the gathered column
    // blocks, and sticking out of the screen.
    const Case cases[] = {
        {0, 0, 0, 1, 1},     {0, 590, 790, 30, 30}, {1, 3, 7, 17, 33},   {1, 780, 580, 40, 40},
        {1, -5, -5, 20, 20}, {2, 15, 1, 33, 2},     {2, 0, 599, 800, 1}, {3, 1, 2, 3, 4},
        {3, 599, 0, 1, 800}, {2, 797, 300, 3, 300}, {1, 100, 0, 1, 600}, {3, -10, 795, 700, 20},
        {2, 5, 9, 40, 50},   {1, 0, 0, 800, 600},
    };
    for (const Case &c : cases) {
        offscreen_reset();
        hw_rotate(c.orientation);
        for (int r = 0; r < fb->height; r++)
            for (int col = 0; col < fb->width; col++)
                set_fb(col, r, (col * 7 + r * 13) & 0xff);
        hw_update(c.x, c.y, c.w, c.h, 0);
        const int levels[4] = {0, 85, 170, 255};
        std::vector<int> want(size_t(WIDTH) * HEIGHT, 255);
        for (int r = c.y < 0 ? 0 : c.y; r < c.y + c.h && r < fb->height; r++)
            for (int col = c.x < 0 ? 0 : c.x; col < c.x + c.w && col < fb->width; col++) {
                int x, y;
                window_pos(c.orientation, col, r, &x, &y);
                want[size_t(y) * WIDTH + x] = levels[fb->pixels[r * fb->scanline + col] / 64];
            }
        int wrong = 0;
        for (size_t i = 0; i < want.size() && wrong < 3; i++)
            if (int(offscreen_image()[i] & 0xff) != want[i]) {
                ADD_FAILURE() << "orientation " << c.orientation << " rect " << c.x << "," << c.y
                              << " " << c.w << "x" << c.h << ": window pixel (" << i % WIDTH << ", "
                              << i / WIDTH << ") shows " << (offscreen_image()[i] & 0xff)
                              << ", not " << want[i];
                wrong++;
            }
    }
}

TEST_F(PanelTest, TurnedViewShowsTheScreenUpright) {
    // The view turned with the screen: the window takes the frame buffer's
    // size and shows frame-buffer pixel (c, r) at (c, r) in every
    // orientation. Back to the device's view, the panel shows the same
    // picture where the device holds it.
    struct Case {
        int code;
        int x1, y1; // where the device's view shows frame-buffer pixel (10, 5)
    };
    const Case cases[] = {{1, 594, 10}, {2, 5, 789}, {3, 589, 794}, {0, 10, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        hw_rotate(0);
        emu_set_view_turned(1);
        offscreen_reset();
        hw_rotate(c.code);
        ASSERT_EQ(offscreen_image_width(), fb->width);
        ASSERT_EQ(offscreen_image_height(), fb->height);
        memset(fb->pixels, 255, size_t(600) * 800);
        set_fb(0, 0, 0);
        set_fb(10, 5, 100);
        hw_update(0, 0, fb->width, fb->height, 0);
        EXPECT_GT(offscreen_present_count(), 0);
        const uint32_t *img = offscreen_image();
        EXPECT_EQ(img[0] & 0xff, 0u);
        EXPECT_EQ(img[5 * fb->width + 10], 85u * 0x010101u);
        int dark = 0;
        for (int i = 0; i < 600 * 800; i++)
            dark += (img[i] & 0xff) != 255;
        EXPECT_EQ(dark, 2);

        emu_set_view_turned(0);
        EXPECT_EQ(offscreen_image_width(), 600);
        EXPECT_EQ(offscreen_image_height(), 800);
        EXPECT_EQ(shown(c.x1, c.y1), 85);
        dark = 0;
        for (int i = 0; i < 600 * 800; i++)
            dark += (offscreen_image()[i] & 0xff) != 255;
        EXPECT_EQ(dark, 2);
        // The panel's own picture moved on while turned: an update now
        // changes nothing.
        int presents = offscreen_present_count();
        hw_update(0, 0, fb->width, fb->height, 0);
        EXPECT_EQ(offscreen_present_count(), presents);
    }
}

} // namespace
