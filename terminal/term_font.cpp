// term_font.cpp: the commands that change how the text looks: a larger or
// smaller text font, and a quarter turn of the screen; both last.
#include "term.h"
#include "term_screen_mode.h"

// Portrait, landscape, portrait upside down, the other landscape.
const int orientations[4] = {ORIENTATION_PORTRAIT, ORIENTATION_LANDSCAPE_270,
                             ORIENTATION_PORTRAIT_180, ORIENTATION_LANDSCAPE_90};

static void change_font(Term &t, int d) {
    int size = t.font_size + d;
    Font *f = OpenFont(t.setting("FontName").c_str(), size, 1);
    if (!f)
        return; // the font layer refused the size: nothing changes
    CloseFont(t.text_font);
    t.text_font = f;
    t.font_size = size;
}

// After a font change the page is drawn again from its first line; when no
// complete line is on it (only the unfinished one), the newest output is
// shown instead.
void Term::redraw_from_first() {
    if (screen) {
        screen->redraw(); // the grid fitted to the new cells
        return;
    }
    forget_wrapping();
    row_h = -1; // measured again for the new font
    if (first < static_cast<long>(lines.size()))
        redraw_forward(first);
    else
        redraw();
}

void Term::increaseFont() {
    Font *before = text_font;
    change_font(*this, +1);
    if (text_font != before) {
        redraw_from_first();
        save_view();
    }
}

void Term::decreaseFont() {
    Font *before = text_font;
    change_font(*this, -1);
    if (text_font != before) {
        redraw_from_first();
        save_view();
    }
}

void Term::rotate() {
    orient_index = (orient_index + 1) % 4;
    SetOrientation(orientations[orient_index]);
    redrawAll();
    save_view();
}
