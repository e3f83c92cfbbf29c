// loop_script.cpp: the loop driver of tests.
#include "loop_script.h"

namespace lxtest {

// Drives the runtime's event loop on the offscreen clock and feeds it input stamped with a script
// time. Queuing input moves only that script time; running passes then lets the device's clock
// catch up with it. A script must begin before passes are run and end once afterwards, while the
// free functions prepare the screen or inspect what was drawn.
void PassThroughCalibration() {
    lxstate.touch.calibration = TouchCalibration{};
    lxstate.touch.calibration.c[1] = 10000;
    lxstate.touch.calibration.c[5] = 10000;
}

bool OpenLoopScreen(bool loaded_calibration, bool exit_hourglass) {
    if (OpenScreen() != 1)
        return false;
    if (!loaded_calibration)
        PassThroughCalibration();
    if (!exit_hourglass)
        DisableExitHourglass();
    return true;
}

void RestartRuntime() {
    lx_reset_runtime();
    offscreen_reset();
    emulator_reset();
}

void RunPassesUntil(int64_t until) {
    // The idle loop sleeps until its next timer; the script's time comes first.
    offscreen_stop_waits_at(until);
    // Also stops as soon as a pass returns false, which can leave the clock short of until.
    while (offscreen_now_ms() < until && lx_loop_pass()) {
    }
    offscreen_stop_waits_at(0);
}

bool LoopScript::begin(EventHandler handler, bool loaded_calibration, bool exit_hourglass,
                       int settle_ms) {
    // On failure running_ keeps its value, so after a first failed begin, end() does not call
    // lx_loop_end.
    if (!OpenLoopScreen(loaded_calibration, exit_hourglass) || !lx_loop_begin(handler))
        return false;
    running_ = true;
    // Assigned directly rather than through time(), which would keep a later time left from an
    // earlier run.
    t_ = offscreen_now_ms();
    wait(settle_ms);
    return true;
}

void LoopScript::end() {
    if (running_)
        lx_loop_end();
    running_ = false;
}

int64_t LoopScript::time() {
    if (t_ < offscreen_now_ms())
        t_ = offscreen_now_ms();
    return t_;
}

void LoopScript::run_for(int ms) {
    // Counts from the script's time, not the clock's. With both at 1000, a default queue_key moves
    // the script to 1100, and run_for(50) then runs until 1150.
    t_ = time() + ms;
    RunPassesUntil(t_);
}

void LoopScript::wait(int ms) {
    run_for(ms);
    int64_t limit = offscreen_now_ms() + 10000;
    // Both queues must be empty: input still scheduled offscreen and events waiting in the
    // runtime. The limit keeps a loop that never settles from hanging the test.
    while ((offscreen_pending() > 0 || lxstate.core.head != lxstate.core.tail) &&
           offscreen_now_ms() < limit && lx_loop_pass()) {
    }
}

std::vector<int> LoopScript::trace(int ms, const std::function<int()> &probe) {
    t_ = time() + ms;
    std::vector<int> seen;
    // Sampled before the first pass, so the starting value is not recorded: 1, 1, 2, 1 gives {2,
    // 1}. Changes that come and go within one pass are missed.
    int last = probe();
    offscreen_stop_waits_at(t_);
    while (offscreen_now_ms() < t_ && lx_loop_pass()) {
        int v = probe();
        if (v != last)
            seen.push_back(v);
        last = v;
    }
    offscreen_stop_waits_at(0);
    return seen;
}

void LoopScript::queue_key(int vk, int hold_ms, int gap_ms) {
    int64_t t = time();
    offscreen_key_at(t, vk, 1);
    offscreen_key_at(t + hold_ms, vk, 0);
    t_ = t + hold_ms + gap_ms;
}

void LoopScript::queue_tap(int x, int y, int up_ms, int gap_ms) {
    int64_t t = time();
    offscreen_pointer_at(t, WM_LBUTTON_DOWN, x, y);
    offscreen_pointer_at(t + up_ms, WM_LBUTTON_UP, x, y);
    // Unlike queue_key, the gap counts from the press. By default the release falls at t + 50 and
    // the next input at t + 150.
    t_ = t + gap_ms;
}

// Leaves the script's time alone, so successive events share one time unless advance() or a run
// comes between.
void LoopScript::queue_pointer(int kind, int x, int y) { offscreen_pointer_at(time(), kind, x, y); }

void LoopScript::queue_command(int cmd) { offscreen_command_at(time(), cmd); }

void LoopScript::key_down(int vk) { offscreen_key_at(time(), vk, 1); }

void LoopScript::key_up(int vk) { offscreen_key_at(time(), vk, 0); }

void LoopScript::press(int vk, int hold_ms) {
    queue_key(vk, hold_ms);
    wait(0);
}

void LoopScript::tap(int x, int y) {
    queue_tap(x, y);
    wait(0);
}

int PartialUpdatesOf(int from, int x, int y, int w, int h, int bw) {
    int n = 0;
    for (int i = from; i < offscreen_update_count(); i++) {
        UpdateRecord u = offscreen_update(i);
        if (u.kind == WINSYS_UPDATE_PARTIAL && u.x == x && u.y == y && u.w == w && u.h == h &&
            u.bw == bw)
            n++;
    }
    return n;
}

std::vector<unsigned char> FrameBytes() {
    Canvas *c = hw_getframebuffer();
    // Copies whole scanlines, including any bytes beyond the visible width.
    return std::vector<unsigned char>(c->pixels, c->pixels + (size_t)c->scanline * c->height);
}

void DrawGreyPattern(int cell, bool light_first) {
    static const int greys[4] = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};
    for (int y = 0; y < ScreenHeight(); y += cell)
        for (int x = 0; x < ScreenWidth(); x += cell) {
            // Each row shifts the sequence by 3: the first row starts 0, 1, 2, 3 and the second 3,
            // 0, 1, 2, so squares sharing an edge differ. cell must be above zero, since it is
            // both divisor and loop step.
            int k = (x / cell + y / cell * 3) % 4;
            FillArea(x, y, cell, cell, greys[light_first ? 3 - k : k]);
        }
}

} // namespace lxtest
