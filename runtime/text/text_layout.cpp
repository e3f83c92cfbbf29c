// text_layout.cpp: breaking text into the lines of a box, placing them by
// the placement flags, and measuring how tall a text is.
#include "text_cache.h"
#include "graphics/graphics_internal.h"
#include "text/text_internal.h"

#include <string.h>

namespace {

enum { SPACE = 32, NEWLINE = 10, COPY_SLACK = 5, HEIGHT_UNLIMITED = 99999 };

// Codes after which a line may break: the space and the punctuation
// 0x21..0x2F (hyphen, comma, full stop, slash, parentheses ...) and the
// brackets, backslash, caret and underscore 0x5B..0x5F.
bool breaks_after(unsigned short c) { return c <= 0x2F || (c >= 0x5B && c <= 0x5F); }

// A working copy of s in 16-bit codes with room for an ellipsis written
// past its end; the room beyond the text is zero, so it stays terminated.
struct Codes {
    unsigned short *codes;
    int count;
};

Codes to_codes(const char *s) {
    size_t len = strlen(s);
    size_t slots = len + 1 + COPY_SLACK;
    Codes c;
    c.codes = static_cast<unsigned short *>(lx_malloc(slots * sizeof(unsigned short)));
    memset(c.codes, 0, slots * sizeof(unsigned short));
    c.count = utf2ucs(s, c.codes, static_cast<int>(len + 1));
    return c;
}

// 2 when text starts with a UTF-16 surrogate pair, else 1.
int pair_length(const unsigned short *text) {
    return text[0] >= 0xD800 && text[0] <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF ? 2 : 1;
}

// The byte position in s after its first n codes, walked the way the
// decoder counts them (a four-byte character is two codes, a pair),
// never past the terminator.
const char *skip_chars(const char *s, long n) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
    while (n-- > 0 && *p) {
        if (*p >= 0xC0 && *p <= 0xDF && p[1] != 0) {
            p += 2;
        } else if (*p >= 0xE0 && *p <= 0xEF && p[1] != 0 && p[2] != 0) {
            p += 3;
        } else if (*p >= 0xF0 && *p <= 0xF4 && p[1] != 0 && p[2] != 0 && p[3] != 0) {
            unsigned int c = ((*p & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) |
                             (p[3] & 0x3Fu);
            if (c >= 0x10000 && c <= 0x10FFFF) {
                p += 4;
                n--; // the pair's second code
            } else {
                p += 1;
            }
        } else {
            p += 1;
        }
    }
    return reinterpret_cast<const char *>(p);
}

} // namespace

