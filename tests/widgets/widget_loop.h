// widget_loop.h: runs the runtime's loop pass by pass over scripted reader
// keys and pointer input on the offscreen clock, for the widget tests.
#ifndef WIDGET_LOOP_H
#define WIDGET_LOOP_H

#include <functional>
#include <string>
#include <vector>

#include "lx_test.h"

namespace widgettest {

// Virtual-key codes of the emulator's key table.
enum {
    VK_ENTER = 0x0D, // KC_OK
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_F3 = 0x72, // KC_BACK
    VK_F4 = 0x73, // KC_DEL
};

class WidgetLoopTest : public lxtest::RuntimeTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A fresh runtime, device and clock for the next case of a table.
    void restart();
    // Applies an emulator menu command at once (battery level, cable).
    void command(int cmd);
    // Writes global.cfg before the screen opens.
    void config(const std::string &lines);
    // Opens the screen with a pass-through touch calibration.
    void open();
    // Starts the loop with a main handler that calls init on "INIT"; the
    // screen is opened if needed.
    void start(const std::function<void()> &init);
    // Runs passes until the clock is ms after the start.
    void run_until(int64_t ms);
    // Absolute clock time of ms after the start.
    int64_t at(int64_t ms) const { return t0 + ms; }
    // A reader key held from ms for hold_ms.
    void key(int64_t ms, int vk, int hold_ms = 60);
    // The left button: down at (x, y) at ms, up hold_ms later at (ux, uy).
    void touch(int64_t ms, int x, int y, int hold_ms = 60, int ux = -1, int uy = -1);
    // Updates recorded from ms after the start on.
    std::vector<UpdateRecord> updates_from(int64_t ms) const;

    int64_t t0 = 0;
};

} // namespace widgettest

#endif
