// loop_support.h: a recording pair of event handlers and a fixture that runs
// the whole event loop (LorvexMain) over input scripted ahead on the
// offscreen clock; the screen is opened by the shared loop driver
// (loop_script.h).
#ifndef LOOP_SUPPORT_H
#define LOOP_SUPPORT_H

#include <functional>
#include <string>
#include <vector>

#include "emu_keys.h"
#include "loop_script.h"
#include "lx_test.h"

namespace looptest {

struct Event {
    int who; // 1: main handler, 2: second handler
    int type, par1, par2;
    int64_t at; // ms since the test started
};

// What the handlers see and do: every event is recorded, then react decides
// the handler's result (0 when unset).
extern std::vector<Event> events;
extern std::function<int(int who, int type, int par1, int par2)> react;
int main_handler(int type, int par1, int par2);
int second_handler(int type, int par1, int par2);

class LoopTest : public lxtest::RuntimeTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A fresh runtime, device and clock for the next case of a table.
    void restart();
    // Writes global.cfg lines before the screen opens.
    void config(const std::string &lines);
    // Opens the screen with a pass-through touch calibration.
    void open();
    // Opens if needed and runs LorvexMain(main_handler); a guard closes the
    // window guard_ms after the start.
    void run(int64_t guard_ms = 60000);
    // Absolute offscreen time of ms after the start.
    int64_t at(int64_t ms) const { return t0 + ms; }
    // The recorded events of one type, in order.
    std::vector<Event> of_type(int type) const;
    std::vector<Event> of_types(std::initializer_list<int> types) const;
    int64_t t0 = 0;
};

// "NAME(p1,p2)" for readable expectations; with who when both handlers count.
std::string describe(const std::vector<Event> &list, bool with_who = false);

} // namespace looptest

#endif
