// screen_grid.cpp: fuzzes screen mode's grid with arbitrary terminal output
// and resizes: libvterm behind the grid's own scan of control sequences
// never crashes, the cursor stays on the grid, and every cell reads back.
#include <stdint.h>
#include <string.h>

#include <string>

#include "term_grid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    int rows = 1 + data[0] % 40, cols = 1 + data[1] % 100;
    ScreenGrid grid(rows, cols);
    size_t lines = 0;
    grid.on_line = [&lines](const std::string &l) {
        lines++;
        if (l.size() > 100 * 4 * 6)
            __builtin_trap();
    };
    std::string replies;
    grid.on_reply = [&replies](const char *b, size_t n) { replies.append(b, n); };
    // The rest in pieces; a 0xfe byte asks for a resize by the next one.
    const char *p = reinterpret_cast<const char *>(data + 2);
    size_t left = size - 2;
    while (left > 0) {
        const char *cut = static_cast<const char *>(memchr(p, '\xfe', left));
        size_t n = cut ? static_cast<size_t>(cut - p) : left;
        grid.feed(p, n);
        p += n;
        left -= n;
        if (left >= 2) {
            grid.resize(1 + static_cast<unsigned char>(p[1]) % 40,
                        1 + static_cast<unsigned char>(p[1]) / 3 % 100);
            p += 2;
            left -= 2;
        } else if (left) {
            p++;
            left--;
        }
    }
    int r = grid.cursor_row(), c = grid.cursor_col();
    if (r < 0 || r >= grid.rows() || c < 0 || c > grid.cols())
        __builtin_trap();
    GridCell cell;
    for (int row = 0; row < grid.rows(); row++) {
        for (int col = 0; col < grid.cols(); col++) {
            grid.cell(row, col, cell);
            if (strlen(cell.text) >= sizeof cell.text)
                __builtin_trap();
        }
        grid.row_text(row);
    }
    grid.key(ScreenGrid::K_UP);
    grid.unichar('x', true);
    return 0;
}
