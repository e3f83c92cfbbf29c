// loop_test.cpp: the event loop's delivery order, queue limits, key repeat,
// pointer timers, key lock, default key actions and device-state watchers.
#include "loop_support.h"
#include "message_watch.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace looptest;

namespace {

TEST_F(LoopTest, InitThenShowThenHideAndExit) {
    react = [](int, int type, int, int) {
        if (type == EVT_SHOW)
            CloseApp();
        return 0;
    };
    run();
    EXPECT_EQ(describe(events), "INIT SHOW HIDE EXIT");
    EXPECT_EQ(lxstate.core.init_sent, 0);
}

// Closing during INIT drops the SHOW but not the HIDE, so a handler can be told to hide without
// ever having been shown.
TEST_F(LoopTest, CloseAppDuringInitGivesNoShow) {
    react = [](int, int type, int, int) {
        if (type == EVT_INIT)
            CloseApp();
        return 0;
    };
    run();
    EXPECT_EQ(describe(events), "INIT HIDE EXIT");
}

TEST_F(LoopTest, SetEventHandlerQueuesHideThenShow) {
    // Equal sizes before and after the call show that SetEventHandler only queues: a direct call
    // of second_handler would have added an event in between.
    size_t seen_at_call = 0, seen_after_call = 0;
    react = [&](int who, int type, int, int) {
        if (who == 1 && type == EVT_SHOW) {
            seen_at_call = events.size();
            EXPECT_EQ(SetEventHandler(second_handler), main_handler);
            seen_after_call = events.size();
        }
        if (who == 2 && type == EVT_SHOW)
            CloseApp();
        return 0;
    };
    run();
    EXPECT_EQ(seen_at_call, seen_after_call) << "nothing is delivered inside the call";
    // EXIT still goes to the handler the loop was started with, although the second one has taken
    // over SHOW and HIDE and stays the current handler afterwards.
    EXPECT_EQ(describe(events, true), "1:INIT 1:SHOW 1:HIDE 2:SHOW 2:HIDE 1:EXIT");
    EXPECT_EQ(GetEventHandler(), second_handler);
}

TEST_F(LoopTest, TheLoopCanRunAgainAfterAReset) {
    react = [](int, int type, int, int) {
        if (type == EVT_SHOW)
            CloseApp();
        return 0;
    };
    run();
    lx_reset_runtime();
    // The reset covers the runtime, not the test's record; without the clear, the first run's four
    // events would precede the second run's.
    events.clear();
    run();
    EXPECT_EQ(describe(events), "INIT SHOW HIDE EXIT");
}

TEST_F(LoopTest, QueuedParametersKeepSixteenBits) {
    react = [](int who, int type, int, int) {
        // Parameters come back as unsigned 16-bit values: 70000 - 65536 = 4464, and -1 becomes
        // 65535. Type 100 has no name, so describe prints it in hex as 0064.
        if (type == EVT_SHOW)
            SendEvent(main_handler, 100, 70000, -1);
        if (type == 100)
            CloseApp();
        (void)who;
        return 0;
    };
    run();
    EXPECT_EQ(describe(of_type(100)), "0064(4464,65535)");
}

// Sends seven events more than the queue takes. Those with par1 0 to 62 arrive and 63 to 69 are
// lost, so a full queue refuses the newest event and does not overwrite the oldest.
void queue_seventy(void) {
    for (int i = 0; i < 70; i++)
        SendEvent(main_handler, 200, i, 0);
}

TEST_F(LoopTest, AtMostSixtyThreeEventsWait) {
    // A timer queues into an empty queue (no event is being delivered).
    react = [](int, int type, int, int) {
        if (type == EVT_SHOW)
            SetHardTimer("burst", queue_seventy, 0);
        return 0;
    };
    run(2000);
    std::vector<Event> burst = of_type(200);
    ASSERT_EQ(burst.size(), 63u);
    for (int i = 0; i < 63; i++)
        EXPECT_EQ(burst[i].par1, i);
}

// What EventsWaiting said in a timer with one event queued, and in the
// handler of that event, the only one.
int waiting_in_timer = -1, waiting_in_handler = -1;

void queue_one_and_ask(void) {
    SendEvent(main_handler, 300, 0, 0);
    waiting_in_timer = EventsWaiting();
}

TEST_F(LoopTest, EventsWaitingCountsTheQueueOutsideDeliveryAndBeyondTheCurrentEvent) {
    // Both start at -1 so that a probe that never ran cannot pass for a count, above all in the
    // handler, where 0 is the expected answer.
    waiting_in_timer = waiting_in_handler = -1;
    react = [](int, int type, int, int) {
        if (type == EVT_SHOW)
            SetHardTimer("ask", queue_one_and_ask, 0);
        if (type == 300) {
            waiting_in_handler = EventsWaiting();
            CloseApp();
        }
        return 0;
    };
    run(2000);
    EXPECT_EQ(waiting_in_timer, 1);
    EXPECT_EQ(waiting_in_handler, 0);
}

// The first repeat comes 1000 ms after the press and the next ones every 500 ms, so a key held for
// 2300 ms repeats at 1000, 1500 and 2000. Each repeat carries its number in par2, and the final
// KEYUP carries how many there were, 0 for a short press.
TEST_F(LoopTest, KeyRepeatCountsAndFinalKeyUp) {
    struct Case {
        int hold_ms;
        std::vector<int64_t> repeats_at; // ms after the press
    };
    const Case cases[] = {
        {100, {}},
        {1200, {1000}},
        {2300, {1000, 1500, 2000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("held " + std::to_string(c.hold_ms) + " ms");
        // Input is scheduled after this, since the device that would deliver it is replaced here.
        restart();
        react = [](int, int type, int, int) {
            if (type == EVT_KEYUP)
                CloseApp();
            return 0;
        };
        offscreen_key_at(at(100), VK_ENTER, 1);
        offscreen_key_at(at(100 + c.hold_ms), VK_ENTER, 0);
        run();
        std::vector<Event> keys = of_types({EVT_KEYPRESS, EVT_KEYREPEAT, EVT_KEYUP});
        // Two more than the repeats, for the press and the release. This has to be an ASSERT: the
        // loop below indexes keys[i + 1], and front and back need a list that is not empty.
        ASSERT_EQ(keys.size(), c.repeats_at.size() + 2) << describe(keys);
        EXPECT_EQ(keys.front().type, EVT_KEYPRESS);
        EXPECT_EQ(keys.front().par1, KC_OK);
        for (size_t i = 0; i < c.repeats_at.size(); i++) {
            const Event &r = keys[i + 1];
            EXPECT_EQ(r.type, EVT_KEYREPEAT);
            EXPECT_EQ(r.par1, KC_OK);
            EXPECT_EQ(r.par2, int(i + 1));
            // Timers due within the next millisecond fire (so each repeat may
            // come a millisecond early), and weak ones may wait out one short
            // idle wait of the device.
            EXPECT_NEAR(double(r.at), double(100 + c.repeats_at[i]), 5.0);
        }
        EXPECT_EQ(keys.back().type, EVT_KEYUP);
        EXPECT_EQ(keys.back().par1, KC_OK);
        EXPECT_EQ(keys.back().par2, int(c.repeats_at.size()));
    }
}

// The key is held long enough for three repeats, at about 1100, 1600 and 2100 ms. Once the press
// has changed the handler, neither handler gets a repeat or the KEYUP, so the new one never sees
// the end of a press it did not receive. Nothing calls CloseApp, so the guard ends the run at 3000
// ms.
TEST_F(LoopTest, HeldKeyDoesNotFollowAHandlerChange) {
    react = [](int who, int type, int, int) {
        if (who == 1 && type == EVT_KEYPRESS)
            SetEventHandler(second_handler);
        return 0;
    };
    offscreen_key_at(at(100), VK_UP, 1);
    offscreen_key_at(at(2400), VK_UP, 0);
    run(3000);
    std::vector<Event> keys = of_types({EVT_KEYPRESS, EVT_KEYREPEAT, EVT_KEYUP});
    EXPECT_EQ(describe(keys, true), "1:KEYPRESS(17,0)");
    EXPECT_EQ(describe(events, true), "1:INIT 1:SHOW 1:KEYPRESS(17,0) 1:HIDE 2:SHOW 2:HIDE 1:EXIT");
}

TEST_F(LoopTest, KeysAreRotatedWithTheScreen) {
    react = [](int, int type, int, int) {
        if (type == EVT_KEYUP)
            CloseApp();
        return 0;
    };
    // Opened here and not left to run(), because opening sets the orientation from the settings
    // and SetOrientation has to come after that. The same VK_UP that gives 17 upright gives 19 in
    // orientation 1.
    open();
    SetOrientation(1);
    offscreen_key_at(at(100), VK_UP, 1);
    offscreen_key_at(at(200), VK_UP, 0);
    run();
    EXPECT_EQ(describe(of_types({EVT_KEYPRESS, EVT_KEYUP})), "KEYPRESS(19,0) KEYUP(19,0)");
}

// Type 0022 is the held event, 700 ms after the press, and 0023 the pause, 200 ms after the last
// move. A move of 3 px keeps the held timer running from the press, so it still fires at 800; a
// move of 4 px cancels it. A pointer that never moved gets no pause.
TEST_F(LoopTest, PointerHeldAndPointerPause) {
    struct Case {
        const char *what;
        int move_dx; // 0: no move
        const char *expected;
    };
    const Case cases[] = {
        {"held still", 0, "POINTERDOWN(100,200)@100 0022(100,200)@800 POINTERUP(100,200)@1000"},
        {"moved 3 px", 3,
         "POINTERDOWN(100,200)@100 POINTERMOVE(103,200)@300 0023(103,200)@500 "
         "0022(103,200)@800 POINTERUP(103,200)@1000"},
        {"moved 4 px", 4,
         "POINTERDOWN(100,200)@100 POINTERMOVE(104,200)@300 0023(104,200)@500 "
         "POINTERUP(104,200)@1000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        react = [](int, int type, int, int) {
            if (type == EVT_POINTERUP)
                CloseApp();
            return 0;
        };
        offscreen_pointer_at(at(100), WM_LBUTTON_DOWN, 100, 200);
        if (c.move_dx)
            offscreen_pointer_at(at(300), WM_MOUSE_MOVE, 100 + c.move_dx, 200);
        offscreen_pointer_at(at(1000), WM_LBUTTON_UP, 100 + c.move_dx, 200);
        run();
        std::string got;
        for (const Event &e : of_types({EVT_POINTERDOWN, EVT_POINTERMOVE, EVT_POINTERUP,
                                        EVT_POINTERHELD, EVT_POINTERPAUSE})) {
            if (!got.empty())
                got += " ";
            // To the nearest 10 ms: timers fire up to 1 ms early.
            got += describe({e}) + "@" + std::to_string((e.at + 5) / 10 * 10);
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(LoopTest, PointerIsCalibratedRotatedAndRangeChecked) {
    struct Case {
        int orientation;
        int offset_x; // c0, in pixels
        int raw;
        int px, py;
        const char *expected; // "" when the point is dropped
    };
    const Case cases[] = {
        {0, 0, 0, 100, 200, "POINTERDOWN(100,200)"},    {1, 0, 0, 100, 200, "POINTERDOWN(200,499)"},
        {2, 0, 0, 100, 200, "POINTERDOWN(599,100)"},    {3, 0, 0, 100, 200, "POINTERDOWN(499,599)"},
        {0, 10, 0, 100, 200, "POINTERDOWN(110,200)"},   {0, -200, 0, 100, 200, ""},
        {0, -200, 1, 100, 200, "POINTERDOWN(100,200)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation) + " offset " +
                     std::to_string(c.offset_x) + " raw " + std::to_string(c.raw));
        restart();
        open();
        SetOrientation(c.orientation);
        lxstate.touch.calibration.c[0] = c.offset_x * 10000;
        lxstate.touch.calibration.raw = c.raw;
        offscreen_pointer_at(at(100), WM_LBUTTON_DOWN, c.px, c.py);
        run(300);
        EXPECT_EQ(describe(of_type(EVT_POINTERDOWN)), c.expected);
    }
}

TEST_F(LoopTest, KeyLockSwallowsInputUntilThePowerKey) {
    react = [](int, int type, int, int) {
        if (type == EVT_KEYUP)
            CloseApp();
        return 0;
    };
    open();
    lxstate.core.keylocked = 1;
    offscreen_key_at(at(100), VK_ENTER, 1);
    offscreen_key_at(at(150), VK_ENTER, 0);
    offscreen_pointer_at(at(200), WM_LBUTTON_DOWN, 10, 10);
    offscreen_pointer_at(at(250), WM_LBUTTON_UP, 10, 10);
    offscreen_key_at(at(300), VK_ESCAPE, 1); // ends the lock, not delivered
    offscreen_key_at(at(350), VK_ESCAPE, 0); // pressed was cleared: not delivered
    offscreen_key_at(at(500), VK_ENTER, 1);
    offscreen_key_at(at(550), VK_ENTER, 0);
    run();
    EXPECT_EQ(lxstate.core.keylocked, 0);
    EXPECT_EQ(describe(of_types({EVT_KEYPRESS, EVT_KEYUP, EVT_POINTERDOWN, EVT_POINTERUP})),
              "KEYPRESS(10,0) KEYUP(10,0)");
    EXPECT_GE(of_type(EVT_KEYPRESS).front().at, 500);
    // Unlocking redraws the panel with a full update.
    bool full = false;
    for (int i = 0; i < offscreen_update_count(); i++)
        full |= offscreen_update(i).kind == WINSYS_UPDATE_FULL &&
                offscreen_update(i).at_ms >= at(300) && offscreen_update(i).at_ms < at(500);
    EXPECT_TRUE(full);
}

TEST_F(LoopTest, KeysLockAfterTheConfiguredIdleTime) {
    config("keylock=1\n");
    open();
    run(300000 + 100);
    EXPECT_EQ(lxstate.core.keylock_ms, 300000);
    EXPECT_EQ(lxstate.core.keylocked, 1);
    // The lock shows itself with a soft update of the whole screen.
    bool soft = false;
    for (int i = 0; i < offscreen_update_count(); i++) {
        UpdateRecord u = offscreen_update(i);
        soft |= u.kind == WINSYS_UPDATE_PARTIAL && u.w == 600 && u.h == 800 &&
                u.at_ms >= at(300000) - 1;
    }
    EXPECT_TRUE(soft);
}

TEST_F(LoopTest, PowerKeyShortPressLocksWhenConfigured) {
    config("key.power=@KA_lock\n");
    open();
    offscreen_key_at(at(100), VK_ESCAPE, 1);
    offscreen_key_at(at(200), VK_ESCAPE, 0);
    offscreen_key_at(at(400), VK_ENTER, 1);
    run(1000);
    EXPECT_EQ(lxstate.core.shortpower, 1);
    EXPECT_EQ(lxstate.core.keylocked, 1);
    EXPECT_EQ(describe(of_types({EVT_KEYPRESS, EVT_KEYUP})), "KEYPRESS(1,0) KEYUP(1,0)");
}

// A press and each repeat change the volume by 3 unless the handler returned non-zero for that
// event. Held for 1200 ms, the key gives a press and one repeat: 18 + 3 + 3 = 24. Starting from 18
// keeps the results clear of the limits, where clamping could hide a wrong step.
TEST_F(LoopTest, VolumeKeysActUnlessTheHandlerTookThem) {
    struct Case {
        int vk;
        int hold_ms;
        int handled;
        int volume;
    };
    const Case cases[] = {
        {VK_ADD, 100, 0, 21},      // press: +3
        {VK_ADD, 1200, 0, 24},     // press and one repeat
        {VK_ADD, 100, 1, 18},      // the application handled it
        {VK_SUBTRACT, 100, 0, 15}, // press: -3
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("vk " + std::to_string(c.vk) + " held " + std::to_string(c.hold_ms));
        restart();
        int handled = c.handled;
        react = [handled](int, int type, int, int) {
            if (type == EVT_KEYUP)
                CloseApp();
            return type == EVT_KEYPRESS || type == EVT_KEYREPEAT ? handled : 0;
        };
        open();
        SetVolume(18);
        offscreen_key_at(at(100), c.vk, 1);
        offscreen_key_at(at(100 + c.hold_ms), c.vk, 0);
        run();
        EXPECT_EQ(GetVolume(), c.volume);
    }
}

TEST_F(LoopTest, GSensorPositionIsReportedAfterFourEqualReadings) {
    react = [](int, int type, int, int) {
        if (type == EVT_ORIENTATION)
            CloseApp();
        return 0;
    };
    open();
    ASSERT_EQ(lxstate.core.gsensor_mode, 1); // no "orientation" setting
    offscreen_command_at(at(100), 502);      // "Landscape 90": position 1
    run(5000);
    std::vector<Event> o = of_type(EVT_ORIENTATION);
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0].par1, 1);
    // Read at four polls 250 ms apart, the first after the change.
    EXPECT_GE(o[0].at, 100 + 750);
    EXPECT_LE(o[0].at, 100 + 1000 + 10);
    EXPECT_EQ(GetOrientation(), 0) << "the loop never rotates the screen itself";
}

// Each step waits for the report of the one before: SHOW sets the state, the state event starts
// track 3, and the track event closes. If a report is missing, the guard ends the run after 1 s
// and the comparison fails.
TEST_F(LoopTest, PlayerStateAndTrackChangesAreReported) {
    react = [](int, int type, int par1, int) {
        if (type == EVT_SHOW)
            SetPlayerState(2);
        if (type == EVT_PLAYERSTATE && par1 == 2)
            PlayTrack(3);
        if (type == EVT_PLAYERTRACK)
            CloseApp();
        return 0;
    };
    run(1000);
    EXPECT_EQ(describe(of_types({EVT_PLAYERSTATE, EVT_PLAYERTRACK})), "0051(2,0) 0052(3,0)");
}

TEST_F(LoopTest, LowBatteryWarnsAtMostEveryTenMinutes) {
    struct Case {
        int level_command; // "Level n" of the emulator's menu
        int warnings;
    };
    const Case cases[] = {{200, 2}, {201, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.level_command));
        restart();
        lxtest::watch_messages();
        open();
        int type, par1, par2;
        offscreen_command_at(at(0), c.level_command);
        // Takes the command from the device before the loop starts, so the battery level is
        // already in force when the loop first looks at it.
        hw_nextevent(&type, &par1, &par2);
        // Three seconds beyond the ten minutes leave room for the second warning to appear and
        // stay up for its full 2 s.
        run(600000 + 3000);
        // Each warning is a message shown for its whole 2 s.
        EXPECT_EQ(lxtest::messages_shown().size(), size_t(c.warnings));
        EXPECT_EQ(lxtest::message_steps(), 40 * c.warnings);
    }
}

// Codes without a name come out as four hex digits, so 34 gives 0022 and 81 gives 0051, the form
// used in the expectations above. Code 20 lies just below the first named one.
TEST_F(LoopTest, EventNames) {
    struct Case {
        int code;
        const char *name;
    };
    const Case cases[] = {
        {21, "INIT"}, {22, "EXIT"}, {25, "KEYPRESS"}, {27, "KEYDOWN"}, {32, "ORIENTATION"},
        {34, "0022"}, {81, "0051"}, {0, "0000"},      {20, "0014"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(lx_evttype(c.code), c.name) << c.code;
}

} // namespace

namespace watchtest {

// Timer and watch callbacks are plain functions with no context argument, so they report through
// these variables; the test clears the results before it starts.
int pipe_fds[2];
int64_t weak_fired_at, read_at;
std::string got;
int calls;

void weak_timer() { weak_fired_at = offscreen_now_ms(); }

void on_readable(int fd, int ready) {
    calls++;
    EXPECT_EQ(ready, WATCH_READ);
    char buf[16];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
        got.append(buf, size_t(n));
        read_at = offscreen_now_ms();
    } else {
        // A pipe whose writers are gone stays readable, so without this the callback would be
        // called again and again and the loop would never be idle.
        UnwatchDescriptor(fd); // the end of the pipe
    }
}

} // namespace watchtest

TEST_F(LoopTest, IdleLoopWakesForWeakTimersAndWatchedDescriptorsOnly) {
    using namespace watchtest;
    ASSERT_EQ(pipe(pipe_fds), 0);
    weak_fired_at = read_at = 0;
    got.clear();
    calls = 0;
    // A negative descriptor and a missing callback are both refused with 0; a watch that was
    // accepted returns 1.
    EXPECT_EQ(WatchDescriptor(-1, WATCH_READ, on_readable), 0);
    EXPECT_EQ(WatchDescriptor(pipe_fds[0], WATCH_READ, nullptr), 0);
    react = [&](int, int type, int, int) {
        if (type == EVT_INIT) {
            EXPECT_EQ(WatchDescriptor(pipe_fds[0], WATCH_READ, on_readable), 1);
            // Past the wake period, so that the loop is idle when it is due.
            SetWeakTimer("weak", weak_timer, 3000);
            SetHardTimer(
                "end", [] { CloseApp(); }, 20000);
        }
        return 0;
    };
    // The child sleeps in real time, so the offscreen clock must keep pace with it for the times
    // below to mean anything.
    offscreen_follow_real_time(1);
    pid_t writer = fork();
    if (writer == 0) {
        usleep(200000);
        // _exit skips the exit handlers and stream buffers copied from the test process, which
        // would otherwise run or be written twice.
        _exit(write(pipe_fds[1], "hello", 5) == 5 ? 0 : 1);
    }
    // The child must hold the last write end. If this one stayed open, its exit would not end the
    // pipe and the second callback would never come.
    close(pipe_fds[1]);
    int waits_before = offscreen_wait_count();
    run();
    waitpid(writer, nullptr, 0);
    close(pipe_fds[0]);
    EXPECT_EQ(got, "hello");
    EXPECT_GT(read_at - t0, 100);
    EXPECT_LT(read_at - t0, 3000) << "the idle wait did not end for the pipe";
    EXPECT_EQ(calls, 2) << "data, then the end of the pipe";
    EXPECT_GE(weak_fired_at - t0, 3000);
    EXPECT_LE(weak_fired_at - t0, 3050) << "the weak timer waited for something else";
    // 20 s of loop time: the wake period, then a handful of waits.
    EXPECT_LE(offscreen_wait_count() - waits_before, 10);
}

// The guard lies 24 hours ahead, so a loop that went back to its idle wait after CloseApp would
// end hours late on the offscreen clock. The limit of 6000 leaves one second after the timer for
// the closing work.
TEST_F(LoopTest, CloseAppFromAWeakTimerEndsTheLoopWithoutAnIdleWait) {
    react = [&](int, int type, int, int) {
        if (type == EVT_INIT)
            SetWeakTimer(
                "end", [] { CloseApp(); }, 5000);
        return 0;
    };
    run(24 * 3600 * 1000);
    // The hourglass at the end takes its refresh; the idle wait would take hours.
    EXPECT_LT(offscreen_now_ms() - t0, 6000) << "the loop slept after the request to end";
}

namespace awaketest {

int pipe_fds[2];
int passes_at_write;
int64_t written_at, read_at;
std::vector<int64_t> weak_at;

void weak_tick() {
    weak_at.push_back(offscreen_now_ms());
    SetWeakTimer("tick", weak_tick, 250);
}

// Keeps the loop awake for the whole test, as a stream of output would.
void keep_awake() {
    extend_wtime(1500);
    SetHardTimer("awake", keep_awake, 1000);
}

void write_one() {
    written_at = offscreen_now_ms();
    EXPECT_EQ(write(pipe_fds[1], "x", 1), 1);
}

void on_readable(int fd, int) {
    char c;
    if (read(fd, &c, 1) == 1)
        read_at = offscreen_now_ms();
    UnwatchDescriptor(fd);
}

// A real descriptor makes the offscreen wait watch it in real time, so it is
// watched only around the write.
void watch_pipe() { EXPECT_EQ(WatchDescriptor(pipe_fds[0], WATCH_READ, on_readable), 1); }

} // namespace awaketest

TEST_F(LoopTest, AwakeLoopRunsAPassOnlyWhenSomethingIsDue) {
    using namespace awaketest;
    ASSERT_EQ(pipe(pipe_fds), 0);
    weak_at.clear();
    written_at = read_at = 0;
    open();
    ASSERT_TRUE(lx_loop_begin(main_handler));
    int64_t start = offscreen_now_ms();
    keep_awake();
    SetWeakTimer("watch", watch_pipe, 4300);
    SetWeakTimer("tick", weak_tick, 250);
    SetWeakTimer("write", write_one, 4321);
    int passes = 0;
    while (offscreen_now_ms() - start < 10000 && lx_loop_pass())
        passes++;
    RecordProperty("passes", passes);
    EXPECT_GT(lxstate.core.wake_until, offscreen_now_ms()) << "the loop was to stay awake";
    // 10 s awake: 40 weak ticks, 10 hard timers, one descriptor and the
    // events of the start, where a fixed pause made 200,000 passes.
    EXPECT_LT(passes, 150);
    ASSERT_GE(weak_at.size(), 39u);
    for (size_t i = 1; i < weak_at.size(); i++)
        EXPECT_NEAR(weak_at[i] - weak_at[i - 1], 250, 2) << "tick " << i << " was not on time";
    EXPECT_EQ(written_at - start, 4321);
    EXPECT_EQ(read_at, written_at) << "the wait did not end for the ready descriptor";
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    lx_loop_end();
}
