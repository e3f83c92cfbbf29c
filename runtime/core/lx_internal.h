// lx_internal.h: the runtime's shared state record and the lx_ helpers that
// modules of the runtime call in each other. Applications never include it.
#ifndef LX_INTERNAL_H
#define LX_INTERNAL_H

#include "lorvex.h"
#include "lx_pixels.h"
#include "lx_theme_format.h"

#include <dirent.h>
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
 * lx_<name> through these macros (as zlib's Z_PREFIX renames its own). A
 * new shared name without the prefix gets its line here;
 * scripts/check_symbols.sh, run by the tests, names any that lacks one.
 * ====================================================================== */

// Core: state record, wake period, keys, power and USB.
#define lxstate           lx_state
#define extend_wtime      lx_extend_wtime
#define transform_key     lx_transform_key
#define read_ka           lx_read_ka
#define shortpower_action lx_shortpower_run
#define charge_timer      lx_charge_timer
#define charge_timer2     lx_charge_timer2
#define usbdialog_cb      lx_usbdialog_cb

// Built-in images.
#define def_hourglass   lx_def_hourglass
#define def_lock        lx_def_lock
#define def_playing     lx_def_playing
#define def_battery_0   lx_def_battery_0
#define def_battery_1   lx_def_battery_1
#define def_battery_2   lx_def_battery_2
#define def_battery_3   lx_def_battery_3
#define def_battery_4   lx_def_battery_4
#define def_battery_5   lx_def_battery_5
#define def_battery_c   lx_def_battery_c
#define def_button_back lx_def_button_back
#define def_button_prev lx_def_button_prev
#define def_button_next lx_def_button_next
#define def_fileicon    lx_def_fileicon

// Device settings, configuration templates and theme parameters.
#define cfg_read_string  lx_cfg_read_string
#define cfg_read_int     lx_cfg_read_int
#define check_ce_version lx_check_ce_version
#define preload_config   lx_preload_config
#define init_parameters  lx_init_parameters
#define title_font       lx_title_font
#define window_font      lx_window_font
#define header_font      lx_header_font
#define menu_n_font      lx_menu_n_font
#define menu_s_font      lx_menu_s_font
#define butt_n_font      lx_butt_n_font
#define butt_s_font      lx_butt_s_font
#define window_color     lx_window_color
#define header_color     lx_header_color
#define menu_n_color     lx_menu_n_color
#define menu_s_color     lx_menu_s_color
#define menu_d_color     lx_menu_d_color
#define title_height     lx_title_height
#define button_normal    lx_button_normal
#define button_selected  lx_button_selected

// Files.
#define time_elapsed lx_time_elapsed
#define safe_wait    lx_safe_wait
#define cmp_files    lx_cmp_files

// Keyboard layouts.
#define load_kbd_from_file lx_load_kbd_from_file
#define load_default_kbd   lx_load_default_kbd

// Book information and covers.
#define def_getbookinfo     lx_def_getbookinfo
#define def_getbookcover    lx_def_getbookcover
#define arc_filename        lx_arc_filename
#define title_from_filename lx_title_from_filename

// Fonts and text.
#define char_index      lx_char_index
#define cmd_change_font lx_cmd_change_font
#define test_face       lx_test_face
#define lookup_kerning  lx_lookup_kerning
#define check_rtlbase   lx_check_rtlbase
#define rtl_convert_l   lx_rtl_convert_l
#define rtl_convert_r   lx_rtl_convert_r

// Music player screen.
#define def_openplayer   lx_def_openplayer
#define update_player    lx_update_player
#define draw_progressbar lx_draw_progressbar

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
// 1 from a signal asking the loop to end until the process ends: what is
// left has only the signal's grace time (a message does not wait).
int lx_signal_ending(void);
void lx_settimer(const char *name, TimerFunction fn, int ms, int weak);
// One timer pass of the loop; returns 1 when a hard timer fired.
int lx_fire_timers(void);
// The earliest hard timer due time, or 0 when there is none.
int64_t lx_next_hard_timer(void);

// The idle wait: the earliest due time of any timer, weak ones included (0
// when none); one pass over the watched descriptors, calling the functions
// of those that are ready (1 when any was called); the watch table's reset.
int64_t lx_next_timer(void);
int lx_watch_pass(void);
void lx_watch_reset(void);

/* ======================================================================
 * Screen opening, updates, keys and power
 * ====================================================================== */

int lx_openscreen(void);
void lx_update_orientation(void);
void extend_wtime(int64_t ms);
int transform_key(int key);
void lx_getkeymapping(char *act0[32], char *act1[32]);
const char *lx_shortpower_action(void);
void shortpower_action(void);
void lx_rise_keylock_timer(void);
void lx_keylock_timer(void);
// While the keys are locked every input event is swallowed, and a press of
// the power key ends the lock; 1 when the event (type, par1) was swallowed.
int lx_keylock_swallows(int type, int par1);
void lx_rise_poweroff_timer(void);
void lx_poweroff_timer(void);
void lx_actualize_panel(int flag);
void lx_update_panel(int flag);

// The loop's own timer functions: key repeat, pointer held, pointer pause.
void lx_key_timer(void);
void lx_tsl_timer(void);
void lx_tsh_timer(void);
// Reads "key.%i.0" and "key.%i.1" of cfg into act0[key] and act1[key].
void read_ka(Config *cfg, char *act0[32], char *act1[32], int key, const char *def0,
             const char *def1);
// USB cable: first reaction, the dialog watch, the dialog's answer, and the
// restore of the screen saved for the PC link once the cable is gone.
void charge_timer(void);
void charge_timer2(void);
void usbdialog_cb(int button);
void lx_usb_unplugged(void);

// The loop in three steps, as LorvexMain runs it (benchmarks drive passes
// one by one): lx_loop_begin returns 0 when the screen cannot be opened;
// lx_loop_pass returns 0 once the loop is to end.
int lx_loop_begin(EventHandler handler);
int lx_loop_pass(void);
void lx_loop_end(void);

// Allocates the 64 KiB reserve that lx_malloc frees when memory runs out.
void lx_alloc_reserve(void);

// File-local state of the core's files, reset by lx_core_reset.
void lx_timers_reset(void);
void lx_updates_reset(void);
void lx_screen_reset(void);
void lx_power_reset(void);
void lx_keys_reset(void);
void lx_media_reset(void);

/* ======================================================================
 * Music player screen
 * ====================================================================== */

// Makes open what OpenPlayer calls (null: OpenPlayer does nothing); the
// screen's opening installs def_openplayer.
void lx_set_openplayer(void (*open)(void));
// Opens the music player panel over the bottom of the screen.
void def_openplayer(void);
// Redraws the open panel; mode 1 then updates its box in black and white,
// 2 with a partial update, 0 not at all.
void update_player(int mode);
// Redraws the open panel's progress bar, without an update.
void draw_progressbar(void);
void lx_player_reset(void);

/* ======================================================================
 * Touch panel
 * ====================================================================== */

int lx_setup_touchpanel(void);

/* ======================================================================
 * Canvas and current font (internal)
 * ====================================================================== */

// The screen canvas: the frame buffer once the screen is open, the device's
// frame buffer before.
Canvas *lx_screen(void);
// Makes screen the screen canvas and the current canvas (at opening).
void lx_set_screen(Canvas *screen);
// Makes the screen canvas current for drawing that belongs on the screen
// whatever the program draws into (widgets, the hourglass, the key-lock
// picture, the screenshot); returns the canvas that was current, for SetCanvas after.
Canvas *lx_draw_on_screen(void);
// The font SetFont made current; null for none.
Font *lx_current_font(void);
// The colour SetFont made current.
int lx_current_color(void);

/* ======================================================================
 * Module resets: each module puts its file-local state back to the state
 * of a fresh process, so that tests can open the screen again.
 * ====================================================================== */

void lx_reset_runtime(void);
void lx_core_reset(void);     // loop, timers, updates, screen, keys, power
void lx_graphics_reset(void); // canvas pointers, name buffers
void lx_text_reset(void);     // fonts, faces, caches
void lx_files_reset(void);
void lx_settings_reset(void); // configuration, themes, languages
void lx_keyboard_reset(void);
void lx_docked_keyboard_reset(void);
void lx_widgets_reset(void);
void lx_touch_reset(void);

// 1 while the top dialog is a question whose answer goes to callback.
int lx_dialog_asks(DialogHandler callback);
// The dialogs' and the menus' own state (open windows, saved screens, icons).
void lx_dialog_reset(void);
void lx_menu_reset(void);

// The font selector's, the time editor's and the configuration editor's.
void lx_fontselector_reset(void);
void lx_timeedit_reset(void);
void lx_configedit_reset(void);

/* ======================================================================
 * Built-in images (2 bits per pixel; masked ones have bit 15 of depth set),
 * passed as defaults of GetResource. Never freed.
 * ====================================================================== */

extern const Bitmap *const def_hourglass; // 32 x 32, masked
extern const Bitmap *const def_lock;      // 104 x 68, masked
extern const Bitmap *const def_playing;   // 29 x 28, masked
extern const Bitmap *const def_battery_0,
    *const def_battery_1, *const def_battery_2, *const def_battery_3,
                                                    *const def_battery_4,
                                                        *const def_battery_5,
                                                            *const def_battery_c; // 32 x 12
extern const Bitmap *const def_button_back, *const def_button_prev,
                                                *const def_button_next; // 64 x 56, masked
extern const Bitmap *const def_fileicon;                                // 16 x 20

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

/* ======================================================================
 * Bitmaps and scaling (internal)
 * ====================================================================== */

// The blitter: draws the w x h area of a source (1, 2, 4, 8 or 24 bits per
// pixel) whose top-left is (sx, sy) to (x, y) of the current canvas, within
// its clip rectangle; pixels whose mask bit is 0 are skipped.
void lx_area(int x, int y, int w, int h, const unsigned char *data, int scanline,
             const unsigned char *mask, int mscan, int sx, int sy, int depth);
// Draws a source of sw x sh pixels scaled into (x, y, w, h), turned and
// mirrored by flags, with an optional 1-bit mask.
void lx_stretch(const unsigned char *src, int bpp, int sw, int sh, int scanline, int x, int y,
                int w, int h, int flags, const unsigned char *mask, int mscan);

/* ======================================================================
 * Text utilities (internal)
 * ====================================================================== */

// The bucket hash of a key before the modulo: h = h * 63 + (signed) byte.
unsigned int lx_hash_key(const char *key);
// Writes the code c (below 0x10000) as UTF-8 at out in one to three bytes;
// returns the length.
int lx_utf8_encode(unsigned int c, char *out);

/* ======================================================================
 * File access (internal)
 *
 * Wrappers of the standard file and directory calls. Paths are device
 * paths, mapped into the device root (hw_device_path) where they meet the
 * host. Paths on the storage wait for it after a wake-up; reads and writes
 * that fail within 2 s of a wake-up are retried; an open that fails on a
 * read-only file system shows "@FS_need_check" and is tried once more.
 * lx_fopen for reading opens regular files only (a named pipe under a
 * book's name would block for ever): anything else fails with ENXIO, or
 * EISDIR for a folder.
 * ====================================================================== */

// 1 once 2000 ms have passed since the last wake-up (lxstate.last_wake).
int time_elapsed(void);
// 1 for paths on the storage: "/mnt/ext1", "/mnt/ext2" (first 9 characters)
// or "/tmp/photo" (first 10), letter case ignored.
int lx_storage_path(const char *path);
// Waits in 100 ms steps until the storage of a storage path is usable.
void safe_wait(const char *path);
// Creates every parent directory of path (and path itself if it ends in /).
void lx_buildpath(const char *path);
int lx_mkdir(const char *path, mode_t mode);
int lx_stat(const char *path, struct stat *st);
FILE *lx_fopen(const char *path, const char *mode);
size_t lx_fread(void *buf, size_t size, size_t count, FILE *f);
size_t lx_fwrite(const void *data, size_t size, size_t count, FILE *f);
int lx_fgetc(FILE *f);
char *lx_fgets(char *buf, int size, FILE *f);
int lx_fseek(FILE *f, long offset, int origin);
long lx_ftell(FILE *f);
int lx_fclose(FILE *f);
void lx_sync(void);
int lx_unlink(const char *path);
int lx_rmdir(const char *path);
int lx_truncate(const char *path, int length);
DIR *lx_opendir(const char *path);
struct dirent *lx_readdir(DIR *dir);
int lx_closedir(DIR *dir);
int lx_rename(const char *oldpath, const char *newpath);
// Replaces the file at the device path with len bytes of data, whole or not
// at all (ReplaceFile, once the storage is ready); a new file is 0644. 1 on
// success, 0 with errno set.
int lx_write_replacing(const char *path, const char *data, size_t len);
// Reads up to limit bytes (0: no limit) of a file to warm the storage.
void lx_preload(const char *path, int limit);
// Lists the names ending in ext (letter case ignored) in up to three
// directories, without the extension, sorted and without duplicates, as a
// null-terminated array that replaces (and frees) the one in *list.
// Whether name ends in suffix (".zip"), letter case ignored, with at least
// one character before it: ".mp3" alone is no music file.
bool lx_has_suffix(const char *name, const char *suffix);
char **lx_enum_files(char ***list, const char *dir1, const char *dir2, const char *dir3,
                     const char *ext);
// qsort comparison of two char * names, letter case ignored.
int cmp_files(const void *a, const void *b);
// Lets tests stand in for the host's fopen (null restores it).
typedef FILE *(*LxOpenProc)(const char *host_path, const char *mode);
void lx_files_set_open_proc(LxOpenProc proc);

/* ======================================================================
 * Books: file types, link files, the last-open list (internal)
 * ====================================================================== */

// The target of a link file (a name ending in ".flk" whose content, trailing
// blanks, CR and LF removed, is a path): 1 with the target in out, 0 when the
// path is no link (other name, unreadable, empty, or 1024 bytes or more).
int lx_link_target(const char *path, char *out, size_t size);
// File-local state of the book files, reset by lx_reset_runtime.
void lx_filetypes_reset(void);
void lx_lastopen_reset(void);

/* ======================================================================
 * On-screen keyboard (internal)
 * ====================================================================== */

// Fills the layout tables from an open keyboard file (the built-in layout
// when it has no usable first header); the caller closes the file.
void load_kbd_from_file(FILE *f);
// Fills the layout tables with the built-in English layout.
void load_default_kbd(void);

/* ======================================================================
 * Window decorations (internal)
 * ====================================================================== */

// A filled arrow in the square (x, y, size, size): kind 1 left, 2 right,
// 3 up, 4 down; other kinds draw nothing.
void lx_drawsymbol(int x, int y, int size, int kind, int color);
// A window with background, outline, title bar, the translated title (or
// none) and, for closebox 1 or 2 (2 selected), a close box.
void lx_windowframe(int x, int y, int w, int h, int framecolor, int bgcolor, const char *title,
                    int closebox);
// A horizontal (w > h) or vertical scroll bar with the thumb at percent.
void lx_scrollbar(int x, int y, int w, int h, int percent);
// Where that bar draws its thumb: the first column (horizontal) or row
// (vertical) and how many it covers, for hit tests that match the drawing.
void lx_scrollbar_thumb(int x, int y, int w, int h, int percent, int *start, int *length);

/* ======================================================================
 * Status panel and lists (internal)
 * ====================================================================== */

// Draws the next list page the soft way: the frame is flashed with a full
// update first, the cells follow in a whole-screen partial update. Returns 1.
int lx_setsoftupdate(void);
// The panel's and the list's module state (images, fonts, texts).
void lx_panel_reset(void);
void lx_list_reset(void);

/* ======================================================================
 * Fonts and text (internal)
 * ====================================================================== */

// Font sizes OpenFont accepts.
enum { LX_FONT_MIN_SIZE = 1, LX_FONT_MAX_SIZE = 512 };

// The current face's glyph index of c (with the Windows-1251 retry for
// faces whose only character map is a symbol map), 0 if none.
unsigned int char_index(unsigned short c);
// Switches to registered font code - 1 (codes 1..9); 1 if switched.
int cmd_change_font(int code, int color);
// Opens face index of "%s/%s%s" (dir, name, ext) as a FreeType face
// (returned as FT_Face), or null.
void *test_face(const char *dir, const char *name, const char *ext, int index);
// Kerning between two character codes in the current font, in pixels.
int lookup_kerning(unsigned short left, unsigned short right);
// Width of the first count codes of text (stopping at a 0 code).
int lx_stringwidth(const unsigned short *text, int count);
// Draws one line of count codes at (x, y) in color; jw > 0 stretches its
// spaces to that width; rotation 0 or -90; base as check_rtlbase gives.
void lx_textblock(int x, int y, int jw, const unsigned short *text, int count, int color,
                  int rotation, int base);
// Lays out (and with draw draws) 0-terminated text into the box; stores the
// first code not laid out in *end (if given); returns the height used. With
// PLACE_ELLIPSIS the dots are written into text, which then needs three
// zeroed codes after its terminator.
int lx_textrect(int x, int y, int w, int h, unsigned short *text, int count, int flags, int draw,
                unsigned short **end);
// Base direction of a 0-terminated text: 0 no right-to-left code, 1 a
// left-to-right letter comes first, 2 a right-to-left code comes first.
int check_rtlbase(const unsigned short *text);
// Visual order of count codes for a left-to-right base (right-to-left runs
// reversed); pos (a source position) and idx (an output index) are mapped
// when given. A new 0-terminated array of count codes that the caller frees.
unsigned short *rtl_convert_l(const unsigned short *text, int count, const unsigned short **pos,
                              int *idx);
// Visual order of count codes for a right-to-left base; caller frees.
unsigned short *rtl_convert_r(const unsigned short *text, int count);

/* ======================================================================
 * JPEG images and book information (internal)
 * ====================================================================== */

// LoadJPEG's decoding scale (1, 2, 4 or 8) for a picture and a box.
int lx_jpeg_scale(unsigned iw, unsigned ih, int w, int h, int proportional);
// LoadJPEG of size bytes held in memory (the covers embedded in books), and
// of a file; both also take proportional = LX_JPEG_FIT: the picture's
// proportions kept, in a bitmap of the size it takes within the box (no
// white bands).
enum { LX_JPEG_FIT = 2 };
Bitmap *lx_loadjpeg_mem(const unsigned char *data, size_t size, int w, int h, int brightness,
                        int contrast, int proportional);
Bitmap *lx_loadjpeg_file(const char *path, int w, int h, int brightness, int contrast,
                         int proportional);
// The default book functions that GetBookInfo and GetBookCover forward to,
// installed when the screen opens; lx_set_book_functions installs others
// (null for either puts its default back).
BookDetails *def_getbookinfo(const char *path);
Bitmap *def_getbookcover(const char *path, int width, int height);
// The cover as def_getbookcover gives it, or, with fit, fitted into the box
// with its proportions kept (GetBookCoverFit).
Bitmap *lx_book_cover(const char *path, int width, int height, bool fit);
typedef BookDetails *(*LxBookInfoProc)(const char *path);
typedef Bitmap *(*LxBookCoverProc)(const char *path, int width, int height);
void lx_set_book_functions(LxBookInfoProc info, LxBookCoverProc cover);
// For a path ending in ".zip", the name of the archive's first file (static
// buffer, valid until the next call), else null.
char *arc_filename(const char *path);
// The title made from a file name (without folders and extension; ".zip"
// and the extension before it both go), translated when it is a "@" key.
// A new string that the caller frees.
char *title_from_filename(const char *path, int folder);
// The book information module's state back to that of a fresh process.
void lx_bookinfo_reset(void);

#ifdef __cplusplus
}
#endif

#endif
