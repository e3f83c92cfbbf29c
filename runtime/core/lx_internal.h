// lx_internal.h: the runtime's shared state record and the lx_ helpers that
// modules of the runtime call in each other. Applications never include it.
#ifndef LX_INTERNAL_H
#define LX_INTERNAL_H

#include "lorvex.h"

#include <stdint.h>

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

typedef struct LxState {
    int opened;
    unsigned char gsensor_mode;
    unsigned char showclock;
    unsigned char shortpower;
    unsigned char keylocked;
    int antialiasing;
    int pid;
    EventHandler handler;
    EventHandler main_handler;

    // Names chosen at opening (theme, language, keyboard layouts, fonts).
    char theme_name[LX_NAME_MAX];
    char lang_name[LX_NAME_MAX];
    char kbd_name[LX_NAME_MAX];
    char font_regular[LX_NAME_MAX];
    char font_bold[LX_NAME_MAX];
    char font_italic[LX_NAME_MAX];
    char font_bolditalic[LX_NAME_MAX];

    int orientation;
    int keylock_ms;
    int poweroff_ms;
    int pressed;
    int lastkey;
    int repeats;
    int init_sent;
    volatile int exit_request; // also set from signal handlers and the device layer
    int usbmode;
    unsigned char player_open, lastbooks_open, dialog_open, menu_open;
    int no_exit_hourglass;
    int full_next;
    int autopoweroff;
    int may_sleep;
    int64_t last_wake;
    int64_t wake_until;
    TimerSlot *timers;
    int timer_count;
    QueuedEvent *queue;
    int head, tail;
    int repeat_delay, repeat_interval;
    int msgtop;
    int pointer_x, pointer_y;

    // Owned by graphics, text, settings and touch.
    Canvas *screen;   // the frame buffer
    Canvas *canvas;   // the current canvas
    Font *font;       // the current font; null for none
    Config *global_config;
    TouchCalibration calibration;
} LxState;

extern LxState lxstate;

/* ======================================================================
 * Event loop, timers and memory
 * ====================================================================== */

void lx_enqueue(EventHandler target, int type, int par1, int par2);
EventHandler lx_seteventhandler(EventHandler handler);
EventHandler lx_restoreeventhandler(EventHandler handler, int delay, int interval);
const char *lx_evttype(int code);
// Never returns null: on failure it shows "@No_memory" and ends the process.
void *lx_malloc(size_t size);
void *lx_realloc(void *p, size_t size);
char *lx_strdup(const char *s);
void lx_free(void *p);
void lx_exit_handler(void);
void lx_signal_handler(int sig);
void lx_settimer(const char *name, TimerFunction fn, int ms, int weak);
// One timer pass of the loop; returns 1 when a hard timer fired.
int lx_fire_timers(void);
// The earliest hard timer due time, or 0 when there is none.
int64_t lx_next_hard_timer(void);

/* ======================================================================
 * Screen opening, updates, keys and power
 * ====================================================================== */

int lx_openscreen(void);
void lx_update_orientation(void);
int lx_msgtop(void);
void extend_wtime(int64_t ms);
int transform_key(int key);
void lx_getkeymapping(char *act0[32], char *act1[32]);
const char *lx_shortpower_action(void);
void shortpower_action(void);
void lx_rise_keylock_timer(void);
void lx_keylock_timer(void);
void lx_rise_poweroff_timer(void);
void lx_poweroff_timer(void);
void lx_actualize_panel(int flag);
void lx_update_panel(int flag);

/* ======================================================================
 * Touch panel
 * ====================================================================== */

int lx_setup_touchpanel(void);

/* ======================================================================
 * Module resets: each module puts its file-local state back to the state
 * of a fresh process, so that tests can open the screen again.
 * ====================================================================== */

void lx_reset_runtime(void);
void lx_core_reset(void);     // loop, timers, updates, screen, keys, power
void lx_graphics_reset(void); // canvas pointers, name buffers
void lx_bitmap_reset(void);
void lx_text_reset(void);     // fonts, faces, caches
void lx_util_reset(void);
void lx_files_reset(void);
void lx_settings_reset(void); // configuration, themes, languages
void lx_keyboard_reset(void);
void lx_widgets_reset(void);
void lx_touch_reset(void);

/* ======================================================================
 * Built-in images (2 bits per pixel; masked ones have bit 15 of depth set),
 * passed as defaults of GetResource. Never freed.
 * ====================================================================== */

extern const Bitmap *const def_hourglass;  // 32 x 32, masked
extern const Bitmap *const def_lock;       // 104 x 68, masked
extern const Bitmap *const def_playing;    // 29 x 28, masked
extern const Bitmap *const def_battery_0, *const def_battery_1, *const def_battery_2,
    *const def_battery_3, *const def_battery_4, *const def_battery_5, *const def_battery_c; // 32 x 12
extern const Bitmap *const def_button_back, *const def_button_prev, *const def_button_next; // 64 x 56, masked
extern const Bitmap *const def_fileicon;   // 16 x 20

/* ======================================================================
 * Configuration files, device settings, themes and languages
 * ====================================================================== */

// Read-only device settings of "/etc/device.cfg" (keys case-insensitive).
const char *cfg_read_string(const char *key, const char *deflt);
int cfg_read_int(const char *key, int deflt);
// A list in the current layout as it is, or a converted copy of a legacy
// list (valid until the next call).
const ConfigEditorItem *check_ce_version(const ConfigEditorItem *list);
// Stores the defaults of a template (nested pages depth first) in cfg.
void preload_config(Config *cfg, const ConfigEditorItem *list, const ConfigEditorItem *from);
// Recomputes the theme parameters below from the current theme.
void init_parameters(void);

// Theme parameters, read directly by the widgets.
extern Font *title_font, *window_font, *header_font, *menu_n_font, *menu_s_font;
extern Font *butt_n_font, *butt_s_font;
extern int window_color, header_color, menu_n_color, menu_s_color, menu_d_color;
extern int title_height;
extern Bitmap *button_normal, *button_selected;

/* (further sections are added by the modules that own them) */

#ifdef __cplusplus
}
#endif

#endif