extern "C" int lx_textrect(int x, int y, int w, int h, unsigned short *text, int /*count*/,
                           int flags, int draw, unsigned short **end) {
    Font *start_font = lx_current_font();
    int start_color = text_current()->color;
    unsigned short *q = text;
    if (!text || !start_font || !text_current()->face) {
        while (q && *q)
            q++;
        if (end)
            *end = q;
        return ScreenHeight();
    }
    int base = check_rtlbase(text);
    if ((flags & PLACE_RTL_MIRROR) && IsRTL()) {
        if (flags & PLACE_RIGHT)
            flags = (flags & ~PLACE_RIGHT) | PLACE_LEFT;
        else if (flags & PLACE_LEFT)
            flags = (flags & ~PLACE_LEFT) | PLACE_RIGHT;
    }
    const bool vertical = (flags & PLACE_VERTICAL) != 0;
    // Widths and positions in 64 bits: boxes may reach the ends of int.
    const int64_t W = vertical ? h : w;
    const int64_t H = vertical ? w : h;
    const int64_t e = StringWidth("...");
    int sum = 0, switched = 0;
    unsigned short *p = text;
    while (*p) {
        const bool last = static_cast<int64_t>(sum) + 2 * lx_current_font()->line_height > H;
        Font *line_font = lx_current_font();
        int line_color = text_current()->color;
        bool line_switched = false;

        // Scan one line: l is the width taken, cand the last break candidate.
        q = p;
        int64_t l = 0;
        unsigned short *cand = nullptr;
        int64_t cand_l = 0;
        while (*q && *q != NEWLINE) {
            unsigned short c = *q;
            if (c >= 1 && c <= 9) {
                // Undone at the end if any switch took effect.
                switched |= cmd_change_font(c, start_color);
                line_switched = true;
                q++;
                continue;
            }
            if (c == SPACE) {
                cand = q;
                cand_l = l;
            }
            // A surrogate pair is one character, measured as it is drawn.
            const int n = pair_length(q);
            int cw = n == 2 ? lx_stringwidth(q, 2) : CharWidth(c);
            if (q != p && l + cw > W) {
                if (!last && cand) {
                    q = cand;
                    l = cand_l;
                }
                break;
            }
            l += cw;
            if (breaks_after(c)) {
                cand = q + 1;
                cand_l = l;
            }
            q += n;
        }
        // Trailing spaces are not drawn but count in l.
        unsigned short *r = q;
        while (r > p && r[-1] == SPACE)
            r--;
        // Spaces after the break start no line. They are skipped before the
        // ellipsis is written, so that the end reported is the next line's
        // first character even when the dots overwrite it in the copy.
        unsigned short *next = q;
        while (*next == SPACE)
            next++;
        const unsigned short at_next = *next; // before the dots can cover it
        if ((flags & PLACE_ELLIPSIS) && last && *q) {
            while (r > p && W - l < e) {
                if (r - p >= 2 && pair_length(r - 2) == 2) {
                    r -= 2;
                    l -= lx_stringwidth(r, 2);
                } else {
                    r--;
                    l -= CharWidth(*r);
                }
            }
            r[0] = r[1] = r[2] = '.';
            r += 3;
            l += e;
        }
        q = next;
        if (draw && r > p) {
            int64_t u = 0;
            if (flags & PLACE_RIGHT)
                u = W - l;
            else if (flags & PLACE_CENTRE)
                u = (W - l) / 2;
            int jw = ((flags & PLACE_JUSTIFY) && at_next && at_next != NEWLINE)
                         ? static_cast<int>(W)
                         : 0;
            Font *after_font = lx_current_font();
            int after_color = text_current()->color;
            // The line is drawn from the font it started with; its own
            // switch codes are applied again while it is drawn.
            if (line_switched)
                SetFont(line_font, line_color);
            int color = text_current()->color;
            const int n = static_cast<int>(r - p);
            if (!vertical)
                lx_textblock(text_clamp(x + u), text_clamp(static_cast<int64_t>(y) + sum), jw, p, n,
                             color, 0, base);
            else
                lx_textblock(text_clamp(static_cast<int64_t>(x) + sum), text_clamp(y + W - u - 1),
                             jw, p, n, color, -90, base);
            if (line_switched)
                SetFont(after_font, after_color);
        }
        if (at_next == NEWLINE)
            q++;
        sum += lx_current_font()->line_height;
        if (last)
            break;
        p = q;
    }
    if (switched)
        SetFont(start_font, start_color);
    if (end)
        *end = q;
    return sum;
}

extern "C" char *DrawTextRect(int x, int y, int w, int h, const char *s, int flags) {
    if (!s)
        return nullptr;
    Codes c = to_codes(s);
    unsigned short *end = c.codes;
    if (flags & (PLACE_MIDDLE | PLACE_BOTTOM)) {
        // Measured on a copy of its own: an ellipsis written while measuring
        // would otherwise be laid out again, and doubled, while drawing.
        Codes m = to_codes(s);
        int t = lx_textrect(x, y, w, h, m.codes, m.count, flags, 0, nullptr);
        lx_free(m.codes);
        int k = (flags & PLACE_MIDDLE) ? 1 : 0;
        if (flags & PLACE_VERTICAL) {
            x = text_clamp(x + ((static_cast<int64_t>(w) - t) >> k));
            w = t;
        } else {
            y = text_clamp(y + ((static_cast<int64_t>(h) - t) >> k));
            h = t;
        }
    }
    lx_textrect(x, y, w, h, c.codes, c.count, flags, 1, &end);
    const char *rest = skip_chars(s, end - c.codes);
    lx_free(c.codes);
    return const_cast<char *>(rest);
}

extern "C" char *DrawTextRect2(const Rect *r, const char *s) {
    if (!r)
        return nullptr;
    return DrawTextRect(r->x, r->y, r->w, r->h, s, static_cast<int>(r->flags));
}

extern "C" int TextRectHeight(int w, const char *s, int flags) {
    if (!s)
        return 0;
    Codes c = to_codes(s);
    int t = lx_textrect(0, 0, w, HEIGHT_UNLIMITED, c.codes, c.count, flags & ~PLACE_VERTICAL, 0,
                        nullptr);
    lx_free(c.codes);
    return t;
}
