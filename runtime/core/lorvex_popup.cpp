// lorvex_popup.cpp: the popup session: the stack of windows open over the
// program's screen, what each saved, and their closing in reverse order.
#include "lx_popup.h"

#include "lx_internal.h"
#include "core/core_internal.h"
#include "graphics/graphics_internal.h"

#include <stdlib.h>

namespace {

enum {
    AFTER_MAX = 16, // callers told at the end of one closing
    // Dismissals one closing makes at most: a result handler that opens a
    // new popup over the closing one each time cannot keep it going.
    DISMISS_MAX = 32,
};

struct PopupSession {
    LxPopup *top; // the newest open popup
    int closing;  // lx_popup_close calls in progress
    void (*after[AFTER_MAX])(void);
    int after_count;
};

PopupSession session;

// The redraw a widget left while events waited, for the handler that was
// current then.
struct OwedRedraw {
    void (*redraw)(void);
    EventHandler owner;
};

OwedRedraw owed;

// Looks again a moment later whether the events have been taken.
const int kRedrawPollMs = 10;

void unlink_popup(LxPopup *p) {
    for (LxPopup **at = &session.top; *at; at = &(*at)->below) {
        if (*at == p) {
            *at = p->below;
            return;
        }
    }
}

// Gives back what p saved: the screen first, then the input.
void restore(LxPopup *p, int update) {
    unlink_popup(p);
    Bitmap *saved = p->saved;
    if (saved) {
        Canvas *prev = lx_draw_on_screen();
        DrawBitmap(p->x, p->y, saved);
        if (update)
            PartialUpdate(p->x, p->y, p->w, p->h);
        SetCanvas(prev);
        free(saved);
    }
    EventHandler handler = p->prevhandler;
    int delay = p->delay, interval = p->interval;
    *p = LxPopup{};
    lx_restoreeventhandler(handler, delay, interval);
    if (!saved && handler)
        SendEvent(handler, EVT_SHOW, 0, 0);
}

void run_after(void) {
    while (session.after_count > 0) {
        void (*fn)(void) = session.after[0];
        session.after_count--;
        for (int i = 0; i < session.after_count; i++)
            session.after[i] = session.after[i + 1];
        fn();
    }
}

// Runs the owed redraw, if its handler still has the input.
int run_owed(void) {
    OwedRedraw o = owed;
    owed = OwedRedraw{};
    if (!o.redraw || GetEventHandler() != o.owner)
        return 0;
    o.redraw();
    return 1;
}

void redraw_timer(void) {
    if (!owed.redraw)
        return;
    if (EventsWaiting() && GetEventHandler() == owed.owner)
        SetWeakTimer("REDRAW_LATER", redraw_timer, kRedrawPollMs);
    else
        run_owed();
}

} // namespace

extern "C" {

int lx_redraw_later(void (*redraw)(void)) {
    if (EventsWaiting()) {
        if (owed.redraw && owed.redraw != redraw)
            run_owed(); // another widget's, left by the handler before
        owed = OwedRedraw{redraw, GetEventHandler()};
        SetWeakTimer("REDRAW_LATER", redraw_timer, kRedrawPollMs);
        return 1;
    }
    if (owed.redraw) {
        ClearTimer(redraw_timer);
        return run_owed();
    }
    return 0;
}

void lx_popup_open(LxPopup *p, int kind, int x, int y, int w, int h, EventHandler handler,
                   LxPopupDismiss dismiss) {
    // A redraw left for later is made first: the saved screen is the one
    // the keys asked for.
    if (owed.redraw) {
        ClearTimer(redraw_timer);
        run_owed();
    }
    *p = LxPopup{};
    p->kind = kind;
    p->x = x;
    p->y = y;
    p->w = w;
    p->h = h;
    Canvas *prev = lx_draw_on_screen();
    p->saved = BitmapFromScreen(x, y, w, h);
    SetCanvas(prev);
    p->delay = lxstate.core.repeat_delay;
    p->interval = lxstate.core.repeat_interval;
    p->prevhandler = handler ? lx_seteventhandler(handler) : GetEventHandler();
    p->dismiss = dismiss;
    p->below = session.top;
    p->open = 1;
    session.top = p;
}

void lx_popup_close(LxPopup *p, int update) {
    if (!p->open)
        return;
    session.closing++;
    for (int n = 0; n < DISMISS_MAX && p->open && session.top && session.top != p; n++) {
        LxPopup *t = session.top;
        if (t->dismiss)
            t->dismiss(t);
        if (t->open)
            restore(t, 1);
    }
    if (p->open)
        restore(p, update);
    if (--session.closing == 0)
        run_after();
}

int lx_popups_open(int kinds) {
    int n = 0;
    for (const LxPopup *p = session.top; p; p = p->below)
        n += (p->kind & kinds) != 0;
    return n;
}

int lx_popup_on_top(const LxPopup *p) { return p->open && session.top == p; }

void lx_popup_after(void (*fn)(void)) {
    if (session.closing == 0) {
        fn();
        return;
    }
    if (session.after_count < AFTER_MAX)
        session.after[session.after_count++] = fn;
}

void lx_popup_discard(LxPopup *p) {
    free(p->saved);
    *p = LxPopup{};
}

void lx_popup_reset(void) {
    session = PopupSession{};
    owed = OwedRedraw{};
}

} // extern "C"
