// loop.cpp: what the runtime's core costs: one pass of the event loop with an
// empty queue and no input, and one FillArea of the whole 600 x 800 screen,
// each against a plain memset of the screen's bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "hw.h"
#include "lx_inside.h"
#include "offscreen.h"

namespace {

int quiet_handler(int, int, int) { return 1; }

// A runtime on the offscreen device, its loop started, "INIT" and "SHOW"
// delivered, and nothing pending that could end or change the passes.
void start_quiet_loop(void) {
    winsys_select(&winsys_offscreen);
    offscreen_reset();
    emulator_reset();
    lx_reset_runtime();
    OpenScreen();
    lx_loop_begin(quiet_handler);
    while (lxstate.core.head != lxstate.core.tail)
        lx_loop_pass();
    ClearTimer(lx_keylock_timer);
    ClearTimer(lx_poweroff_timer);
    // Awake for good: every pass waits for its next timer, which the
    // offscreen clock counts without sleeping.
    lxstate.core.wake_until = INT64_MAX;
}

void BM_LoopPass(benchmark::State &state) {
    start_quiet_loop();
    for (auto _ : state)
        benchmark::DoNotOptimize(lx_loop_pass());
    lx_reset_runtime();
}

void BM_FillScreen(benchmark::State &state) {
    start_quiet_loop();
    int color = 0;
    for (auto _ : state) {
        FillArea(0, 0, 600, 800, color);
        color ^= 0xffffff;
        benchmark::ClobberMemory();
    }
    lx_reset_runtime();
}

// The reference: the same 480,000 bytes written by memset.
void BM_MemsetScreen(benchmark::State &state) {
    std::vector<unsigned char> screen(600 * 800);
    int value = 0;
    for (auto _ : state) {
        memset(screen.data(), value, screen.size());
        value ^= 0xff;
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_LoopPass);
BENCHMARK(BM_FillScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemsetScreen)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
