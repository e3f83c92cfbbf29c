// panel_test.cpp: the status panel and its tabs on frame-buffer pixels (the
// built-in panel, battery images, clock and caption places, progress bar,
// title, tab window) and its timed redraw through the loop.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "screen_assert.h"
#include "modal_support.h"
#include "theme_fixture.h"

namespace {

using lxtest::AreaIs;
using lxtest::AreaMatches;
using lxtest::GreyAt;

const int W = 600, H = 800, PH = 26;
const int kPanelGrey = 0x55;
const int kBatteryW = 32, kBatteryH = 12;

// Grey of a pixel of a 2-bit bitmap.
int bitmap_grey(const Bitmap *b, int x, int y) {
    return lx_pixel_grey(b->data + y * b->scanline, x, 2);
}

// The first and last columns of an area that hold a pixel the predicate
// accepts, or -1, -1.
struct Columns {
    int first, last;
};
Columns ink_columns(int x, int y, int w, int h, bool (*ink)(int grey)) {
    int first = -1, last = -1;
    for (int px = x; px < x + w; px++)
        for (int py = y; py < y + h; py++)
            if (ink(GreyAt(px, py))) {
                if (first < 0)
                    first = px;
                last = px;
                break;
            }
    return {first, last};
}
bool light(int grey) { return grey > kPanelGrey + 60; } // white text on the dark panel
bool dark(int grey) { return grey < kPanelGrey - 40; }  // black text

class PanelTest : public lxtest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        ClearScreen();
    }
    void use_theme(const std::string &settings,
                   const std::vector<std::pair<std::string, std::string>> &resources = {}) {
        root().write("/ebrmain/themes/t.qvt", lxtest::make_theme(settings, resources));
        OpenTheme("t");
    }
    void command(int cmd) {
        offscreen_command_at(offscreen_now_ms(), cmd);
        int type, par1, par2;
        hw_nextevent(&type, &par1, &par2);
    }
    // The clock's text now and its width in the panel's font.
    static std::string clock_text() {
        time_t t = hw_gettime();
        struct tm tm;
        localtime_r(&t, &tm);
        char buf[16];
        snprintf(buf, sizeof buf, "%02i:%02i", tm.tm_hour, tm.tm_min);
        return buf;
    }
    static int width_in(const char *spec, const std::string &s) {
        Font *f = GetThemeFont("unused.key", spec);
        SetFont(f, -1);
        int w = StringWidth(s.c_str());
        CloseFont(f);
        return w;
    }
    static int clock_width() { return width_in("default,14,0xffffff", clock_text()); }
    // The right side's width with the clock there and nothing else.
    static int right_width() { return kBatteryW + clock_width() + 15 + 15; }
};

TEST_F(PanelTest, BuiltInPanelWithoutATheme) {
    EXPECT_EQ(PanelHeight(), PH);
    int before = offscreen_update_count();
    EXPECT_EQ(DrawPanel(nullptr, "", "", -1), PH);
    EXPECT_EQ(offscreen_update_count(), before) << "drawing the panel updates nothing";
    EXPECT_TRUE(AreaIs("panel middle", 0, H - PH, W - right_width(), PH, kPanelGrey));
    EXPECT_TRUE(AreaIs("above the panel", 0, H - PH - 20, W, 20, 0xFF));
}

TEST_F(PanelTest, BatteryImageFollowsTheChargeInSteps) {
    struct Case {
        int percent;
        bool charging;
        const Bitmap *image;
    } cases[] = {
        {0, false, def_battery_0},
        {16, false, def_battery_0},
        {17, false, def_battery_1},
        {50, false, def_battery_2},
        {84, false, def_battery_4},
        {85, false, def_battery_5},
        {100, false, def_battery_5},
        {250, false, def_battery_5}, // a charge past 100 still shows
                                     // the full battery
        {40, true, def_battery_c},
    };
    const int bx = W - kBatteryW - 10, by = H - PH / 2 - kBatteryH / 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.percent);
        emulator_set_battery_percent(c.percent);
        command(c.charging ? 401 : 402);
        ClearScreen();
        DrawPanel(nullptr, "", "", -1);
        EXPECT_TRUE(AreaMatches("battery", bx, by, kBatteryW, kBatteryH, [&](int x, int y) {
            return bitmap_grey(c.image, x - bx, y - by);
        }));
    }
}

