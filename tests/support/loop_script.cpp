// loop_script.cpp: the pass-by-pass loop driver of tests.
#include "loop_script.h"

namespace lxtest {

// Steps the event loop by hand against the offscreen clock. t_ is the script's own time: sync()
// pulls it up to the device's clock, input is queued at it, and wait() runs passes until the clock
// gets there. The other methods count on a begin() that succeeded.
bool LoopScript::begin(EventHandler handler, bool loaded_calibration) {
    if (OpenScreen() != 1)
        return false;
    if (!loaded_calibration) {
        lxstate.calibration = TouchCalibration{};
        lxstate.calibration.c[1] = 10000;
        lxstate.calibration.c[5] = 10000;
    }
    DisableExitHourglass();
    if (!lx_loop_begin(handler))
        return false;
    running_ = true;
    t_ = offscreen_now_ms();
    wait(50);
    return true;
}

void LoopScript::end() {
    // The check makes end() harmless after a failed begin() or a second call.
    if (running_)
        lx_loop_end();
    running_ = false;
}

void LoopScript::sync() {
    if (t_ < offscreen_now_ms())
        t_ = offscreen_now_ms();
}

void LoopScript::wait(int ms) {
    sync();
    t_ += ms;
    // The idle loop sleeps until its next timer; the script's time comes first.
    offscreen_stop_waits_at(t_);
    while (offscreen_now_ms() < t_ && lx_loop_pass()) {
    }
    offscreen_stop_waits_at(0);
    // Panel updates take the device's time: input and events still waiting
    // are handled before the script goes on (within 10 s more).
    int64_t limit = offscreen_now_ms() + 10000;
    // Differing head and tail mean that events are still queued. The time limit ends the wait when
    // a handler keeps producing new ones.
    while ((offscreen_pending() > 0 || lxstate.head != lxstate.tail) &&
           offscreen_now_ms() < limit && lx_loop_pass()) {
    }
}

std::vector<int> LoopScript::trace(int ms, const std::function<int()> &probe) {
    sync();
    t_ += ms;
    std::vector<int> seen;
    // The first reading is only the base and is not recorded: readings 0, 0, 1, 1, 0 give {1, 0}.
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

void LoopScript::press(int vk, int hold_ms) {
    sync();
    // Both edges are queued beforehand, so the loop sees the key held for exactly hold_ms of clock
    // time.
    offscreen_key_at(t_, vk, 1);
    offscreen_key_at(t_ + hold_ms, vk, 0);
    wait(hold_ms + 60);
}

void LoopScript::key_down(int vk) {
    sync();
    offscreen_key_at(t_, vk, 1);
}

void LoopScript::key_up(int vk) {
    // key_down does not move the script's time, so the wait() calls between the two decide how
    // long the key is held.
    sync();
    offscreen_key_at(t_, vk, 0);
}

void LoopScript::tap(int x, int y) {
    sync();
    offscreen_pointer_at(t_, WM_LBUTTON_DOWN, x, y);
    offscreen_pointer_at(t_ + 50, WM_LBUTTON_UP, x, y);
    wait(150);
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

} // namespace lxtest
