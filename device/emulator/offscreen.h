// offscreen.h: what tests see of the offscreen window system: a message
// queue they fill, a clock they drive, and a record of presents and sleeps.
// Nothing here sleeps for real.
#ifndef LORVEX_OFFSCREEN_H
#define LORVEX_OFFSCREEN_H

#include "emu_keys.h"
#include "winsys.h"

#include <stdint.h>

// Linked with the hw_ prefix (see winsys.h).
#define offscreen_advance_ms         hw_offscreen_advance_ms
#define offscreen_close_at           hw_offscreen_close_at
#define offscreen_stop_waits_at      hw_offscreen_stop_waits_at
#define offscreen_follow_real_time   hw_offscreen_follow_real_time
#define offscreen_wait_count         hw_offscreen_wait_count
#define offscreen_command_at         hw_offscreen_command_at
#define offscreen_image              hw_offscreen_image
#define offscreen_image_height       hw_offscreen_image_height
#define offscreen_image_width        hw_offscreen_image_width
#define offscreen_key_at             hw_offscreen_key_at
#define offscreen_last_menu          hw_offscreen_last_menu
#define offscreen_menu_count         hw_offscreen_menu_count
#define offscreen_now_ms             hw_offscreen_now_ms
#define offscreen_pending            hw_offscreen_pending
#define offscreen_pointer_at         hw_offscreen_pointer_at
#define offscreen_post               hw_offscreen_post
#define offscreen_post_at            hw_offscreen_post_at
#define offscreen_present_count      hw_offscreen_present_count
#define offscreen_reset              hw_offscreen_reset
#define offscreen_sleep_count        hw_offscreen_sleep_count
#define offscreen_slept_ms           hw_offscreen_slept_ms
#define offscreen_update             hw_offscreen_update
#define offscreen_update_count       hw_offscreen_update_count
#define offscreen_watch_clock        hw_offscreen_watch_clock
#define emulator_reset               hw_emulator_reset
#define emulator_set_battery_percent hw_emulator_set_battery_percent
#define emulator_set_touchpanel      hw_emulator_set_touchpanel
#define emulator_set_safemode        hw_emulator_set_safemode
#define emulator_set_storage_ready   hw_emulator_set_storage_ready

#ifdef __cplusplus
extern "C" {
#endif

// Empties the queue and the record, sets the clock to its fixed start and
// the image to white.
void offscreen_reset(void);
// Puts the emulated device (battery, card, cable, position, touch panel,
// safe mode, storage, held keys, pointer, player) back to its start state.
void emulator_reset(void);
// Makes the battery report exactly percent (0 and up) until a battery level
// is picked from the menu; -1 goes back to the level's charge.
void emulator_set_battery_percent(int percent);

// What the emulated device answers where the window has no control: a
// reader with or without a touch panel (the right-button menu's "Touch
// panel" sets the same; it then outlasts the device's "touchpanel" setting),
// started in safe mode, and storage that is not yet ready after a wake-up.
void emulator_set_touchpanel(int present);
void emulator_set_safemode(int on);
void emulator_set_storage_ready(int ready);

// The clock, in milliseconds since the epoch (microsecond resolution inside).
// It moves only through pauses, sleeps and waits of the emulator and through
// offscreen_advance_ms (and real time, see below).
int64_t offscreen_now_ms(void);
void offscreen_advance_ms(int64_t ms);
// For tests with real processes behind real pipes: while on, the clock also
// never falls behind the real time passed since the call, so that work done
// in a pass (reading a flood of output) takes its time on the clock too.
void offscreen_follow_real_time(int on);

// Queues a message that becomes visible once the clock reaches at_ms (use
// offscreen_now_ms() for "now"). Messages of equal time keep their order.
void offscreen_post_at(int64_t at_ms, WinMsg msg);
void offscreen_post(WinMsg msg);
// Shorthands: a key (virtual-key code), the left button, a menu command.
void offscreen_key_at(int64_t at_ms, int vk, int down);
void offscreen_pointer_at(int64_t at_ms, int kind, int x, int y);
void offscreen_command_at(int64_t at_ms, int command);
int offscreen_pending(void);

// Calls watch (null: nothing) with the clock whenever it has moved: after
// each pause, sleep, wait and advance.
void offscreen_watch_clock(void (*watch)(int64_t now_ms));

// A guard against runaway tests: once the clock passes at_ms the backend
// reports a close request (0 turns the guard off).
void offscreen_close_at(int64_t at_ms);
// Bounds the emulator's waits: none goes past at_ms (0 removes the bound), so
// that a test running the loop up to a time of its script stops there even
// when the loop would sleep until a timer far beyond it.
void offscreen_stop_waits_at(int64_t at_ms);

// The window image (600 x 800 pixels of blue, green, red, unused; 800 x 600
// while the view turned with the screen shows a landscape screen) and the
// record kept since the last reset.
const uint32_t *offscreen_image(void);
int offscreen_image_width(void);
int offscreen_image_height(void);
int offscreen_present_count(void);
int offscreen_sleep_count(void);
int64_t offscreen_slept_ms(void);
// Idle waits of the loop (each one a wake-up when it ends).
int offscreen_wait_count(void);
int offscreen_menu_count(void);
const WinMenuEntry *offscreen_last_menu(void);

// Every hw_update, hw_fullupdate and hw_refine16 since the last reset, in
// order, with the rectangle as the runtime passed it.
typedef struct UpdateRecord {
    int kind; // WINSYS_UPDATE_*
    int x, y, w, h;
    int bw;
    int64_t at_ms;
} UpdateRecord;
int offscreen_update_count(void);
UpdateRecord offscreen_update(int index);

#ifdef __cplusplus
}
#endif

#endif
