// lorvex.cpp: the event loop, the event queue and dispatch, input handling,
// the exit and signal handlers, and the runtime's memory allocation.
#include "lx_internal.h"
#include "lx_pixels.h"
#include "core/core_internal.h"
#include "graphics/graphics_internal.h"
#include "files/files_internal.h"
#include "lx_popup.h"

#include "hw.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

LxState lxstate;

namespace {

// What the loop keeps between passes; it lives from lx_loop_begin to
// lx_loop_end.
struct LoopState {
    int active; // a hard timer fired or input came since the last sleep
    int last_player_state;
    int last_track;
    int usb_seen; // starts at 1, so a cable present at start starts no "CHARGE"
    int64_t next_battery_warning;
    int press_x, press_y; // where the pointer went down
    int gsensor_accepted; // position last reported
    int gsensor_candidate;
    int gsensor_count; // consecutive polls that read the candidate
    int64_t gsensor_polled;
    int64_t deadline; // when the next sleep must end
    int idle;
    int delivering; // the head event is being delivered (it still holds its slot)
    int woke_early; // the last awake wait ended before its bound
};

// The module's state, reset by lx_core_reset.
struct CoreState {
    LoopState loop;
    char evttype[16]; // lx_evttype's result for a code without a name
    void *mreserve;   // never touched except when memory runs out
    // Written by the signal handler: the loop is running (and so will do the
    // exit work of a signal itself), and the signal that asked it to end.
    volatile sig_atomic_t in_loop;
    volatile sig_atomic_t signalled;
};

// How long the loop has to finish the exit work of a signal before the
// process ends without it.
constexpr unsigned kSignalGraceSeconds = 3;

// The watchdog of a signal's exit work: the work did not finish in time.
void signal_grace_over(int) { _exit(127); }

CoreState core;
LoopState &loop = core.loop;

// The names of event codes 21 to 32.
// clang-format off
const char *const EVTTYPES[] = {
    "INIT",      "EXIT",      "SHOW",        "HIDE",          "KEYPRESS",    "KEYUP",
    "KEYDOWN",   "KEYREPEAT", "POINTERUP",   "POINTERDOWN",   "POINTERMOVE", "ORIENTATION",
};
// clang-format on

// Queues an event for the current handler, if there is one.
void send_current(int type, int par1, int par2) {
    if (lxstate.core.handler)
        lx_enqueue(lxstate.core.handler, type, par1, par2);
}

// The popups under which a short press of the music or power key does
// nothing (the last-books list is a menu).
const int kPopupsWithoutKeyActions = LX_POPUP_PLAYER | LX_POPUP_QUESTION | LX_POPUP_MENU;

// The runtime's reactions to keys that the application left alone.
void default_key_actions(int type, int par1, int par2) {
    if (type == EVT_KEYUP && par2 == 0 && lx_popups_open(kPopupsWithoutKeyActions) == 0) {
        if (par1 == KC_MUSIC)
            OpenPlayer();
        else if (par1 == KC_POWER)
            shortpower_action();
    }
    if (type == EVT_KEYPRESS && par1 == KC_MENU)
        OpenMainMenu();
    if (type == EVT_KEYREPEAT && par1 == KC_MUSIC && par2 == 1)
        TogglePlaying();
    if (type == EVT_KEYPRESS || type == EVT_KEYREPEAT) {
        if (par1 == KC_MINUS)
            SetVolume(GetVolume() - 3);
        else if (par1 == KC_PLUS)
            SetVolume(GetVolume() + 3);
    }
}

// Delivers the event at the head of the queue; returns 0 when the loop must
// end right after it.
int deliver_one(void) {
    QueuedEvent ev = lxstate.core.queue[lxstate.core.head];
    int r = 0;
    int outer = loop.delivering;
    loop.delivering = 1;
    if (ev.type == EVT_INIT)
        lxstate.core.init_sent = 1;
    if (ev.type != 0 && ev.handler)
        r = ev.handler(ev.type, ev.par1, ev.par2);
    if (ev.type == EVT_INIT)
        extend_wtime(1500);
    if (r == 0)
        default_key_actions(ev.type, ev.par1, ev.par2);
    lxstate.core.head = (lxstate.core.head + 1) % LX_QUEUE_SLOTS;
    loop.delivering = outer;
    return lxstate.core.exit_request ? 0 : 1;
}

// An awake pass with nothing else due still looks at the device's state
// (battery, cable, player) at least this often.
constexpr int kAwakeWaitMaxMs = 1000;

// How long an awake pass waits for input, a watched descriptor or a wake-up
// before the next pass: until the next timer of either kind, the end of the
// awake window or the next g-sensor poll, whichever comes first.
int awake_wait_ms(int64_t now) {
    int64_t until = now + kAwakeWaitMaxMs;
    int64_t timer = lx_next_timer();
    if (timer != 0 && timer < until)
        until = timer;
    if (now < lxstate.core.wake_until && lxstate.core.wake_until < until)
        until = lxstate.core.wake_until;
    if (lxstate.core.gsensor_mode == 1 && !lxstate.core.keylocked &&
        loop.gsensor_polled + 250 < until)
        until = loop.gsensor_polled + 250;
    return until > now ? (int)(until - now) : 0;
}

// Picks the sleep deadline: the earliest hard timer within 30 minutes, else
// a long nap whose length depends on recent activity.
void choose_deadline(int64_t now) {
    loop.idle = loop.active ? 0 : 1;
    int64_t next = lx_next_hard_timer();
    if (next != 0 && next <= now + 1800000) {
        loop.deadline = next;
        loop.idle = 0;
    } else {
        loop.deadline = now + (loop.active ? 600000 : 10800000);
    }
}

void watch_player(void) {
    int s = GetPlayerState();
    if (s != loop.last_player_state) {
        send_current(EVT_PLAYERSTATE, s, 0);
        loop.last_player_state = s;
    }
    int t = GetCurrentTrack();
    if (s == 2 && t != loop.last_track) {
        send_current(EVT_PLAYERTRACK, t, 0);
        loop.last_track = t;
    }
}

void watch_usb(void) {
    if (!IsUSBconnected()) {
        if (loop.usb_seen)
            lx_usb_unplugged();
        loop.usb_seen = 0;
    } else if (!loop.usb_seen) {
        loop.usb_seen = 1;
        SetHardTimer("CHARGE", charge_timer, 1000);
    }
}

// A new position counts only after it was read at four polls in a row.
void poll_gsensor(void) {
    int r = hw_read_gsensor(NULL, NULL, NULL);
    if (r == ORIENTATION_GSENSOR) {
        loop.gsensor_candidate = loop.gsensor_accepted;
        loop.gsensor_count = 0;
    } else if (r == loop.gsensor_candidate) {
        if (loop.gsensor_candidate != loop.gsensor_accepted) {
            extend_wtime(200);
            loop.gsensor_count++;
            if (loop.gsensor_count > 2) {
                loop.gsensor_count = 0;
                loop.gsensor_accepted = loop.gsensor_candidate;
                send_current(EVT_ORIENTATION, loop.gsensor_candidate, 0);
            }
        }
    } else {
        extend_wtime(1500);
        loop.gsensor_candidate = r;
        loop.gsensor_count = 0;
    }
}

void watch_battery(int64_t now) {
    if (GetBatteryPower() <= 4 && now >= loop.next_battery_warning) {
        Message(ICON_WARNING, "@Warning", "@Battery_low", 2000);
        loop.next_battery_warning = now + 600000;
    }
}

void handle_key(int type, int raw) {
    lxstate.core.lastkey = raw;
    int key = transform_key(raw);
    if (type == EVT_KEYPRESS) {
        lxstate.core.pressed = 1;
        lxstate.core.repeats = 0;
        send_current(EVT_KEYPRESS, key, 0);
        SetHardTimer("KEY_TIMER", lx_key_timer, lxstate.core.repeat_delay);
    } else {
        if (lxstate.core.pressed)
            send_current(EVT_KEYUP, key, lxstate.core.repeats);
        ClearTimer(lx_key_timer);
    }
}

// Turns a panel point into a screen point; 0 when it falls off the screen.
int calibrate_point(int px, int py, int *sx, int *sy) {
    const TouchCalibration &cal = lxstate.touch.calibration;
    if (cal.raw) {
        *sx = px;
        *sy = py;
        return 1;
    }
    // Each quotient truncates on its own, as the calibration was computed;
    // 64-bit products keep large coefficients from overflowing.
    int64_t x = px, y = py;
    int X = (int)(cal.c[0] / 10000 + x * cal.c[1] / 10000 + y * cal.c[2] / 10000);
    int Y = (int)(cal.c[3] / 10000 + x * cal.c[4] / 10000 + y * cal.c[5] / 10000);
    const Canvas *fb = lx_screen();
    int W = fb->width, H = fb->height;
    switch (lxstate.graphics.orientation) {
    case ORIENTATION_LANDSCAPE_90:
        *sx = Y;
        *sy = H - 1 - X;
        break;
    case ORIENTATION_LANDSCAPE_270:
        *sx = W - 1 - Y;
        *sy = X;
        break;
    case ORIENTATION_PORTRAIT_180:
        *sx = W - 1 - X;
        *sy = H - 1 - Y;
        break;
    default:
        *sx = X;
        *sy = Y;
        break;
    }
    return *sx >= 0 && *sx < W && *sy >= 0 && *sy < H;
}

void handle_pointer(int type, int px, int py) {
    int x, y;
    if (!calibrate_point(px, py, &x, &y))
        return;
    lxstate.core.pointer_x = x;
    lxstate.core.pointer_y = y;
    if (type == EVT_POINTERDOWN) {
        loop.press_x = x;
        loop.press_y = y;
        lxstate.core.pressed = 1;
        SetHardTimer("TSL_TIMER", lx_tsl_timer, 700);
    }
    if (!lxstate.core.pressed) {
        ClearTimer(lx_tsl_timer);
        ClearTimer(lx_tsh_timer);
        return;
    }
    send_current(type, x, y);
    if (type == EVT_POINTERMOVE) {
        if (abs(x - loop.press_x) > 3 || abs(y - loop.press_y) > 3)
            ClearTimer(lx_tsl_timer);
        SetHardTimer("TSH_TIMER", lx_tsh_timer, 200);
    } else if (type == EVT_POINTERDOWN) {
        ClearTimer(lx_tsh_timer);
    } else {
        ClearTimer(lx_tsh_timer);
        ClearTimer(lx_tsl_timer);
    }
}

void handle_input(int type, int par1, int par2) {
    loop.active = 1;
    lx_rise_keylock_timer();
    lx_rise_poweroff_timer();
    extend_wtime(1500);
    if (lx_keylock_swallows(type, par1))
        return;
    switch (type) {
    case EVT_KEYPRESS:
    case EVT_KEYUP: handle_key(type, par1); break;
    case EVT_POINTERUP:
    case EVT_POINTERDOWN:
    case EVT_POINTERMOVE: handle_pointer(type, par1, par2); break;
    default: break;
    }
}

// Takes one input event from the device layer if a handler can receive it.
int poll_input(void) {
    if (!lxstate.core.handler)
        return 0;
    int type = 0, par1 = 0, par2 = 0;
    int got = hw_nextevent(&type, &par1, &par2);
    // The device layer's own end (the window closed, the emulator's "Exit")
    // is a request like CloseApp: the loop ends at its next pass.
    if (hw_exiting())
        lxstate.core.exit_request = 1;
    if (!got)
        return 0;
    handle_input(type, par1, par2);
    return 1;
}

} // namespace

