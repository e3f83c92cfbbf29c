// modal_support.cpp: the modal widgets' loop fixture.
#include "modal_support.h"

#include <sstream>

namespace modaltest {

// The loop is handed a plain static function with no fixture object behind it, so what it records
// is static too and outlives a test; SetUp() and restart() clear both members.
std::vector<AppEvent> ModalTest::app_events;
std::function<void(int, int, int)> ModalTest::on_app_event;

int ModalTest::app_handler(int type, int par1, int par2) {
    // Recorded before the hook runs, so the hook already finds its own event in the list.
    app_events.push_back(AppEvent{type, par1, par2});
    if (on_app_event)
        on_app_event(type, par1, par2);
    return 0;
}

bool ModalTest::app_received(int type, int par1) const {
    for (const AppEvent &e : app_events)
        if (e.type == type && e.par1 == par1)
            return true;
    return false;
}

void ModalTest::SetUp() {
    RuntimeTest::SetUp();
    lxtest::watch_messages();
    // Cleared before start(), whose loop passes already deliver events that tests may look for.
    app_events.clear();
    on_app_event = nullptr;
    start();
}

void ModalTest::TearDown() {
    if (started_)
        lx_loop_end();
    on_app_event = nullptr;
    offscreen_close_at(0);
    RuntimeTest::TearDown();
}

void ModalTest::config(const std::string &lines) {
    root().write("/mnt/ext1/system/config/global.cfg", lines);
}

void ModalTest::start() {
    ASSERT_EQ(OpenScreen(), 1);
    lxstate.calibration = TouchCalibration{};
    lxstate.calibration.c[1] = 10000;
    lxstate.calibration.c[5] = 10000;
    ASSERT_EQ(lx_loop_begin(app_handler), 1);
    started_ = true;
    run_for(20);
}

void ModalTest::restart(const std::string &config_lines) {
    if (started_)
        lx_loop_end();
    // Cleared first, so if an assertion in start() fails, TearDown() does not end the loop a
    // second time.
    started_ = false;
    lx_reset_runtime();
    offscreen_reset();
    emulator_reset();
    app_events.clear();
    on_app_event = nullptr;
    lxtest::clear_watched_messages();
    config(config_lines);
    start();
}

void ModalTest::run_for(int ms) {
    // The deadline is on the offscreen clock, not real time. A pass that returns 0 ends the run
    // early, and an ms of 0 runs no pass.
    int64_t until = offscreen_now_ms() + ms;
    while (offscreen_now_ms() < until && lx_loop_pass()) {
    }
}

void ModalTest::key(int vk, int hold_ms) {
    int64_t now = offscreen_now_ms();
    // Both edges are scheduled before the loop runs; with the default hold the release comes at 40
    // ms and the run ends at 100.
    offscreen_key_at(now, vk, 1);
    offscreen_key_at(now + hold_ms, vk, 0);
    run_for(hold_ms + 60);
}

void ModalTest::pointer(int kind, int x, int y) {
    offscreen_pointer_at(offscreen_now_ms(), kind, x, y);
    run_for(20);
}

void ModalTest::tap(int x, int y) {
    pointer(WM_LBUTTON_DOWN, x, y);
    pointer(WM_LBUTTON_UP, x, y);
    run_for(40);
}

void ModalTest::send_key(int key) {
    // Goes straight to whichever handler is current, without the device's key queue.
    SendEvent(GetEventHandler(), EVT_KEYPRESS, key, 0);
    run_for(20);
}

void ModalTest::command(int cmd) {
    offscreen_command_at(offscreen_now_ms(), cmd);
    run_for(1);
}

std::vector<unsigned char> ModalTest::frame() {
    Canvas *c = hw_getframebuffer();
    return std::vector<unsigned char>(c->pixels, c->pixels + (size_t)c->scanline * c->height);
}

void ModalTest::draw_pattern() {
    static const int greys[4] = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};
    // The grey index moves by 1 per block across and 3 per block down, so blocks sharing an edge
    // always differ.
    for (int y = 0; y < ScreenHeight(); y += 10)
        for (int x = 0; x < ScreenWidth(); x += 10)
            FillArea(x, y, 10, 10, greys[(x / 10 + y / 10 * 3) % 4]);
}

std::vector<UpdateRecord> ModalTest::updates_from(int from) {
    std::vector<UpdateRecord> out;
    for (int i = from; i < offscreen_update_count(); i++)
        out.push_back(offscreen_update(i));
    return out;
}

UpdateRecord ModalTest::aligned(int x, int y, int w, int h, int bw) {
    UpdateRecord u{};
    u.kind = WINSYS_UPDATE_PARTIAL;
    u.x = x & ~3;
    u.y = y & ~3;
    // The width includes what x lost in rounding down: x 5, w 6 gives x 4, w (1 + 6 + 3) & ~3 = 8.
    u.w = (x - u.x + w + 3) & ~3;
    u.h = (y - u.y + h + 3) & ~3;
    u.bw = bw;
    return u;
}

std::string describe(const UpdateRecord &u) {
    std::ostringstream out;
    out << (u.kind == WINSYS_UPDATE_FULL ? "full " : "") << u.x << "," << u.y << "," << u.w << ","
        << u.h << (u.bw ? " bw" : "");
    return out.str();
}

std::string describe(const std::vector<UpdateRecord> &list) {
    std::string out;
    // An empty list gives an empty string.
    for (size_t i = 0; i < list.size(); i++)
        out += (i ? "; " : "") + describe(list[i]);
    return out;
}

} // namespace modaltest
