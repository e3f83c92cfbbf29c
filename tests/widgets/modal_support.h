// modal_support.h: the modal widgets' (dialogs, menus) tests: the loop run
// pass by pass (loop_script.h) with an application handler that records
// what reaches it; the messages shown are watched (message_watch.h).
#ifndef MODAL_SUPPORT_H
#define MODAL_SUPPORT_H

#include <functional>
#include <string>
#include <vector>

#include "emu_keys.h"
#include "loop_script.h"
#include "lx_test.h"
#include "message_watch.h"
#include "screen_assert.h"

namespace modaltest {

struct AppEvent {
    int type, par1, par2;
};

class ModalTest : public lxtest::RuntimeTest {
protected:
    // Opens the screen on the watched backend with a pass-through touch
    // calibration and starts the loop; "INIT" and "SHOW" are delivered.
    void SetUp() override;
    void TearDown() override;
    // Writes global.cfg lines; call before start().
    void config(const std::string &lines);
    // Opens the screen and starts the loop.
    void start();
    // Ends the loop and starts again on a fresh runtime, device and clock
    // (for the next case of a table), with global.cfg lines.
    void restart(const std::string &config_lines = "");

    // Runs loop passes until the clock has moved on ms.
    void run_for(int ms);
    // A key pressed and released (hold ms apart), then the loop run on.
    void key(int vk, int hold_ms = 40);
    // A pointer press and release at (x, y), then the loop run on.
    void tap(int x, int y);
    void pointer(int kind, int x, int y);
    // A reader key delivered to the current handler as the loop would.
    void send_key(int key);
    // Applies an emulator menu command (battery, cable) at once.
    void command(int cmd);

    // What the application handler has received, and what it then does.
    static std::vector<AppEvent> app_events;
    static std::function<void(int type, int par1, int par2)> on_app_event;
    static int app_handler(int type, int par1, int par2);
    bool app_received(int type, int par1) const;

    // The updates recorded from index from on.
    static std::vector<UpdateRecord> updates_from(int from);
    // The rectangle a partial update of (x, y, w, h) reaches the device
    // with: widened outwards to multiples of 4.
    static UpdateRecord aligned(int x, int y, int w, int h, int bw);

public:
    // The frame buffer's bytes, and a picture in the four panel greys.
    static std::vector<unsigned char> frame() { return lxtest::FrameBytes(); }
    static void draw_pattern() { lxtest::DrawGreyPattern(10, false); }

private:
    lxtest::LoopScript loop_;
};

// "x,y,w,h" plus " bw" for a black-and-white update.
std::string describe(const UpdateRecord &u);
std::string describe(const std::vector<UpdateRecord> &list);

} // namespace modaltest

#endif
