// grid_check.h: what the screen grid fuzz targets check after each step:
// the cursor inside the grid and every cell readable.
#ifndef FUZZ_GRID_CHECK_H
#define FUZZ_GRID_CHECK_H

#include "term_grid.h"

namespace gridcheck {

inline void check(const ScreenGrid &g) {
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

} // namespace gridcheck

#endif
