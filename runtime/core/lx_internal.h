// lx_internal.h: the runtime's shared state record and the lx_ helpers that
// modules of the runtime call in each other. Applications never include it.
#ifndef LX_INTERNAL_H
#define LX_INTERNAL_H

#include "lorvex.h"

#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>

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
void lx_text_reset(void);     // fonts, faces, caches
void lx_files_reset(void);
void lx_settings_reset(void); // configuration, themes, languages
void lx_keyboard_reset(void);
void lx_widgets_reset(void);
void lx_touch_reset(void);

// The dialogs' and the menus' own state (open windows, saved screens, icons).
void lx_dialog_reset(void);
void lx_menu_reset(void);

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

// The theme file format ("SolvarinthTheme", version 1; little-endian): a
// 32-byte header, the resource index up to headersize, zlib streams.
typedef struct ThemeEntry {
    uint32_t ulen, offset, clen; // unpacked length, stream offset and length
    const char *name;            // inside the index; null for the settings
    uint32_t next;               // offset of the following index entry
} ThemeEntry;
typedef struct ThemeHeader {
    uint32_t headersize;
    ThemeEntry settings;
} ThemeHeader;
// 1 when the first 32 bytes are a theme header whose size fits the file.
int theme_header_ok(const unsigned char *head, uint64_t filesize, ThemeHeader *h);
// Reads the index entry at pos; 0 at the end of the index or at an entry
// that does not fit it whole (name terminator included).
int theme_index_entry(const unsigned char *header, uint32_t headersize, uint32_t pos, ThemeEntry *e);
// 1 when the entry's stream lies in the file and its unpacked length is
// one that zlib can produce from it (bounded).
int theme_span_ok(const ThemeEntry *e, uint64_t filesize);
// The unpacked data followed by four zero bytes (free() it), or null when
// the stream is damaged or does not unpack to exactly ulen bytes.
unsigned char *theme_unpack(const unsigned char *packed, uint32_t clen, uint32_t ulen);
// Visits the settings (name null) and every resource of a theme file held
// in memory, with the unpacked data or null; non-zero from visit stops.
// Returns 0 when the bytes are not a theme file.
typedef int (*ThemeVisit)(const ThemeEntry *e, const unsigned char *unpacked, void *data);
int theme_walk(const unsigned char *file, size_t size, ThemeVisit visit, void *data);
// Writing a theme file: the settings text, then resources by name; finish
// frees the builder and returns the file's bytes (free() them).
typedef struct ThemeBuilder ThemeBuilder;
ThemeBuilder *theme_builder_new(const char *settings, size_t len);
int theme_builder_add(ThemeBuilder *b, const char *name, const void *data, size_t len);
unsigned char *theme_builder_finish(ThemeBuilder *b, size_t *size);
// The bytes a Bitmap occupies (header, rows, mask), or 0 when its header
// does not describe a drawable picture within len bytes.
size_t theme_bitmap_size(const void *data, size_t len);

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

// The grey of red, green and blue levels, the one rule of every drawing
// code, and of a colour 0xRRGGBB.
static inline int lx_rgb_grey(int r, int g, int b) { return (r * 77 + g * 151 + b * 28) >> 8; }
static inline int lx_color_grey(int color) {
    return lx_rgb_grey((color >> 16) & 0xff, (color >> 8) & 0xff, color & 0xff);
}

// Little-endian fields of the file formats (BMP, theme files).
static inline unsigned lx_get_le16(const unsigned char *p) { return (unsigned)p[0] | (unsigned)p[1] << 8; }
static inline uint32_t lx_get_le32(const unsigned char *p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
static inline void lx_put_le16(unsigned char *p, unsigned v) {
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}
static inline void lx_put_le32(unsigned char *p, uint32_t v) {
    lx_put_le16(p, v & 0xffff);
    lx_put_le16(p + 2, v >> 16);
}

// The grey (0..255) of pixel col of a source row at 1, 2, 4, 8 or 24 bits
// per pixel; the leftmost pixel of a byte sits in its highest bits.
static inline int lx_pixel_grey(const unsigned char *row, int col, int depth) {
    switch (depth) {
    case 1: return ((row[col >> 3] >> (7 - (col & 7))) & 1) * 255;
    case 2: return ((row[col >> 2] >> (6 - 2 * (col & 3))) & 3) * 85;
    case 4: return ((row[col >> 1] >> ((col & 1) ? 0 : 4)) & 15) * 17;
    case 8: return row[col];
    default: {
        const unsigned char *p = row + 3 * col;
        return lx_rgb_grey(p[0], p[1], p[2]);
    }
    }
}
static inline int lx_depth_supported(int depth) {
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 24;
}

/* ======================================================================
 * Text utilities (internal)
 * ====================================================================== */

// The bucket hash of a key before the modulo: h = h * 63 + (signed) byte.
unsigned int lx_hash_key(const char *key);

/* ======================================================================
 * File access (internal)
 *
 * Wrappers of the standard file and directory calls. Paths are device
 * paths, mapped into the device root (hw_device_path) where they meet the
 * host. Paths on the storage wait for it after a wake-up; reads and writes
 * that fail within 2 s of a wake-up are retried; an open that fails on a
 * read-only file system shows "@FS_need_check" and is tried once more.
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
// Reads up to limit bytes (0: no limit) of a file to warm the storage.
void lx_preload(const char *path, int limit);
// Lists the names ending in ext (letter case ignored) in up to three
// directories, without the extension, sorted and without duplicates, as a
// null-terminated array that replaces (and frees) the one in *list.
char **lx_enum_files(char ***list, const char *dir1, const char *dir2, const char *dir3,
                     const char *ext);
// qsort comparison of two char * names, letter case ignored.
int cmp_files(const void *a, const void *b);
// Lets tests stand in for the host's fopen (null restores it).
typedef FILE *(*LxOpenProc)(const char *host_path, const char *mode);
void lx_files_set_open_proc(LxOpenProc proc);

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
// LoadJPEG of size bytes held in memory (the covers embedded in books).
Bitmap *lx_loadjpeg_mem(const unsigned char *data, size_t size, int w, int h, int brightness,
                        int contrast, int proportional);
// The default book functions that GetBookInfo and GetBookCover forward to,
// installed when the screen opens; lx_set_book_functions installs others
// (null for either puts its default back).
BookDetails *def_getbookinfo(const char *path);
Bitmap *def_getbookcover(const char *path, int width, int height);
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
