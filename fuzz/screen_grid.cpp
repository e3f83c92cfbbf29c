// screen_grid.cpp: fuzzes screen mode's grid with what a program may write
// to the terminal: the first two bytes give the grid's size, the rest is
// fed in two reads with a resize between them. Every cell must stay
// readable and the cursor inside the grid, and nothing may hang.
#include "grid_check.h"

#include <stddef.h>
#include <stdint.h>

#include <string>

using gridcheck::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    int rows = 1 + data[0] % 40, cols = 1 + data[1] % 120;
    const char *bytes = reinterpret_cast<const char *>(data + 2);
    size_t n = size - 2, half = n / 2;
    ScreenGrid g(rows, cols);
    size_t lines = 0;
    g.on_line = [&lines](const std::string &) { lines++; };
    std::string replies;
    g.on_reply = [&replies](const char *b, size_t len) { replies.append(b, len); };
    if (half > 0)
        g.feed(bytes, half);
    g.resize(1 + data[1] % 40, 1 + data[0] % 120);
    check(g);
    if (n > half)
        g.feed(bytes + half, n - half);
    check(g);
    int top, bottom;
    g.take_damage(top, bottom);
    return 0;
}
