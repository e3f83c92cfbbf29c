// loop_test.cpp: the emulator under the runtime's loop: the menu's "Exit" and
// the close button end it, and an idle loop still fires weak timers on time.
#include <vector>

#include "lx_test.h"

namespace {

std::vector<int> seen;
int64_t fired_at, hidden_at;

int record(int type, int, int) {
    seen.push_back(type);
    if (type == EVT_HIDE)
        hidden_at = hw_timeinms();
    return 0;
}

void weak_timer(void) {
    fired_at = hw_timeinms();
    CloseApp();
}

int start_weak_timer(int type, int, int) {
    if (type == EVT_INIT)
        SetWeakTimer("emu_test", weak_timer, 5000);
    return 0;
}

class LoopTest : public lxtest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        seen.clear();
        fired_at = 0;
        hidden_at = 0;
        start = offscreen_now_ms();
        // Ends a loop that would otherwise run forever.
        offscreen_close_at(start + 600000);
    }
    int64_t start = 0;
};

TEST_F(LoopTest, ExitCommandEndsTheLoop) {
    offscreen_command_at(start + 2000, 901);
    testing::internal::CaptureStderr();
    LorvexMain(record);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[cmd=901]\n"), std::string::npos);
    // The loop ends at the pass that takes the command.
    EXPECT_GE(hidden_at, start + 2000);
    EXPECT_LT(hidden_at, start + 2010);
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], EVT_INIT);
    EXPECT_EQ(seen[1], EVT_SHOW);
    EXPECT_EQ(seen[seen.size() - 2], EVT_HIDE);
    EXPECT_EQ(seen.back(), EVT_EXIT);
}

TEST_F(LoopTest, CloseButtonEndsTheLoop) {
    offscreen_post_at(start + 3000, WinMsg{WM_CLOSE_REQUEST, 0, 0, 0});
    // Keys after the close request are never delivered.
    offscreen_key_at(start + 3000, VK_ENTER, 1);
    LorvexMain(record);
    EXPECT_GE(hidden_at, start + 3000);
    EXPECT_LT(hidden_at, start + 3010);
    for (int type : seen)
        EXPECT_NE(type, EVT_KEYPRESS);
    EXPECT_EQ(seen.back(), EVT_EXIT);
}

TEST_F(LoopTest, IdleLoopFiresWeakTimersWithinAFewMilliseconds) {
    LorvexMain(start_weak_timer);
    ASSERT_NE(fired_at, 0);
    EXPECT_GE(fired_at, start + 4999); // the loop fires timers due within 1 ms
    EXPECT_LE(fired_at, start + 5005);
}

} // namespace
