// lorvex_update.cpp: screen update requests (clipping, 4-pixel alignment,
// full_next), the wake period, and the key-lock icon shown only on the panel.
#include "lx_internal.h"

#include "hw.h"

#include <stdlib.h>

namespace {

struct UpdateState {
    Bitmap *lockbm;           // the key-lock picture, looked up once
    Bitmap *lock_save_bitmap; // the screen under the picture during an update
    int lock_x, lock_y;
};

UpdateState upd;

// While the keys are locked, the icon is drawn into the frame buffer just for
// the device-layer call; post_paint puts the program's pixels back.
void pre_paint(void) {
    if (!lxstate.keylocked)
        return;
    if (!upd.lockbm)
        upd.lockbm = GetResource("keylock", def_lock);
    if (!upd.lockbm)
        return;
    const Canvas *screen = lxstate.screen ? lxstate.screen : hw_getframebuffer();
    int w = upd.lockbm->width, h = upd.lockbm->height;
    int x = screen->width - w;
    // The picture is drawn and saved on the screen, whatever canvas is current.
    Canvas *current = SetCanvas(NULL);
    upd.lock_save_bitmap = BitmapFromScreen(x, 0, w, h);
    upd.lock_x = x;
    upd.lock_y = 0;
    DrawBitmap(x, 0, upd.lockbm);
    SetCanvas(current);
}

void post_paint(void) {
    if (!upd.lock_save_bitmap)
        return;
    Canvas *current = SetCanvas(NULL);
    DrawBitmap(upd.lock_x, upd.lock_y, upd.lock_save_bitmap);
    SetCanvas(current);
    free(upd.lock_save_bitmap);
    upd.lock_save_bitmap = NULL;
}

void partial_update(int x, int y, int w, int h, int bw) {
    int W = ScreenWidth(), H = ScreenHeight();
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
    if (lxstate.full_next) {
        ax = 0;
        ay = 0;
        aw = W;
        ah = H;
    } else {
        ax = x & ~3;
        ay = y & ~3;
        aw = (x - ax + w + 3) & ~3;
        ah = (y - ay + h + 3) & ~3;
    }
    lxstate.full_next = 0;
    extend_wtime(1500);
    pre_paint();
    hw_update(ax, ay, aw, ah, bw);
    post_paint();
}

} // namespace

extern "C" {

void extend_wtime(int64_t ms) {
    int64_t t = hw_timeinms() + ms;
    if (lxstate.wake_until < t)
        lxstate.wake_until = t;
}

void PartialUpdate(int x, int y, int w, int h) { partial_update(x, y, w, h, 0); }

void PartialUpdateBW(int x, int y, int w, int h) { partial_update(x, y, w, h, 1); }

void SoftUpdate(void) {
    extend_wtime(1500);
    PartialUpdate(0, 0, ScreenWidth(), ScreenHeight());
    lxstate.full_next = 0;
}

void FullUpdate(void) {
    extend_wtime(1500);
    pre_paint();
    hw_fullupdate();
    post_paint();
    lxstate.full_next = 0;
}

void FineUpdate(void) {
    extend_wtime(1500);
    pre_paint();
    hw_refine16();
    post_paint();
}

int FineUpdateSupported(void) { return hw_capable16(); }

void DisableExitHourglass(void) { lxstate.no_exit_hourglass = 1; }

void lx_updates_reset(void) {
    // A built-in default is not a copy and is never freed.
    if (upd.lockbm != def_lock)
        free(upd.lockbm);
    free(upd.lock_save_bitmap);
    upd = UpdateState();
}

} // extern "C"
