// loop_support.cpp: the recording handlers and the loop fixture.
#include "loop_support.h"

#include <sstream>

namespace looptest {

// Shared by both handlers and the fixture. They outlive a single test, so SetUp and restart clear
// them.
std::vector<Event> events;
std::function<int(int, int, int, int)> react;

static int64_t start_ms;

// The event is stored before react runs, so react finds it already in the list. Without a react
// the handler returns 0.
static int record(int who, int type, int par1, int par2) {
    events.push_back(Event{who, type, par1, par2, offscreen_now_ms() - start_ms});
    return react ? react(who, type, par1, par2) : 0;
}

int main_handler(int type, int par1, int par2) { return record(1, type, par1, par2); }
int second_handler(int type, int par1, int par2) { return record(2, type, par1, par2); }

void LoopTest::SetUp() {
    RuntimeTest::SetUp();
    events.clear();
    react = nullptr;
    t0 = start_ms = offscreen_now_ms();
}

// Dropping react here keeps a function that refers to a finished test's variables from being
// called later.
void LoopTest::TearDown() {
    react = nullptr;
    offscreen_close_at(0);
    RuntimeTest::TearDown();
}

void LoopTest::restart() {
    lxtest::RestartRuntime();
    events.clear();
    react = nullptr;
    t0 = start_ms = offscreen_now_ms();
}

void LoopTest::config(const std::string &lines) {
    root().write("/mnt/ext1/system/config/global.cfg", lines);
}

void LoopTest::open() { ASSERT_TRUE(lxtest::OpenLoopScreen(false, true)); }

void LoopTest::run(int64_t guard_ms) {
    if (!lxstate.core.opened)
        open();
    offscreen_close_at(at(guard_ms));
    LorvexMain(main_handler);
}

std::vector<Event> LoopTest::of_type(int type) const { return of_types({type}); }

// Keeps the order of arrival; a type listed twice would give its events twice.
std::vector<Event> LoopTest::of_types(std::initializer_list<int> types) const {
    std::vector<Event> out;
    for (const Event &e : events)
        for (int t : types)
            if (e.type == t)
                out.push_back(e);
    return out;
}

std::string describe(const std::vector<Event> &list, bool with_who) {
    std::ostringstream out;
    for (size_t i = 0; i < list.size(); i++) {
        const Event &e = list[i];
        if (i)
            out << " ";
        if (with_who)
            out << e.who << ":";
        out << lx_evttype(e.type);
        // These four are written by name alone, the others with their parameters, as in
        // "NAME(1,2)".
        if (e.type != EVT_INIT && e.type != EVT_EXIT && e.type != EVT_SHOW && e.type != EVT_HIDE)
            out << "(" << e.par1 << "," << e.par2 << ")";
    }
    return out.str();
}

} // namespace looptest
