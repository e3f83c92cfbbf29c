// lorvex_screen.cpp: opening the screen with the user's global settings, the
// orientation and its global setting, and the g-sensor interface.
#include "lx_internal.h"
#include "lx_pixels.h"
#include "core/core_internal.h"
#include "books/books_internal.h"
#include "touch/touch_internal.h"
#include "graphics/graphics_internal.h"
#include "settings/settings_internal.h"

#include "hw.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

const char GLOBAL_CONFIG_PATH[] = "/mnt/ext1/system/config/global.cfg";
// Largest int, about 24.8 days in milliseconds. lx_settimer adds it to a 64-bit clock value, so
// the due time does not wrap around and the timers need no special case for a disabled delay.
const int NEVER = 2147483647;

// "keylock" setting -> ms without input before the keys lock.
int keylock_ms_of(int setting) {
    // Only 1 and 2 lock the keys, after 5 and 10 minutes. The default 0 and unknown values both
    // give NEVER.
    switch (setting) {
    case 1: return 300000;
    case 2: return 600000;
    default: return NEVER;
    }
}

// "poweroff" setting -> ms without input before the device powers off.
int poweroff_ms_of(int setting) {
    static const int table[] = {
        NEVER,   // 0: never
        600000,  // 1: 10 minutes
        1200000, // 2: 20 minutes
        1800000, // 3: 30 minutes
    };
    // The check on both ends keeps a hand-edited setting inside the table: 2 gives 1200000, while
    // 4 or -1 falls through to the hour.
    if (setting >= 0 && setting < (int)(sizeof table / sizeof table[0]))
        return table[setting];
    return 3600000; // anything else: an hour
}

// Power key short-press action texts and their codes; anything else is 0
// (the last books list).
const struct {
    const char *text;
    unsigned char code;
} SHORTPOWER_CODES[] = {
    {"@KA_lock", 1},  // key lock
    {"@KA_mmnu", 2},  // main menu
    {"@KA_exit", 3},  // leave the application
    {"@KA_scrn", 4},  // screenshot
    {"@KA_stty", 31}, // nothing
};

unsigned char shortpower_code(const char *text) {
    if (!text)
        return 0;
    // Each text has 8 characters, so comparing 9 takes in the terminator and makes the match
    // exact: "@KA_lock" gives 1, "@KA_lock2" gives 0.
    for (const auto &entry : SHORTPOWER_CODES)
        if (strncmp(text, entry.text, 9) == 0)
            return entry.code;
    return 0;
}

// dst must hold LX_NAME_MAX bytes. Longer names are cut to 63 bytes and still terminated, and a
// null source becomes an empty name.
void copy_name(char *dst, const char *src) { snprintf(dst, LX_NAME_MAX, "%s", src ? src : ""); }

// atexit cannot be undone: the registration is made once per process, even
// when tests reset the runtime and open the screen again.
bool exit_handler_registered;

} // namespace

