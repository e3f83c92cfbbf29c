// screen_resize.cpp: fuzzes screen mode's grid with output and resizes in
// turn, as a program drawing while the keyboard opens and closes and the
// font or rotation changes: the first two bytes give the grid's size, then
// each step is a length byte, that many bytes of output (up to 64), and
// two bytes for the next size. After every step the cursor must be inside
// the grid and every cell readable.
#include "grid_check.h"

#include <stddef.h>
#include <stdint.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    ScreenGrid g(1 + data[0] % 40, 1 + data[1] % 120);
    g.on_line = [](const std::string &) {};
    g.on_reply = [](const char *, size_t) {};
    size_t i = 2;
    while (i < size) {
        size_t len = 1 + data[i++] % 64;
        if (len > size - i)
            len = size - i;
        g.feed(reinterpret_cast<const char *>(data + i), len);
        i += len;
        gridcheck::check(g);
        int top, bottom;
        g.take_damage(top, bottom);
        if (size - i >= 2) {
            g.resize(1 + data[i] % 40, 1 + data[i + 1] % 120);
            i += 2;
            gridcheck::check(g);
        }
    }
    return 0;
}
