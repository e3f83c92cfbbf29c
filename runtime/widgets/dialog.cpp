// dialog.cpp: message dialogs: timed messages and two-button questions in a
// framed window just above the bottom of the screen, stacked up to five deep.
#include "lx_internal.h"
#include "lx_pixels.h"
#include "core/core_internal.h"
#include "graphics/graphics_internal.h"
#include "settings/settings_internal.h"
#include "widgets/widgets_internal.h"
#include "lx_popup.h"

#include "hw.h"

#include <stdlib.h>
#include <string.h>

namespace {

enum {
    MAX_DIALOGS = 5,
    STEP_MS = 50, // a message's wait polls the device this often
    MIN_TEXT_HEIGHT = 70,
    TEXT_FLAGS = PLACE_RTL_MIRROR | PLACE_LEFT,
    KIND_ICON_MASK = 0xfff,
};

// Line heights to lay out by when a theme font could not be opened: those of
// the default fonts' sizes.
const int kHeaderFallback = 16;
const int kWindowFallback = 20;
const int kMenuFallback = 18;

struct DialogSlot {
    LxPopup popup;          // the screen under (x, y, w + 4, h + 4), handler, key timing
    DialogHandler callback; // questions only
    const Bitmap *icon;     // one of the shared icons, or none
    char *title, *text;     // translated copies
    int x, y, w, h;
    int tx, ty, tw, th;    // the text's box
    int b1x, b2x, by;      // questions: the buttons' places
    int selected;          // 1 or 2
    char *label1, *label2; // translated copies, or none
    int iconx;
    int extra; // room below the text (the buttons' rows)
    int question;
    int text_flags;
};

struct Dialogs {
    DialogSlot D[MAX_DIALOGS];
    int level = -1;           // the top open dialog, -1 when none
    DialogSlot *cd = nullptr; // D[level]
    int icons_fetched = 0;
    Bitmap *icon_error = nullptr, *icon_warning = nullptr, *icon_information = nullptr,
           *icon_question = nullptr;
};

Dialogs dlg;

int dialog_handler(int type, int par1, int par2);

int line_height(const Font *f, int fallback) { return f ? f->height : fallback; }

// The theme's icons are looked up once, by the first dialog, and kept.
void fetch_icons(void) {
    if (dlg.icons_fetched)
        return;
    dlg.icon_error = GetResource("icon_error", nullptr);
    dlg.icon_warning = GetResource("icon_warning", nullptr);
    dlg.icon_information = GetResource("icon_information", nullptr);
    dlg.icon_question = GetResource("icon_question", nullptr);
    dlg.icons_fetched = 1;
}

const Bitmap *icon_of(int kind) {
    switch (kind & KIND_ICON_MASK) {
    case ICON_INFORMATION: return dlg.icon_information;
    case ICON_QUESTION: return dlg.icon_question;
    case ICON_WARNING: return dlg.icon_warning;
    case ICON_ERROR: return dlg.icon_error;
    default: return nullptr;
    }
}

// Plain strdup, not lx_strdup: the out-of-memory message comes through here,
// and a copy that cannot be made is only a text not shown.
char *translated_copy(const char *key) {
    const char *t = key ? GetLangText(key) : nullptr;
    return t ? strdup(t) : nullptr;
}

void free_slot(DialogSlot *s) {
    lx_popup_discard(&s->popup);
    free(s->title);
    free(s->text);
    free(s->label1);
    free(s->label2);
    *s = DialogSlot{};
}

DialogSlot *next_slot(void) {
    dlg.level++;
    dlg.cd = &dlg.D[dlg.level];
    *dlg.cd = DialogSlot{};
    return dlg.cd;
}

// Lays the window out at the bottom of the screen.
void init_dialog(DialogSlot *s, int kind, const char *title, const char *text, int extra) {
    int W = ScreenWidth(), H = ScreenHeight();
    int hh = line_height(header_font, kHeaderFallback);
    int wh = line_height(window_font, kWindowFallback);
    s->title = translated_copy(title);
    s->text = translated_copy(text);
    s->icon = icon_of(kind);
    s->w = W - 20;
    s->x = (W - s->w) / 2;
    s->tw = s->w - 30;
    s->tx = s->x + 15;
    if (s->icon) {
        int room = s->icon->width + 20;
        s->tw -= room;
        if (IsRTL()) {
            s->iconx = s->tx + s->tw + 20;
        } else {
            s->iconx = s->x + 20;
            s->tx += room;
        }
    }
    SetFont(window_font, -1);
    s->text_flags = TEXT_FLAGS;
    s->th = s->text ? TextRectHeight(s->tw, s->text, TEXT_FLAGS) : 0;
    if (s->th < MIN_TEXT_HEIGHT)
        s->th = MIN_TEXT_HEIGHT;
    // A text taller than the screen allows would push the window off its top:
    // it is cut to the room there is and ends with an ellipsis.
    int room = H - 34 - hh - wh - extra - 8;
    if (s->th > room && room >= MIN_TEXT_HEIGHT) {
        s->th = room;
        s->text_flags |= PLACE_ELLIPSIS;
    }
    s->extra = extra;
    s->h = s->th + hh + wh + extra + 8;
    s->y = H - s->h - 34;
    s->ty = s->y + hh + wh / 2 + 4;
}

void dismiss_dialog(LxPopup *p);

// Saves what the window covers, the handler and the key timing; a question
// takes the input.
void open_popup(DialogSlot *s, int kind, EventHandler handler) {
    lx_popup_open(&s->popup, kind, s->x, s->y, s->w + 4, s->h + 4, handler, dismiss_dialog);
}

const Bitmap *button_image(const DialogSlot *s, int n) {
    return s->selected == n ? button_selected : button_normal;
}

void draw_button(const DialogSlot *s, int n) {
    int bx = n == 1 ? s->b1x : s->b2x;
    const char *label = n == 1 ? s->label1 : s->label2;
    bool sel = s->selected == n;
    DrawBitmap(bx, s->by, button_image(s, n));
    if (!label || !button_selected)
        return;
    // Centred on the selected image's size, on the line height of the
    // highlighted menu font, whichever font the label is drawn in.
    int lh = line_height(menu_s_font, kMenuFallback);
    SetFont(sel ? butt_s_font : butt_n_font, -1);
    DrawTextRect(bx, s->by + (button_selected->height - lh) / 2, button_selected->width, lh, label,
                 PLACE_CENTRE);
}

void draw_dialog(const DialogSlot *s) {
    int hh = line_height(header_font, kHeaderFallback);
    DimArea(s->x + 4, s->y + 4, s->w, s->h, 0);
    lx_windowframe(s->x, s->y, s->w, s->h, header_color, window_color, s->title, 0);
    if (s->icon)
        DrawBitmap(s->iconx, s->y + (s->h + hh - s->icon->height) / 2, s->icon);
    SetFont(window_font, -1);
    if (s->text)
        DrawTextRect(s->tx, s->ty, s->tw, s->th, s->text, s->text_flags);
    if (s->question) {
        draw_button(s, 1);
        draw_button(s, 2);
    }
}

// Draws the top dialog and shows it, normally or black-and-white.
void show_dialog(const DialogSlot *s, int bw) {
    Canvas *prev = lx_draw_on_screen();
    draw_dialog(s);
    if (bw)
        PartialUpdateBW(s->x, s->y, s->w + 4, s->h + 4);
    else
        PartialUpdate(s->x, s->y, s->w + 4, s->h + 4);
    SetCanvas(prev);
}

// Closes the top dialog; popups opened over it close first.
void close_dialog(void) {
    DialogSlot *s = dlg.cd;
    if (!s)
        return;
    lx_popup_close(&s->popup, 1);
    // One of those closed a popup below this dialog (a menu closes all its
    // levels), which closed this dialog too, slot and all.
    if (dlg.cd != s)
        return;
    free_slot(s);
    dlg.level--;
    dlg.cd = dlg.level >= 0 ? &dlg.D[dlg.level] : nullptr;
}

// A popup below is closing: the dialog goes as CloseDialog takes it, without
// an answer.
void dismiss_dialog(LxPopup *) { close_dialog(); }

// What lies under a point: button 1 or 2, the window (0) or nothing (-1).
// Edges do not count as inside.
int isinrect(int px, int py, int x, int y, int w, int h) {
    return px > x && py > y && px < x + w && py < y + h;
}

int hit(const DialogSlot *s, int px, int py) {
    for (int n = 1; n <= 2; n++) {
        const Bitmap *b = button_image(s, n);
        if (b && isinrect(px, py, n == 1 ? s->b1x : s->b2x, s->by, b->width, b->height))
            return n;
    }
    return isinrect(px, py, s->x, s->y, s->w, s->h) ? 0 : -1;
}

void redraw_dialog(void) {
    if (dlg.cd)
        show_dialog(dlg.cd, 1);
}

// Under a flood of keys the question is drawn once they have been taken.
void select_button(DialogSlot *s, int n) {
    s->selected = n;
    if (!lx_redraw_later(redraw_dialog))
        show_dialog(s, 1);
}

void answer(int with_callback) {
    DialogHandler callback = dlg.cd->callback;
    int button = dlg.cd->selected;
    close_dialog();
    if (with_callback && callback)
        callback(button);
}

int dialog_handler(int type, int par1, int par2) {
    DialogSlot *s = dlg.cd;
    if (!s || !lx_popup_on_top(&s->popup))
        return 0;
    switch (type) {
    case EVT_KEYPRESS:
        if (!s->callback) {
            close_dialog();
            break;
        }
        switch (par1) {
        case KC_OK:
        case KC_NEXT: answer(1); break;
        case KC_BACK:
        case KC_PREV: answer(0); break;
        case KC_LEFT:
        case KC_RIGHT: select_button(s, 3 - s->selected); break;
        default: break;
        }
        break;
    case EVT_POINTERDOWN:
    case EVT_POINTERPAUSE: {
        int n = hit(s, par1, par2);
        if (n > 0 && n != s->selected)
            select_button(s, n);
        break;
    }
    case EVT_POINTERUP: {
        // Answered through the keys' path, so the selected button answers.
        int n = hit(s, par1, par2);
        if (n > 0)
            SendEvent(GetEventHandler(), EVT_KEYPRESS, KC_OK, 0);
        else if (n < 0)
            SendEvent(GetEventHandler(), EVT_KEYPRESS, KC_PREV, 0);
        break;
    }
    default: break;
    }
    return 0;
}

// Waits for the time-out reading the device's input itself: the loop is not
// running, and whatever is read here is never delivered. Locked keys stay
// locked: their input ends nothing, and the power key unlocks as always. A
// message the program asks for is shown for its time also on the way out
// (a notice from its "EXIT"): only the user ends it early, or a signal's
// end, whose grace time a wait would spend.
void wait_message(int timeout) {
    int steps = timeout / STEP_MS;
    int pressed = 0;
    for (int i = 0; i < steps && !lx_signal_ending(); i++) {
        int type = 0, par1 = 0, par2 = 0;
        int got = hw_nextevent(&type, &par1, &par2);
        // The window closed: the message ends, and the loop after it.
        if (hw_exiting()) {
            lxstate.core.exit_request = 1;
            return;
        }
        if (got && !lx_keylock_swallows(type, par1)) {
            if (type == EVT_KEYPRESS)
                return;
            if (type == EVT_POINTERDOWN)
                pressed = 1;
            else if (type == EVT_POINTERUP && pressed)
                return;
        }
        hw_pause_us(STEP_MS * 1000);
    }
}

} // namespace

