// menu.cpp: what a move of a menu's highlight costs: within the page shown
// (two lines redrawn, the box updated black-and-white) against a move to
// the next page (the whole page redrawn and the box updated).
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>

#include "hw.h"
#include "lx_inside.h"
#include "lx_popup.h"
#include "offscreen.h"

namespace {

char names[20][16];
MenuItem items[21];

void chosen(int) {}

// A runtime on the offscreen device with a menu of 20 lines open (15 on the
// first page, 5 on the second), the line of value preselect highlighted.
EventHandler open_menu(int preselect) {
    winsys_select(&winsys_offscreen);
    offscreen_reset();
    emulator_reset();
    lx_reset_runtime();
    OpenScreen();
    for (int i = 0; i < 20; i++) {
        snprintf(names[i], sizeof names[i], "Item %d", i + 1);
        items[i] = MenuItem{ITEM_ACTIVE, (short)(i + 1), names[i], nullptr};
    }
    items[20] = MenuItem{ITEM_END, 0, nullptr, nullptr};
    OpenMenu(items, preselect, -1, -1, chosen);
    EventHandler menu = GetEventHandler();
    if (!lx_popups_open(LX_POPUP_MENU) || !menu)
        abort();
    return menu;
}

// Down and up again between the first page's second and third lines.
void BM_MenuMoveInPage(benchmark::State &state) {
    EventHandler menu = open_menu(2);
    int key = KC_DOWN;
    for (auto _ : state) {
        menu(EVT_KEYPRESS, key, 0);
        key = key == KC_DOWN ? KC_UP : KC_DOWN;
        benchmark::ClobberMemory();
    }
    lx_reset_runtime();
}

// Down and up again between the first page's last line and the second
// page's first: every move draws a whole page.
void BM_MenuPageRedraw(benchmark::State &state) {
    EventHandler menu = open_menu(15);
    int key = KC_DOWN;
    for (auto _ : state) {
        menu(EVT_KEYPRESS, key, 0);
        key = key == KC_DOWN ? KC_UP : KC_DOWN;
        benchmark::ClobberMemory();
    }
    lx_reset_runtime();
}

} // namespace

BENCHMARK(BM_MenuMoveInPage);
BENCHMARK(BM_MenuPageRedraw);
BENCHMARK_MAIN();
