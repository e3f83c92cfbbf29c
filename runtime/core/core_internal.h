// core_internal.h: what the core (the loop, timers, screen opening, keys,
// power and USB) offers the other modules of the runtime.
#ifndef LX_CORE_INTERNAL_H
#define LX_CORE_INTERNAL_H

#include "lx_internal.h"

// Wake period, keys, power and USB.
#define extend_wtime      lx_extend_wtime
#define transform_key     lx_transform_key
#define read_ka           lx_read_ka
#define shortpower_action lx_shortpower_run
#define charge_timer      lx_charge_timer
#define charge_timer2     lx_charge_timer2
#define usbdialog_cb      lx_usbdialog_cb

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * Event loop and timers
 * ====================================================================== */

void lx_enqueue(EventHandler target, int type, int par1, int par2);
EventHandler lx_seteventhandler(EventHandler handler);
EventHandler lx_restoreeventhandler(EventHandler handler, int delay, int interval);
const char *lx_evttype(int code);
void lx_exit_handler(void);
void lx_signal_handler(int sig);
// 1 from a signal asking the loop to end until the process ends: what is
// left has only the signal's grace time (a message does not wait).
int lx_signal_ending(void);
void lx_settimer(const char *name, TimerFunction fn, int ms, int weak);
// One timer pass of the loop; returns 1 when a hard timer fired.
int lx_fire_timers(void);
// The earliest hard timer due time, or 0 when there is none.
int64_t lx_next_hard_timer(void);

// The idle wait: the earliest due time of any timer, weak ones included (0
// when none); one pass over the watched descriptors, calling the functions
// of those that are ready (1 when any was called); the watch table's reset.
int64_t lx_next_timer(void);
int lx_watch_pass(void);
void lx_watch_reset(void);

/* ======================================================================
 * Screen opening, updates, keys and power
 * ====================================================================== */

int lx_openscreen(void);
void lx_update_orientation(void);
void extend_wtime(int64_t ms);
int transform_key(int key);
void lx_getkeymapping(char *act0[32], char *act1[32]);
const char *lx_shortpower_action(void);
void shortpower_action(void);
void lx_rise_keylock_timer(void);
void lx_keylock_timer(void);
// While the keys are locked every input event is swallowed, and a press of
// the power key ends the lock; 1 when the event (type, par1) was swallowed.
int lx_keylock_swallows(int type, int par1);
void lx_rise_poweroff_timer(void);
void lx_poweroff_timer(void);
void lx_actualize_panel(int flag);
void lx_update_panel(int flag);

// The loop's own timer functions: key repeat, pointer held, pointer pause.
void lx_key_timer(void);
void lx_tsl_timer(void);
void lx_tsh_timer(void);
// Reads "key.%i.0" and "key.%i.1" of cfg into act0[key] and act1[key].
void read_ka(Config *cfg, char *act0[32], char *act1[32], int key, const char *def0,
             const char *def1);
// USB cable: first reaction, the dialog watch, the dialog's answer, and the
// restore of the screen saved for the PC link once the cable is gone.
void charge_timer(void);
void charge_timer2(void);
void usbdialog_cb(int button);
void lx_usb_unplugged(void);

// The loop in three steps, as LorvexMain runs it (benchmarks drive passes
// one by one): lx_loop_begin returns 0 when the screen cannot be opened;
// lx_loop_pass returns 0 once the loop is to end.
int lx_loop_begin(EventHandler handler);
int lx_loop_pass(void);
void lx_loop_end(void);

// Allocates the 64 KiB reserve that lx_malloc frees when memory runs out.
void lx_alloc_reserve(void);

// File-local state of the core's files, reset by lx_core_reset.
void lx_timers_reset(void);
void lx_updates_reset(void);
void lx_screen_reset(void);
void lx_power_reset(void);
void lx_keys_reset(void);
void lx_media_reset(void);

/* ======================================================================
 * Resets
 * ====================================================================== */

void lx_reset_runtime(void);
void lx_core_reset(void); // loop, timers, updates, screen, keys, power

#ifdef __cplusplus
}
#endif

#endif
