// power_test.cpp: power-off and key-lock timers, sleeping, the USB cable's
// PC link and the status panel watcher, driven by the loop and the clock.
#include <algorithm>
#include <vector>

#include "loop_support.h"
#include "screen_assert.h"

using namespace looptest;

namespace {

class PowerTest : public LoopTest {
protected:
    // Applies an emulator menu command at once (battery, cable, position).
    void command(int cmd) {
        offscreen_command_at(offscreen_now_ms(), cmd);
        int type, par1, par2;
        hw_nextevent(&type, &par1, &par2);
    }
    const TimerSlot *slot(TimerFunction fn) const {
        for (int i = 0; i < lxstate.core.timer_count; i++)
            if (lxstate.core.timers[i].function == fn)
                return &lxstate.core.timers[i];
        return nullptr;
    }
    int full_updates_between(int64_t from, int64_t to) const {
        int n = 0;
        for (int i = 0; i < offscreen_update_count(); i++) {
            UpdateRecord u = offscreen_update(i);
            n += u.kind == WINSYS_UPDATE_FULL && u.at_ms >= at(from) && u.at_ms < at(to);
        }
        return n;
    }
};

TEST_F(PowerTest, PowerOffWaitsWhileChargingOrDisabled) {
    open();
    struct Case {
        const char *what;
        int charging, autopoweroff;
        bool powers_off;
    };
    const Case cases[] = {
        {"idle", 0, 1, true},
        {"charging", 1, 1, false},
        {"automatic power-off disabled", 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        command(c.charging ? 401 : 402);
        lxstate.core.autopoweroff = c.autopoweroff;
        lxstate.core.may_sleep = 1;
        ClearTimer(lx_poweroff_timer);
        testing::internal::CaptureStderr();
        lx_poweroff_timer();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("Power off time has come...") != std::string::npos, c.powers_off) << err;
        EXPECT_EQ(lxstate.core.may_sleep, c.powers_off ? 0 : 1);
        const TimerSlot *s = slot(lx_poweroff_timer);
        ASSERT_EQ(s != nullptr, !c.powers_off);
        if (s) {
            EXPECT_EQ(s->due, offscreen_now_ms() + lxstate.core.poweroff_ms);
        }
    }
}

TEST_F(PowerTest, SetAutoPowerOffCancelsAndRestarts) {
    open();
    lx_rise_poweroff_timer();
    SetAutoPowerOff(0);
    EXPECT_EQ(slot(lx_poweroff_timer), nullptr);
    offscreen_advance_ms(5000);
    SetAutoPowerOff(1);
    ASSERT_NE(slot(lx_poweroff_timer), nullptr);
    EXPECT_EQ(slot(lx_poweroff_timer)->due, offscreen_now_ms() + 600000);
    EXPECT_EQ(slot(lx_poweroff_timer)->weak, 0);
}

TEST_F(PowerTest, TheLoopPowersOffAfterTheConfiguredIdleTime) {
    config("poweroff=1\n");
    testing::internal::CaptureStderr();
    run(600000 + 100);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Power off time has come..."), std::string::npos);
    EXPECT_EQ(lxstate.core.may_sleep, 0);
}

TEST_F(PowerTest, KeyLockTimerIsNotRestartedWhileLocked) {
    open();
    lxstate.core.keylock_ms = 1000;
    lx_rise_keylock_timer();
    ASSERT_NE(slot(lx_keylock_timer), nullptr);
    lx_keylock_timer();
    EXPECT_EQ(lxstate.core.keylocked, 1);
    ClearTimer(lx_keylock_timer);
    lx_rise_keylock_timer();
    EXPECT_EQ(slot(lx_keylock_timer), nullptr);
}

TEST_F(PowerTest, GoSleepAsksTheDeviceLayer) {
    open();
    EXPECT_EQ(GoSleep(100, 1), 0); // the desktop device never really sleeps
    EXPECT_EQ(SafeMode(), 0);
    emulator_set_safemode(1);
    EXPECT_EQ(SafeMode(), 1);
}

TEST_F(PowerTest, CableAtStartStartsNoChargeCheck) {
    open();
    command(401);
    run(3000);
    EXPECT_EQ(full_updates_between(0, 3000), 0);
    EXPECT_EQ(lxstate.core.no_exit_hourglass, 0);
}

TEST_F(PowerTest, PcLinkScreenAndItsRestore) {
    // usbmode 0: connect to the PC at once when the cable comes.
    open();
    FillArea(0, 0, 600, 800, 0xffffff);
    FillArea(0, 0, 300, 400, 0x000000);
    SetOrientation(1);
    FillArea(0, 0, 800, 600, 0xffffff);
    FillArea(0, 0, 200, 100, 0x000000);
    offscreen_command_at(at(100), 401);  // plugged
    offscreen_command_at(at(3000), 402); // unplugged
    run(5000);
    // The PC link screen came about 1 s after the cable, in portrait.
    EXPECT_EQ(full_updates_between(1000, 1200), 1);
    EXPECT_EQ(lxstate.core.no_exit_hourglass, 1);
    // Removing the cable gave back the picture and its orientation.
    EXPECT_EQ(full_updates_between(3000, 3400), 1);
    EXPECT_EQ(GetOrientation(), 1);
    EXPECT_TRUE(lxtest::AreaMatches("usb-restore", 0, 0, 800, 600,
                                    [](int x, int y) { return x < 200 && y < 100 ? 0 : 255; }));
}

// What the probes of the test below saw: the current canvas after the PC
// link screen came and after the cable was pulled.
Canvas *canvas_linked = nullptr, *canvas_restored = nullptr;

TEST_F(PowerTest, TheCallersCanvasStaysCurrentAcrossThePcLink) {
    // A program drawing into a canvas of its own when the cable comes and
    // goes: the PC link screen and the restore go to the screen, and its
    // canvas is current again after each.
    open();
    Canvas own = *GetCanvas();
    std::vector<unsigned char> pixels(size_t(own.scanline) * size_t(own.height), 0x80);
    own.pixels = pixels.data();
    SetCanvas(&own);
    canvas_linked = canvas_restored = nullptr;
    SetHardTimer(
        "LINKED", [] { canvas_linked = GetCanvas(); }, 2000);
    SetHardTimer(
        "RESTORED", [] { canvas_restored = GetCanvas(); }, 4000);
    offscreen_command_at(at(100), 401);
    offscreen_command_at(at(3000), 402);
    run(4500);
    EXPECT_EQ(full_updates_between(1000, 1200), 1);
    EXPECT_EQ(full_updates_between(3000, 3400), 1);
    EXPECT_EQ(canvas_linked, &own);
    EXPECT_EQ(canvas_restored, &own);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x80), long(pixels.size()));
}

TEST_F(PowerTest, ChargeOnlyModeLeavesTheScreenAlone) {
    config("usbmode=1\n");
    open();
    offscreen_command_at(at(100), 401);
    run(3000);
    EXPECT_EQ(full_updates_between(0, 3000), 0);
}

} // namespace