extern "C" {

void Message(int kind, const char *title, const char *text, int timeout) {
    if (dlg.level >= MAX_DIALOGS - 1)
        return;
    Canvas *prev = lx_draw_on_screen();
    fetch_icons();
    DialogSlot *s = next_slot();
    init_dialog(s, kind, title, text, 0);
    open_popup(s, LX_POPUP_MESSAGE, nullptr);
    show_dialog(s, 0);
    wait_message(timeout);
    close_dialog();
    SetCanvas(prev);
}

void Dialog(int kind, const char *title, const char *text, const char *button1, const char *button2,
            DialogHandler hproc) {
    if (dlg.level >= MAX_DIALOGS - 1 || GetEventHandler() == dialog_handler)
        return;
    Canvas *prev = lx_draw_on_screen();
    fetch_icons();
    DialogSlot *s = next_slot();
    int bw = button_normal ? button_normal->width : 0;
    int bh = button_normal ? button_normal->height : 0;
    init_dialog(s, kind, title, text, 2 * bh);
    SetCanvas(prev);
    s->question = 1;
    s->callback = hproc;
    s->label1 = translated_copy(button1);
    s->label2 = translated_copy(button2);
    int left = s->x + s->w / 2 - bw - 10, right = s->x + s->w / 2 + 10;
    s->b1x = IsRTL() ? right : left;
    s->b2x = IsRTL() ? left : right;
    s->by = s->y + s->h - 3 * bh / 2;
    s->selected = (kind & DIALOG_SECOND) ? 2 : 1;
    open_popup(s, LX_POPUP_QUESTION, dialog_handler);
    show_dialog(s, 0);
}

void CloseDialog(void) { close_dialog(); }

int lx_dialog_asks(DialogHandler callback) {
    return dlg.cd && dlg.cd->question && dlg.cd->callback == callback;
}

void lx_dialog_reset(void) {
    for (DialogSlot &s : dlg.D)
        free_slot(&s);
    free(dlg.icon_error);
    free(dlg.icon_warning);
    free(dlg.icon_information);
    free(dlg.icon_question);
    dlg = Dialogs{};
}

} // extern "C"
