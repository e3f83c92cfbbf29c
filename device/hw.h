// hw.h: the device layer. The runtime reaches the reader's hardware only
// through these functions, so another device layer can take the emulator's
// place without touching the runtime.
#ifndef LORVEX_HW_H
#define LORVEX_HW_H

#include "lorvex.h"

#include <stddef.h>
#include <stdint.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Panel and frame buffer ---- */

// Creates the frame buffer (8-bit grey), the window and its image.
void hw_init(void);
// Gives the panel up; the runtime does not call it (the frame buffer lives
// as long as the program).
void hw_close(void);
// The frame buffer canvas; the same address for the program's life.
Canvas *hw_getframebuffer(void);
// Sets the frame buffer's size for an orientation; returns bytes per pixel.
int hw_rotate(int orientation);
// Grey bits of the panel as reported to applications (2: four greys).
int hw_depth(void);
// 1 when hw_refine16 can show 16 grey levels.
int hw_capable16(void);
// Shows a rectangle of the frame buffer (frame-buffer coordinates).
void hw_update(int x, int y, int w, int h, int bw);
// Flashes and redraws the whole panel.
void hw_fullupdate(void);
// Re-renders the panel with 16 grey levels.
void hw_refine16(void);

/* ---- Input ---- */

// Takes at most one input event without waiting; 1 if one was produced.
int hw_nextevent(int *type, int *par1, int *par2);
// 1 when input waits to be taken by hw_nextevent.
int hw_input_waiting(void);
// 1 while the reader key code key (KC_*) is held down.
int hw_keystate(int key);
// 1 while any reader key is held down.
int hw_useraction(void);
// A message box of the desktop's own over the device's window, with caption
// and text (null is ""); type is the window system's box kind. Returns the
// window system's answer, 0 without a window system.
int hw_winmessage(const char *caption, const char *text, int type);

/* ---- Clock ---- */

// The time of day in seconds since the epoch: the device's clock, for the
// dates the user sees. It may jump (the user sets the clock).
time_t hw_gettime(void);
// The time base of every timer, time-out and delay, in milliseconds: a
// steady clock that a change of the time of day never moves (under the
// offscreen window system of the tests, a counter that moves only when
// the device waits or a test moves it).
int64_t hw_timeinms(void);
// A short fixed pause, in microseconds (the file wrappers' retries).
void hw_pause_us(int us);
// The loop's wait while the device stays awake: returns after at most ms, or
// as soon as input waits, a descriptor named by hw_watchfd is ready or
// hw_wakeup is called; 0 or less returns at once.
void hw_wait(int ms);

/* ---- Device state and services ---- */

