// emulator.cpp: what the emulated reader costs: one refresh pass over the
// whole screen against the 10 ms pause it is followed by, and the processor
// time of an idle emulator window against the same time asleep.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "hw.h"
#include "hw_emulator.h"
#include "lx_internal.h"
#include "offscreen.h"

namespace {

constexpr int kIdleSeconds = 10;
constexpr int kSpinSeconds = 3;
// The loop stays awake 1.5 s after its start; idle time is measured after.
constexpr int kSettleMs = 2000;

struct Figures {
    double pass_ns = 0, sleep_ns = 0;
    double idle_cpu = -1, spin_cpu = -1; // fraction of one core
};
Figures figures;

double cpu_seconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double wall_seconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// One run from white to black and back changes every pixel in 13 passes
// each way; each run ends with one more pass that finds nothing.
void BM_RefreshPass(benchmark::State &state) {
    winsys_select(&winsys_offscreen);
    offscreen_reset();
    emulator_reset();
    hw_init();
    hw_rotate(int(state.range(0)));
    Canvas *fb = hw_getframebuffer();
    int grey = 0;
    long passes = 0;
    double started = wall_seconds();
    for (auto _ : state) {
        memset(fb->pixels, grey, size_t(fb->height) * size_t(fb->scanline));
        int before = offscreen_present_count();
        eink_waveform(0, 0, fb->width, fb->height, 0, 0);
        passes += offscreen_present_count() - before + 1;
        grey = 255 - grey;
    }
    double elapsed = wall_seconds() - started;
    state.SetItemsProcessed(passes);
    if (passes > 0)
        state.counters["pass_us"] = elapsed / double(passes) * 1e6;
}

// The reference: the pause the panel takes after every changing pass.
void BM_PassSleep(benchmark::State &state) {
    for (auto _ : state) {
        timespec ts{0, 10 * 1000 * 1000};
        nanosleep(&ts, nullptr);
    }
}

struct Idle {
    double cpu0, wall0, cpu, wall;
    int seconds;
};
Idle idle;

void idle_begin(void);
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

// The emulator window left alone under the runtime's loop; the fraction of
// one core it used.
double run_idle(const Winsys *ws, int seconds) {
    winsys_select(ws);
    emulator_reset();
    lx_reset_runtime();
    idle = Idle{0, 0, 0, 0, seconds};
    LorvexMain(idle_handler);
    return idle.wall > 0 ? idle.cpu / idle.wall : -1;
}

void BM_IdleEmulator(benchmark::State &state) {
    if (!winsys_gtk.probe()) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    for (auto _ : state)
        figures.idle_cpu = run_idle(&winsys_gtk, kIdleSeconds);
    state.counters["cpu_percent"] = figures.idle_cpu * 100;
}

// The same loop when the device layer's sleep returns at once, so that the
// loop keeps pausing 50 microseconds: what the idle wait saves.
void no_wait(int) {}
void BM_IdleSpinning(benchmark::State &state) {
    if (!winsys_gtk.probe()) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    static Winsys spinning = winsys_gtk;
    spinning.wait_message = no_wait;
    for (auto _ : state)
        figures.spin_cpu = run_idle(&spinning, kSpinSeconds);
    state.counters["cpu_percent"] = figures.spin_cpu * 100;
}

// Portrait, and landscape, where frame-buffer rows run down the window.
BENCHMARK(BM_RefreshPass)->Unit(benchmark::kMicrosecond)->Arg(0)->Arg(1);
BENCHMARK(BM_PassSleep)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_IdleEmulator)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IdleSpinning)->Unit(benchmark::kMillisecond)->Iterations(1);

// Keeps the per-iteration times of the two side-by-side figures.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            std::string name = r.benchmark_name();
            if (name.rfind("BM_RefreshPass/0", 0) == 0 && r.counters.count("pass_us"))
                figures.pass_ns = r.counters.at("pass_us") * 1000;
            if (name.rfind("BM_PassSleep", 0) == 0)
                figures.sleep_ns = r.GetAdjustedRealTime() * 1000;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (figures.pass_ns > 0 && figures.sleep_ns > 0)
        printf("refresh pass over the whole screen / its 10 ms pause: %.4f (target well under 0.1)\n",
               figures.pass_ns / figures.sleep_ns);
    if (figures.idle_cpu >= 0)
        printf("idle emulator for %d s / one core: %.2f %% (target under 2 %%); asleep: 0 %%\n",
               kIdleSeconds, figures.idle_cpu * 100);
    if (figures.idle_cpu >= 0 && figures.spin_cpu > 0)
        printf("idle emulator with the idle wait / without it: %.4f\n", figures.idle_cpu / figures.spin_cpu);
    return 0;
}
