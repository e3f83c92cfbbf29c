// screen_test.cpp: opening the screen with the global settings, orientation
// and its global setting, and the g-sensor functions.
#include "lx_test.h"
#include "screen_assert.h"

#include <climits>

namespace {

// The tests open the screen themselves instead of finding it open, because the global
// configuration has to be in place before OpenScreen reads it. Tests that need no settings call
// OpenScreen directly and so see the defaults.
class OpeningTest : public lxtest::RuntimeTest {
protected:
    // Writes the configuration first and opens second; the other order would open with the
    // defaults. A failed ASSERT_EQ in here returns from this helper only, so the calling test goes
    // on to its own checks.
    void open_with(const std::string &cfg) {
        root().write("/mnt/ext1/system/config/global.cfg", cfg);
        ASSERT_EQ(OpenScreen(), 1);
    }
};

TEST_F(OpeningTest, DefaultsWithoutAGlobalConfiguration) {
    ASSERT_EQ(OpenScreen(), 1);
    EXPECT_EQ(lxstate.core.opened, 1);
    EXPECT_EQ(lxstate.text.antialiasing, 1);
    EXPECT_STREQ(lxstate.core.theme_name, "default");
    EXPECT_STREQ(lxstate.text.font_regular, "LiberationSans");
    EXPECT_STREQ(lxstate.text.font_bold, "LiberationSans-Bold");
    EXPECT_STREQ(lxstate.text.font_italic, "LiberationSans-Italic");
    EXPECT_STREQ(lxstate.text.font_bolditalic, "LiberationSans-BoldItalic");
    EXPECT_STREQ(lxstate.core.lang_name, "ru");
    EXPECT_STREQ(lxstate.keyboard.kbd_name, "EN-RU-UA");
    EXPECT_EQ(lxstate.core.usbmode, 0);
    EXPECT_EQ(lxstate.widgets.showclock, 0);
    // INT_MAX is also what keylock=3 gives in the table of InactivityDelaysAndPowerKeyAction.
    EXPECT_EQ(lxstate.core.keylock_ms, INT_MAX);
    EXPECT_EQ(lxstate.core.poweroff_ms, 600000);
    EXPECT_EQ(lxstate.core.shortpower, 0); // "@KA_lrus": the last books list
    EXPECT_EQ(lxstate.core.gsensor_mode, 1);
    EXPECT_EQ(lxstate.graphics.orientation, 0);
    EXPECT_EQ(lxstate.core.autopoweroff, 1);
    EXPECT_EQ(lxstate.core.may_sleep, 1);
    // This is the number of slots in the timer table, free ones included, not the number of timers
    // running.
    EXPECT_EQ(lxstate.core.timer_count, 16);
    EXPECT_EQ(lxstate.core.head, lxstate.core.tail);
    EXPECT_EQ(lxstate.keyboard.msgtop, 800);
    EXPECT_EQ(lxstate.core.pid, int(getpid()));
    EXPECT_EQ(lx_screen(), hw_getframebuffer());
    EXPECT_EQ(GetCanvas(), hw_getframebuffer());
    EXPECT_NE(GetGlobalConfig(), nullptr);
}

TEST_F(OpeningTest, UserSettingsAreRead) {
    open_with("antialiasing=0\ntheme=Dark\nfont=DejaVu\nlanguage=en\nkeyboard=EN\n"
              "usbmode=2\nshowclock=1\n");
    EXPECT_EQ(lxstate.text.antialiasing, 0);
    EXPECT_STREQ(lxstate.core.theme_name, "Dark");
    EXPECT_STREQ(lxstate.text.font_regular, "DejaVu");
    EXPECT_STREQ(lxstate.core.lang_name, "en");
    EXPECT_STREQ(lxstate.keyboard.kbd_name, "EN");
    EXPECT_EQ(lxstate.core.usbmode, 2);
    EXPECT_EQ(lxstate.widgets.showclock, 1);
}

TEST_F(OpeningTest, InactivityDelaysAndPowerKeyAction) {
    struct Case {
        const char *cfg;
        int keylock_ms, poweroff_ms, shortpower;
    };
    // Delays are in milliseconds: keylock counts in steps of five minutes (2 gives 600000) until
    // 3, which gives INT_MAX. For poweroff, 0 gives INT_MAX, 2 and 3 give ten minutes per step,
    // and both 7 and -1 end at one hour. An action name has to match whole: "@KA_scrn" gives 4,
    // but "@KA_scrnX" falls back to 0.
    const Case cases[] = {
        {"keylock=1\npoweroff=0\n", 300000, INT_MAX, 0},
        {"keylock=2\npoweroff=2\nkey.power=@KA_stty\n", 600000, 1200000, 31},
        {"keylock=3\npoweroff=3\nkey.power=@KA_lock\n", INT_MAX, 1800000, 1},
        {"poweroff=7\nkey.power=@KA_mmnu\n", INT_MAX, 3600000, 2},
        {"poweroff=-1\nkey.power=@KA_exit\n", INT_MAX, 3600000, 3},
        {"key.power=@KA_scrn\n", INT_MAX, 600000, 4},
        {"key.power=@KA_scrnX\n", INT_MAX, 600000, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cfg);
        // Without the reset, values of the previous row could pass for this one's. The last row,
        // for example, expects shortpower 0 right after a row that set it to 4.
        lx_reset_runtime();
        open_with(c.cfg);
        EXPECT_EQ(lxstate.core.keylock_ms, c.keylock_ms);
        EXPECT_EQ(lxstate.core.poweroff_ms, c.poweroff_ms);
        EXPECT_EQ(lxstate.core.shortpower, c.shortpower);
    }
}

TEST_F(OpeningTest, GlobalOrientationSetting) {
    struct Case {
        const char *cfg;
        int orientation, gsensor_mode, global, width;
    };
    // The file stores the orientation plus one, so orientation=3 is read as global 2 and turns the
    // screen to 2. With no entry the global value is -1 and gsensor_mode stays 1; an entry sets it
    // to 0. For 9 the global value remains 8, although the screen itself uses 0.
    const Case cases[] = {
        {"", 0, 1, -1, 600},
        {"orientation=1\n", 0, 0, 0, 600},
        {"orientation=3\n", 2, 0, 2, 800},
        {"orientation=2\n", 1, 0, 1, 800},
        {"orientation=4\n", 3, 0, 3, 600},
        {"orientation=9\n", 0, 0, 8, 600}, // code 8 becomes 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cfg);
        lx_reset_runtime();
        open_with(c.cfg);
        EXPECT_EQ(GetOrientation(), c.orientation);
        EXPECT_EQ(lxstate.core.gsensor_mode, c.gsensor_mode);
        EXPECT_EQ(GetGlobalOrientation(), c.global);
        EXPECT_EQ(ScreenWidth(), c.width);
        // The two sides are 600 and 800 in either direction, so the sum checks the height without
        // a column of its own.
        EXPECT_EQ(ScreenWidth() + ScreenHeight(), 1400);
        EXPECT_EQ(lx_msgtop(), ScreenHeight());
    }
}

TEST_F(OpeningTest, SetGlobalOrientationSavesAndApplies) {
    open_with("orientation=2\n");
    // -1 hands control back to the g-sensor mode and is saved as -1 + 1 = 0; the screen leaves
    // orientation 1 for 0.
    SetGlobalOrientation(-1);
    EXPECT_EQ(lxstate.core.gsensor_mode, 1);
    EXPECT_EQ(GetOrientation(), 0);
    // The file is opened afresh, so the check reads what was saved and not a value in memory. The
    // default 99 shows up if the entry is missing.
    Config *saved = OpenConfig("/mnt/ext1/system/config/global.cfg", nullptr);
    EXPECT_EQ(ReadInt(saved, "orientation", 99), 0);
    CloseConfig(saved);

    SetGlobalOrientation(3);
    EXPECT_EQ(lxstate.core.gsensor_mode, 0);
    EXPECT_EQ(GetOrientation(), 3);
    saved = OpenConfig("/mnt/ext1/system/config/global.cfg", nullptr);
    EXPECT_EQ(ReadInt(saved, "orientation", 99), 4);
    CloseConfig(saved);
}

TEST_F(OpeningTest, SetOrientationWipesAndResetsTheClip) {
    ASSERT_EQ(OpenScreen(), 1);
    struct Case {
        int code, applied, width, height;
    };
    // Codes outside 0 to 3, here 7 and -1, are applied as 0.
    const Case cases[] = {
        {1, 1, 800, 600}, {2, 2, 800, 600}, {3, 3, 600, 800}, {7, 0, 600, 800}, {-1, 0, 600, 800}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // A black screen and a 5 by 5 clip are set up so that both effects show: the wipe has to
        // turn every pixel white, beyond the old clip too, and the clip has to grow to the whole
        // new screen. Its right and bottom edges are inclusive, so a width of 800 gives 799.
        FillArea(0, 0, ScreenWidth(), ScreenHeight(), 0);
        SetClip(10, 10, 5, 5);
        SetOrientation(c.code);
        EXPECT_EQ(GetOrientation(), c.applied);
        Canvas *fb = hw_getframebuffer();
        EXPECT_EQ(fb->width, c.width);
        EXPECT_EQ(fb->height, c.height);
        EXPECT_EQ(fb->clip_left, 0);
        EXPECT_EQ(fb->clip_top, 0);
        EXPECT_EQ(fb->clip_right, c.width - 1);
        EXPECT_EQ(fb->clip_bottom, c.height - 1);
        EXPECT_EQ(lx_msgtop(), c.height);
        EXPECT_TRUE(lxtest::AreaIs("orientation-wipe", 0, 0, c.width, c.height, 255));
    }
}

TEST_F(OpeningTest, GSensorForwarding) {
    ASSERT_EQ(OpenScreen(), 1);
    EXPECT_EQ(QueryGSensor(), hw_gsensor_ready());
    // The sevens show that the outputs are overwritten even though the call returns -1.
    int x = 7, y = 7, z = 7;
    EXPECT_EQ(ReadGSensor(&x, &y, &z), -1); // lying flat
    EXPECT_EQ(x + y + z, 0);
    EXPECT_EQ(ReadGSensor(nullptr, nullptr, nullptr), -1);
    SetGSensor(1);
}

TEST_F(OpeningTest, OpeningAgainIsHarmless) {
    ASSERT_EQ(OpenScreen(), 1);
    SetHardTimer(
        "x", [] {}, 1000);
    ASSERT_EQ(OpenScreen(), 1);
    EXPECT_EQ(lxstate.core.timer_count, 16);
    EXPECT_EQ(lxstate.core.opened, 1);
}

} // namespace
