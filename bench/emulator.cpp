// emulator.cpp: what the emulated reader costs: one refresh pass over the
// whole screen against the 10 ms pause that follows it, and the processor
// time of an idle emulator window against one busy core.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "bench_support.h"
#include "hw.h"
#include "hw_emulator.h"
#include "lx_inside.h"
#include "offscreen.h"

namespace {

constexpr int kIdleSeconds = 10;
constexpr int kSpinSeconds = 3;
// The loop stays awake 1.5 s after its start; idle time is measured after.
constexpr int kSettleMs = 2000;

// The figures of this run, printed as ratios at the end.
struct Figures {
    double pass_s = 0, pass_runs = 0;    // portrait passes: total time, count
    double sleep_s = 0, sleeps = 0;      // the 10 ms pauses
    double idle_cpu = -1, spin_cpu = -1; // fractions of one core
};
Figures figures;

// One run from white to black (or back) changes every pixel in 13 passes
// and ends with one more pass that finds nothing; each iteration's time is
// the run's time divided by its passes.
void BM_RefreshPass(benchmark::State &state) {
    winsys_select(&winsys_offscreen);
    offscreen_reset();
    emulator_reset();
    hw_init();
    hw_rotate(int(state.range(0)));
    Canvas *fb = hw_getframebuffer();
    int grey = 0;
    for (auto _ : state) {
        memset(fb->pixels, grey, size_t(fb->height) * size_t(fb->scanline));
        int before = offscreen_present_count();
        double started = wall_seconds();
        eink_waveform(0, 0, fb->width, fb->height, 0, 0);
        double run = wall_seconds() - started;
        int passes = offscreen_present_count() - before + 1;
        state.SetIterationTime(run / passes);
        if (state.range(0) == 0) {
            figures.pass_s += run;
            figures.pass_runs += passes;
        }
        grey = 255 - grey;
    }
    hw_rotate(0);
}

// The reference: the pause the panel takes after every changing pass.
void BM_PassSleep(benchmark::State &state) {
    for (auto _ : state) {
        double started = wall_seconds();
        timespec ts{0, 10 * 1000 * 1000};
        nanosleep(&ts, nullptr);
        figures.sleep_s += wall_seconds() - started;
        figures.sleeps++;
    }
}

struct Idle {
    double cpu0, wall0, cpu, wall;
    int seconds;
};
Idle idle;

void idle_end(void) {
    idle.cpu = cpu_seconds() - idle.cpu0;
    idle.wall = wall_seconds() - idle.wall0;
    CloseApp();
}

void idle_begin(void) {
    idle.cpu0 = cpu_seconds();
    idle.wall0 = wall_seconds();
    SetWeakTimer("bench_end", idle_end, idle.seconds * 1000);
}

int idle_handler(int type, int, int) {
    if (type == EVT_INIT)
        SetWeakTimer("bench_begin", idle_begin, kSettleMs);
    return type == EVT_SHOW;
}

// The emulator window left alone under the runtime's loop: the processor
// time it used per second, a fraction of one core.
double run_idle(const Winsys *ws, int seconds) {
    winsys_select(ws);
    emulator_reset();
    lx_reset_runtime();
    idle = Idle{0, 0, 0, 0, seconds};
    LorvexMain(idle_handler);
    return idle.wall > 0 ? idle.cpu / idle.wall : 0;
}

// Each idle figure's time is the processor time used per second of wall
// time.
void BM_IdleEmulator(benchmark::State &state) {
    if (!winsys_gtk.probe()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        figures.idle_cpu = run_idle(&winsys_gtk, kIdleSeconds);
        state.SetIterationTime(figures.idle_cpu);
    }
}

// The same loop when the device layer's sleep returns at once, so that the
// loop keeps pausing 50 microseconds: what the idle wait saves.
void no_wait(int, struct pollfd *, int) {}
void BM_IdleSpinning(benchmark::State &state) {
    if (!winsys_gtk.probe()) {
        state.SkipWithError("no display");
        return;
    }
    static Winsys spinning = winsys_gtk;
    spinning.wait_ready = no_wait;
    for (auto _ : state) {
        figures.spin_cpu = run_idle(&spinning, kSpinSeconds);
        state.SetIterationTime(figures.spin_cpu);
    }
}

// The reference: one core kept busy for a second uses a second.
void BM_OneCore(benchmark::State &state) {
    for (auto _ : state)
        state.SetIterationTime(one_busy_core());
}

// Portrait, and landscape, where frame-buffer rows run down the window.
BENCHMARK(BM_RefreshPass)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassSleep)->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleEmulator)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleSpinning)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneCore)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    pid_t xvfb = start_xvfb();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    if (figures.pass_runs > 0 && figures.sleeps > 0)
        printf(
            "refresh pass over the whole screen / its 10 ms pause: %.4f (target well under 0.1)\n",
            (figures.pass_s / figures.pass_runs) / (figures.sleep_s / figures.sleeps));
    if (figures.idle_cpu >= 0)
        printf("idle emulator / one core: %.4f (target under 0.02)\n", figures.idle_cpu);
    if (figures.idle_cpu >= 0 && figures.spin_cpu > 0)
        printf("idle emulator with its idle wait / without it: %.4f\n",
               figures.idle_cpu / figures.spin_cpu);
    return 0;
}
