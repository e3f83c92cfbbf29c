// timer_test.cpp: timers keyed by function, the firing walk, growth of the
// table, hard and weak kinds.
#include "lx_test.h"

#include <string>

namespace {

// Time moves here only when a test advances the emulated clock, and timers fire only when it calls
// lx_fire_timers, so each firing pass can be checked by itself.
class TimerTest : public lxtest::ScreenTest {};

// Timer functions take no argument, so they report through globals. A test has to zero the
// counters it reads, as they keep their values from one test to the next.
int calls_f, calls_g, calls_self;
void fn_f(void) { calls_f++; }
void fn_g(void) { calls_g++; }
void restart_self(void) {
    calls_self++;
    SetHardTimer("self", restart_self, 0);
}
void start_g_from_f(void) {
    calls_f++;
    SetWeakTimer("g", fn_g, 0);
}

// Seventeen timer functions with distinct bodies (so none can be merged).
int ticks[17];
template <int N> void tick(void) { ticks[N]++; }
// Seventeen is one more than the 16 slots the table starts with, just enough to make it grow.
void (*const distinct[17])(void) = {
    tick<0>, tick<1>,  tick<2>,  tick<3>,  tick<4>,  tick<5>,  tick<6>,  tick<7>,  tick<8>,
    tick<9>, tick<10>, tick<11>, tick<12>, tick<13>, tick<14>, tick<15>, tick<16>,
};

// The order matters: restarting itself first takes back the slot just freed, which forces g into a
// later one. The 60 s delay keeps f from firing again during the test.
void restart_then_start_g(void) {
    calls_f++;
    SetHardTimer("f", restart_then_start_g, 60000);
    SetWeakTimer("g", fn_g, 0);
}

// The result points at the slot itself, not at a copy, so it has to be read before the timer fires
// or is replaced.
const TimerSlot *find_slot(TimerFunction fn) {
    for (int i = 0; i < lxstate.core.timer_count; i++)
        if (lxstate.core.timers[i].function == fn)
            return &lxstate.core.timers[i];
    return nullptr;
}

// A free slot is one whose function is null; timer_count covers free and used slots alike.
int pending(void) {
    int n = 0;
    for (int i = 0; i < lxstate.core.timer_count; i++)
        n += lxstate.core.timers[i].function != nullptr;
    return n;
}

TEST_F(TimerTest, StartingTheSameFunctionMovesTheTimer) {
    calls_f = 0;
    int64_t now = offscreen_now_ms();
    SetHardTimer("A", fn_f, 500);
    // The second start replaces name, due time and kind together, so the timer is weak and due at
    // 100, not 500.
    SetWeakTimer("B", fn_f, 100);
    EXPECT_EQ(pending(), 1);
    const TimerSlot *s = find_slot(fn_f);
    ASSERT_NE(s, nullptr);
    // The name may fill its field without a closing zero, so its length is bounded by the field's
    // size.
    EXPECT_EQ(std::string(s->name, strnlen(s->name, sizeof s->name)), "B");
    EXPECT_EQ(s->due, now + 100);
    EXPECT_EQ(s->weak, 1);
    // At 98 ms the timer still has 2 ms to go and stays; one more leaves 1 ms, which already
    // counts as due.
    offscreen_advance_ms(98);
    lx_fire_timers();
    EXPECT_EQ(calls_f, 0);
    offscreen_advance_ms(1); // due within the next millisecond
    lx_fire_timers();
    EXPECT_EQ(calls_f, 1);
    EXPECT_EQ(pending(), 0);
}

TEST_F(TimerTest, ClearTimerTakesTheFunction) {
    calls_f = 0;
    ClearTimer(fn_f); // none: nothing happens
    SetHardTimer("f", fn_f, 0);
    SetHardTimer("g", fn_g, 0);
    ClearTimer(fn_f);
    EXPECT_EQ(find_slot(fn_f), nullptr);
    EXPECT_NE(find_slot(fn_g), nullptr);
    lx_fire_timers();
    EXPECT_EQ(calls_f, 0);
}

TEST_F(TimerTest, SelfRestartFiresInTheNextPassOnly) {
    calls_self = 0;
    SetHardTimer("self", restart_self, 0);
    lx_fire_timers();
    EXPECT_EQ(calls_self, 1);
    lx_fire_timers();
    EXPECT_EQ(calls_self, 2);
    // This function starts itself again at each firing and would otherwise stay pending.
    ClearTimer(restart_self);
}

TEST_F(TimerTest, TimersStartedIntoLaterSlotsFireInTheSamePass) {
    // f's slot is freed before its call: what f starts lands there and waits.
    calls_f = calls_g = 0;
    SetHardTimer("f", start_g_from_f, 0);
    lx_fire_timers();
    EXPECT_EQ(calls_f, 1);
    EXPECT_EQ(calls_g, 0);
    lx_fire_timers();
    EXPECT_EQ(calls_g, 1);

    // Once f has taken its slot back, g lands later and fires in this pass,
    // also when it needs a new slot of a grown table.
    for (int fill : {0, 15}) {
        SCOPED_TRACE(fill);
        calls_f = calls_g = 0;
        for (int i = 0; i < fill; i++)
            SetHardTimer("fill", distinct[i], 60000);
        // With 15 fillers f takes the last of the 16 slots, so g needs a seventeenth and the table
        // grows to 24 in the middle of the pass. The walk has to notice the new size for g to be
        // called.
        SetHardTimer("f", restart_then_start_g, 0);
        lx_fire_timers();
        EXPECT_EQ(calls_f, 1);
        EXPECT_EQ(calls_g, 1);
        EXPECT_EQ(lxstate.core.timer_count, fill ? 24 : 16);
        for (int i = 0; i < fill; i++)
            ClearTimer(distinct[i]);
        ClearTimer(restart_then_start_g);
    }
}

TEST_F(TimerTest, TheTableGrowsByEight) {
    EXPECT_EQ(lxstate.core.timer_count, 16);
    int before = pending();
    // Each start uses a function not yet in the table, since repeating one would move its timer
    // instead of taking a slot. From an empty table this uses functions 0 to 15, and the loop
    // below adds number 16.
    for (int i = 0; pending() < 16; i++)
        SetHardTimer("fill", distinct[i], 1000);
    EXPECT_EQ(lxstate.core.timer_count, 16);
    for (int i = 16 - before; i < 17; i++)
        SetHardTimer("more", distinct[i], 1000);
    EXPECT_EQ(lxstate.core.timer_count, 24);
    EXPECT_EQ(pending(), 17);
}

TEST_F(TimerTest, OnlyHardTimersCountForSleepAndActivity) {
    int64_t now = offscreen_now_ms();
    SetWeakTimer("w", fn_f, 10);
    EXPECT_EQ(lx_next_hard_timer(), 0);
    SetHardTimer("h2", fn_g, 300);
    SetHardTimer("h1", restart_self, 200);
    // The earliest due time wins, not the first one started; the weak timer due at 10 is ignored.
    EXPECT_EQ(lx_next_hard_timer(), now + 200);
    // Left in place, it would be due at 200 and fire along with g, and the last check is meant for
    // g alone.
    ClearTimer(restart_self);
    offscreen_advance_ms(20);
    EXPECT_EQ(lx_fire_timers(), 0) << "a weak timer fired";
    offscreen_advance_ms(300);
    EXPECT_EQ(lx_fire_timers(), 1) << "a hard timer fired";
}

TEST_F(TimerTest, KeyboardRateIsStoredUnchecked) {
    SetKeyboardRate(5, -1);
    EXPECT_EQ(lxstate.core.repeat_delay, 5);
    EXPECT_EQ(lxstate.core.repeat_interval, -1);
    struct Case {
        int delay, interval;
        int want_delay, want_interval;
    };
    // One value out of range replaces both: a delay of 99 discards the good interval of 300 as
    // well, giving 1000 and 500. SetKeyboardRate above stores even -1 as it is.
    const Case cases[] = {{300, 100, 300, 100}, {99, 300, 1000, 500}, {300, 50, 1000, 500}};
    for (const Case &c : cases) {
        lx_restoreeventhandler(nullptr, c.delay, c.interval);
        EXPECT_EQ(lxstate.core.repeat_delay, c.want_delay) << c.delay << "," << c.interval;
        EXPECT_EQ(lxstate.core.repeat_interval, c.want_interval) << c.delay << "," << c.interval;
    }
}

} // namespace