TEST_F(PanelTest, ClockAndCaptionSitAtTheirSides) {
    const std::string caption = "Page 3";
    const int TW = clock_width(), CW = width_in("default,14,0xffffff", caption);
    const int top = H - PH;

    // Default: battery and clock at the right, the caption at the left edge.
    DrawPanel(nullptr, caption.c_str(), "", -1);
    int clock_x = W - (kBatteryW + TW + 15);
    auto clock = ink_columns(clock_x - 10, top, TW + 10, PH, light);
    EXPECT_GE(clock.first, clock_x - 1);
    EXPECT_LE(clock.first, clock_x + 3);
    EXPECT_LT(clock.last, clock_x + TW + 1);
    auto cap = ink_columns(0, top, 200, PH, light);
    EXPECT_GE(cap.first, 6 - 1);
    EXPECT_LE(cap.first, 6 + 3);
    EXPECT_LE(cap.last, 6 + CW);
    EXPECT_TRUE(AreaIs("between", 6 + CW + 2, top, clock_x - 6 - CW - 4, PH, kPanelGrey));

    // "panel.clockleft": battery at x 5, clock after it, caption at the right.
    use_theme("panel.clockleft=1\n");
    ClearScreen();
    DrawPanel(nullptr, caption.c_str(), "", -1);
    EXPECT_TRUE(AreaMatches("battery at the left", 5, H - PH / 2 - kBatteryH / 2, kBatteryW,
                            kBatteryH, [&](int x, int y) {
                                return bitmap_grey(def_battery_5, x - 5,
                                                   y - (H - PH / 2 - kBatteryH / 2));
                            }));
    clock_x = kBatteryW + 15;
    clock = ink_columns(clock_x - 5, top, TW + 10, PH, light);
    EXPECT_GE(clock.first, clock_x - 1);
    EXPECT_LE(clock.first, clock_x + 3);
    int cap_x = W - 6 - CW - 3;
    cap = ink_columns(W - 200, top, 200, PH, light);
    EXPECT_GE(cap.first, cap_x - 1);
    EXPECT_LE(cap.first, cap_x + 3);
    EXPECT_LE(cap.last, cap_x + CW);
    EXPECT_TRUE(AreaIs("between", clock_x + TW + 2, top, cap_x - clock_x - TW - 4, PH, kPanelGrey));
}

TEST_F(PanelTest, IconGoesBeforeTheCaptionAndNoClockWithShowclock3) {
    Bitmap *icon = NewBitmap(10, 8);
    memset(icon->data, 0, (size_t)icon->scanline * icon->height); // black
    lxstate.widgets.showclock = 3;
    DrawPanel(icon, "Cap", "", -1);
    // Centred vertically at the caption's side, the caption 6 pixels after it.
    EXPECT_TRUE(AreaIs("icon", 6, H - PH / 2 - 4, 10, 8, 0));
    EXPECT_TRUE(AreaIs("above the icon", 6, H - PH, 10, PH / 2 - 4, kPanelGrey));
    auto cap = ink_columns(16, H - PH, 100, PH, light);
    EXPECT_GE(cap.first, 22 - 1);
    EXPECT_LE(cap.first, 22 + 3);
    // No clock: only the battery at the right.
    EXPECT_TRUE(
        AreaIs("no clock", W - right_width() + 15, H - PH, clock_width() + 5, PH, kPanelGrey));
    free(icon);
}

TEST_F(PanelTest, ProgressBarForms) {
    const int mx = 6, mw = W - 6 - right_width();
    for (int percent : {-1, 0, 1, 50, 100, 150}) {
        SCOPED_TRACE(percent);
        ClearScreen();
        DrawPanel(nullptr, "", "", percent);
        const int p = percent > 100 ? 100 : percent;
        const int x0 = mx + 2, x1 = x0 + p * (mw - 4) / 100;
        auto rule = [&](int x, int y) {
            if (percent < 0)
                return kPanelGrey;
            bool bar = (x >= mx + 1 && x < mx + mw - 1 && y >= H - 4) ||
                       (x >= mx && x < mx + mw && y >= H - 3 && y < H - 1);
            if (!bar)
                return kPanelGrey;
            if (p > 0 && x >= x0 && x < x1 && y == H - 3)
                return 0x55;
            if (p > 0 && x >= x0 && x < x1 && y == H - 2)
                return 0;
            if (y == H - 2 && x >= mx + 2 && x < mx + mw - 2 && (x - mx) % 2 == 0)
                return 0xAA; // the dotted track
            return 0xFF;
        };
        EXPECT_TRUE(AreaMatches("progress bar", mx - 2, H - 6, mw + 4, 6, rule));
    }
}

