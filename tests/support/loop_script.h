// loop_script.h: the one driver of the event loop in tests: the screen
// opened for a loop, passes run on the offscreen clock, and reader keys,
// pointer events and emulator commands scripted at the clock's time, either
// ahead of a whole LorvexMain run or step by step with the loop's state
// looked at between the steps.
#ifndef LX_LOOP_SCRIPT_H
#define LX_LOOP_SCRIPT_H

#include <functional>
#include <vector>

#include "emu_keys.h"
#include "lx_test.h"

namespace lxtest {

// Opens the screen for a loop test: with a pass-through touch calibration
// (a tap lands on the pixel it names) unless loaded_calibration, and
// without the exit hourglass unless exit_hourglass. The screen must not be
// open yet; false when it does not open.
bool OpenLoopScreen(bool loaded_calibration = false, bool exit_hourglass = false);
// The calibration that takes every tap to the pixel it names.
void PassThroughCalibration();
// A fresh runtime, device and clock, as for a new test (the next case of a
// table in one test).
void RestartRuntime();
// Runs loop passes until the offscreen clock reaches until or the loop
// ends; the loop's idle waits stop at until too.
void RunPassesUntil(int64_t until);

// Input on a script clock and the begun loop run over it. A fixture holding
// one calls end() in its TearDown, before the runtime is reset.
class LoopScript {
public:
    // Opens the screen (OpenLoopScreen) and begins the loop with handler,
    // then runs it as wait(settle_ms) does. The screen must not be open yet.
    bool begin(EventHandler handler, bool loaded_calibration = false, bool exit_hourglass = false,
               int settle_ms = 50);
    // Ends a begun loop: the current handler gets "HIDE", the main "EXIT".
    void end();

    // Runs loop passes until the script's clock has moved on by ms.
    void run_for(int ms);
    // The same, then until the input given so far and the events it led to
    // are handled (panel updates take the device's time; within 10 s more).
    void wait(int ms);
    // Runs loop passes for ms and records each new value of probe.
    std::vector<int> trace(int ms, const std::function<int()> &probe);

    // Input queued at the script's time, which then moves on without the
    // loop running: a key pressed and released hold_ms later, then gap_ms
    // more; a tap released after up_ms, then gap_ms in all; one pointer
    // event; an emulator menu command (battery, cable).
    void queue_key(int vk, int hold_ms = 40, int gap_ms = 60);
    void queue_tap(int x, int y, int up_ms = 50, int gap_ms = 150);
    void queue_pointer(int kind, int x, int y);
    void queue_command(int cmd);
    void key_down(int vk);
    void key_up(int vk);
    // Moves the script's time on by ms, or sets it, without running.
    void advance(int ms) { t_ += ms; }
    void set_time(int64_t t) { t_ = t; }
    // The script's time: never behind the device's clock.
    int64_t time();

    // A queued key or tap, then wait(0).
    void press(int vk, int hold_ms = 40);
    void tap(int x, int y);

private:
    int64_t t_ = 0;
    bool running_ = false;
};

// The partial updates recorded from index from on with this rectangle and
// black-and-white flag.
int PartialUpdatesOf(int from, int x, int y, int w, int h, int bw);
// The frame buffer's bytes.
std::vector<unsigned char> FrameBytes();
// Fills the screen with cell-pixel squares in the four panel greys, darkest
// first unless light_first, so that any change of it shows.
void DrawGreyPattern(int cell, bool light_first);

} // namespace lxtest

#endif