extern "C" {

// Brings up the device layer, then the settings, then the screen and its orientation, and last the
// loop's tables and handlers. It may run again in one process: the old configuration, timer table
// and queue are released before they are replaced.
int lx_openscreen(void) {
    lx_alloc_reserve();
    hw_init();

    const char *dev_language = cfg_read_string("language", "ru");
    const char *dev_keyboard = cfg_read_string("keyboard", "EN-RU-UA");
    // Local copies keep the device's own values as fallbacks for both branches below, independent
    // of later configuration calls.
    char language[LX_NAME_MAX], keyboard[LX_NAME_MAX];
    copy_name(language, dev_language);
    copy_name(keyboard, dev_keyboard);

    if (lxstate.core.global_config)
        CloseConfig(lxstate.core.global_config);
    lxstate.core.global_config = OpenConfig(GLOBAL_CONFIG_PATH, NULL);
    Config *cfg = lxstate.core.global_config;

    // Safe mode ignores the user's theme, fonts, language and keyboard, so a bad choice there
    // cannot affect the opening. The key lock, power-off and orientation settings are still read
    // from the configuration in either mode.
    if (!hw_safemode()) {
        lxstate.text.antialiasing = ReadInt(cfg, "antialiasing", 1);
        copy_name(lxstate.core.theme_name, ReadString(cfg, "theme", "default"));
        copy_name(lxstate.text.font_regular, ReadString(cfg, "font", "LiberationSans"));
        copy_name(lxstate.text.font_bold, ReadString(cfg, "font.b", "LiberationSans-Bold"));
        copy_name(lxstate.text.font_italic, ReadString(cfg, "font.i", "LiberationSans-Italic"));
        copy_name(lxstate.text.font_bolditalic,
                  ReadString(cfg, "font.bi", "LiberationSans-BoldItalic"));
        copy_name(lxstate.core.lang_name, ReadString(cfg, "language", language));
        copy_name(lxstate.keyboard.kbd_name, ReadString(cfg, "keyboard", keyboard));
        lxstate.core.usbmode = ReadInt(cfg, "usbmode", 0);
        lxstate.widgets.showclock = (unsigned char)ReadInt(cfg, "showclock", 0);
    } else {
        lxstate.text.antialiasing = 1;
        copy_name(lxstate.core.theme_name, "default");
        copy_name(lxstate.text.font_regular, "LiberationSans");
        copy_name(lxstate.text.font_bold, "LiberationSans-Bold");
        copy_name(lxstate.text.font_italic, "LiberationSans-Italic");
        copy_name(lxstate.text.font_bolditalic, "LiberationSans-BoldItalic");
        copy_name(lxstate.core.lang_name, language);
        copy_name(lxstate.keyboard.kbd_name, keyboard);
        lxstate.core.usbmode = 0;
        lxstate.widgets.showclock = 0;
    }
    // Without stored values the keys never lock and the power-off delay is 10 minutes (setting 1).
    // Only the delays are set here; no timer is started.
    lxstate.core.keylock_ms = keylock_ms_of(ReadInt(cfg, "keylock", 0));
    lxstate.core.poweroff_ms = poweroff_ms_of(ReadInt(cfg, "poweroff", 1));
    lxstate.core.shortpower = shortpower_code(lx_shortpower_action());

    // The screen must be set before the orientation, because SetOrientation takes msgtop from
    // ScreenHeight, which is 0 without a screen.
    lx_set_screen(hw_getframebuffer());
    lx_update_orientation();

    LoadLanguage(lxstate.core.lang_name);
    OpenTheme(lxstate.core.theme_name);
    LoadKeyboard(lxstate.keyboard.kbd_name);

    // Sets the flag alone, whereas SetAutoPowerOff(1) would also arm the timer.
    lxstate.core.autopoweroff = 1;
    lxstate.core.may_sleep = 1;
    lxstate.core.handler = NULL;
    lxstate.core.exit_request = 0;
    free(lxstate.core.timers);
    lxstate.core.timers = (TimerSlot *)lx_malloc(sizeof(TimerSlot) * LX_TIMER_START);
    // A zeroed slot has a null function, which lx_settimer takes as free. timer_count must always
    // match the allocated size, since every scan of the table relies on it.
    memset(lxstate.core.timers, 0, sizeof(TimerSlot) * LX_TIMER_START);
    lxstate.core.timer_count = LX_TIMER_START;
    free(lxstate.core.queue);
    lxstate.core.queue = (QueuedEvent *)lx_malloc(sizeof(QueuedEvent) * LX_QUEUE_SLOTS);
    memset(lxstate.core.queue, 0, sizeof(QueuedEvent) * LX_QUEUE_SLOTS);
    lxstate.core.head = lxstate.core.tail = 0;
    SetFont(NULL, 0);
    lxstate.keyboard.msgtop = ScreenHeight();
    // The runtime's own music player screen behind OpenPlayer.
    lx_set_openplayer(def_openplayer);
    // The runtime's own book information and cover readers behind
    // GetBookInfo and GetBookCover.
    lx_set_book_functions(def_getbookinfo, def_getbookcover);

    lx_setup_touchpanel();

    lxstate.core.init_sent = 0;
    // A forked child inherits the atexit registration; the stored pid tells the opening process
    // from such a child.
    lxstate.core.pid = (int)getpid();

    signal(SIGHUP, lx_signal_handler);
    signal(SIGQUIT, lx_signal_handler);
    signal(SIGINT, lx_signal_handler);
    signal(SIGTERM, lx_signal_handler);
    if (!exit_handler_registered) {
        atexit(lx_exit_handler);
        exit_handler_registered = true;
    }
    lxstate.core.opened = 1;
    return 1;
}

int OpenScreen(void) { return lx_openscreen(); }

int ScreenWidth(void) {
    const Canvas *c = lx_screen();
    return c ? c->width : 0;
}

int ScreenHeight(void) {
    const Canvas *c = lx_screen();
    return c ? c->height : 0;
}

// Codes outside the four orientations become portrait. The frame buffer is erased but no update is
// sent, so a caller saves what it wants to keep beforehand and redraws afterwards, as usbdialog_cb
// and lx_usb_unplugged do.
void SetOrientation(int code) {
    if (code < ORIENTATION_PORTRAIT || code > ORIENTATION_PORTRAIT_180)
        code = ORIENTATION_PORTRAIT;
    hw_rotate(code);
    // Read after the rotation, which can exchange width and height. The clip bounds are inclusive,
    // hence the -1, and any clip set earlier is lost.
    Canvas *fb = hw_getframebuffer();
    fb->clip_left = 0;
    fb->clip_right = fb->width - 1;
    fb->clip_top = 0;
    fb->clip_bottom = fb->height - 1;
    lxstate.graphics.orientation = code;
    lxstate.keyboard.msgtop = ScreenHeight();
    memset(fb->pixels, 0xff, (size_t)fb->scanline * (size_t)fb->height);
}

int GetOrientation(void) { return lxstate.graphics.orientation; }

// The global "orientation" setting: 0 follows the g-sensor, 1 to 4 fix code 0 to 3.
static int global_orientation_setting(void) {
    return lxstate.core.global_config ? ReadInt(lxstate.core.global_config, "orientation", 0) : 0;
}

void lx_update_orientation(void) {
    // Shifts the setting to an orientation code: 3 gives code 2, and 0 gives -1, which selects the
    // g-sensor. A setting above 4 ends as portrait through SetOrientation's range check.
    int v = global_orientation_setting() - 1;
    if (v >= 0) {
        lxstate.core.gsensor_mode = 0;
        hw_set_gsensor(1);
        SetOrientation(v);
    } else if (hw_gsensor_ready()) {
        lxstate.core.gsensor_mode = 1;
        hw_set_gsensor(2);
        int r = hw_read_gsensor(NULL, NULL, NULL);
        // The reading may name no definite orientation; the last known one is then used.
        if (r == ORIENTATION_GSENSOR)
            r = hw_last_gsensor();
        SetOrientation(r);
    } else {
        lxstate.core.gsensor_mode = 0;
        hw_set_gsensor(1);
        SetOrientation(ORIENTATION_PORTRAIT);
    }
}

// Returns -1 when the screen follows the g-sensor, also when no configuration is open.
int GetGlobalOrientation(void) { return global_orientation_setting() - 1; }

void SetGlobalOrientation(int n) {
    if (!lxstate.core.global_config)
        return;
    // Reverses the shift made on reading: -1 is stored as 0, code 2 as 3. The new setting is saved
    // and applied at once, which erases the screen.
    WriteInt(lxstate.core.global_config, "orientation", n + 1);
    SaveConfig(lxstate.core.global_config);
    lx_update_orientation();
}

int QueryGSensor(void) { return hw_gsensor_ready(); }

void SetGSensor(int mode) { hw_set_gsensor(mode); }

int ReadGSensor(int *x, int *y, int *z) { return hw_read_gsensor(x, y, z); }

int lx_msgtop(void) { return lxstate.keyboard.msgtop; }

void lx_screen_reset(void) {
    if (lxstate.core.global_config) {
        CloseConfig(lxstate.core.global_config);
        // Cleared so that a later opening does not close it twice and the orientation functions
        // see that no configuration is open.
        lxstate.core.global_config = NULL;
    }
    // The signal handlers stay installed; they act only once a screen opens.
}

} // extern "C"
