// term_grid_view_test.cpp: the grid's cells drawn on the screen: a combining
// mark stays over its base instead of taking the next column.
#include <gtest/gtest.h>

#include <string>

#include "lx_test.h"
#include "screen_assert.h"
#include "term_grid.h"
#include "term_grid_view.h"

namespace {

class GridViewTest : public lxtest::ScreenTest {};

// Dark pixels of the area (x, y, w, h) of the frame buffer.
int ink(int x, int y, int w, int h) {
    int n = 0;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            n += lxtest::GreyAt(i, j) < 0x80;
    return n;
}

TEST_F(GridViewTest, ACombiningMarkIsDrawnOverItsBaseCell) {
    GridView view;
    ASSERT_TRUE(view.open_fonts("LiberationMono", 24));
    view.place(0, 0, 600, 200);
    const int w = view.cell_w(), h = view.cell_h();
    struct Drawn {
        int base, next;
    };
    auto draw = [&](const char *text) {
        ScreenGrid grid(4, 40);
        grid.feed(text, strlen(text));
        view.draw_rows(grid, 0, 1, false);
        return Drawn{ink(0, 0, w, h), ink(w, 0, w, h)};
    };
    Drawn plain = draw("e ");
    for (const char *marked : {"e\xcc\x81 ", "e\xcc\x88 ", "a\xcc\x8a "}) {
        SCOPED_TRACE(marked);
        Drawn d = draw(marked);
        EXPECT_GT(d.base, plain.base); // the mark's ink joins the base's cell
        EXPECT_EQ(d.next, 0);          // and leaves the next column blank
    }
}

} // namespace
