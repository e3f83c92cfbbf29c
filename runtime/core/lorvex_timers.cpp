// lorvex_timers.cpp: one-shot hard and weak timers keyed by their function,
// the key-repeat timing, and the loop's pointer timers.
#include "lx_internal.h"
#include "core/core_internal.h"

#include "hw.h"

#include <stdlib.h>
#include <string.h>

extern "C" {

void lx_settimer(const char *name, TimerFunction fn, int ms, int weak) {
    if (!fn)
        return;
    if (!lxstate.core.timers) {
        // Timers started before the screen opened still get a table.
        lxstate.core.timers = (TimerSlot *)lx_malloc(sizeof(TimerSlot) * LX_TIMER_START);
        memset(lxstate.core.timers, 0, sizeof(TimerSlot) * LX_TIMER_START);
        lxstate.core.timer_count = LX_TIMER_START;
    }
    TimerSlot *slot = NULL;
    for (int i = 0; i < lxstate.core.timer_count; i++) {
        TimerSlot *s = &lxstate.core.timers[i];
        if (s->function == fn) {
            slot = s;
            break;
        }
        if (!slot && !s->function)
            slot = s;
    }
    if (!slot) {
        int old = lxstate.core.timer_count;
        int grown = old + LX_TIMER_GROWTH;
        lxstate.core.timers = (TimerSlot *)lx_realloc(lxstate.core.timers,
                                                      sizeof(TimerSlot) * grown);
        memset(lxstate.core.timers + old, 0, sizeof(TimerSlot) * LX_TIMER_GROWTH);
        lxstate.core.timer_count = grown;
        slot = &lxstate.core.timers[old];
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
    for (int i = 0; i < lxstate.core.timer_count; i++) {
        if (lxstate.core.timers[i].function == fn) {
            lxstate.core.timers[i].function = NULL;
            lxstate.core.timers[i].due = 0;
            return;
        }
    }
}

void SetKeyboardRate(int delay, int interval) {
    lxstate.core.repeat_delay = delay;
    lxstate.core.repeat_interval = interval;
}

int lx_fire_timers(void) {
    int hard = 0;
    int64_t now = hw_timeinms();
    // A callback may start timers and grow the table: size and address are
    // read again at every step.
    for (int i = 0; i < lxstate.core.timer_count; i++) {
        TimerSlot *s = &lxstate.core.timers[i];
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
    for (int i = 0; i < lxstate.core.timer_count; i++) {
        const TimerSlot *s = &lxstate.core.timers[i];
        if (s->function && s->due != 0 && (weak_too || !s->weak) && (best == 0 || s->due < best))
            best = s->due;
    }
    return best;
}

int64_t lx_next_hard_timer(void) { return next_due(false); }

int64_t lx_next_timer(void) { return next_due(true); }

void lx_key_timer(void) {
    if (!hw_keystate(lxstate.core.lastkey))
        return; // released: the chain ends
    lxstate.core.repeats++;
    if (lxstate.core.handler)
        lx_enqueue(lxstate.core.handler, EVT_KEYREPEAT, transform_key(lxstate.core.lastkey),
                   lxstate.core.repeats);
    SetWeakTimer("KEY_TIMER", lx_key_timer, lxstate.core.repeat_interval);
}

void lx_tsl_timer(void) {
    if (lxstate.core.handler)
        lx_enqueue(lxstate.core.handler, EVT_POINTERHELD, lxstate.core.pointer_x,
                   lxstate.core.pointer_y);
}

void lx_tsh_timer(void) {
    if (lxstate.core.handler)
        lx_enqueue(lxstate.core.handler, EVT_POINTERPAUSE, lxstate.core.pointer_x,
                   lxstate.core.pointer_y);
}

void lx_timers_reset(void) {
    free(lxstate.core.timers);
    lxstate.core.timers = NULL;
    lxstate.core.timer_count = 0;
}

} // extern "C"
