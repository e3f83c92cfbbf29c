// keyboard_support.h: runs the event loop with the on-screen keyboard open
// over reader keys and pointer taps queued ahead on the offscreen clock
// (loop_script.h), and records what the keyboard hands back.
#ifndef KEYBOARD_SUPPORT_H
#define KEYBOARD_SUPPORT_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../../runtime/keyboard/keyboard_state.h"
#include "emu_keys.h"
#include "loop_script.h"
#include "lx_test.h"
#include "screen_assert.h"

namespace kbdtest {

// Fixture text of tests/fixtures/keyboard/<name>.
std::string fixture_text(const std::string &name);

// What one run saw: the callback's text (nullopt before it ran, "<null>"
// for none) and the state at that moment.
struct Session {
    std::optional<std::string> result;
    std::vector<unsigned char> screen_at_close;
    int msgtop_at_close = -1;
    EventHandler handler_at_close = nullptr;
    int msgtop_while_open = -1;
    char buffer[300] = {};
    lxtest::LoopScript input; // the keys and taps, queued ahead of the run
    std::string initial;
    std::function<void()> script;
    std::function<void()> before_open;
    int maxlen = 80;
};
extern Session session;

class KeyboardTest : public lxtest::RuntimeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the screen with a pass-through touch calibration.
    void open_screen();
    // Runs the loop: on "INIT" opens the keyboard on a buffer of maxlen
    // bytes holding initial, then calls script (which queues input with the
    // helpers below); ends when the callback has run, or at the guard.
    void run(const std::string &initial, const std::function<void()> &script = nullptr,
             int maxlen = 80);
    const std::optional<std::string> &result() const { return session.result; }

    // Input from the script's current time on; each advances that time.
    void press(int vk, int hold_ms = 40) { session.input.queue_key(vk, hold_ms); }
    void presses(std::initializer_list<int> vks);
    void tap(int x, int y, int gap_ms = 400) { session.input.queue_tap(x, y, 30, gap_ms); }
    void wait(int ms) { session.input.advance(ms); }

public:
    // Draws a picture in the four panel greys over the whole screen.
    static void draw_pattern() { lxtest::DrawGreyPattern(8, true); }
    // The frame buffer's bytes.
    static std::vector<unsigned char> frame() { return lxtest::FrameBytes(); }
};

} // namespace kbdtest

#endif
