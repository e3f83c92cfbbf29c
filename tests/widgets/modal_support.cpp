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
    loop_.end();
    on_app_event = nullptr;
    offscreen_close_at(0);
    RuntimeTest::TearDown();
}

void ModalTest::config(const std::string &lines) {
    root().write("/mnt/ext1/system/config/global.cfg", lines);
}

void ModalTest::start() { ASSERT_TRUE(loop_.begin(app_handler, false, true, 20)); }

void ModalTest::restart(const std::string &config_lines) {
    loop_.end();
    lxtest::RestartRuntime();
    app_events.clear();
    on_app_event = nullptr;
    lxtest::clear_watched_messages();
    config(config_lines);
    start();
}

void ModalTest::run_for(int ms) { loop_.run_for(ms); }

void ModalTest::key(int vk, int hold_ms) {
    loop_.queue_key(vk, hold_ms);
    loop_.run_for(0);
}

void ModalTest::pointer(int kind, int x, int y) {
    loop_.queue_pointer(kind, x, y);
    loop_.run_for(20);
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
    loop_.queue_command(cmd);
    run_for(1);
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
