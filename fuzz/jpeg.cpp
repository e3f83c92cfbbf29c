// jpeg.cpp: fuzzes the JPEG reader from memory and from a file, into boxes of
// sizes taken from the input, in both placement modes.
#include "fuzz_root.h"
#include "lx_inside.h"

#include <stdlib.h>

namespace {

void check(Bitmap *b, int w, int h) {
    if (b &&
        (b->width != w || b->height != h || (b->depth & 0xFF) != 2 || b->scanline != (w + 3) / 4))
        __builtin_trap();
    free(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzroot::make();
    // The last byte chooses the box, so that one-pixel and odd boxes occur.
    int w = 1 + (size ? data[size - 1] % 64 : 0), h = 1 + (size > 1 ? data[size - 2] % 48 : 0);
    check(lx_loadjpeg_mem(data, size, w, h, 100, 125, 0), w, h);
    check(lx_loadjpeg_mem(data, size, h, w, 96, 105, 1), h, w);
    fuzzroot::put("/tmp/fuzz.jpg", data, size);
    check(LoadJPEG("/tmp/fuzz.jpg", 150, 200, 96, 105, 1), 150, 200);
    return 0;
}