TEST_F(PanelTest, LongTitleIsCutWithAnEllipsisAndKeepsItsSuffix) {
    const int mx = 6, mw = W - 6 - right_width();
    const int sw = width_in("default,12,0", " - 40 %");
    const std::string title = "a very long title of a book that goes on and on well past the panel";
    DrawPanel(nullptr, "", title.c_str(), 40);
    const int tw = mw - sw;
    auto suffix = ink_columns(mx + tw, H - PH, sw, PH, dark);
    EXPECT_GE(suffix.first, mx + tw);
    EXPECT_GT(suffix.last, mx + tw + sw / 2) << "the suffix is drawn whole";
    auto text = ink_columns(mx, H - PH, tw, PH, dark);
    ASSERT_GE(text.first, mx);
    // The title's last columns are the dots of the ellipsis: ink only low
    // on the line.
    const int dots = width_in("default,12,0", "...");
    for (int x = text.last - dots + 3; x <= text.last; x++)
        for (int y = H - PH; y < H - 8; y++)
            EXPECT_FALSE(dark(GreyAt(x, y))) << "ink above the dots at " << x << "," << y;
    // Nothing of the title passes the middle space (up to the clock).
    EXPECT_EQ(ink_columns(mx + mw, H - PH, 15, PH, dark).first, -1);

    // The title is shown in upper case.
    std::vector<int> upper, lower;
    ClearScreen();
    DrawPanel(nullptr, "", "Short", 40);
    for (int x = 0; x < W; x++)
        upper.push_back(GreyAt(x, H - 8));
    ClearScreen();
    DrawPanel(nullptr, "", "SHORT", 40);
    for (int x = 0; x < W; x++)
        lower.push_back(GreyAt(x, H - 8));
    EXPECT_EQ(upper, lower);

    // A caption or title past 127 bytes is cut there, never inside a
    // character: of 300 two-byte letters 63 are kept.
    std::string many, lower63, upper63;
    for (int i = 0; i < 300; i++)
        many += "\xC3\xA9"; // e acute
    for (int i = 0; i < 63; i++) {
        lower63 += "\xC3\xA9";
        upper63 += "\xC3\x89"; // E acute
    }
    auto panel_pixels = [](const std::string &caption, const std::string &title) {
        ClearScreen();
        DrawPanel(nullptr, caption.c_str(), title.c_str(), -1);
        std::vector<int> out;
        for (int y = H - PH; y < H; y++)
            for (int x = 0; x < W; x++)
                out.push_back(GreyAt(x, y));
        return out;
    };
    EXPECT_TRUE(panel_pixels(many, many) == panel_pixels(lower63, upper63));
}

TEST_F(PanelTest, BuiltInTabsOverlapWithTheActiveOneOnTop) {
    EXPECT_EQ(DrawTabs(nullptr, 0, 3), PH);
    // Tabs of 68 pixels from x 16 in steps of 52.
    const int y = H - PH + 2;
    EXPECT_EQ(GreyAt(20, y), 0xFF);
    EXPECT_EQ(GreyAt(75, y), 0xFF) << "the active tab covers its neighbour";
    EXPECT_EQ(GreyAt(90, y), 0xAA);
    EXPECT_EQ(GreyAt(140, y), 0xAA);
    EXPECT_EQ(GreyAt(200, y), kPanelGrey);
    EXPECT_EQ(TabN(20), 0);
    EXPECT_EQ(TabN(70), 1);
    EXPECT_EQ(TabN(130), 2);
    EXPECT_EQ(TabN(180), -1) << "only three tabs";
    EXPECT_EQ(TabN(10), -1);

    // A current index past the total: the three tabs, none active.
    ClearScreen();
    DrawTabs(nullptr, 10, 3);
    EXPECT_EQ(GreyAt(20, y), 0xAA);
    EXPECT_EQ(GreyAt(140, y), 0xAA);
    EXPECT_EQ(GreyAt(200, y), kPanelGrey);

    // Right to left the tab row is mirrored: the first tab at the row's far end.
    root().write("/ebrmain/language/he.txt", "Hebrew\n%RTL\n");
    LoadLanguage("he");
    ClearScreen();
    DrawTabs(nullptr, 0, 3);
    const int n = (W - 16 - right_width() - 36) / 52;
    EXPECT_EQ(GreyAt(16 + (n - 1) * 52 + 30, y), 0xFF);
    EXPECT_EQ(GreyAt(16 + (n - 2) * 52 + 30, y), 0xAA);
    EXPECT_EQ(TabN(16 + (n - 1) * 52 + 30), 0);
    EXPECT_EQ(TabN(16 + (n - 3) * 52 + 30), 2);
    EXPECT_EQ(TabN(20), -1);
}

