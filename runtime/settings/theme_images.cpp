// theme_images.cpp: the built-in pictures used when a theme lacks its own.
#include "lx_internal.h"

#include <string.h>

namespace {

// Storage of one built-in picture: the 8-byte header, the 2-bit rows and
// room for the mask rows.
template <int W, int H, bool Masked> struct Picture {
    alignas(2) unsigned char bytes[8 + H * ((W + 3) / 4) + (Masked ? H * ((W + 7) / 8) : 0)];
    Picture() {
        memset(bytes, 0xff, sizeof bytes);
        Bitmap *b = reinterpret_cast<Bitmap *>(bytes);
        b->width = W;
        b->height = H;
        b->depth = (short)(Masked ? (2 | 0x8000) : 2);
        b->scanline = (W + 3) / 4;
    }
    const Bitmap *bitmap() const { return reinterpret_cast<const Bitmap *>(bytes); }
};

Picture<32, 32, true> hourglass;
Picture<104, 68, true> lock;
Picture<29, 28, true> playing;
Picture<32, 12, false> battery[7];
Picture<64, 56, true> button_back, button_prev, button_next;
Picture<16, 20, false> fileicon;

} // namespace

const Bitmap *const def_hourglass = hourglass.bitmap();
const Bitmap *const def_lock = lock.bitmap();
const Bitmap *const def_playing = playing.bitmap();
const Bitmap *const def_battery_0 = battery[0].bitmap();
const Bitmap *const def_battery_1 = battery[1].bitmap();
const Bitmap *const def_battery_2 = battery[2].bitmap();
const Bitmap *const def_battery_3 = battery[3].bitmap();
const Bitmap *const def_battery_4 = battery[4].bitmap();
const Bitmap *const def_battery_5 = battery[5].bitmap();
const Bitmap *const def_battery_c = battery[6].bitmap();
const Bitmap *const def_button_back = button_back.bitmap();
const Bitmap *const def_button_prev = button_prev.bitmap();
const Bitmap *const def_button_next = button_next.bitmap();
const Bitmap *const def_fileicon = fileicon.bitmap();
