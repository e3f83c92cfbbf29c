// widget_loop.cpp: the widget tests' loop driver.
#include "widget_loop.h"

namespace widgettest {

namespace {

// Plays keys, pointer input and commands on the offscreen clock and runs the loop one pass at a
// time. Test times count from t0, taken at set-up and again by restart. start stores a callback in
// on_init, which main_handler calls when EVT_INIT arrives; scheduled input takes effect as
// run_until runs its passes.
std::function<void()> on_init;

int main_handler(int type, int, int) {
    if (type == EVT_INIT && on_init)
        on_init();
    return 0;
}

} // namespace

void WidgetLoopTest::SetUp() {
    RuntimeTest::SetUp();
    on_init = nullptr;
    t0 = offscreen_now_ms();
}

void WidgetLoopTest::TearDown() {
    on_init = nullptr;
    RuntimeTest::TearDown();
}

void WidgetLoopTest::restart() {
    lx_reset_runtime();
    offscreen_reset();
    emulator_reset();
    on_init = nullptr;
    // Read after the resets, since at() adds it to each time the next case gives.
    t0 = offscreen_now_ms();
}

void WidgetLoopTest::command(int cmd) {
    offscreen_command_at(offscreen_now_ms(), cmd);
    int type, par1, par2;
    // One poll makes the queued command take effect; the event it returns is dropped.
    hw_nextevent(&type, &par1, &par2);
}

void WidgetLoopTest::config(const std::string &lines) {
    root().write("/mnt/ext1/system/config/global.cfg", lines);
}

void WidgetLoopTest::open() {
    ASSERT_EQ(OpenScreen(), 1);
    lxstate.calibration = TouchCalibration{};
    lxstate.calibration.c[1] = 10000;
    lxstate.calibration.c[5] = 10000;
}

void WidgetLoopTest::start(const std::function<void()> &init) {
    if (!lxstate.opened)
        open();
    on_init = init;
    ASSERT_EQ(lx_loop_begin(main_handler), 1);
}

void WidgetLoopTest::run_until(int64_t ms) {
    // Ends early once a pass returns 0, even if the time is not reached.
    while (offscreen_now_ms() < at(ms) && lx_loop_pass()) {
    }
}

void WidgetLoopTest::key(int64_t ms, int vk, int hold_ms) {
    offscreen_key_at(at(ms), vk, 1);
    offscreen_key_at(at(ms + hold_ms), vk, 0);
}

void WidgetLoopTest::touch(int64_t ms, int x, int y, int hold_ms, int ux, int uy) {
    offscreen_pointer_at(at(ms), WM_LBUTTON_DOWN, x, y);
    offscreen_pointer_at(at(ms + hold_ms), WM_LBUTTON_UP, ux < 0 ? x : ux, uy < 0 ? y : uy);
}

std::vector<UpdateRecord> WidgetLoopTest::updates_from(int64_t ms) const {
    std::vector<UpdateRecord> out;
    for (int i = 0; i < offscreen_update_count(); i++) {
        UpdateRecord u = offscreen_update(i);
        if (u.at_ms >= at(ms))
            out.push_back(u);
    }
    return out;
}

} // namespace widgettest
