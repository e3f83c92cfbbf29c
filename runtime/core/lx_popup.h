// lx_popup.h: the popup session, one protocol for every widget that opens
// over the program's screen and puts it back when it closes: the dialogs,
// the menus, the font selector, the time editor, the keyboard and the player.
#ifndef LX_POPUP_H
#define LX_POPUP_H

#include "lorvex.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * The protocol
 *
 * A widget keeps one LxPopup record per open window (a menu one per level)
 * and hands it to lx_popup_open when it opens. The session then owns what
 * the record saves:
 *
 *   1. the screen area the window covers, read from the screen canvas
 *      (never from a canvas of the program's own);
 *   2. the current event handler, replaced silently by the widget's
 *      (lx_seteventhandler), unless the widget keeps it (a message, which
 *      waits inside its own call);
 *   3. the key repeat timing in force before the widget opened.
 *
 * lx_popup_close gives them back in the opposite order: the saved area is
 * drawn back on the screen canvas (and updated if asked), then the handler
 * is reinstalled with the saved timing (lx_restoreeventhandler). Popups
 * close in the reverse order they opened: closing one that others lie over
 * (CloseDialog from the USB watch while a menu is open over the question)
 * first closes every one above it, newest first, through its dismiss
 * function, so that each restores exactly the screen and handler it found.
 * A dismissed widget closes as if the user had left it and tells its caller
 * so (a menu's result -1, a keyboard's cancel) through lx_popup_after, once
 * the whole chain is closed and the screen is back.
 *
 * The loop and the panel ask lx_popups_open instead of flags of their own.
 * ====================================================================== */

// Popup kinds, as bits for lx_popups_open.
enum {
    LX_POPUP_MESSAGE = 0x01,
    LX_POPUP_QUESTION = 0x02,
    LX_POPUP_MENU = 0x04,
    LX_POPUP_FONTS = 0x08,
    LX_POPUP_TIME = 0x10,
    LX_POPUP_KEYBOARD = 0x20,
    LX_POPUP_PLAYER = 0x40,
    LX_POPUP_ANY = 0x7f,
};

typedef struct LxPopup LxPopup;

// Closes the widget of p because a popup below it is closing: the widget
// ends its state and calls lx_popup_close(p, 1). A widget that leaves p
// open is closed plainly by the session.
typedef void (*LxPopupDismiss)(LxPopup *p);

// One open window. The widget owns the record (it lives in the widget's
// state); the session fills it, and clears it again when it closes.
struct LxPopup {
    int open;
    int kind;                 // one LX_POPUP_* bit
    int x, y, w, h;           // the saved area: the window with its shadow
    Bitmap *saved;            // that area of the screen canvas; null if it could not be kept
    EventHandler prevhandler; // current before the popup opened
    int delay, interval;      // key repeat timing before the popup opened
    LxPopupDismiss dismiss;
    LxPopup *below; // the popup opened before this one, or null
};

// Opens p: saves the area (x, y, w, h) of the screen canvas, the key repeat
// timing and the current handler, and installs handler silently (null: the
// current handler stays). The widget draws itself afterwards.
void lx_popup_open(LxPopup *p, int kind, int x, int y, int w, int h, EventHandler handler,
                   LxPopupDismiss dismiss);

// Closes p when it is open: first every popup opened after it, newest first
// (through their dismiss functions), then p's own area is drawn back on the
// screen canvas, with a normal partial update when update is 1, and the
// handler and key timing before p come back. When nothing could be saved of
// the area, the handler that comes back is sent "SHOW" to draw it again.
// The record is cleared (open is 0 afterwards).
void lx_popup_close(LxPopup *p, int update);

// The number of open popups whose kind is among the bits of kinds.
int lx_popups_open(int kinds);
// 1 while p is the newest open popup: a widget's handler takes events only
// then (an event queued before a popup opened over it, or before it closed,
// is dropped).
int lx_popup_on_top(const LxPopup *p);

// Runs fn once the closing in progress is over (every dismissed popup and
// the one being closed are closed); at once when no closing is in progress.
// Dismissed widgets tell their callers through it.
void lx_popup_after(void (*fn)(void));

/* ======================================================================
 * Key floods
 *
 * Each update of the panel takes the e-ink refresh's time, so a widget that
 * showed every one of 300 queued keys would keep the back key behind them
 * waiting for a minute. While events wait (EventsWaiting), a widget only
 * moves its state and leaves the drawing to a redraw function that runs
 * once the events have been taken: one update for the lot, and the back key
 * acts as soon as it comes (a widget that closes owes nothing).
 *
 * After moving its state for a key, the widget asks lx_redraw_later(redraw)
 * before drawing the change: 1 means drawing is taken care of (left for
 * later while events wait, or done now by redraw when an earlier key left
 * it owed); 0 means nothing is owed and nothing waits, and the widget draws
 * the change itself as usual. redraw draws the widget whole, on the screen
 * canvas, with its update. A redraw owed by a handler that is no longer the
 * current one is dropped.
 * ====================================================================== */

int lx_redraw_later(void (*redraw)(void));

// Frees what a record holds without restoring anything (the widgets'
// resets); the session forgets every popup in lx_popup_reset.
void lx_popup_discard(LxPopup *p);
void lx_popup_reset(void);

#ifdef __cplusplus
}
#endif

#endif
