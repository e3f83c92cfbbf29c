// keyboard_support.cpp: the keyboard loop fixture.
#include "keyboard_support.h"

#include <fstream>
#include <sstream>

namespace kbdtest {

// Shared by the tests and the plain function callbacks below, which have no fixture pointer to
// reach it through.
Session session;

namespace {

void on_close(char *text) {
    session.result = text ? std::string(text) : std::string("<null>");
    // Taken before CloseApp, so the frame, message line and handler are those the callback itself
    // sees.
    session.screen_at_close = KeyboardTest::frame();
    session.msgtop_at_close = lxstate.keyboard.msgtop;
    session.handler_at_close = GetEventHandler();
    CloseApp();
}

int test_handler(int type, int, int) {
    if (type != EVT_INIT)
        return 0;
    // Runs ahead of OpenKeyboard, so a hook can still add translations or draw what the keyboard
    // will cover.
    if (session.before_open)
        session.before_open();
    snprintf(session.buffer, sizeof session.buffer, "%s", session.initial.c_str());
    OpenKeyboard("@Title", session.buffer, session.maxlen, 0, on_close);
    session.msgtop_while_open = lxstate.keyboard.msgtop;
    session.input.set_time(offscreen_now_ms() + 100);
    if (session.script)
        session.script();
    // Replaces the long guard set in run: with no script the input time is opening + 100 ms, so
    // the loop ends at about opening + 5100 ms.
    offscreen_close_at(session.input.time() + 5000);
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
    // Hooks such as before_open must be set after this and before run, which leaves them alone.
    session = Session{};
}

void KeyboardTest::TearDown() {
    session = Session{};
    offscreen_close_at(0);
    RuntimeTest::TearDown();
}

void KeyboardTest::open_screen() { ASSERT_TRUE(lxtest::OpenLoopScreen()); }

void KeyboardTest::run(const std::string &initial, const std::function<void()> &script,
                       int maxlen) {
    if (!lxstate.core.opened)
        open_screen();
    session.initial = initial;
    session.script = script;
    session.maxlen = maxlen;
    // Covers the loop until the INIT handler sets its shorter limit.
    offscreen_close_at(offscreen_now_ms() + 600000);
    LorvexMain(test_handler);
}

void KeyboardTest::presses(std::initializer_list<int> vks) {
    for (int vk : vks)
        press(vk);
}

} // namespace kbdtest
