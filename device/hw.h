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
void hw_close(void);
// The frame buffer canvas; the same address for the program's life.
Canvas *hw_getframebuffer(void);
// Sets the frame buffer's size for an orientation; returns bytes per pixel.
int hw_rotate(int orientation);
// Grey bits of the panel as reported to applications.
int hw_depth(void);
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
int hw_keystate(int key);
int hw_useraction(void);
int hw_winmessage(const char *caption, const char *text, int type);

/* ---- Clock ---- */

time_t hw_gettime(void);
int64_t hw_timeinms(void);
// A short fixed pause, in microseconds (the file wrappers' retries).
void hw_pause_us(int us);
// The loop's wait while the device stays awake: returns after at most ms, or
// as soon as input waits, a descriptor named by hw_watchfd is ready or
// hw_wakeup is called; 0 or less returns at once.
void hw_wait(int ms);

/* ---- Device state and services ---- */

int hw_power(void);
int hw_ischarging(void);
int hw_isusbconnected(void);
int hw_issdinserted(void);
int hw_temperature(void);
int hw_read_gsensor(int *x, int *y, int *z);
int hw_last_gsensor(void);
int hw_gsensor_ready(void);
void hw_set_gsensor(int mode);
void hw_suspend_gsensor(void);
void hw_resume_gsensor(void);
int hw_touchpanel_ready(void);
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
void hw_set_wakeup(int64_t at_ms);
void hw_suspend_display(void);
void hw_resume_display(void);
void hw_setalarm(time_t t);
void hw_say_poweroff(void);
void hw_restart(int mode);
void hw_registerapp(const char *name);
void hw_usblink(void);
void hw_settime(time_t t);
void hw_remountfs(void);
void hw_set_keylock(int on);
int hw_usbready(void);
int hw_writelogo(const Bitmap *bm);
int hw_isbookshelf(void);
// 1 once the device asked the program to end (the emulator's window was
// closed or its menu's "Exit" picked); the event loop asks after every
// input poll and then ends as after CloseApp.
int hw_exiting(void);
const char *hw_getmodel(void);
const char *hw_getplatform(void);
const char *hw_waveform_filename(void);
const char *hw_serialnumber(void);
const char *hw_password(void);

/* ---- Music player back end ---- */

int hw_isplaying(void);
void hw_mp_loadplaylist(char **list);
char **hw_mp_getplaylist(void);
int hw_mp_playtrack(int n);
int hw_mp_currenttrack(void);
int hw_mp_tracksize(void);
void hw_mp_settrackposition(int pos);
int hw_mp_trackposition(void);
void hw_mp_setstate(int state);
int hw_mp_getstate(void);
void hw_mp_setmode(int mode);
int hw_mp_getmode(void);
void hw_mp_setvolume(int v);
int hw_mp_getvolume(void);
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
const char *hw_get_device_root(void);

#ifdef __cplusplus
}
#endif

#endif