extern "C" {

void lx_enqueue(EventHandler target, int type, int par1, int par2) {
    if (!lxstate.core.queue)
        return;
    int next = (lxstate.core.tail + 1) % LX_QUEUE_SLOTS;
    if (next == lxstate.core.head)
        return; // full: 63 events wait already
    QueuedEvent &slot = lxstate.core.queue[lxstate.core.tail];
    slot.handler = target;
    slot.type = (uint16_t)type;
    slot.par1 = (uint16_t)par1;
    slot.par2 = (uint16_t)par2;
    lxstate.core.tail = next;
}

void SendEvent(EventHandler target, int type, int par1, int par2) {
    if (target)
        lx_enqueue(target, type, par1, par2);
}

EventHandler lx_seteventhandler(EventHandler handler) {
    EventHandler previous = lxstate.core.handler;
    lxstate.core.pressed = 0;
    ClearTimer(lx_key_timer);
    SetKeyboardRate(1000, 500);
    lxstate.core.handler = handler;
    return previous;
}

EventHandler lx_restoreeventhandler(EventHandler handler, int delay, int interval) {
    EventHandler previous = lx_seteventhandler(handler);
    if (delay >= 100 && interval >= 100)
        SetKeyboardRate(delay, interval);
    else
        SetKeyboardRate(1000, 500);
    return previous;
}

EventHandler SetEventHandler(EventHandler handler) {
    EventHandler previous = lxstate.core.handler;
    lxstate.core.pressed = 0;
    ClearTimer(lx_key_timer);
    SetKeyboardRate(1000, 500);
    if (previous)
        lx_enqueue(previous, EVT_HIDE, 0, 0);
    lxstate.core.handler = handler;
    if (handler)
        lx_enqueue(handler, EVT_SHOW, 0, 0);
    return previous;
}

EventHandler GetEventHandler(void) { return lxstate.core.handler; }

void Repaint(void) { send_current(EVT_SHOW, 0, 0); }

// Also called from signal handlers (the end of a child): the wait under way
// ends, so that the loop ends now and not at its next timer, minutes later
// when it sleeps with nothing left to watch.
void CloseApp(void) {
    lxstate.core.exit_request = 1;
    hw_wakeup();
}

const char *lx_evttype(int code) {
    if (code >= EVT_INIT && code <= EVT_ORIENTATION)
        return EVTTYPES[code - EVT_INIT];
    snprintf(core.evttype, sizeof core.evttype, "%04x", (unsigned)code);
    return core.evttype;
}

// Frees the reserve so that the message can still be drawn, tells the user
// and ends the process (the exit handler runs through atexit).
static void out_of_memory(void) {
    free(core.mreserve);
    core.mreserve = NULL;
    Message(ICON_ERROR, "@Error", "@No_memory", 2000);
    exit(1);
}

void *lx_malloc(size_t size) {
    void *p = malloc(size ? size : 1);
    if (!p)
        out_of_memory();
    return p;
}

void *lx_realloc(void *p, size_t size) {
    void *q = realloc(p, size ? size : 1);
    if (!q)
        out_of_memory();
    return q;
}

char *lx_strdup(const char *s) {
    if (!s)
        s = "";
    size_t n = strlen(s) + 1;
    char *copy = (char *)lx_malloc(n);
    memcpy(copy, s, n);
    return copy;
}

void lx_free(void *p) { free(p); }

void lx_alloc_reserve(void) {
    if (!core.mreserve)
        core.mreserve = lx_malloc(65536);
}

void lx_exit_handler(void) {
    // A child made by fork inherits the atexit registration; only the process
    // that opened the screen cleans up.
    if (getpid() != lxstate.core.pid)
        return;
    lxstate.core.may_sleep = 0;
    if (lxstate.core.init_sent) {
        lxstate.core.init_sent = 0;
        if (!lxstate.core.no_exit_hourglass)
            ShowHourglass();
        if (lxstate.core.main_handler)
            lxstate.core.main_handler(EVT_EXIT, 0, 0);
    }
    lx_unlink("/tmp/.current");
}

// A signal may land anywhere, also inside the window system, which must not
// be entered again from here: while the loop runs, the handler only asks it
// to end, and the loop does the exit work ("HIDE", the hourglass, "EXIT") at
// its next pass, where that is safe, then ends the process with 127. A
// second signal, or exit work that takes too long, ends it at once. Outside
// the loop no event has been delivered, so the exit work is only the file.
void lx_signal_handler(int sig) {
    lxstate.core.exit_request = 1;
    if (core.in_loop && !core.signalled && getpid() == lxstate.core.pid) {
        core.signalled = sig;
        struct sigaction grace;
        memset(&grace, 0, sizeof grace);
        grace.sa_handler = signal_grace_over;
        sigaction(SIGALRM, &grace, NULL);
        alarm(kSignalGraceSeconds);
        hw_wakeup();
        return;
    }
    if (!core.in_loop)
        lx_exit_handler();
    _exit(127);
}

int lx_signal_ending(void) { return core.signalled != 0; }

int lx_loop_begin(EventHandler handler) {
    if (!lxstate.core.opened && !OpenScreen()) {
        if (write(2, "OpenScreen() error", 18) < 0) {
            // nothing more can be said
        }
        return 0;
    }
    lxstate.core.wake_until = 0;
    extend_wtime(1500);
    lxstate.core.handler = lxstate.core.main_handler = handler;
    lxstate.core.pressed = 0;
    lx_enqueue(handler, EVT_INIT, 0, 0);
    lx_enqueue(handler, EVT_SHOW, 0, 0);
    lxstate.core.last_wake = 0;
    SetKeyboardRate(1000, 500);
    lx_rise_keylock_timer();
    lx_rise_poweroff_timer();

    loop = LoopState();
    int g = hw_read_gsensor(NULL, NULL, NULL);
    loop.gsensor_accepted = loop.gsensor_candidate = g;
    loop.gsensor_polled = hw_timeinms();
    loop.active = 1;
    loop.usb_seen = 1;
    core.in_loop = 1;
    return 1;
}

int EventsWaiting(void) {
    // The event being delivered still holds the head slot.
    int queued = lxstate.core.queue
                     ? (lxstate.core.tail - lxstate.core.head + LX_QUEUE_SLOTS) % LX_QUEUE_SLOTS
                     : 0;
    return queued > loop.delivering || hw_input_waiting() ? 1 : 0;
}

int lx_loop_pass(void) {
    if (lxstate.core.exit_request)
        return 0;
    if (lxstate.core.head != lxstate.core.tail && !deliver_one())
        return 0;

    int64_t now = hw_timeinms();
    if (lx_fire_timers())
        loop.active = 1;
    if (lx_watch_pass())
        loop.active = 1;
    choose_deadline(now);

    watch_player();
    watch_usb();
    now = hw_timeinms();
    if (lxstate.core.gsensor_mode == 1 && !lxstate.core.keylocked &&
        now - loop.gsensor_polled >= 250) {
        poll_gsensor();
        loop.gsensor_polled = now;
    }
    lx_actualize_panel(1);
    now = hw_timeinms();
    watch_battery(now);

    if (poll_input())
        return 1;
    // Queued events go on at once. A timer or watch that asked the loop to
    // end must not send it to sleep first: the idle wait can last hours.
    if (lxstate.core.head != lxstate.core.tail || lxstate.core.exit_request)
        return 1;
    // Awake, the loop keeps its rhythm of passes but runs one only when
    // something is due: it waits for input, a watched descriptor or the
    // next timer, bounded by the awake window's end.
    if (now < lxstate.core.wake_until || !lxstate.core.may_sleep) {
        // What ended a wait early is taken by the next pass's input poll,
        // after that pass's watchers: a message that changed the device's
        // state (the cable, the battery) is looked at by one pass more.
        if (loop.woke_early) {
            loop.woke_early = 0;
            return 1;
        }
        int ms = awake_wait_ms(now);
        hw_wait(ms);
        loop.woke_early = hw_timeinms() < now + ms;
        return 1;
    }
    hw_set_wakeup(lx_next_timer());
    // A device that did not sleep has waited for the same things.
    if (GoSleep((int)(loop.deadline - now), loop.idle)) {
        lxstate.core.last_wake = hw_timeinms();
        extend_wtime(1500);
    }
    loop.active = 0;
    poll_input();
    return 1;
}

void lx_loop_end(void) {
    lxstate.core.head = lxstate.core.tail; // events still queued are dropped
    if (lxstate.core.handler)
        lxstate.core.handler(EVT_HIDE, 0, 0);
    lx_exit_handler();
    core.in_loop = 0;
    if (core.signalled) {
        fflush(NULL);
        _exit(127);
    }
}

void LorvexMain(EventHandler handler) {
    if (!lx_loop_begin(handler))
        return;
    while (lx_loop_pass()) {
    }
    lx_loop_end();
}

void lx_core_reset(void) {
    lx_popup_reset();
    lx_timers_reset();
    lx_watch_reset();
    lx_updates_reset();
    lx_screen_reset();
    lx_power_reset();
    lx_keys_reset();
    lx_media_reset();
    free(core.mreserve);
    core = CoreState();
    free(lxstate.core.queue);
    // The other sub-records are their modules' to reset.
    lxstate.core = LxCoreState{};
}

} // extern "C"
