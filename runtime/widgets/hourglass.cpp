// hourglass.cpp: the busy sign shown over the screen, with the screen under
// it kept so that hiding it puts the picture back.
#include "lx_internal.h"
#include "graphics/graphics_internal.h"
#include "widgets/widgets_internal.h"

#include <stdlib.h>

namespace {

struct Hourglass {
    Bitmap *bm_hourglass; // theme image or the built-in one, fetched once
    int fetched;
    Bitmap *bmsave; // the screen under the shown hourglass
    int hgx, hgy, hgw, hgh;
};

Hourglass hg;

// The theme hands out copies, the built-in default is shared and never freed.
void release_image(void) {
    if (hg.bm_hourglass && hg.bm_hourglass != def_hourglass)
        free(hg.bm_hourglass);
    hg.bm_hourglass = nullptr;
}

void lx_draw_hourglass(int x, int y) {
    if (!hg.fetched) {
        hg.bm_hourglass = GetResource("hourglass", def_hourglass);
        hg.fetched = 1;
    }
    if (!hg.bm_hourglass)
        return;
    hg.hgw = hg.bm_hourglass->width;
    hg.hgh = hg.bm_hourglass->height;
    hg.hgx = x == -1 ? (ScreenWidth() - hg.hgw) / 2 : x - hg.hgw / 2;
    hg.hgy = y == -1 ? (ScreenHeight() - hg.hgh) / 2 : y - hg.hgh / 2;
    hg.bmsave = BitmapFromScreen(hg.hgx, hg.hgy, hg.hgw, hg.hgh);
    DrawBitmap(hg.hgx, hg.hgy, hg.bm_hourglass);
    PartialUpdate(hg.hgx, hg.hgy, hg.hgw, hg.hgh);
}

} // namespace

extern "C" void ShowHourglassAt(int x, int y) {
    // The hourglass belongs on the screen whatever the program draws into.
    Canvas *prev = lx_draw_on_screen();
    // Showing it again while shown: the earlier hourglass is taken off first,
    // so that the saved background never holds an hourglass itself.
    if (hg.bmsave) {
        int ox = hg.hgx, oy = hg.hgy, ow = hg.hgw, oh = hg.hgh;
        DrawBitmap(ox, oy, hg.bmsave);
        free(hg.bmsave);
        hg.bmsave = nullptr;
        lx_draw_hourglass(x, y);
        if (ox != hg.hgx || oy != hg.hgy)
            PartialUpdate(ox, oy, ow, oh);
    } else {
        lx_draw_hourglass(x, y);
    }
    SetCanvas(prev);
}

extern "C" void ShowHourglass(void) { ShowHourglassAt(-1, -1); }

extern "C" void HideHourglass(void) {
    if (!hg.bmsave)
        return;
    Canvas *prev = lx_draw_on_screen();
    DrawBitmap(hg.hgx, hg.hgy, hg.bmsave);
    SetCanvas(prev);
    PartialUpdate(hg.hgx, hg.hgy, hg.hgw, hg.hgh);
    free(hg.bmsave);
    hg.bmsave = nullptr;
}

// The hourglass's part of the widgets' state; dialogs and menus reset their own.
extern "C" void lx_widgets_reset(void) {
    release_image();
    free(hg.bmsave);
    hg = Hourglass{};
    lxstate.widgets = LxWidgetsState{};
}
