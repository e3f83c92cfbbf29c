// update_test.cpp: screen update requests as the device layer receives them:
// clipping, 4-pixel alignment, full_next, the wake period and the key-lock
// icon that never stays in the frame buffer.
#include "lx_test.h"
#include "screen_assert.h"

#include <climits>
#include <sstream>

namespace {

class UpdateTest : public lxtest::ScreenTest {
protected:
    // The device layer's record since the start of the test, as text.
    std::string updates() const {
        std::ostringstream out;
        for (int i = first_; i < offscreen_update_count(); i++) {
            UpdateRecord u = offscreen_update(i);
            if (i > first_)
                out << " ";
            static const char *const kinds[] = {"partial", "full", "fine"};
            out << kinds[u.kind];
            if (u.kind == WINSYS_UPDATE_PARTIAL)
                out << "(" << u.x << "," << u.y << "," << u.w << "," << u.h << (u.bw ? ",bw" : "")
                    << ")";
        }
        return out.str();
    }
    void SetUp() override {
        ScreenTest::SetUp();
        first_ = offscreen_update_count();
    }
    void forget() { first_ = offscreen_update_count(); }
    int first_ = 0;
};

TEST_F(UpdateTest, PartialUpdatesAreClippedAndAligned) {
    struct Case {
        int x, y, w, h, bw;
        const char *expected;
    };
    const Case cases[] = {
        {-10, 5, 30, 10, 0, "partial(0,4,20,12)"},
        {5, 5, 10, 10, 1, "partial(4,4,12,12,bw)"},
        {0, 0, 600, 800, 0, "partial(0,0,600,800)"},
        {590, 790, 20, 20, 0, "partial(588,788,12,12)"},
        {-5, -5, 1000, 1000, 0, "partial(0,0,600,800)"},
        {597, 1, 1, 1, 0, "partial(596,0,4,4)"},
        {5, 5, 0, 10, 0, ""},
        {5, 5, 10, -1, 0, ""},
        {600, 0, 10, 10, 0, ""},
        {-20, 0, 20, 10, 1, ""},
        // Sizes that mean "to the far edge" clip instead of wrapping around.
        {10, 0, INT_MAX, 10, 0, "partial(8,0,592,12)"},
        {-5, -5, INT_MAX, INT_MAX, 0, "partial(0,0,600,800)"},
    };
    for (const Case &c : cases) {
        forget();
        if (c.bw)
            PartialUpdateBW(c.x, c.y, c.w, c.h);
        else
            PartialUpdate(c.x, c.y, c.w, c.h);
        EXPECT_EQ(updates(), c.expected) << c.x << "," << c.y << "," << c.w << "," << c.h;
    }
}

TEST_F(UpdateTest, EmptyAreasDoNotExtendTheWakePeriod) {
    lxstate.core.wake_until = 0;
    PartialUpdate(5, 5, 0, 10);
    EXPECT_EQ(lxstate.core.wake_until, 0);
    int64_t before = offscreen_now_ms(); // the panel's refresh moves the clock
    PartialUpdate(5, 5, 1, 10);
    EXPECT_EQ(lxstate.core.wake_until, before + 1500);
}

TEST_F(UpdateTest, WakePeriodIsNeverShortened) {
    int64_t now = offscreen_now_ms();
    lxstate.core.wake_until = now + 5000;
    extend_wtime(1500);
    EXPECT_EQ(lxstate.core.wake_until, now + 5000);
    extend_wtime(6000);
    EXPECT_EQ(lxstate.core.wake_until, now + 6000);
}

TEST_F(UpdateTest, FullNextWidensOnePartialUpdate) {
    struct Step {
        const char *what;
        void (*update)(void);
        const char *expected;
        int full_next_after;
    };
    const Step steps[] = {
        {"partial", [] { PartialUpdate(100, 100, 10, 10); }, "partial(0,0,600,800)", 0},
        {"full", [] { FullUpdate(); }, "full", 0},
        {"soft", [] { SoftUpdate(); }, "partial(0,0,600,800)", 0},
        {"fine", [] { FineUpdate(); }, "fine", 1},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        lxstate.graphics.full_next = 1;
        forget();
        s.update();
        EXPECT_EQ(updates(), s.expected);
        EXPECT_EQ(lxstate.graphics.full_next, s.full_next_after);
    }
    lxstate.graphics.full_next = 0;
    forget();
    PartialUpdate(100, 100, 10, 10);
    EXPECT_EQ(updates(), "partial(100,100,12,12)");
}

TEST_F(UpdateTest, LandscapeScreenClipsToItsOwnSize) {
    SetOrientation(1);
    forget();
    PartialUpdate(790, 590, 30, 30);
    SoftUpdate();
    EXPECT_EQ(updates(), "partial(788,588,12,12) partial(0,0,800,600)");
}

TEST_F(UpdateTest, KeyLockIconReachesOnlyThePanel) {
    FillArea(0, 0, 600, 800, 0x000000);
    FillArea(400, 0, 200, 100, 0xffffff);
    // Anti-aliased greys under the icon's corner must survive exactly.
    for (int x = 590; x < 600; x++)
        for (int y = 60; y < 70; y++)
            DrawPixel(x, y, (x * 7 + y * 3) % 256 * 0x010101);
    auto drawn_by_program = [](int x, int y) {
        if (x >= 590 && y >= 60 && y < 70)
            return (x * 7 + y * 3) % 256;
        return x >= 400 && y < 100 ? 255 : 0;
    };
    lxstate.core.keylocked = 1;
    SoftUpdate();
    // The frame buffer is as the program drew it.
    EXPECT_TRUE(lxtest::AreaMatches("keylock-fb", 300, 0, 300, 120, drawn_by_program));
    PartialUpdate(0, 0, 8, 8);
    FullUpdate();
    FineUpdate();
    EXPECT_TRUE(
        lxtest::AreaMatches("keylock-fb-after-all-kinds", 300, 0, 300, 120, drawn_by_program));
    // The panel shows the built-in 104 x 68 icon in the top right corner:
    // its grey where its mask is set, the program's pixels elsewhere (after
    // the last update, the fine one, in sixteen greys).
    ASSERT_EQ(def_lock->width, 104);
    ASSERT_EQ(def_lock->height, 68);
    ASSERT_TRUE(def_lock->depth & 0x8000);
    const unsigned char *mask = def_lock->data + def_lock->scanline * def_lock->height;
    int opaque_pixels = 0;
    for (int y = 0; y < 68; y++)
        for (int c = 0; c < 104; c++) {
            bool opaque = mask[y * ((104 + 7) / 8) + c / 8] >> (7 - c % 8) & 1;
            int level = def_lock->data[y * def_lock->scanline + c / 4] >> (6 - 2 * (c % 4)) & 3;
            opaque_pixels += opaque;
            int under = 17 * (drawn_by_program(600 - 104 + c, y) / 16);
            ASSERT_EQ(shown(600 - 104 + c, y), opaque ? level * 85 : under) << c << "," << y;
        }
    EXPECT_GT(opaque_pixels, 0);
    for (int y = 70; y < 100; y++)
        for (int x = 420; x < 590; x++)
            ASSERT_EQ(shown(x, y), 255) << x << "," << y;

    // Unlocked, the same update shows the frame buffer alone.
    lxstate.core.keylocked = 0;
    SoftUpdate();
    for (int y = 0; y < 60; y++)
        for (int x = 600 - 104; x < 600; x++)
            ASSERT_EQ(shown(x, y), 255) << x << "," << y;
}

TEST_F(UpdateTest, FineUpdateSupportAndExitHourglass) {
    EXPECT_EQ(FineUpdateSupported(), 1); // the emulated panel refines to 16 greys
    EXPECT_EQ(lxstate.core.no_exit_hourglass, 0);
    DisableExitHourglass();
    EXPECT_EQ(lxstate.core.no_exit_hourglass, 1);
}

} // namespace
