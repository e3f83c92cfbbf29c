// graphics_internal.h: what the graphics module (canvases, bitmaps, scaling,
// JPEG, the built-in images) offers the other modules.
#ifndef LX_GRAPHICS_INTERNAL_H
#define LX_GRAPHICS_INTERNAL_H

#include "lx_internal.h"
#include "lx_pixels.h"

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

#ifdef __cplusplus
extern "C" {
#endif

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
void lx_graphics_reset(void); // canvas pointers, name buffers

#ifdef __cplusplus
}
#endif

#endif
