// lorvex_update.cpp: screen update requests (clipping, 4-pixel alignment,
// full_next), the wake period, and the key-lock icon shown only on the panel.
#include "lx_internal.h"
#include "core/core_internal.h"
#include "graphics/graphics_internal.h"

#include "hw.h"

#include <stdlib.h>
#include <string.h>

namespace {

struct UpdateState {
    Bitmap *lockbm;                  // the key-lock picture, looked up once
    unsigned char *lock_save_bitmap; // the screen's bytes under the picture during an update
    int lock_x, lock_y;              // where those bytes lie
    int lock_w, lock_h;              // their size in pixels, within the screen
};

UpdateState upd;

// Copies the w x h block at (x, y) of the screen between the frame buffer
// and save (to_screen 0: into save).
void copy_block(Canvas *screen, unsigned char *save, int x, int y, int w, int h, int to_screen) {
    size_t bpp = (size_t)(screen->depth / 8), row = (size_t)w * bpp;
    for (int r = 0; r < h; r++) {
        unsigned char *fb = screen->pixels + (size_t)(y + r) * screen->scanline + (size_t)x * bpp;
        if (to_screen)
            memcpy(fb, save + r * row, row);
        else
            memcpy(save + r * row, fb, row);
    }
}

// While the keys are locked, the icon is drawn into the frame buffer just for
// the device-layer call, and post_paint puts the program's pixels back. They
// are kept byte for byte (a screen bitmap would reduce them to the panel's
// few greys), so the frame buffer stays exactly as the program drew it.
void pre_paint(void) {
    if (!lxstate.core.keylocked)
        return;
    if (!upd.lockbm)
        upd.lockbm = GetResource("keylock", def_lock);
    Canvas *screen = lx_screen();
    if (!upd.lockbm || !screen || !screen->pixels)
        return;
    int w = upd.lockbm->width, h = upd.lockbm->height;
    int x = screen->width - w;
    // Only the part of the picture that lies on the screen needs saving.
    int sx = x < 0 ? 0 : x, sw = x < 0 ? screen->width : w;
    int sh = h < screen->height ? h : screen->height;
    if (sw <= 0 || sh <= 0)
        return;
    upd.lock_save_bitmap = (unsigned char *)lx_malloc((size_t)sw * sh *
                                                      (size_t)(screen->depth / 8));
    copy_block(screen, upd.lock_save_bitmap, sx, 0, sw, sh, 0);
    upd.lock_x = sx;
    upd.lock_y = 0;
    upd.lock_w = sw;
    upd.lock_h = sh;
    // The picture goes onto the screen, whatever canvas is current.
    Canvas *current = lx_draw_on_screen();
    DrawBitmap(x, 0, upd.lockbm);
    SetCanvas(current);
}

void post_paint(void) {
    if (!upd.lock_save_bitmap)
        return;
    Canvas *screen = lx_screen();
    copy_block(screen, upd.lock_save_bitmap, upd.lock_x, upd.lock_y, upd.lock_w, upd.lock_h, 1);
    free(upd.lock_save_bitmap);
    upd.lock_save_bitmap = NULL;
}

void partial_update(int x0, int y0, int w0, int h0, int bw) {
    int W = ScreenWidth(), H = ScreenHeight();
    // 64-bit, so that "to the far edge" sizes such as INT_MAX clip instead of
    // wrapping around.
    int64_t x = x0, y = y0, w = w0, h = h0;
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    if (x + w > W)
        w = W - x;
    if (y + h > H)
        h = H - y;
    if (w <= 0 || h <= 0)
        return;
    int ax, ay, aw, ah;
    if (lxstate.graphics.full_next) {
        ax = 0;
        ay = 0;
        aw = W;
        ah = H;
    } else {
        ax = (int)(x & ~3);
        ay = (int)(y & ~3);
        aw = (int)((x - ax + w + 3) & ~3);
        ah = (int)((y - ay + h + 3) & ~3);
    }
    lxstate.graphics.full_next = 0;
    extend_wtime(1500);
    pre_paint();
    hw_update(ax, ay, aw, ah, bw);
    post_paint();
}

} // namespace

extern "C" {

void extend_wtime(int64_t ms) {
    int64_t t = hw_timeinms() + ms;
    if (lxstate.core.wake_until < t)
        lxstate.core.wake_until = t;
}

void PartialUpdate(int x, int y, int w, int h) { partial_update(x, y, w, h, 0); }

void PartialUpdateBW(int x, int y, int w, int h) { partial_update(x, y, w, h, 1); }

void SoftUpdate(void) {
    extend_wtime(1500);
    PartialUpdate(0, 0, ScreenWidth(), ScreenHeight());
    lxstate.graphics.full_next = 0;
}

void FullUpdate(void) {
    extend_wtime(1500);
    pre_paint();
    hw_fullupdate();
    post_paint();
    lxstate.graphics.full_next = 0;
}

void FineUpdate(void) {
    extend_wtime(1500);
    pre_paint();
    hw_refine16();
    post_paint();
}

int FineUpdateSupported(void) { return hw_capable16(); }

void DisableExitHourglass(void) { lxstate.core.no_exit_hourglass = 1; }

void lx_updates_reset(void) {
    // A built-in default is not a copy and is never freed.
    if (upd.lockbm != def_lock)
        free(upd.lockbm);
    free(upd.lock_save_bitmap);
    upd = UpdateState();
}

} // extern "C"
