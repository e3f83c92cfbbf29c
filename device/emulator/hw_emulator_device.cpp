// hw_emulator_device.cpp: the emulated reader's state (battery, card, cable,
// g-sensor, touch panel), its clock, the idle wait, the player back end and
// fixed answers.
#include <poll.h>
#include <sys/time.h>

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "hw.h"
#include "hw_emulator.h"
#include "test_script.h"
#include "offscreen.h"

// The build settings must have the form the reader's own values have.
static_assert(sizeof(VANTREL_SERIAL_NUMBER) == 17 + 1, "VANTREL_SERIAL_NUMBER needs 17 characters");
static_assert(sizeof(VANTREL_DEVICE_KEY) == 10 + 1, "VANTREL_DEVICE_KEY needs 10 characters");
constexpr bool all_digits(const char *s) {
    return !*s || (*s >= '0' && *s <= '9' && all_digits(s + 1));
}
static_assert(all_digits(VANTREL_DEVICE_KEY), "VANTREL_DEVICE_KEY needs decimal digits");

namespace {

// Descriptors the idle wait watches at most (as many as the loop does).
constexpr int kWatchSlots = 32;
constexpr int kTrackSize = 2500000;
constexpr int kEqualizerBytes = 128;

// The emulated device's setting of its touch panel in "/etc/device.cfg":
// "touchpanel=0" makes a reader without one.
const char kDeviceSettings[] = "/etc/device.cfg";
const char kTouchSetting[] = "touchpanel";

struct Device {
    int emu_battery = 5;  // level 0..5; charge is 20 x level percent
    int emu_sdcard = 1;   // memory card inserted
    int emu_charging = 0; // USB cable plugged
    int emu_gpos = -1;    // -1 lying flat, else an orientation 0..3
    int emu_touch = 1;    // the reader has a touch panel
    int touch_chosen = 0; // the menu or a test chose emu_touch; the setting no longer counts
    int emu_safemode = 0; // started in safe mode (tests only)
    int emu_storage = 1;  // the storage reports itself ready (tests only)
    char **playlist = nullptr;
    int track = 0, trackpos = 0;
    int playerstate = 0, playermode = 0, playervolume = 0;
    int charge_percent = -1; // a test's exact charge in place of the level's, -1 none
    // The idle wait: descriptors it watches and the loop's next timer.
    struct pollfd watched[kWatchSlots] = {};
    int nwatched = 0;
    int64_t wakeup_ms = 0;
};
Device dev;

void free_playlist() {
    if (!dev.playlist)
        return;
    for (char **p = dev.playlist; *p; p++)
        free(*p);
    free(dev.playlist);
    dev.playlist = nullptr;
}

// The value of one key of the emulated device's settings file (keys ignore
// case, blanks lead no value, the last line wins), or -1 when absent. The
// file is the runtime's to read in full; the device layer needs only this.
int device_setting(const char *key) {
    char host[4096];
    FILE *f = fopen(hw_device_path(kDeviceSettings, host, sizeof host), "r");
    if (!f)
        return -1;
    int value = -1;
    char line[256];
    size_t klen = strlen(key);
    while (fgets(line, sizeof line, f)) {
        const char *p = line;
        while (*p == ' ' || *p == '\t')
            p++;
        if (strncasecmp(p, key, klen) != 0 || p[klen] != '=')
            continue;
        p += klen + 1;
        while (*p == ' ' || *p == '\t')
            p++;
        value = int(strtol(p, nullptr, 0));
    }
    fclose(f);
    return value;
}

int64_t clock_us(clockid_t id) {
    struct timespec ts;
    clock_gettime(id, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Before a backend is chosen: the system's monotonic clock, counted from
// the time of day it was first asked at.
int64_t steady_us() {
    static const int64_t offset = clock_us(CLOCK_REALTIME) - clock_us(CLOCK_MONOTONIC);
    return clock_us(CLOCK_MONOTONIC) + offset;
}

} // namespace

extern "C" void emu_device_command(int command) {
    if (command >= EMU_CMD_BATTERY_0 && command <= EMU_CMD_BATTERY_5) {
        dev.emu_battery = command - EMU_CMD_BATTERY_0;
        dev.charge_percent = -1;
    } else if (command == EMU_CMD_SD_INSERTED || command == EMU_CMD_SD_REMOVED)
        dev.emu_sdcard = EMU_CMD_SD_REMOVED - command;
    else if (command == EMU_CMD_USB_PLUGGED || command == EMU_CMD_USB_UNPLUGGED)
        dev.emu_charging = EMU_CMD_USB_UNPLUGGED - command;
    else if (command >= EMU_CMD_POSITION_FLAT &&
             command <= EMU_CMD_POSITION_0 + ORIENTATION_PORTRAIT_180)
        dev.emu_gpos = command - EMU_CMD_POSITION_0;
    else if (command == EMU_CMD_TOUCH_ON || command == EMU_CMD_TOUCH_OFF)
        emulator_set_touchpanel(EMU_CMD_TOUCH_OFF - command);
}

extern "C" void emulator_set_battery_percent(int percent) { dev.charge_percent = percent; }

extern "C" void emu_device_open(void) {
    if (dev.touch_chosen)
        return;
    int setting = device_setting(kTouchSetting);
    if (setting >= 0)
        dev.emu_touch = setting ? 1 : 0;
}

extern "C" void emulator_set_touchpanel(int present) {
    dev.emu_touch = present ? 1 : 0;
    dev.touch_chosen = 1;
}

extern "C" void emulator_set_safemode(int on) { dev.emu_safemode = on ? 1 : 0; }

extern "C" void emulator_set_storage_ready(int ready) { dev.emu_storage = ready ? 1 : 0; }

extern "C" void emu_device_reset(void) {
    free_playlist();
    dev = Device{};
}

extern "C" void emulator_reset(void) {
    emu_panel_reset();
    emu_input_reset();
    emu_device_reset();
    test_script_reset();
}

/* ---- Clock ---- */

// The time of day: the device's clock, shown to the user.
extern "C" time_t hw_gettime(void) {
    const Winsys *ws = winsys_current();
    return ws ? time_t(ws->wall_us() / 1000000) : time(nullptr);
}

// The time base of timers, time-outs and delays: a steady clock, so that a
// change of the desktop's time of day never moves them.
extern "C" int64_t hw_timeinms(void) {
    const Winsys *ws = winsys_current();
    return (ws ? ws->now_us() : steady_us()) / 1000;
}

extern "C" void hw_pause_us(int us) {
    const Winsys *ws = winsys_current();
    if (ws)
        ws->pause_us(us);
    else if (us > 0)
        usleep(useconds_t(us));
}

extern "C" int hw_watchfd(int fd, int events) {
    if (fd < 0)
        return 0;
    short e = short(((events & WATCH_READ) ? POLLIN : 0) | ((events & WATCH_WRITE) ? POLLOUT : 0));
    for (int i = 0; i < dev.nwatched; i++) {
        if (dev.watched[i].fd != fd)
            continue;
        if (e)
            dev.watched[i].events = e;
        else
            dev.watched[i] = dev.watched[--dev.nwatched];
        return 1;
    }
    if (!e)
        return 1;
    if (dev.nwatched == kWatchSlots)
        return 0;
    dev.watched[dev.nwatched++] = pollfd{fd, e, 0};
    return 1;
}

extern "C" void hw_set_wakeup(int64_t at_ms) { dev.wakeup_ms = at_ms; }

// The device never really sleeps here: the loop waits, awake, for the first
// of a window message, a watched descriptor and its next timer (weak timers
// too, since the device stays awake), so an idle program costs nothing.
extern "C" int hw_sleep(int ms, int) {
    if (dev.wakeup_ms != 0) {
        int64_t until_timer = dev.wakeup_ms - hw_timeinms();
        if (until_timer < ms)
            ms = until_timer < 0 ? 0 : int(until_timer);
    }
    dev.wakeup_ms = 0;
    hw_wait(ms);
    return 0;
}

extern "C" void hw_wait(int ms) {
    if (ms <= 0)
        return;
    const Winsys *ws = emu_window();
    if (ws)
        ws->wait_ready(ms, dev.watched, dev.nwatched);
    else if (dev.nwatched > 0)
        poll(dev.watched, nfds_t(dev.nwatched), ms);
}

extern "C" void hw_wakeup(void) {
    const Winsys *ws = emu_window();
    if (ws)
        ws->wake();
}

/* ---- Device state ---- */

extern "C" int hw_power(void) {
    return dev.charge_percent >= 0 ? dev.charge_percent : dev.emu_battery * 20;
}
extern "C" int hw_ischarging(void) { return dev.emu_charging; }
extern "C" int hw_isusbconnected(void) { return dev.emu_charging; }
extern "C" int hw_issdinserted(void) { return dev.emu_sdcard; }
extern "C" int hw_temperature(void) { return 25; }

extern "C" int hw_read_gsensor(int *x, int *y, int *z) {
    if (x)
        *x = 0;
    if (y)
        *y = 0;
    if (z)
        *z = 0;
    return dev.emu_gpos;
}

extern "C" int hw_last_gsensor(void) { return dev.emu_gpos < 0 ? 0 : dev.emu_gpos; }
extern "C" int hw_gsensor_ready(void) { return 1; }
extern "C" void hw_set_gsensor(int) {}
extern "C" void hw_suspend_gsensor(void) {}
extern "C" void hw_resume_gsensor(void) {}
extern "C" int hw_touchpanel_ready(void) { return dev.emu_touch; }
extern "C" int hw_safemode(void) { return dev.emu_safemode; }
extern "C" void hw_suspend_display(void) {}
extern "C" void hw_resume_display(void) {}
extern "C" void hw_setalarm(time_t) {}
extern "C" void hw_say_poweroff(void) {}
extern "C" void hw_restart(int) {}
extern "C" void hw_registerapp(const char *) {}
extern "C" void hw_usblink(void) {}
extern "C" void hw_settime(time_t) {}
extern "C" void hw_remountfs(void) {}
extern "C" void hw_set_keylock(int) {}
extern "C" int hw_usbready(void) { return dev.emu_storage; }
extern "C" int hw_writelogo(const Bitmap *) { return 1; }
extern "C" int hw_isbookshelf(void) { return 0; }
extern "C" const char *hw_getmodel(void) { return "Solvarinth"; }
extern "C" const char *hw_getplatform(void) { return "Emulator"; }
extern "C" const char *hw_waveform_filename(void) { return "svga"; }
extern "C" const char *hw_serialnumber(void) { return VANTREL_SERIAL_NUMBER; }
extern "C" const char *hw_password(void) { return VANTREL_DEVICE_KEY; }

/* ---- Music player back end: remembers what it is told ---- */

extern "C" int hw_isplaying(void) { return 0; }

extern "C" void hw_mp_loadplaylist(char **list) {
    size_t n = 0;
    while (list && list[n])
        n++;
    char **copy = static_cast<char **>(calloc(n + 1, sizeof(char *)));
    if (!copy)
        return; // the old list stays
    for (size_t i = 0; i < n; i++) {
        copy[i] = strdup(list[i]);
        if (!copy[i]) {
            for (size_t j = 0; j < i; j++)
                free(copy[j]);
            free(copy);
            return;
        }
    }
    free_playlist();
    dev.playlist = copy;
}

extern "C" char **hw_mp_getplaylist(void) { return dev.playlist; }

extern "C" int hw_mp_playtrack(int n) {
    dev.track = n;
    dev.trackpos = 0;
    return 0;
}

extern "C" int hw_mp_currenttrack(void) { return dev.track; }
extern "C" int hw_mp_tracksize(void) { return kTrackSize; }
extern "C" void hw_mp_settrackposition(int pos) { dev.trackpos = pos; }
extern "C" int hw_mp_trackposition(void) { return dev.trackpos; }
extern "C" void hw_mp_setstate(int state) { dev.playerstate = state; }
extern "C" int hw_mp_getstate(void) { return dev.playerstate; }
extern "C" void hw_mp_setmode(int mode) { dev.playermode = mode; }
extern "C" int hw_mp_getmode(void) { return dev.playermode; }
extern "C" void hw_mp_setvolume(int v) { dev.playervolume = v; }
extern "C" int hw_mp_getvolume(void) { return dev.playervolume; }
extern "C" void hw_mp_setequalizer(const int *) {}

extern "C" void hw_mp_getequalizer(int *eq) {
    if (eq)
        memset(eq, 0, kEqualizerBytes);
}
