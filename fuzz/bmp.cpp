// bmp.cpp: fuzzes the BMP reader; what it reads must draw, scale, mirror and
// copy without leaving its memory, and read back the same after saving.
#include "fuzz_root.h"
#include "lx_inside.h"

#include <stdlib.h>
#include <string.h>

namespace {

const char kPath[] = "/tmp/fuzz.bmp";
const char kBack[] = "/tmp/fuzz-back.bmp";

// A small 8-bit canvas of its own; drawing goes there, never to a screen.
unsigned char pixels[48 * 40];
Canvas canvas = {48, 40, 48, 8, 0, 47, 0, 39, pixels};

size_t pixel_bytes(const Bitmap *b) { return (size_t)b->height * b->scanline; }

void exercise(Bitmap *b) {
    SetCanvas(&canvas);
    DrawBitmap(-3, -2, b);
    DrawBitmapRect(5, 5, 30, 20, b, PLACE_CENTRE | PLACE_MIDDLE);
    for (int flags = 0; flags < 16; flags += 5)
        StretchBitmap(-4, 2, 40 + flags, 30, b, flags);
    StretchBitmap(0, 0, 1, 1, b, 0);
    DitherArea(0, 0, 48, 40, 2 + b->width % 15, b->height % 3);

    Bitmap *copy = CopyBitmap(b);
    MirrorBitmap(copy, MIRROR_LEFTRIGHT | MIRROR_TOPBOTTOM);
    MirrorBitmap(copy, MIRROR_LEFTRIGHT | MIRROR_TOPBOTTOM);
    if (memcmp(copy->data, b->data, pixel_bytes(b)) != 0)
        __builtin_trap(); // two half turns give the picture back
    free(copy);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzroot::put(kPath, data, size);
    Bitmap *b = LoadBitmap(kPath);
    if (!b)
        return 0;
    if ((b->depth & 0xFF) != 2 || b->width == 0 || b->height == 0 ||
        b->scanline != (b->width + 3) / 4)
        __builtin_trap();
    exercise(b);

    // Saved and read again, the levels stay; a file grown past the reader's
    // limit is the one exception.
    size_t saved = 118 + (((size_t)b->width + 1) / 2 + 3) / 4 * 4 * b->height;
    if (saved <= 1500000) {
        if (SaveBitmap(kBack, b) != 1)
            __builtin_trap();
        Bitmap *back = LoadBitmap(kBack);
        if (!back || back->width != b->width || back->height != b->height ||
            memcmp(back->data, b->data, pixel_bytes(b)) != 0)
            __builtin_trap();
        free(back);
    }
    free(b);
    return 0;
}