TEST_F(PanelTest, TabWindowKeepsTheCurrentTabInView) {
    // Tabs 90 pixels wide step by 74: six fit between the left edge and the clock.
    use_theme("tab.caption.position=0,0,90,24,cm\n",
              {{"tab_active", lxtest::theme_picture(90, 26, 3)},
               {"tab_inactive", lxtest::theme_picture(90, 26, 2)}});
    const int e = 16, g = 74;
    ASSERT_EQ((W - e - right_width() - 36) / g, 6);
    const int y = H - PH + 2;
    struct Case {
        int current, first;
    } cases[] = {{9, 4}, {0, 0}, {5, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.current);
        ClearScreen();
        DrawTabs(nullptr, c.current, 10);
        for (int p = 0; p < 6; p++) {
            int index = c.first + p;
            EXPECT_EQ(GreyAt(e + p * g + 20, y), index == c.current ? 0xFF : 0xAA)
                << "tab " << index;
            EXPECT_EQ(TabN(e + p * g + 1), index);
            EXPECT_NE(ink_columns(e + p * g + 20, H - PH, 50, PH, dark).first, -1)
                << "number of " << index;
        }
        EXPECT_EQ(TabN(e + 6 * g), -1);
        EXPECT_EQ(GreyAt(e + 5 * g + 90 + 3, y), kPanelGrey) << "no seventh tab";
    }
    // Each tab shows its own number.
    ClearScreen();
    DrawTabs(nullptr, 9, 10);
    std::vector<int> five, six;
    for (int x = 0; x < 40; x++)
        for (int yy = H - PH; yy < H; yy++) {
            five.push_back(GreyAt(e + 25 + x, yy));
            six.push_back(GreyAt(e + g + 25 + x, yy));
        }
    EXPECT_NE(five, six);
}

// The timed redraw and the redraw on state changes, through the loop.
class PanelLoopTest : public modaltest::ModalTest {
protected:
    // Draws a panel for the current handler and notes when.
    void draw(const char *title, int percent) {
        ClearScreen();
        DrawPanel(nullptr, "", title, percent);
        FullUpdate();
        t0 = offscreen_now_ms();
        first = offscreen_update_count();
    }
    // The panel's partial updates since, as whole seconds after it was drawn.
    std::vector<int> panel_update_seconds() const {
        std::vector<int> out;
        for (const UpdateRecord &u : updates_from(first))
            if (u.kind == WINSYS_UPDATE_PARTIAL && u.y == H - PH - 2 && u.h == PH + 2 && u.w == W)
                out.push_back(int((u.at_ms - t0 + 500) / 1000));
        return out;
    }
    static bool clock_shown() {
        Font *f = GetThemeFont("unused.key", "default,14,0xffffff");
        SetFont(f, -1);
        char buf[16];
        time_t t = hw_gettime();
        struct tm tm;
        localtime_r(&t, &tm);
        snprintf(buf, sizeof buf, "%02i:%02i", tm.tm_hour, tm.tm_min);
        int tw = StringWidth(buf);
        CloseFont(f);
        int x = W - (kBatteryW + tw + 15);
        return ink_columns(x, H - PH, tw, PH, light).first != -1;
    }
    int64_t t0 = 0;
    int first = 0;
};

int other_handler(int, int, int) { return 0; }

TEST_F(PanelLoopTest, TimedRedrawByShowclockAndCharging) {
    struct Case {
        int showclock;
        bool charging;
        std::vector<int> seconds;
        bool clock_at_end;
    } cases[] = {
        {0, false, {240}, false}, // one redraw after 4 minutes, without the clock; then none
        {0, true, {240, 360, 480}, true},
        {2, false, {120, 240, 360, 480}, true},
        {1, false, {}, true},
        {3, false, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.showclock * 10 + c.charging);
        restart("showclock=" + std::to_string(c.showclock) + "\nusbmode=1\n");
        if (c.charging)
            command(401); // a cable there before the panel is drawn
        draw("Title", 10);
        run_for(540000);
        EXPECT_EQ(panel_update_seconds(), c.seconds);
        EXPECT_EQ(clock_shown(), c.clock_at_end);
    }
}

TEST_F(PanelLoopTest, OnlyTheHandlerThatDrewThePanelSeesItRedrawn) {
    for (bool switch_away : {false, true}) {
        SCOPED_TRACE(switch_away);
        restart("usbmode=1\n");
        draw("", -1);
        if (switch_away)
            SetEventHandler(other_handler);
        // The cable plugged 10 s later changes the charging state.
        run_for(10000);
        command(401);
        run_for(290000);
        if (switch_away)
            EXPECT_EQ(panel_update_seconds(), std::vector<int>{});
        else
            EXPECT_EQ(panel_update_seconds(), (std::vector<int>{10, 240}));
    }
}

} // namespace
