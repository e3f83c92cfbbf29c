// keyboard_support.cpp: the keyboard loop fixture.
#include "keyboard_support.h"

#include <fstream>
#include <sstream>

namespace kbdtest {

Session session;

namespace {

// Everything is recorded before CloseApp, so the tests compare the screen, message line and
// handler as the callback found them.
void on_close(char *text) {
    session.result = text ? std::string(text) : std::string("<null>");
    session.screen_at_close = KeyboardTest::frame();
    session.msgtop_at_close = lxstate.msgtop;
    session.handler_at_close = GetEventHandler();
    CloseApp();
}

int test_handler(int type, int, int) {
    if (type != EVT_INIT)
        return 0;
    if (session.before_open)
        session.before_open();
    // Text beyond 299 characters is cut here, but the keyboard is told maxlen and not the array's
    // size, so maxlen must stay within 300.
    snprintf(session.buffer, sizeof session.buffer, "%s", session.initial.c_str());
    OpenKeyboard("@Title", session.buffer, session.maxlen, 0, on_close);
    session.msgtop_while_open = lxstate.msgtop;
    session.t = offscreen_now_ms() + 100;
    // The script runs after OpenKeyboard because it may compute tap positions from the open
    // keyboard's geometry in ks.
    if (session.script)
        session.script();
    // The script has advanced session.t past its last input, so the guard leaves 5 seconds beyond
    // that, however long the script is.
    offscreen_close_at(session.t + 5000);
    return 0;
}

} // namespace

std::string fixture_text(const std::string &name) {
    std::ifstream in(lxtest::fixture("keyboard/" + name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void KeyboardTest::SetUp() {
    RuntimeTest::SetUp();
    session = Session{};
}

void KeyboardTest::TearDown() {
    session = Session{};
    offscreen_close_at(0);
    RuntimeTest::TearDown();
}

void KeyboardTest::open_screen() {
    ASSERT_EQ(OpenScreen(), 1);
    lxstate.calibration = TouchCalibration{};
    lxstate.calibration.c[1] = 10000;
    lxstate.calibration.c[5] = 10000;
    DisableExitHourglass();
}

// Leaves before_open alone, so a test sets that after SetUp, which resets the session, and before
// this call.
void KeyboardTest::run(const std::string &initial, const std::function<void()> &script,
                       int maxlen) {
    if (!lxstate.opened)
        open_screen();
    session.initial = initial;
    session.script = script;
    session.maxlen = maxlen;
    offscreen_close_at(offscreen_now_ms() + 600000);
    LorvexMain(test_handler);
}

// With the default hold, a key pressed at t is released at t + 40 and the next input starts at t +
// 100.
void KeyboardTest::press(int vk, int hold_ms) {
    offscreen_key_at(session.t, vk, 1);
    offscreen_key_at(session.t + hold_ms, vk, 0);
    session.t += hold_ms + 60;
}

void KeyboardTest::presses(std::initializer_list<int> vks) {
    for (int vk : vks)
        press(vk);
}

// gap_ms counts from pointer down to the next input, so it must exceed 30 to keep the release
// first.
void KeyboardTest::tap(int x, int y, int gap_ms) {
    offscreen_pointer_at(session.t, WM_LBUTTON_DOWN, x, y);
    offscreen_pointer_at(session.t + 30, WM_LBUTTON_UP, x, y);
    session.t += gap_ms;
}

void KeyboardTest::draw_pattern() {
    const int greys[4] = {0xFFFFFF, 0xAAAAAA, 0x555555, 0};
    int W = ScreenWidth(), H = ScreenHeight();
    // Each row of cells starts three greys further on, so row 0 begins with white and row 1 with
    // black, and touching cells always differ.
    for (int y = 0; y < H; y += 8)
        for (int x = 0; x < W; x += 8)
            FillArea(x, y, 8, 8, greys[(x / 8 + y / 8 * 3) % 4]);
}

std::vector<unsigned char> KeyboardTest::frame() {
    Canvas *c = hw_getframebuffer();
    return std::vector<unsigned char>(c->pixels, c->pixels + (size_t)c->scanline * c->height);
}

} // namespace kbdtest
