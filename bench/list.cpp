// list.cpp: what moving the highlight within a list page costs (two cells
// drawn again and their band updated black and white) against drawing the
// whole page again (every cell, the panel and tabs, a full update), both
// through the list's handler on the offscreen device.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include "hw.h"
#include "lx_inside.h"
#include "offscreen.h"

namespace {

const int kCellW = 600, kCellH = 40, kItems = 200;
Font *cell_font;

// A cell as an application draws it: its text, and the current one inverted.
int draw_cell(int action, int x, int y, int index, int state) {
    if (action != 2)
        return 0;
    char text[32];
    snprintf(text, sizeof text, "Item %d of the list", index + 1);
    SetFont(cell_font, 0);
    DrawString(x + 10, y + 8, text);
    if (state)
        InvertArea(x, y, kCellW, kCellH);
    return 0;
}

EventHandler open_list(void) {
    winsys_select(&winsys_offscreen);
    offscreen_reset();
    emulator_reset();
    lx_reset_runtime();
    hw_set_device_root(VANTREL_DEVICE_ROOT);
    if (!OpenScreen())
        abort();
    cell_font = OpenFont("LiberationSans", 20, 1);
    OpenList("A list", nullptr, kCellW, kCellH, kItems, 0, draw_cell);
    EventHandler list = GetEventHandler();
    list(EVT_SHOW, 0, 0);
    return list;
}

void close_list(void) {
    CloseFont(cell_font);
    cell_font = nullptr;
    lx_reset_runtime();
}

void BM_ListMoveInPage(benchmark::State &state) {
    EventHandler list = open_list();
    int key = KC_DOWN;
    for (auto _ : state) {
        list(EVT_KEYPRESS, key, 0);
        key = key == KC_DOWN ? KC_UP : KC_DOWN;
        benchmark::ClobberMemory();
    }
    close_list();
}

void BM_ListPageRedraw(benchmark::State &state) {
    EventHandler list = open_list();
    for (auto _ : state) {
        list(EVT_SHOW, 0, 0);
        benchmark::ClobberMemory();
    }
    close_list();
}

} // namespace

BENCHMARK(BM_ListMoveInPage);
BENCHMARK(BM_ListPageRedraw);
BENCHMARK_MAIN();
