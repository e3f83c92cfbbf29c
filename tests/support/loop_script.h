// loop_script.h: runs the event loop pass by pass on the offscreen clock,
// with reader keys and pointer taps scripted at the clock's time, for tests
// that look at the screen and the runtime's state between steps.
#ifndef LX_LOOP_SCRIPT_H
#define LX_LOOP_SCRIPT_H

#include <functional>
#include <vector>

#include "emu_keys.h"
#include "lx_test.h"

namespace lxtest {

// A fixture holding one calls end() in its TearDown, before the runtime is
// reset.
class LoopScript {
public:
    // Opens the screen (with a pass-through touch calibration unless
    // loaded_calibration) without the exit hourglass, and begins the loop
    // with handler. The screen must not be open yet.
    bool begin(EventHandler handler, bool loaded_calibration = false);
    // Ends a begun loop: the current handler gets "HIDE", the main "EXIT".
    void end();

    // Runs loop passes until the script's clock has moved on by ms and the
    // input given so far and the events it led to are handled. The script's
    // clock never lags the device's, which panel updates move on.
    void wait(int ms);
    // Runs loop passes for ms and records each new value of probe.
    std::vector<int> trace(int ms, const std::function<int()> &probe);
    // Input at the script's time; press and tap then wait a little.
    void press(int vk, int hold_ms = 40);
    void key_down(int vk);
    void key_up(int vk);
    void tap(int x, int y);

private:
    void sync();
    int64_t t_ = 0;
    bool running_ = false;
};

// The partial updates recorded from index from on with this rectangle and
// black-and-white flag.
int PartialUpdatesOf(int from, int x, int y, int w, int h, int bw);

} // namespace lxtest

#endif
