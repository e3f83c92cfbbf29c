// keyboard.cpp: what the on-screen keyboard's drawing costs: the whole
// key-navigated keyboard and the touch keyboard against redrawing only the
// text line (what cursor moves and taps redraw), and against one FillArea of
// the keyboard's rectangle.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include "lx_inside.h"
#include "../runtime/keyboard/keyboard_state.h"
#include "hw.h"
#include "offscreen.h"

namespace {

char buffer[80];

// A runtime on the offscreen device (the build's device root) with the
// keyboard open on a line of text: the shipped file gives the touch form, the
// built-in layout the key-navigated one.
void open_keyboard(bool touch) {
    winsys_select(&winsys_offscreen);
    offscreen_reset();
    emulator_reset();
    lx_reset_runtime();
    OpenScreen();
    snprintf(buffer, sizeof buffer, "ls -l /mnt/ext1/system/config | grep cfg");
    OpenCustomKeyboard(touch ? "/ebrmain/language/keyboard/EN-RU-UA.kbd" : "/nonexistent.kbd",
                       "Next command", buffer, 80, 0, nullptr);
    if (ks.use_ts != (touch ? 1 : 0))
        abort();
    ks.selectall = 0;
}

void BM_KeyboardRedraw(benchmark::State &state) {
    open_keyboard(false);
    for (auto _ : state) {
        draw_keyboard(KBD_NO_UPDATE);
        benchmark::ClobberMemory();
    }
    lx_reset_runtime();
}

void BM_TouchKeyboardRedraw(benchmark::State &state) {
    open_keyboard(true);
    for (auto _ : state) {
        draw_keyboard(KBD_NO_UPDATE);
        benchmark::ClobberMemory();
    }
    lx_reset_runtime();
}

void BM_TextLineRedraw(benchmark::State &state) {
    open_keyboard(false);
    for (auto _ : state) {
        FillArea(ks.ex, ks.ey, ks.ew, ks.eh, 0xFFFFFF);
        draw_edit_line(0);
        benchmark::ClobberMemory();
    }
    lx_reset_runtime();
}

// The reference: one fill of the keyboard's whole rectangle.
void BM_FillKeyboardArea(benchmark::State &state) {
    open_keyboard(false);
    int color = 0;
    for (auto _ : state) {
        FillArea(ks.dx, ks.dy, ks.dw + 4, ks.dh + 4, color);
        color ^= 0xFFFFFF;
        benchmark::ClobberMemory();
    }
    lx_reset_runtime();
}

} // namespace

BENCHMARK(BM_KeyboardRedraw);
BENCHMARK(BM_TouchKeyboardRedraw);
BENCHMARK(BM_TextLineRedraw);
BENCHMARK(BM_FillKeyboardArea);
BENCHMARK_MAIN();
