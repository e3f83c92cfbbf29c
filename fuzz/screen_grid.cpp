// screen_grid.cpp: fuzzes screen mode's grid with what a program may write
// to the terminal: the first two bytes give the grid's size, the rest is
// fed in two reads with a resize between them. Every cell must stay
// readable and the cursor inside the grid, and nothing may hang.
#include "term_grid.h"

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace {

void check(const ScreenGrid &g) {
    int row = g.cursor_row(), col = g.cursor_col();
    if (row < 0 || row >= g.rows() || col < 0 || col > g.cols())
        __builtin_trap();
    GridCell cell;
    for (int r = 0; r < g.rows(); r++) {
        for (int c = 0; c < g.cols(); c++) {
            g.cell(r, c, cell);
            if (cell.width < 0 || cell.width > 2)
                __builtin_trap();
        }
        g.row_text(r);
    }
}

} // namespace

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
