// lx_internal.h: what every module of the runtime shares: the link-name
// scheme, the state record with one share per owning module, and memory.
// What one module offers the others is in that module's own header
// (runtime/core/core_internal.h, runtime/text/text_internal.h, ...), which a
// file includes for what it uses. Applications never include these.
#ifndef LX_INTERNAL_H
#define LX_INTERNAL_H

#include "lorvex.h"

#include <dirent.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>

/* ======================================================================
 * Link names
 *
 * In a static library a prefix is the only guard against a program's own
 * symbol of the same name. The internal names that the runtime's design
 * gives without the lx_ prefix keep that name in the source and link as
 * lx_<name> through these macros (as zlib's Z_PREFIX renames its own). Each
 * module's header has the block of the names it declares; a new shared
 * name without the prefix gets its line in the header that declares it.
 * scripts/check_symbols.sh, run by the tests, names any that lacks one.
 * ====================================================================== */

// The state record.
#define lxstate lx_state

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * Runtime state record
 * ====================================================================== */

// One slot of the timer table; the function is the timer's identity.
typedef struct TimerSlot {
    TimerFunction function; // null when free
    int weak;               // 1 weak, 0 hard
    int64_t due;            // ms of hw_timeinms; 0 when cleared
    char name[16];          // diagnostics only; not necessarily terminated
} TimerSlot;

// One slot of the event queue; parameters are kept to 16 bits.
typedef struct QueuedEvent {
    EventHandler handler;
    uint16_t type;
    uint16_t par1;
    uint16_t par2;
} QueuedEvent;

// The touch calibration record, stored byte for byte in "tsc.dat":
// nine little-endian 32-bit integers.
typedef struct TouchCalibration {
    int32_t raw; // 1: pointer points pass unchanged
    int32_t c[6];
    int32_t reserved[2];
} TouchCalibration;

enum { LX_NAME_MAX = 64, LX_QUEUE_SLOTS = 64, LX_TIMER_START = 16, LX_TIMER_GROWTH = 8 };

// The runtime's one state record: what the loop and the other parts of the
// runtime share with each other, in one sub-record per owning module, so
// that a write by another module shows in its name
// (lxstate.graphics.full_next = 1 in a widget). Each field says which file
// writes it; fields that one module alone reads and writes live in that
// module's own file-local record instead (the current canvas and the screen
// in graphics.cpp, the current font in text_font.cpp). Each module's reset
// clears its own sub-record: lx_core_reset the core's, lx_graphics_reset,
// lx_text_reset, lx_keyboard_reset, lx_widgets_reset and lx_touch_reset
// theirs.

// The loop, timers, power and the screen's opening (runtime/core).
typedef struct LxCoreState {
    int opened;                 // 1 once OpenScreen succeeded (lorvex_screen)
    unsigned char gsensor_mode; // 1: the screen follows the g-sensor (lorvex_screen: SetGSensor)
    unsigned char shortpower;   // code of the power key's short-press action (lorvex_screen)
    unsigned char keylocked;    // the key lock is on (lorvex_power, keymapping; lorvex ends it)
    // The process that opened the screen; the exit handler runs only there
    // (lorvex_screen).
    int pid;
    EventHandler handler;      // current handler, null until LorvexMain (lorvex)
    EventHandler main_handler; // the handler given to LorvexMain, which gets "EXIT" (lorvex)

    // Names chosen at opening from the global configuration (lorvex_screen);
    // the theme and language code read them.
    char theme_name[LX_NAME_MAX];
    char lang_name[LX_NAME_MAX];

    int keylock_ms;  // inactivity before the key lock engages (lorvex_screen)
    int poweroff_ms; // inactivity before power-off (lorvex_screen)
    int pressed;     // a key or pointer press was seen under the current handler (lorvex)
    int lastkey;     // raw code of the last key pressed, before rotation (lorvex)
    int repeats;     // "KEYREPEAT" events sent for the current press (lorvex, lorvex_timers)
    int init_sent;   // 1 from the delivery of "INIT" until the exit handler ran (lorvex)
    // Set to 1 to end the loop: CloseApp, the signal handler, the loop when
    // the device layer reports its end (hw_exiting), a dialog closed by the
    // window.
    volatile int exit_request;
    int usbmode; // global "usbmode" setting (lorvex_screen)
    // DisableExitHourglass (lorvex_update), power-off (lorvex_power), OpenBook
    // handing the device to the reader (book).
    int no_exit_hourglass;
    int autopoweroff; // automatic power-off enabled (lorvex_power: SetAutoPowerOff)
    int may_sleep;    // the device may sleep (lorvex_screen, lorvex_power; cleared at exit)
    // ms of the last return from a real sleep, 0 before (lorvex); the file
    // wrappers read it.
    int64_t last_wake;
    int64_t wake_until; // the loop polls without sleeping until then (lorvex_update, lorvex)
    TimerSlot *timers;  // the timer table (lorvex_timers; allocated by lorvex_screen)
    int timer_count;
    QueuedEvent *queue; // the 64-slot event queue, head read, tail written (lorvex)
    int head, tail;
    int repeat_delay, repeat_interval; // key repeat, ms (lorvex_timers: SetKeyboardRate)
    int pointer_x, pointer_y;          // last pointer point after calibration and rotation (lorvex)

    // The global configuration, opened and closed with the screen
    // (lorvex_screen) and read through GetGlobalConfig.
    Config *global_config;
} LxCoreState;

// The screen as every drawing module sees it.
typedef struct LxGraphicsState {
    int orientation; // current orientation code 0..3 (lorvex_screen: SetOrientation)
    // The next partial update covers the whole screen (lorvex_update, and the
    // keyboard, the menus and the player when they close).
    int full_next;
} LxGraphicsState;

// The fonts' settings, chosen at opening from the global configuration
// (lorvex_screen) and read by text_font.
typedef struct LxTextState {
    int antialiasing;                  // global "antialiasing" setting
    char font_regular[LX_NAME_MAX];    // "font", the font of the alias "default"
    char font_bold[LX_NAME_MAX];       // "font.b", "defaultb"
    char font_italic[LX_NAME_MAX];     // "font.i", "defaulti"
    char font_bolditalic[LX_NAME_MAX]; // "font.bi", "defaultbi"
} LxTextState;

// The on-screen keyboard's share.
typedef struct LxKeyboardState {
    char kbd_name[LX_NAME_MAX]; // the global "keyboard" setting (lorvex_screen)
    // Top row of an open on-screen keyboard, else the screen height
    // (keyboard, keyboard_docked, lorvex_screen).
    int msgtop;
} LxKeyboardState;

// The touch panel's share.
typedef struct LxTouchState {
    // The calibration record (touchpanel: lx_setup_touchpanel); the loop
    // applies it to pointer points.
    TouchCalibration calibration;
} LxTouchState;

// The widgets' share.
typedef struct LxWidgetsState {
    unsigned char showclock; // global "showclock" setting (lorvex_screen); the panel shows it
} LxWidgetsState;

typedef struct LxState {
    LxCoreState core;
    LxGraphicsState graphics;
    LxTextState text;
    LxKeyboardState keyboard;
    LxTouchState touch;
    LxWidgetsState widgets;
} LxState;

extern LxState lxstate;

/* ======================================================================
 * Memory
 * ====================================================================== */

// Never returns null: on failure it shows "@No_memory" and ends the process.
void *lx_malloc(size_t size);
void *lx_realloc(void *p, size_t size);
char *lx_strdup(const char *s);
void lx_free(void *p);

#ifdef __cplusplus
}
#endif

#endif
