// lorvex_timers.cpp: one-shot hard and weak timers keyed by their function,
// the key-repeat timing, and the loop's pointer timers.
#include "lx_internal.h"

#include "hw.h"

#include <stdlib.h>
#include <string.h>

extern "C" {

void lx_settimer(const char *name, TimerFunction fn, int ms, int weak) {
    if (!fn)
        return;
    if (!lxstate.timers) {
        // Timers started before the screen opened still get a table.
        lxstate.timers = (TimerSlot *)lx_malloc(sizeof(TimerSlot) * LX_TIMER_START);
        memset(lxstate.timers, 0, sizeof(TimerSlot) * LX_TIMER_START);
        lxstate.timer_count = LX_TIMER_START;
    }
    TimerSlot *slot = NULL;
    for (int i = 0; i < lxstate.timer_count; i++) {
        TimerSlot *s = &lxstate.timers[i];
        if (s->function == fn) {
            slot = s;
            break;
        }
        if (!slot && !s->function)
            slot = s;
    }
    if (!slot) {
        int old = lxstate.timer_count;
        int grown = old + LX_TIMER_GROWTH;
        lxstate.timers = (TimerSlot *)lx_realloc(lxstate.timers, sizeof(TimerSlot) * grown);
        memset(lxstate.timers + old, 0, sizeof(TimerSlot) * LX_TIMER_GROWTH);
        lxstate.timer_count = grown;
        slot = &lxstate.timers[old];
    }
    // The name is a diagnostic label of at most 16 bytes, not always ended.
    memset(slot->name, 0, sizeof slot->name);
    if (name)
        memcpy(slot->name, name, strnlen(name, sizeof slot->name));
    slot->function = fn;
    slot->due = hw_timeinms() + (int64_t)ms;
    slot->weak = weak;
}

void SetHardTimer(const char *name, TimerFunction fn, int ms) { lx_settimer(name, fn, ms, 0); }

void SetWeakTimer(const char *name, TimerFunction fn, int ms) { lx_settimer(name, fn, ms, 1); }

void ClearTimer(TimerFunction fn) {
    if (!fn)
        return;
    for (int i = 0; i < lxstate.timer_count; i++) {
        if (lxstate.timers[i].function == fn) {
            lxstate.timers[i].function = NULL;
            lxstate.timers[i].due = 0;
            return;
        }
    }
}

void SetKeyboardRate(int delay, int interval) {
    lxstate.repeat_delay = delay;
    lxstate.repeat_interval = interval;
}

int lx_fire_timers(void) {
    int hard = 0;
    int64_t now = hw_timeinms();
    // A callback may start timers and grow the table: size and address are
    // read again at every step.
    for (int i = 0; i < lxstate.timer_count; i++) {
        TimerSlot *s = &lxstate.timers[i];
        if (!s->function || s->due > now + 1)
            continue;
        TimerFunction fn = s->function;
        int weak = s->weak;
        s->function = NULL;
        s->due = 0;
        fn();
        if (!weak)
            hard = 1;
    }
    return hard;
}

// The earliest due time of the armed timers, the weak ones too when asked; 0
// for none.
static int64_t next_due(bool weak_too) {
    int64_t best = 0;
    for (int i = 0; i < lxstate.timer_count; i++) {
        const TimerSlot *s = &lxstate.timers[i];
        if (s->function && s->due != 0 && (weak_too || !s->weak) && (best == 0 || s->due < best))
            best = s->due;
    }
    return best;
}

int64_t lx_next_hard_timer(void) { return next_due(false); }

int64_t lx_next_timer(void) { return next_due(true); }

void lx_key_timer(void) {
    if (!hw_keystate(lxstate.lastkey))
        return; // released: the chain ends
    lxstate.repeats++;
    if (lxstate.handler)
        lx_enqueue(lxstate.handler, EVT_KEYREPEAT, transform_key(lxstate.lastkey), lxstate.repeats);
    SetWeakTimer("KEY_TIMER", lx_key_timer, lxstate.repeat_interval);
}

void lx_tsl_timer(void) {
    if (lxstate.handler)
        lx_enqueue(lxstate.handler, EVT_POINTERHELD, lxstate.pointer_x, lxstate.pointer_y);
}

void lx_tsh_timer(void) {
    if (lxstate.handler)
        lx_enqueue(lxstate.handler, EVT_POINTERPAUSE, lxstate.pointer_x, lxstate.pointer_y);
}

void lx_timers_reset(void) {
    free(lxstate.timers);
    lxstate.timers = NULL;
    lxstate.timer_count = 0;
}

} // extern "C"
