// device_test.cpp: the emulated reader's fixed answers, clock, idle wait and
// player back end.
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "emulator_fixture.h"

namespace {

using DeviceTest = EmulatorTest;

TEST_F(DeviceTest, FixedAnswers) {
    EXPECT_STREQ(hw_getmodel(), "Solvarinth");
    EXPECT_STREQ(hw_getplatform(), "Emulator");
    EXPECT_STREQ(hw_waveform_filename(), "svga");
    EXPECT_EQ(std::string(hw_serialnumber()).size(), 17u);
    std::string key = hw_password();
    EXPECT_EQ(key.size(), 10u);
    EXPECT_EQ(key.find_first_not_of("0123456789"), std::string::npos);
    const struct {
        const char *name;
        int value, expected;
    } answers[] = {
        {"power", hw_power(), 100},
        {"charging", hw_ischarging(), 0},
        {"usb", hw_isusbconnected(), 0},
        {"sd card", hw_issdinserted(), 1},
        {"temperature", hw_temperature(), 25},
        {"gsensor ready", hw_gsensor_ready(), 1},
        {"touch panel", hw_touchpanel_ready(), 1},
        {"safe mode", hw_safemode(), 0},
        {"usb ready", hw_usbready(), 1},
        {"logo", hw_writelogo(nullptr), 1},
        {"bookshelf", hw_isbookshelf(), 0},
        {"exiting", hw_exiting(), 0},
        {"playing", hw_isplaying(), 0},
        {"track size", hw_mp_tracksize(), 2500000},
        {"message box", hw_winmessage("Caption", "Text", 4), 6},
    };
    for (const auto &a : answers)
        EXPECT_EQ(a.value, a.expected) << a.name;
}

TEST_F(DeviceTest, TouchPanelSettingSafeModeAndStorageAreTheDevices) {
    // The device's "touchpanel" setting is taken when the window opens; a
    // choice of the menu (or a test) outlasts it.
    struct {
        const char *settings;
        int touch;
    } cases[] = {
        {"language=en\n", 1},
        {"language=en\n  TouchPanel= 0\n", 0},
        {"touchpanel=0\ntouchpanel=1\n", 1},
        {"touchpanel =0\n", 1}, // a blank before "=" belongs to the key
    };
    for (const auto &c : cases) {
        root().write("/etc/device.cfg", c.settings);
        emulator_reset();
        hw_init();
        EXPECT_EQ(hw_touchpanel_ready(), c.touch) << c.settings;
    }
    root().write("/etc/device.cfg", "touchpanel=0\n");
    emulator_reset();
    emulator_set_touchpanel(1);
    hw_init();
    EXPECT_EQ(hw_touchpanel_ready(), 1);

    emulator_set_safemode(1);
    emulator_set_storage_ready(0);
    EXPECT_EQ(hw_safemode(), 1);
    EXPECT_EQ(hw_usbready(), 0);
    emulator_reset();
    EXPECT_EQ(hw_safemode(), 0);
    EXPECT_EQ(hw_usbready(), 1);
    EXPECT_EQ(hw_touchpanel_ready(), 1);
}

TEST_F(DeviceTest, GsensorWritesOnlyThroughGivenPointers) {
    int x = 7, z = 9;
    EXPECT_EQ(hw_read_gsensor(&x, nullptr, &z), -1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(z, 0);
    EXPECT_EQ(hw_read_gsensor(nullptr, nullptr, nullptr), -1);
}

TEST_F(DeviceTest, ClockMovesWithTheBackend) {
    int64_t start = hw_timeinms();
    EXPECT_EQ(start, offscreen_now_ms());
    EXPECT_EQ(int64_t(hw_gettime()), start / 1000);
    for (int i = 0; i < 40; i++)
        hw_pause_us(50);
    EXPECT_EQ(hw_timeinms(), start + 2);
    offscreen_advance_ms(1000);
    EXPECT_EQ(hw_timeinms(), start + 1002);
}

TEST_F(DeviceTest, IdleWaitEndsAtTheFirstOfTimerMessageAndDescriptor) {
    // Nothing pending: the wait lasts the whole time asked, and never sleeps.
    int64_t t0 = hw_timeinms();
    EXPECT_EQ(hw_sleep(600000, 1), 0);
    EXPECT_EQ(hw_timeinms() - t0, 600000);
    EXPECT_EQ(offscreen_sleep_count(), 0);

    // The loop's next timer (a weak one too) ends it earlier, once.
    int64_t t1 = hw_timeinms();
    hw_set_wakeup(t1 + 250);
    hw_sleep(600000, 0);
    EXPECT_EQ(hw_timeinms() - t1, 250);
    hw_set_wakeup(t1); // already due: no wait at all
    hw_sleep(600000, 0);
    EXPECT_EQ(hw_timeinms() - t1, 250);

    // A message ends it when it arrives, and one already waiting at once.
    offscreen_key_at(hw_timeinms() + 2, 'A', 1);
    int64_t t2 = hw_timeinms();
    hw_sleep(600000, 0);
    EXPECT_EQ(hw_timeinms() - t2, 2);
    hw_sleep(600000, 0);
    EXPECT_EQ(hw_timeinms() - t2, 2);
    int t, p1, p2;
    hw_nextevent(&t, &p1, &p2);

    // A watched pipe: readable ends the wait at once; a writer ends a wait
    // in progress after the real time it took (a little, not the full time).
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    ASSERT_EQ(hw_watchfd(p[0], WATCH_READ), 1);
    ASSERT_EQ(write(p[1], "x", 1), 1);
    int64_t t3 = hw_timeinms();
    hw_sleep(600000, 0);
    EXPECT_LE(hw_timeinms() - t3, 1);
    char c;
    ASSERT_EQ(read(p[0], &c, 1), 1);
    pid_t writer = fork();
    if (writer == 0) {
        usleep(30000);
        _exit(write(p[1], "y", 1) == 1 ? 0 : 1);
    }
    int64_t t4 = hw_timeinms();
    hw_sleep(600000, 0);
    EXPECT_GE(hw_timeinms() - t4, 20);
    EXPECT_LT(hw_timeinms() - t4, 1000);
    waitpid(writer, nullptr, 0);
    // Unwatched, the pipe no longer ends the wait.
    ASSERT_EQ(hw_watchfd(p[0], 0), 1);
    int64_t t5 = hw_timeinms();
    hw_sleep(5000, 0);
    EXPECT_EQ(hw_timeinms() - t5, 5000);
    close(p[0]);
    close(p[1]);
    EXPECT_EQ(hw_watchfd(-1, WATCH_READ), 0);
}

TEST_F(DeviceTest, PlayerRemembersWhatItIsTold) {
    EXPECT_EQ(hw_mp_getplaylist(), nullptr);
    std::string a = "/mnt/ext1/music/a.mp3", b = "/mnt/ext1/music/b.mp3";
    char *list[] = {a.data(), b.data(), nullptr};
    hw_mp_loadplaylist(list);
    a[0] = 'X'; // the device layer keeps its own copies
    char **stored = hw_mp_getplaylist();
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, list);
    EXPECT_STREQ(stored[0], "/mnt/ext1/music/a.mp3");
    EXPECT_STREQ(stored[1], "/mnt/ext1/music/b.mp3");
    EXPECT_EQ(stored[2], nullptr);

    char *empty[] = {nullptr};
    hw_mp_loadplaylist(empty);
    ASSERT_NE(hw_mp_getplaylist(), nullptr);
    EXPECT_EQ(hw_mp_getplaylist()[0], nullptr);

    hw_mp_settrackposition(500);
    EXPECT_EQ(hw_mp_playtrack(3), 0);
    EXPECT_EQ(hw_mp_currenttrack(), 3);
    EXPECT_EQ(hw_mp_trackposition(), 0);
    hw_mp_settrackposition(1200);
    hw_mp_setstate(2);
    hw_mp_setmode(1);
    hw_mp_setvolume(18);
    EXPECT_EQ(hw_mp_trackposition(), 1200);
    EXPECT_EQ(hw_mp_getstate(), 2);
    EXPECT_EQ(hw_mp_getmode(), 1);
    EXPECT_EQ(hw_mp_getvolume(), 18);

    int eq[33];
    for (int &v : eq)
        v = 77;
    hw_mp_getequalizer(eq);
    for (int i = 0; i < 32; i++)
        EXPECT_EQ(eq[i], 0) << i;
    EXPECT_EQ(eq[32], 77); // 128 bytes and no more

    emulator_reset();
    EXPECT_EQ(hw_mp_getplaylist(), nullptr);
    EXPECT_EQ(hw_mp_getstate(), 0);
    EXPECT_EQ(hw_mp_currenttrack(), 0);
}

} // namespace
