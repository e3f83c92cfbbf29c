// term_screen.cpp: the terminal's screen: frame, help line and scroll bar,
// and the pages of wrapped output lines drawn forwards, backwards or
// following the newest output.
#include "term.h"
#include "term_screen_mode.h"

#include <math.h>
#include <string.h>

namespace {

// Lines at least this long keep their rows between drawings, so that a page
// ending in one huge line does not wrap the whole line again every time.
const size_t LONG_LINE = 4096;
const size_t WRAP_CACHE_LINES = 4;

// The help line's texts, from left to right; the last names the menu key.
const int HELP_ITEMS = 6;
// clang-format off
const char *const HELP_TEXTS[HELP_ITEMS] = {
    ": Command", "Del: Rotate", ": Page up/down", "<>: Line up/down", "+/-: Incr./Decr. font",
    "@Term_help_menu",
};
// clang-format on
// Room of one help-line sign and of the gap between two help items.
const int HELP_SIGN_W = 12, HELP_GAP = 15;

// Bytes the character at p takes, exactly as the runtime's UTF-8 decoder
// counts them (so a row never ends inside a character the drawing code
// would decode as one), and its code.
size_t char_at(const unsigned char *p, const unsigned char *end, unsigned int *code) {
    unsigned int b0 = p[0];
    size_t left = static_cast<size_t>(end - p);
    if (b0 < 0x80) {
        *code = b0;
        return 1;
    }
    if (b0 >= 0xC0 && b0 <= 0xDF && left >= 2 && p[1] != 0) {
        *code = ((b0 & 0x1F) << 6) | (p[1] & 0x3F);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF && left >= 3 && p[1] != 0 && p[2] != 0) {
        *code = ((b0 & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && left >= 4 && p[1] != 0 && p[2] != 0 && p[3] != 0) {
        unsigned int c = ((b0 & 0x07) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) |
                         (p[3] & 0x3Fu);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            *code = c;
            return 4;
        }
    }
    *code = '?';
    return 1;
}

// The advance of one code as the string measure adds it up: font switch
// codes take no room; a character beyond U+FFFF is measured as its UTF-8.
int code_width(unsigned int code) {
    if (code >= 1 && code <= 9)
        return 0;
    if (code > 0xFFFF) {
        const char utf8[5] = {static_cast<char>(0xF0 | (code >> 18)),
                              static_cast<char>(0x80 | ((code >> 12) & 0x3F)),
                              static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                              static_cast<char>(0x80 | (code & 0x3F)), 0};
        return StringWidth(utf8);
    }
    return CharWidth(static_cast<unsigned short>(code));
}

} // namespace

// A setting that the layout adds up in pixels. Values beyond any screen are
// held at a bound that the sums of the layout cannot overflow; within it
// they act as they stand (a frame wider than the screen leaves no text).
int Term::pixelSetting(const char *key) {
    const int LIMIT = 1 << 16;
    int v = intSetting(key);
    return v < -LIMIT ? -LIMIT : v > LIMIT ? LIMIT : v;
}

// ---- Rows ----

// Width of bytes [start, end) of t as the runtime measures a string.
static int measure(std::string &scratch, const char *t, size_t start, size_t end) {
    scratch.assign(t + start, end - start);
    return StringWidth(scratch.c_str());
}

size_t Term::row_end(const char *t, size_t length, size_t start) {
    // The longest prefix of the rest that fits the width, found in one walk:
    // the advances are added up until the next character would not fit, and
    // the real measure (which also knows kerning) then moves the end by a
    // character where it disagrees. A row takes at least one character.
    const unsigned char *base = reinterpret_cast<const unsigned char *>(t);
    const unsigned char *end = base + length;
    row_scratch.clear();
    size_t p = start;
    int w = 0;
    while (p < length) {
        unsigned int code;
        size_t n = char_at(base + p, end, &code);
        int cw = code_width(code);
        if (p > start && w + cw > area_w)
            break;
        w += cw;
        row_scratch.push_back(p);
        p += n;
    }
    // row_scratch holds the start of every character in the row.
    size_t e = p;
    while (row_scratch.size() > 1 && measure(row_text, t, start, e) > area_w) {
        e = row_scratch.back();
        row_scratch.pop_back();
    }
    if (e == p) {
        while (e < length) {
            unsigned int code;
            size_t next = e + char_at(base + e, end, &code);
            if (measure(row_text, t, start, next) > area_w)
                break;
            e = next;
        }
    }
    return e;
}

void Term::wrap(const char *t, size_t length, std::vector<size_t> &starts) {
    starts.clear();
    wrap_from(t, length, 0, starts);
}

void Term::wrap_from(const char *t, size_t length, size_t start, std::vector<size_t> &starts) {
    if (text_font)
        SetFont(text_font, 0);
    do {
        starts.push_back(start);
        start = length ? row_end(t, length, start) : 0;
    } while (start < length);
}

const std::vector<size_t> &Term::wrap_rows(const char *t, size_t length, long key,
                                           std::vector<size_t> &scratch) {
    if (length < LONG_LINE || key < -1) {
        wrap(t, length, scratch);
        return scratch;
    }
    uint64_t rewrites = key == -1 ? line_rewrites : 0;
    for (Wrap &w : wraps) {
        if (w.key != key)
            continue;
        if (w.rewrites == rewrites && w.length <= length) {
            if (w.length < length) {
                // Only bytes were added: the rows up to shortly before the old
                // end are unchanged (a character there may have been cut short
                // by the end), and wrapping goes on from the last of them.
                while (w.starts.size() > 1 && w.starts.back() + 3 > w.length)
                    w.starts.pop_back();
                size_t from = w.starts.back();
                w.starts.pop_back();
                wrap_from(t, length, from, w.starts);
                w.length = length;
            }
            return w.starts;
        }
        w.rewrites = rewrites;
        w.length = length;
        wrap(t, length, w.starts);
        return w.starts;
    }
    if (wraps.size() >= WRAP_CACHE_LINES)
        wraps.erase(wraps.begin());
    wraps.push_back(Wrap{key, rewrites, length, {}});
    wrap(t, length, wraps.back().starts);
    return wraps.back().starts;
}

void Term::forget_wrapping() { wraps.clear(); }

int Term::row_height(const char *, size_t) {
    // A row fits the area's width by construction, so it is one line of
    // text block whatever it holds: its height is the font's, measured once
    // per font instead of once per row. An empty row is as tall, so blank
    // output lines stay visible as blank rows.
    if (row_h < 0)
        row_h = TextRectHeight(StringWidth(" "), " ", 0);
    return row_h;
}

void Term::draw_row(const char *t, size_t n, int y) {
    row_text.assign(t, n);
    DrawString(area_x, y, row_text.c_str());
}

bool Term::draw_line(const char *t, size_t length, long key, int &y, bool forward) {
    // Drawing ends at a 0 byte, as it does for every string of the runtime.
    length = strnlen(t, length);
    int gap = pixelSetting("LineGap");
    if (forward) {
        // Rows are found as they are drawn; the walk stops at the page end.
        size_t start = 0;
        for (;;) {
            if (y >= area_h)
                return false;
            size_t end = length ? row_end(t, length, start) : 0;
            int h = row_height(t + start, end - start);
            if (y + h > area_h)
                return false;
            draw_row(t + start, end - start, y);
            y += h + gap;
            if (end >= length)
                return true;
            start = end;
        }
    }
    std::vector<size_t> scratch;
    const std::vector<size_t> &starts = wrap_rows(t, length, key, scratch);
    for (size_t i = starts.size(); i-- > 0;) {
        size_t start = starts[i];
        size_t end = i + 1 < starts.size() ? starts[i + 1] : length;
        if (y < area_y)
            return false;
        int h = row_height(t + start, end - start);
        y -= h;
        if (y < area_y)
            return false;
        draw_row(t + start, end - start, y);
        y -= gap;
    }
    return true;
}

bool Term::redrawLine_forward(const char *t, size_t length, int &y) {
    return draw_line(t, length, -2, y, true);
}

bool Term::redrawLine_backward(const char *t, size_t length, int &y) {
    return draw_line(t, length, -2, y, false);
}

// ---- Pages ----

void Term::clear_area() {
    if (text_font)
        SetFont(text_font, 0);
    FillArea(area_x, area_y, area_w, area_h, 0xffffff);
    // A character wider than the area (it still gets a row) must not reach
    // into the scroll bar.
    SetClip(area_x, area_y, area_w, area_h);
}

void Term::finish_page() {
    SetClip(0, 0, ScreenWidth(), ScreenHeight());
    updateScroll();
    if (hold_updates) {
        owed = true;
        return;
    }
    owed = false;
    update_page();
    page_shown();
}

void Term::update_page() {
    // Above the open command keyboard a page is a partial update of its own
    // rows: the keyboard is neither flashed nor drawn over.
    if (kb_top != 0)
        PartialUpdate(0, 0, ScreenWidth(), kb_top);
    else
        FullUpdate();
}

void Term::redraw() {
    if (screen) {
        screen->last_page();
        return;
    }
    clear_area();
    int y = area_h;
    long count = static_cast<long>(lines.size());
    long n = count - 1;
    bool tail_fits = true;
    if (!line.empty())
        tail_fits = draw_line(line.data(), line.size(), -1, y, false);
    if (tail_fits)
        while (n >= 0 && draw_line(lines.c_str(n), lines.length(n), n, y, false))
            n--;
    tail_shown = 1;
    first = n + 1 < 0 ? 0 : n + 1;
    last = count > 0 ? count - 1 : 0;
    // A page of output that came since the last one belongs to a stream,
    // which the interval paces; any other page leaves the rhythm alone, and
    // so does the page of a typed command, whose output is its answer.
    page_paces = fresh && !answer_page;
    fresh = false;
    finish_page();
}

void Term::redraw_forward(long start) {
    if (screen) {
        if (start == 0)
            screen->first_page();
        return;
    }
    long count = static_cast<long>(lines.size());
    if (start < 0 || start >= count)
        return;
    clear_area();
    int y = area_y;
    long i = start;
    while (i < count && draw_line(lines.c_str(i), lines.length(i), i, y, true))
        i++;
    if (i == count && !line.empty())
        tail_shown = draw_line(line.data(), line.size(), -1, y, true) ? 1 : 0;
    else
        tail_shown = 0;
    first = start;
    page_paces = false;
    // last is the last line shown whole, so that the next page begins with
    // the line that did not fit instead of skipping it; a first line that
    // did not fit whole is all the page shows and counts as its last.
    last = i == count ? count - 1 : i > start ? i - 1 : start;
    finish_page();
}

void Term::redraw_backward(long end) {
    if (screen)
        return; // screen mode pages with its own keys
    long count = static_cast<long>(lines.size());
    if (end <= 0 || end >= count)
        return;
    clear_area();
    int y = area_h;
    long i = end;
    do {
        if (!draw_line(lines.c_str(i), lines.length(i), i, y, false))
            break;
        i--;
    } while (i >= 0);
    tail_shown = 0;
    page_paces = false;
    // first is the first line shown whole; when not even the last line fitted
    // whole it stands for the page, so that paging up moves on past it.
    first = i == end ? end : i + 1;
    last = end;
    finish_page();
}

void Term::updateScroll() {
    long count = static_cast<long>(lines.size());
    long total = count + (line.empty() ? 0 : 1);
    int inside = intSetting("ScrollInC");
    if (total == 0 || (first == 0 && last >= count - 1 && tail_shown == 1)) {
        FillArea(scroll_x, scroll_y, scroll_w, scroll_h, inside);
        return;
    }
    double r = static_cast<double>(scroll_h) / total;
    int top = static_cast<int>(floor(first * r + 0.5));
    int size = static_cast<int>(floor((last - first + tail_shown) * r + 0.5));
    FillArea(scroll_x, scroll_y, scroll_w, scroll_h, intSetting("ScrollOutC"));
    FillArea(scroll_x, scroll_y + top, scroll_w, size, inside);
}

// ---- Layout ----

void Term::redrawAll() {
    int B = pixelSetting("BorderWidth");
    int C = intSetting("BorderColor");
    int W = ScreenWidth();
    int H = kb_top != 0 ? kb_top : ScreenHeight();

    FillArea(0, 0, W, B, C);
    FillArea(0, 0, B, H, C);
    FillArea(0, H - B, W, B, C);
    FillArea(W - B, 0, B, H, C);

    area_x = B;
    area_y = B;
    area_w = W - 2 * B;
    area_h = H - 2 * B;

    if (kb_top == 0) {
        if (!help_font) {
            const std::string &name = setting("BFontName");
            int size = intSetting("BFontSize");
            help_font = OpenFont(name.c_str(), size, 0);
            if (!help_font) {
                log("---ERROR: Can't open font \"%s\", size: %d\n", name.c_str(), size);
                CloseApp();
            }
        }
        if (help_font) {
            SetFont(help_font, 0);
            const char *texts[HELP_ITEMS];
            int w[HELP_ITEMS], room[HELP_ITEMS];
            for (int i = 0; i < HELP_ITEMS; i++) {
                texts[i] = GetLangText(HELP_TEXTS[i]);
                w[i] = StringWidth(texts[i]);
                // The OK-key sign before the first text, the arrows before the third.
                room[i] = w[i] + (i == 0 || i == 2 ? HELP_SIGN_W : 0);
            }
            int th = TextRectHeight(w[0], texts[0], 0);
            // The items fill a row after the other; a screen too narrow for
            // all of them (portrait) gets a second row rather than losing one.
            int row_of[HELP_ITEMS], row_w[HELP_ITEMS] = {}, rows = 1;
            for (int i = 0; i < HELP_ITEMS; i++) {
                if (row_w[rows - 1] > 0 && row_w[rows - 1] + HELP_GAP + room[i] > area_w)
                    rows++;
                row_w[rows - 1] += (row_w[rows - 1] > 0 ? HELP_GAP : 0) + room[i];
                row_of[i] = rows - 1;
            }
            int bottom = area_y + area_h;
            FillArea(area_x, bottom - rows * th, area_w, rows * th, 0xaaaaaa);
            int p = 0;
            for (int i = 0; i < HELP_ITEMS; i++) {
                int r = row_of[i];
                int row_bottom = bottom - (rows - 1 - r) * th;
                if (i == 0 || row_of[i - 1] != r)
                    p = area_x + (area_w - row_w[r]) / 2;
                if (i == 0 || i == 2) {
                    DrawSymbol(p, row_bottom - 16, i == 0 ? 5 : 8);
                    p += HELP_SIGN_W;
                }
                DrawString(p, row_bottom - th, texts[i]);
                p += w[i] + HELP_GAP;
            }
            area_h -= rows * th;
        }
    }

    area_w += B;

    int bw = pixelSetting("ScrollBW");
    int sw = pixelSetting("ScrollW");
    int line_colour = intSetting("ScrollBC");
    FillArea(area_x + area_w - bw, area_y, bw, area_h, line_colour);
    area_w -= bw;
    FillArea(area_x + area_w - sw, area_y, sw, area_h, intSetting("ScrollOutC"));
    scroll_x = area_x + area_w - sw;
    scroll_y = area_y;
    scroll_w = sw;
    scroll_h = area_h;
    area_w -= sw;
    FillArea(area_x + area_w - bw, area_y, bw, area_h, line_colour);
    area_w -= bw;

    if (!text_font) {
        const std::string &name = setting("FontName");
        text_font = OpenFont(name.c_str(), font_size, 1);
        row_h = -1;
        if (!text_font) {
            log("---ERROR: Can't open font \"%s\", size: %d\n", name.c_str(), font_size);
            CloseApp();
        }
    }
    forget_wrapping();
    redraw();
}
