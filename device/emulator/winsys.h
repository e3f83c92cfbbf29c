// winsys.h: the small window-system interface the emulator stands on, with
// two backends: a real GTK window and an offscreen one for tests.
#ifndef LORVEX_WINSYS_H
#define LORVEX_WINSYS_H

#include <poll.h>
#include <stdint.h>

// In a static library a prefix is the only guard against a program's own
// symbol of the same name: the device layer's names link with hw_.
#define winsys_gtk       hw_winsys_gtk
#define winsys_offscreen hw_winsys_offscreen
#define winsys_select    hw_winsys_select
#define winsys_current   hw_winsys_current

#ifdef __cplusplus
extern "C" {
#endif

// Messages the emulator takes from the window system, one at a time.
enum WinMsgKind {
    WM_NONE = 0,
    WM_KEY_DOWN,     // code: Windows-style virtual-key code
    WM_KEY_UP,       // code: virtual-key code
    WM_LBUTTON_DOWN, // x, y: client position
    WM_LBUTTON_UP,
    WM_MOUSE_MOVE,
    WM_RBUTTON_DOWN, // x, y: screen position (where the menu opens)
    WM_OTHER_BUTTON, // any other button or a double click: never an event
    WM_MENU_COMMAND, // code: command number of the picked menu entry
    WM_CLOSE_REQUEST,
    WM_PAINT,
};

typedef struct WinMsg {
    int kind;
    int code;
    int x, y;
} WinMsg;

// One entry of the right-button menu: a submenu (label, children), a
// command (label, command), or a separator (label null, command
// WINMENU_SEPARATOR).
enum { WINMENU_SEPARATOR = -1 };
typedef struct WinMenuEntry {
    const char *label;
    int command;                         // 0 for a submenu or separator
    const struct WinMenuEntry *children; // ends with an entry whose label and command are 0
    int radio;                           // 1: the children are a radio group
    int checked_command;                 // the radio entry that carries the mark
} WinMenuEntry;

// A backend is one record of function pointers. probe says whether it can
// run here; open creates a window of w x h client pixels and gives the
// 32-bit image (blue, green, red, unused) that present copies to it:
// present shows the image's rectangle (x, y, w, h) again, in the image's
// own coordinates.
typedef struct Winsys {
    const char *name;
    int (*probe)(void);
    int (*open)(int w, int h, const char *title, uint32_t **image);
    void (*present)(int x, int y, int w, int h);
    // Takes at most one message without waiting; 1 when one was taken.
    int (*next_message)(WinMsg *msg);
    // Shows the menu (entries end with label and command 0) at the screen
    // position; a pick comes back later as WM_MENU_COMMAND.
    void (*popup_menu)(const WinMenuEntry *entries, int screen_x, int screen_y);
    void (*sleep_ms)(int ms);
    // Microseconds of the backend's steady clock, which timers and delays
    // run on: it never jumps (monotonic under GTK, the test clock offscreen).
    int64_t (*now_us)(void);
    void (*pause_us)(int us);
    int (*message_box)(const char *caption, const char *text, int type);
    // Called by the emulator for every panel update it is asked for, so that
    // the offscreen backend can keep a record (kind: WINSYS_UPDATE_*).
    void (*note_update)(int kind, int x, int y, int w, int h, int bw);
    // A number that names the window to the desktop (the X window id under
    // X11), printed at start so that scripts can find the window; 0 if none.
    long (*window_id)(void);
    // Microseconds since the epoch: the device's time of day (the system
    // clock under GTK, the test clock offscreen).
    int64_t (*wall_us)(void);
    // Ends the wait_ready (or the pause of sleep_ms) under way, or else the
    // next wait_ready; safe to call from a signal handler.
    void (*wake)(void);
    // The idle wait: waits at most ms for a message to arrive or for one of
    // the n descriptors to be ready as its events ask (poll's POLLIN and
    // POLLOUT); leaves the message queued and the descriptors unread.
    void (*wait_ready)(int ms, struct pollfd *fds, int n);
    // 1 when a message waits (next_message would take one, or may: the
    // desktop has events not yet looked at).
    int (*has_message)(void);
    // Gives the window's client area and its image the size w x h, which
    // holds as many pixels as the size it was opened with (600 x 800 turned
    // to 800 x 600): the image keeps its address, its rows become w long.
    void (*set_size)(int w, int h);
} Winsys;

enum { WINSYS_UPDATE_PARTIAL = 0, WINSYS_UPDATE_FULL = 1, WINSYS_UPDATE_REFINE16 = 2 };

extern const Winsys winsys_gtk;
extern const Winsys winsys_offscreen;

// Chooses the backend before the screen opens. Without a choice the
// emulator takes GTK and ends with one clear line when there is no display.
void winsys_select(const Winsys *ws);
const Winsys *winsys_current(void);

#ifdef __cplusplus
}
#endif

#endif