// The battery charge in percent, 0..100.
int hw_power(void);
// 1 while the battery charges; 1 while the USB cable is plugged (the
// emulator charges exactly while its cable is in); 1 while a memory card
// is in.
int hw_ischarging(void);
int hw_isusbconnected(void);
int hw_issdinserted(void);
// The device's temperature in degrees Celsius.
int hw_temperature(void);
// The g-sensor's position: the orientation code 0..3 the reader is held
// in, or -1 while it lies flat; the raw axes go to the pointers that are
// not null (0 where the device has none).
int hw_read_gsensor(int *x, int *y, int *z);
// The last position 0..3 the g-sensor reported before the reader was laid
// flat: what the screen keeps meanwhile.
int hw_last_gsensor(void);
// 1 when the device has a g-sensor that can be read.
int hw_gsensor_ready(void);
// The g-sensor's mode: 1 off, 2 reporting positions.
void hw_set_gsensor(int mode);
// Stops and restarts the g-sensor around a sleep of the device.
void hw_suspend_gsensor(void);
void hw_resume_gsensor(void);
// 1 when the device has a touch panel switched on (the emulator's can be
// switched on and off while a program runs).
int hw_touchpanel_ready(void);
// 1 when the device started in safe mode: the runtime then skips the
// user's fonts, themes, languages and keyboards.
int hw_safemode(void);
// Non-zero when the device really slept.
int hw_sleep(int ms, int idle);
// Ends a wait of hw_sleep at once (or the next one, if none is under way);
// safe to call from a signal handler.
void hw_wakeup(void);
// The idle wait. hw_sleep also ends when a descriptor named here is ready:
// events are the WATCH_READ and WATCH_WRITE bits of lorvex.h, 0 removes it;
// 1 on success, 0 for a negative descriptor or more than 32. Before each
// hw_sleep the loop names its next timer of any kind, weak ones included
// (hw_timeinms milliseconds, 0 for none): a device layer that stays awake
// while it waits returns by then.
int hw_watchfd(int fd, int events);
// The loop's next timer, as said above (hw_timeinms milliseconds, 0 none).
void hw_set_wakeup(int64_t at_ms);
// Turns the panel's controller off before the device powers off, and on
// again.
void hw_suspend_display(void);
void hw_resume_display(void);
// Wakes the device at time t (seconds since the epoch) from its power-off.
void hw_setalarm(time_t t);
// Asks the device to power off (after the runtime showed its screen).
void hw_say_poweroff(void);
// Hands the device to its system: mode 1 opens the main menu.
void hw_restart(int mode);
// Tells the device's system the running program's name.
void hw_registerapp(const char *name);
// Gives the storage to the computer at the USB cable (the user chose
// "USB link"); returns when the device has it back.
void hw_usblink(void);
// Sets the device clock (seconds since the epoch).
void hw_settime(time_t t);
// Mounts the user's storage again, writable (the file wrappers call it
// when a write finds it read-only).
void hw_remountfs(void);
// 1 locks the keys (the power key's lock, and while the device powers
// off); 0 unlocks them.
void hw_set_keylock(int on);
// 1 when the user's storage can be used (not given to a computer over USB
// and mounted); the file wrappers wait for it.
int hw_usbready(void);
// Stores the picture the device shows while it starts; 1 on success.
int hw_writelogo(const Bitmap *bm);
// 1 when the running program is the device's book shelf.
int hw_isbookshelf(void);
// 1 once the device asked the program to end (the emulator's window was
// closed or its menu's "Exit" picked); the event loop asks after every
// input poll and then ends as after CloseApp.
int hw_exiting(void);
// The device's model ("Solvarinth"), hardware type ("Emulator"), panel
// waveform name, serial number (17 characters) and device key (10 digits):
// the device's own strings, never freed.
const char *hw_getmodel(void);
const char *hw_getplatform(void);
const char *hw_waveform_filename(void);
const char *hw_serialnumber(void);
const char *hw_password(void);

/* ---- Music player back end ---- */

// The device's player, which the runtime's player window drives.
// 1 while it plays (the emulator plays no sound: 0).
int hw_isplaying(void);
// Replaces the play list with a copy of a null-terminated list of device
// paths (null: an empty list); the device owns the copy, which
// hw_mp_getplaylist returns (null-terminated; do not free).
void hw_mp_loadplaylist(char **list);
char **hw_mp_getplaylist(void);
// Starts track n of the list (from 0) at its beginning; 0 on success.
int hw_mp_playtrack(int n);
// The track playing or chosen last, from 0.
int hw_mp_currenttrack(void);
// The size of the current track and the position in it, in bytes, and a
// jump to a position.
int hw_mp_tracksize(void);
void hw_mp_settrackposition(int pos);
int hw_mp_trackposition(void);
// The player's state (the MP_ states of lorvex.h), its order (MP_ONCE,
// MP_REPEAT, MP_SHUFFLE) and its volume (0..36, clamped by the runtime).
void hw_mp_setstate(int state);
int hw_mp_getstate(void);
void hw_mp_setmode(int mode);
int hw_mp_getmode(void);
void hw_mp_setvolume(int v);
int hw_mp_getvolume(void);
// The equalizer's bands: 32 ints, copied from eq, or written into eq.
void hw_mp_setequalizer(const int *eq);
void hw_mp_getequalizer(int *eq);

/* ---- The emulated device's files ---- */

// Maps a device path ("/mnt/ext1/...", "/ebrmain/...", "/etc/...", "/tmp/...")
// into the host folder that holds the emulated device's root. Every absolute
// path is a device path, inside the root ("/usr/x" is <root>/usr/x, ".."
// stops at the root's top); relative paths are host paths and come back
// unchanged. Writes at most size bytes (terminated; "" when the result does
// not fit) and returns out.
char *hw_device_path(const char *device_path, char *out, size_t size);
// Chooses the host folder of the device root (tests use their own); null
// or "" goes back to the default: LORVEX_DEVICE_ROOT from the environment,
// else share/lorvex/device-root beside the bin/ folder of the program, else
// the root the library was built with (or installed with, after cmake
// --install).
void hw_set_device_root(const char *host_folder);
// The host folder of the device root in use (the device layer's; do not
// free).
const char *hw_get_device_root(void);

#ifdef __cplusplus
}
#endif

#endif
