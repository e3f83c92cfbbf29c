// term_grid.cpp: the screen grid over libvterm: its callbacks, the rows it
// damaged, the lines it scrolled off the top, and cells mapped to greys.
#include "term_grid.h"

#include <stdio.h>
#include <string.h>

#include <vterm.h>

#include <vector>

namespace {

// The panel's four grey levels.
const int GREYS[4] = {0x000000, 0x555555, 0xaaaaaa, 0xffffff};
const int BLACK = 0x000000, DARK = 0x555555, WHITE = 0xffffff;

int grey_level(int luminance) {
    return GREYS[luminance < 0x2b ? 0 : luminance < 0x80 ? 1 : luminance < 0xd5 ? 2 : 3];
}

int luminance(const VTermColor &c) {
    return (c.rgb.red * 77 + c.rgb.green * 151 + c.rgb.blue * 28) >> 8;
}

size_t put_utf8(uint32_t c, char *out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    if (c > 0x10FFFF)
        c = 0xFFFD;
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// The characters of one cell as UTF-8, at most size - 1 bytes, 0-terminated.
void cell_utf8(const VTermScreenCell &c, char *out, size_t size) {
    size_t n = 0;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; i++) {
        if (c.chars[i] == static_cast<uint32_t>(-1))
            break;
        if (n + 4 >= size)
            break;
        n += put_utf8(c.chars[i], out + n);
    }
    out[n] = 0;
}

// Characters that certainly take a cell of their own: ASCII, Latin, Greek,
// Cyrillic, general punctuation, symbols, box drawing and shapes, CJK and
// Hangul. Combining marks and zero-width characters are not among them.
bool certainly_spacing(uint32_t c) {
    // clang-format off
    static const struct { uint32_t from, to; } RANGES[] = {
        {0x20, 0x7e},     {0xa0, 0x2ff},    {0x370, 0x482},   {0x48a, 0x52f},
        {0x2010, 0x2027}, {0x2030, 0x205e}, {0x2100, 0x27bf}, {0x2900, 0x2bff},
        {0x3000, 0x9fff}, {0xac00, 0xd7a3}, {0xff01, 0xffee},
    };
    // clang-format on
    for (const auto &r : RANGES)
        if (c >= r.from && c <= r.to)
            return true;
    return false;
}

// The code point of one whole UTF-8 character of len bytes.
uint32_t decode_utf8(const char *bytes, int len) {
    const unsigned char *u = reinterpret_cast<const unsigned char *>(bytes);
    if (len == 1)
        return u[0];
    uint32_t c = u[0] & (0x7F >> len);
    for (int i = 1; i < len; i++)
        c = (c << 6) | (u[i] & 0x3F);
    return c;
}

// The length of the UTF-8 character a byte begins, 0 if none, with the
// range its second byte may take (the others are 0x80 to 0xBF): no overlong
// forms, surrogates or code points past U+10FFFF.
int utf8_length(unsigned char lead, unsigned char &low, unsigned char &high) {
    low = 0x80;
    high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF) {
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
        return 4;
    }
    return 0;
}

const char REPLACEMENT[] = "\xef\xbf\xbd"; // U+FFFD

ScreenGrid *grid_of(void *user) { return static_cast<ScreenGrid *>(user); }

int on_damage(VTermRect rect, void *user) {
    grid_of(user)->damaged(rect.start_row, rect.end_row);
    return 1;
}

int on_movecursor(VTermPos pos, VTermPos oldpos, int visible, void *user) {
    grid_of(user)->moved_cursor(oldpos.row, pos.row, visible);
    return 1;
}

int on_settermprop(VTermProp prop, VTermValue *val, void *user) {
    switch (vterm_get_prop_type(prop)) {
    case VTERM_VALUETYPE_BOOL: grid_of(user)->prop(prop, val->boolean); break;
    case VTERM_VALUETYPE_INT: grid_of(user)->prop(prop, val->number); break;
    default: break; // titles: nowhere to show them
    }
    return 1;
}

int on_pushline(int cols, const VTermScreenCell *cells, void *user) {
    grid_of(user)->pushed(cols, cells);
    return 1;
}

void on_output(const char *s, size_t len, void *user) {
    ScreenGrid *g = grid_of(user);
    if (g->on_reply)
        g->on_reply(s, len);
}

const VTermScreenCallbacks CALLBACKS = {
    on_damage, nullptr, on_movecursor, on_settermprop, nullptr, nullptr, on_pushline, nullptr,
};

// The second parser's events (see ScreenGrid::write_vt).
int on_shadow_text(const char *bytes, size_t len, void *user) {
    // libvterm's screen takes text up to the next control.
    size_t n = 0;
    while (n < len && static_cast<unsigned char>(bytes[n]) >= 0x20)
        n++;
    grid_of(user)->shadow_text(bytes, n);
    return static_cast<int>(n);
}

int on_shadow_control(unsigned char, void *user) {
    grid_of(user)->shadow_other();
    return 1;
}

int on_shadow_escape(const char *bytes, size_t len, void *user) {
    // A full reset empties libvterm's decoder too.
    if (len == 1 && bytes[0] == 'c')
        grid_of(user)->shadow_reset();
    grid_of(user)->shadow_other();
    return 1;
}

int on_shadow_csi(const char *leader, const long args[], int argc, const char *intermed,
                  char command, void *user) {
    if (command != 'b') {
        grid_of(user)->shadow_other();
        return 1;
    }
    bool plain = (!leader || !*leader) && (!intermed || !*intermed) && argc <= 1;
    grid_of(user)->shadow_repeat(!plain ? 0 : argc > 0 ? CSI_ARG_COUNT(args[0]) : 1);
    return 1;
}

int on_shadow_string(const char *, size_t, void *user) {
    grid_of(user)->shadow_other();
    return 1;
}

const VTermParserCallbacks SHADOW_CALLBACKS = {
    on_shadow_text,   on_shadow_control, on_shadow_escape, on_shadow_csi,
    on_shadow_string, on_shadow_string,  nullptr,
};

} // namespace

int grid_grey(int r, int g, int b) { return grey_level((r * 77 + g * 151 + b * 28) >> 8); }

ScreenGrid::ScreenGrid(int rows, int cols)
    : rows_(rows < MIN_ROWS ? MIN_ROWS : rows), cols_(cols < MIN_COLS ? MIN_COLS : cols),
      dirty_top_(0), dirty_bottom_(rows_) {
    vt_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, on_output, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &CALLBACKS, this);
    // Damage is gathered into one band per feed: the panel takes a band of
    // rows at a time anyway.
    vterm_screen_set_damage_merge(screen_, VTERM_DAMAGE_SCREEN);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    shadow_ = vterm_new(rows_, cols_);
    vterm_set_utf8(shadow_, 1);
    vterm_parser_set_callbacks(shadow_, &SHADOW_CALLBACKS, this);
}

ScreenGrid::~ScreenGrid() {
    vterm_free(shadow_);
    vterm_free(vt_);
}

void ScreenGrid::write_vt(const char *bytes, size_t n) {
    // libvterm 0.1.4 loops for ever on a repeat (REP, CSI n b) that follows
    // no character or a combining mark. Which bytes end a REP is told by a
    // second libvterm parser given the same bytes: it cannot differ from the
    // first in how it reads them. It is fed up to each 'b' in turn, so that
    // a REP it reports ends at that byte. A REP's final byte becomes one
    // libvterm ignores, and the grid writes the repeated character itself:
    // only one that certainly takes a cell, at most a row's width of times.
    // The same parser tells which bytes are text: they reach libvterm as
    // shadow_text leaves them. The bytes are copied only once one changes.
    const char *p = bytes, *end = bytes + n;
    write_from_ = bytes;
    rewriting_ = false;
    while (p < end) {
        const char *b = static_cast<const char *>(memchr(p, 'b', static_cast<size_t>(end - p)));
        const char *stop = b ? b + 1 : end;
        repeat_ = -1;
        vterm_input_write(shadow_, p, static_cast<size_t>(stop - p));
        if (repeat_ >= 0) {
            rewrite_up_to(b);
            out_ += 'y';
            text_from_ = stop;
            if (repeat_ > 0 && last_len_ > 0 &&
                certainly_spacing(decode_utf8(last_char_, last_len_))) {
                long times = repeat_ < cols_ ? repeat_ : cols_;
                for (long i = 0; i < times; i++)
                    out_.append(last_char_, static_cast<size_t>(last_len_));
            }
        }
        p = stop;
    }
    if (!rewriting_) {
        vterm_input_write(vt_, bytes, n);
        return;
    }
    rewrite_up_to(end);
    vterm_input_write(vt_, out_.data(), out_.size());
}

void ScreenGrid::rewrite_up_to(const char *at) {
    if (!rewriting_) {
        // Unchanged so far.
        out_.assign(write_from_, static_cast<size_t>(at - write_from_));
        rewriting_ = true;
    } else {
        out_.append(text_from_, static_cast<size_t>(at - text_from_));
    }
    text_from_ = at;
}

namespace {

// Whether text is whole valid UTF-8 characters with no C1 control or DEL;
// last is where its last character begins.
bool whole_characters(const unsigned char *u, size_t n, size_t &last) {
    size_t i = 0;
    while (i < n) {
        last = i;
        if (u[i] < 0x7f) {
            i++;
            continue;
        }
        unsigned char low, high;
        size_t len = static_cast<size_t>(utf8_length(u[i], low, high));
        if (len == 0 || i + len > n || u[i + 1] < low || u[i + 1] > high ||
            (u[i] == 0xC2 && u[i + 1] < 0xA0))
            return false;
        for (size_t k = 2; k < len; k++)
            if (u[i + k] < 0x80 || u[i + k] > 0xBF)
                return false;
        i += len;
    }
    return true;
}

} // namespace

void ScreenGrid::shadow_text(const char *bytes, size_t n) {
    // libvterm 0.1.4 prints a C1 control written as UTF-8 (U+0080 to
    // U+009F) as a character of width -1: the cursor goes a column left, to
    // column -1 from the first, and in insert mode the next character then
    // moves the cells of a row from column -1 (a null cell; found by
    // fuzzing). Its decoder also joins bytes across controls, sequences and
    // invalid bytes (0xC2 0xFF 0x80 makes U+0080), so libvterm is
    // given only whole, valid characters: a C1 control is dropped, a byte
    // that begins no valid character becomes U+FFFD, as libvterm shows it,
    // and the bytes of a character not yet whole wait for the next text,
    // as in libvterm's decoder. DEL is dropped, as libvterm's parser skips it.
    const unsigned char *u = reinterpret_cast<const unsigned char *>(bytes);
    size_t i = 0;
    if (part_len_ == 0 && whole_characters(u, n, i)) {
        // The usual case: the text goes as it is.
        last_len_ = static_cast<int>(n - i);
        memcpy(last_char_, bytes + i, static_cast<size_t>(last_len_));
        return;
    }
    rewrite_up_to(bytes);
    text_from_ = bytes + n;
    i = 0;
    while (i < n) {
        unsigned char c = u[i];
        if (c == 0x7f) {
            i++;
            continue;
        }
        if (part_len_ > 0) {
            bool fits = part_len_ == 1 ? c >= part_low_ && c <= part_high_ : c >= 0x80 && c <= 0xBF;
            if (!fits) {
                part_len_ = 0;
                put_char(REPLACEMENT, 3);
                continue; // the byte begins anew
            }
            part_[part_len_++] = static_cast<char>(c);
            i++;
            if (part_len_ == part_need_) {
                part_len_ = 0;
                bool c1 = part_need_ == 2 && static_cast<unsigned char>(part_[0]) == 0xC2 &&
                          static_cast<unsigned char>(part_[1]) < 0xA0;
                if (!c1)
                    put_char(part_, part_need_);
            }
            continue;
        }
        if (c < 0x80) {
            size_t run = i + 1;
            while (run < n && u[run] < 0x7f)
                run++;
            out_.append(bytes + i, run - i);
            last_char_[0] = bytes[run - 1];
            last_len_ = 1;
            i = run;
            continue;
        }
        i++;
        part_need_ = utf8_length(c, part_low_, part_high_);
        if (part_need_ == 0) {
            put_char(REPLACEMENT, 3);
            continue;
        }
        part_[0] = static_cast<char>(c);
        part_len_ = 1;
    }
}

void ScreenGrid::put_char(const char *utf8, int len) {
    out_.append(utf8, static_cast<size_t>(len));
    memcpy(last_char_, utf8, static_cast<size_t>(len));
    last_len_ = len;
}

void ScreenGrid::feed(const char *bytes, size_t n) {
    if (fast_path_ && n >= 4 * static_cast<size_t>(rows_ * cols_)) {
        // A large read usually starts inside a line: up to that line's end
        // it goes the usual way, so that the flood's path can take the rest.
        const char *crlf = static_cast<const char *>(memmem(bytes, n, "\r\n", 2));
        if (crlf && static_cast<size_t>(crlf - bytes) < n / 2) {
            size_t head = static_cast<size_t>(crlf - bytes) + 2;
            interpret(bytes, head);
            bytes += head;
            n -= head;
        }
        size_t taken = take_plain_lines(bytes, n);
        bytes += taken;
        n -= taken;
    }
    if (n > 0)
        interpret(bytes, n);
    vterm_screen_flush_damage(screen_);
}

void ScreenGrid::interpret(const char *bytes, size_t n) {
    tail_ascii_ = static_cast<unsigned char>(bytes[n - 1]) < 0x80;
    if (scan(bytes, n)) {
        write_vt(filtered_.data(), filtered_.size());
        filtered_.clear();
    } else {
        write_vt(bytes, n);
    }
}

size_t ScreenGrid::take_plain_lines(const char *bytes, size_t n) {
    // A flood of plain lines (printable ASCII, each ended by CR LF) on the
    // main screen in its plain state scrolls the whole cell buffer once per
    // line in libvterm. Only the last screenful of them stays on the screen:
    // the lines before it go to the line callback as the scroll would give
    // them, and libvterm is given the screen they leave. The state must be
    // one where that is exactly what libvterm would show: the main screen,
    // no margins, autowrap, no sequence or character under way, and the
    // cursor at the start of a blank last row.
    if (alt_ || scan_state_ != 0 || !tail_ascii_ || part_len_ > 0 || odd_margins_ || odd_origin_ ||
        odd_lr_ || odd_nowrap_ || n < 2 * static_cast<size_t>(cols_))
        return 0;
    // The longest run of whole plain lines, and the rows they take.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes);
    size_t end = 0, rows_taken = 0, i = 0;
    size_t line_start = 0;
    while (i < n) {
        unsigned char c = p[i];
        if (c >= 0x20 && c <= 0x7e) {
            i++;
            continue;
        }
        if (c == '\r' && i + 1 < n && p[i + 1] == '\n') {
            size_t len = i - line_start;
            rows_taken += len == 0 ? 1 : (len + static_cast<size_t>(cols_) - 1) / cols_;
            i += 2;
            end = i;
            line_start = i;
            continue;
        }
        break;
    }
    if (rows_taken < 2 * static_cast<size_t>(rows_))
        return 0;
    int last = rows_ - 1;
    if (cursor_row() != last || cursor_col() != 0 || !row_text(last).empty())
        return 0;
    // The rows in order, each as text.
    std::vector<std::pair<size_t, size_t>> rows; // offset and length in bytes
    rows.reserve(rows_taken);
    size_t s = 0;
    while (s < end) {
        size_t e = s;
        while (p[e] != '\r')
            e++;
        size_t len = e - s;
        if (len == 0)
            rows.emplace_back(s, 0);
        for (size_t k = 0; k < len; k += static_cast<size_t>(cols_))
            rows.emplace_back(s + k, len - k < static_cast<size_t>(cols_) ? len - k : cols_);
        s = e + 2;
    }
    // What the scrolls push: the old rows above the cursor, then the new rows
    // but the last rows_ - 1, which stay on the screen above a blank last row.
    if (on_line) {
        for (int r = 0; r < last; r++)
            on_line(row_text(r));
        for (size_t k = 0; k + static_cast<size_t>(last) < rows.size(); k++)
            on_line(std::string(bytes + rows[k].first, rows[k].second));
    }
    std::string screen = "\x1b[H\x1b[2J";
    size_t first = rows.size() - static_cast<size_t>(last);
    for (size_t k = first; k < rows.size(); k++) {
        screen.append(bytes + rows[k].first, rows[k].second);
        // A row that ends its line ends with CR LF; a row that goes on in
        // the next one wraps there by itself.
        if (p[rows[k].first + rows[k].second] == '\r')
            screen += "\r\n";
    }
    write_vt(screen.data(), screen.size());
    damage_all();
    fast_rows_ += rows.size();
    return end;
}

bool ScreenGrid::scan(const char *bytes, size_t n) {
    // Looks at every control sequence on its way in. ED 2 or 3 (erase the
    // whole display, with or without the scrollback) and RIS (the full
    // reset) clear the screen: the panel is cleaned with them. And a CSI
    // sequence keeps at most MAX_CSI_ARGS parameters: libvterm 0.1.4 writes
    // past its table of 16 when given more, so the rest are dropped here
    // (the sequence's final byte still ends it). Bytes are copied to
    // filtered_ only once something is dropped; true then.
    const char *p = bytes, *end = bytes + n;
    bool copying = false;
    while (p < end) {
        if (scan_state_ == 0) {
            const char *esc = static_cast<const char *>(
                memchr(p, 0x1b, static_cast<size_t>(end - p)));
            const char *stop = esc ? esc + 1 : end;
            if (copying)
                filtered_.append(p, static_cast<size_t>(stop - p));
            if (!esc)
                break;
            scan_state_ = 1;
            scan_string_esc_ = false;
            p = stop;
            continue;
        }
        char c = *p;
        bool keep = true, clamp = false;
        if (scan_state_ == 3) {
            // A string (OSC, DCS, ...): it ends at BEL, and an ESC in it ends
            // it and starts a sequence (ST is ESC \\).
            // libvterm 0.1.4 counts a string's length wrong at its end (ST,
            // ESC and a backslash) after a NUL, DEL or other control inside
            // it, when the backslash begins a read or the control came
            // between it and ESC, and copies from past the end of its input
            // (found by fuzzing). Controls are dropped inside strings, as a
            // VT parser ignores them in OSC strings.
            if (c == 0x07 || c == 0x18 || c == 0x1a) {
                scan_state_ = 0;
            } else if (c == 0x1b) {
                scan_state_ = 1;
                scan_string_esc_ = true;
            } else if (c < 0x20 || c == 0x7f) {
                keep = false;
            }
        } else if ((scan_state_ == 1 || scan_state_ == 4) &&
                   ((c < 0x20 && c != 0x1b && c != 0x18 && c != 0x1a) || c == 0x7f || (c & 0x80))) {
            // A control inside an escape acts on its own, and libvterm
            // skips DEL and bytes above ASCII in it; the escape goes on.
            // After an ESC inside a string, controls are dropped too (BEL
            // among them: see above); a byte above ASCII there ends the
            // string, though the escape goes on.
            if (scan_state_ == 1 && scan_string_esc_) {
                if (c & 0x80)
                    scan_string_esc_ = false;
                else
                    keep = false;
            }
        } else if (scan_state_ == 2 && (c & 0x80)) {
            scan_state_ = 0; // libvterm ends CSI at a byte above ASCII
        } else if (scan_state_ == 4) {
            // An escape sequence with intermediates, up to its final byte.
            // libvterm starts a CSI sequence or a string at '[', ']' or 'P'
            // even after intermediates.
            if (c == 0x1b)
                scan_state_ = 1;
            else if (c == 0x18 || c == 0x1a)
                scan_state_ = 0;
            else if (c == '[')
                scan_state_ = 2;
            else if (c == ']' || c == 'P')
                scan_state_ = 3;
            else if (c >= 0x30 && c <= 0x7e)
                scan_state_ = 0;
        } else if (scan_state_ == 1) {
            scan_state_ = c == '[' ? 2 : c == 0x1b ? 1 : 0;
            scan_string_esc_ = scan_string_esc_ && c == 0x1b;
            if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_')
                scan_state_ = 3;
            else if (c >= 0x20 && c <= 0x2f)
                scan_state_ = 4;
            scan_arg_ = 0;
            scan_separators_ = 0;
            scan_marked_ = false;
            if (c == 'c') {
                big_change_ = true;
                odd_margins_ = odd_origin_ = odd_lr_ = odd_nowrap_ = false;
            }
            // libvterm 0.1.4 restores a cursor saved before a resize to a
            // smaller grid (DECRC, ESC 8) off the grid, where a line made
            // double height or width then writes past its table of lines
            // (found by fuzzing). Every CSI sequence it carries out ends
            // with the cursor put inside, as a terminal keeps it; setting
            // an unknown DEC mode changes nothing else.
            clamp = c == '8';
        } else if (c >= '0' && c <= '9') {
            if (scan_arg_ < 1000)
                scan_arg_ = scan_arg_ * 10 + (c - '0');
            keep = scan_separators_ < MAX_CSI_ARGS;
        } else if (c == ';' || c == ':') {
            scan_separators_++;
            keep = scan_separators_ < MAX_CSI_ARGS;
        } else if (c >= 0x20 && c < 0x40) {
            scan_marked_ = true; // leaders and intermediates: the sequence goes on
        } else if (c >= 0x40 && c <= 0x7e) {
            if (c == 'J' && (scan_arg_ == 2 || scan_arg_ == 3))
                big_change_ = true;
            scan_state_ = 0;
            // Margins, origin mode and no autowrap leave the plain state
            // that the flood's path relies on (a full reset restores it).
            if (c == 'r' && !scan_marked_)
                odd_margins_ = scan_arg_ != 0 || scan_separators_ != 0;
            if (scan_marked_ && (c == 'h' || c == 'l')) {
                if (scan_arg_ == 6)
                    odd_origin_ = c == 'h';
                else if (scan_arg_ == 69)
                    odd_lr_ = c == 'h';
                else if (scan_arg_ == 7)
                    odd_nowrap_ = c == 'l';
            }
        } else if (c == 0x18 || c == 0x1a) {
            scan_state_ = 0; // CAN and SUB abort the sequence
        } else if (c == 0x1b) {
            scan_state_ = 1;
        }
        // Other controls inside a CSI sequence act on their own; it goes on.
        if ((!keep || clamp) && !copying) {
            copying = true;
            filtered_.assign(bytes, static_cast<size_t>(p - bytes));
        }
        if (keep && copying)
            filtered_.push_back(c);
        if (clamp)
            filtered_ += "\x1b[?0h";
        p++;
    }
    return copying;
}

void ScreenGrid::resize(int rows, int cols) {
    rows = rows < MIN_ROWS ? MIN_ROWS : rows;
    cols = cols < MIN_COLS ? MIN_COLS : cols;
    if (rows == rows_ && cols == cols_)
        return;
    // libvterm 0.1.4 crashes later (an erase or a double-height line reads
    // a freed row) when rows are taken away while text stands below the new
    // last row and the cursor is above it: the cursor goes to the last row
    // first, so the rows leave at the top (into the store, as they would
    // from a scroll), and comes back to its row as it moved with them.
    int old_rows = rows_;
    int cursor = cursor_row(), cursor_c = cursor_col();
    bool below = false;
    for (int r = rows; r < old_rows && !below; r++)
        below = !row_text(r).empty();
    rows_ = rows;
    cols_ = cols;
    // Damage gathered at the old size must be out before the size changes:
    // flushed afterwards it would name cells that no longer exist.
    vterm_screen_flush_damage(screen_);
    dirty_top_ = dirty_bottom_ = 0;
    char move[48];
    if (odd_margins_ || odd_lr_) {
        // libvterm 0.1.4 keeps scroll margins past the edge of a smaller
        // grid, and a line deleted in them then moves a negative size (found
        // by fuzzing): they are reset, as xterm does on a resize, and the
        // cursor put back.
        int n = snprintf(move, sizeof move, "\x1b[r%s\x1b[%d;%dH", odd_lr_ ? "\x1b[s" : "",
                         cursor + 1, cursor_c + 1);
        write_vt(move, static_cast<size_t>(n));
        odd_margins_ = false;
        scan_state_ = 0;
    }
    if (below) {
        int n = snprintf(move, sizeof move, "\x1b[%d;%dH", old_rows, cursor_c + 1);
        write_vt(move, static_cast<size_t>(n));
    }
    vterm_set_size(vt_, rows, cols);
    if (below) {
        int row = cursor - (old_rows - rows);
        int n = snprintf(move, sizeof move, "\x1b[%d;%dH", row < 0 ? 1 : row + 1, cursor_c + 1);
        write_vt(move, static_cast<size_t>(n));
        // The moves ended whatever sequence or string the output was in.
        scan_state_ = 0;
    }
    damage_all();
}

void ScreenGrid::key(Key k, bool ctrl) {
    static const VTermKey KEYS[] = {
        VTERM_KEY_ENTER, VTERM_KEY_TAB,  VTERM_KEY_BACKSPACE, VTERM_KEY_ESCAPE,
        VTERM_KEY_UP,    VTERM_KEY_DOWN, VTERM_KEY_LEFT,      VTERM_KEY_RIGHT,
        VTERM_KEY_HOME,  VTERM_KEY_END,  VTERM_KEY_PAGEUP,    VTERM_KEY_PAGEDOWN,
    };
    vterm_keyboard_key(vt_, KEYS[k], ctrl ? VTERM_MOD_CTRL : VTERM_MOD_NONE);
}

void ScreenGrid::unichar(uint32_t c, bool ctrl) {
    vterm_keyboard_unichar(vt_, c, ctrl ? VTERM_MOD_CTRL : VTERM_MOD_NONE);
}

void ScreenGrid::paste(const char *utf8) {
    vterm_keyboard_start_paste(vt_);
    if (on_reply)
        on_reply(utf8, strlen(utf8));
    vterm_keyboard_end_paste(vt_);
}

void ScreenGrid::damaged(int start_row, int end_row) {
    if (start_row < 0)
        start_row = 0;
    if (end_row > rows_)
        end_row = rows_;
    if (start_row >= end_row)
        return;
    if (dirty_top_ >= dirty_bottom_) {
        dirty_top_ = start_row;
        dirty_bottom_ = end_row;
        return;
    }
    if (start_row < dirty_top_)
        dirty_top_ = start_row;
    if (end_row > dirty_bottom_)
        dirty_bottom_ = end_row;
}

void ScreenGrid::damage_all() { damaged(0, rows_); }

void ScreenGrid::moved_cursor(int old_row, int new_row, int visible) {
    cursor_visible_ = visible != 0;
    damaged(old_row, old_row + 1);
    damaged(new_row, new_row + 1);
}

void ScreenGrid::prop(int prop, int value) {
    switch (prop) {
    case VTERM_PROP_ALTSCREEN:
        if ((value != 0) != alt_)
            big_change_ = true;
        alt_ = value != 0;
        damage_all();
        break;
    case VTERM_PROP_CURSORVISIBLE:
        cursor_visible_ = value != 0;
        damaged(cursor_row(), cursor_row() + 1);
        break;
    case VTERM_PROP_CURSORSHAPE: cursor_shape_ = value; break;
    default: break;
    }
}

std::string ScreenGrid::cells_text(int cols, const void *cells) {
    const VTermScreenCell *c = static_cast<const VTermScreenCell *>(cells);
    std::string s;
    size_t kept = 0; // length without the trailing blanks
    for (int i = 0; i < cols; i++) {
        uint32_t first = c[i].chars[0];
        if (first - 0x20 < 0x5f) {
            // ASCII, the common case: no marks can follow a plain letter
            // here without a second code, which the loop below takes.
            if (c[i].chars[1] == 0) {
                s.push_back(static_cast<char>(first));
                kept = s.size();
                continue;
            }
        }
        char text[32];
        cell_utf8(c[i], text, sizeof text);
        if (text[0] == 0) {
            // The right half of a wide character holds nothing of its own.
            if (i > 0 && c[i - 1].width == 2)
                continue;
            s.push_back(' ');
            continue;
        }
        s.append(text, strlen(text));
        kept = s.size();
    }
    s.resize(kept);
    return s;
}

void ScreenGrid::pushed(int cols, const void *cells) {
    if (on_line)
        on_line(cells_text(cols, cells));
}

bool ScreenGrid::take_damage(int &top, int &bottom) {
    if (dirty_top_ >= dirty_bottom_)
        return false;
    top = dirty_top_;
    bottom = dirty_bottom_;
    dirty_top_ = dirty_bottom_ = 0;
    return true;
}

bool ScreenGrid::take_big_change() {
    bool b = big_change_;
    big_change_ = false;
    return b;
}

// libvterm 0.1.4 can leave the cursor off the grid (a wide character
// written into a grid of two columns puts it at column -1): it is held on
// the grid for whoever draws it or reads its row.
int ScreenGrid::cursor_row() const {
    VTermPos p;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p.row < 0 ? 0 : p.row >= rows_ ? rows_ - 1 : p.row;
}

int ScreenGrid::cursor_col() const {
    VTermPos p;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p.col < 0 ? 0 : p.col >= cols_ ? cols_ - 1 : p.col;
}

void ScreenGrid::cell(int row, int col, GridCell &out) const {
    VTermScreenCell c;
    memset(&c, 0, sizeof c);
    VTermPos pos{row, col};
    vterm_screen_get_cell(screen_, pos, &c);
    cell_utf8(c, out.text, sizeof out.text);
    // The right half of a wide character is marked by libvterm with -1.
    out.width = c.chars[0] == static_cast<uint32_t>(-1) ? 0 : c.width;
    out.bold = c.attrs.bold;
    out.italic = c.attrs.italic;
    out.underline = c.attrs.underline != 0;
    out.strike = c.attrs.strike;

    // Defaults are black on white whatever libvterm's palette says; a colour
    // becomes a grey by its luminance. Reverse video swaps the two first, so
    // a highlighted cell is drawn inverted.
    bool fg_default = VTERM_COLOR_IS_DEFAULT_FG(&c.fg);
    bool bg_default = VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
    vterm_screen_convert_color_to_rgb(screen_, &c.fg);
    vterm_screen_convert_color_to_rgb(screen_, &c.bg);
    int fg_lum = fg_default ? 0 : luminance(c.fg);
    int bg_lum = bg_default ? 0xff : luminance(c.bg);
    bool fg_coloured = !fg_default, bg_coloured = !bg_default;
    if (c.attrs.reverse) {
        int t = fg_lum;
        fg_lum = bg_lum;
        bg_lum = t;
        bool tc = fg_coloured;
        fg_coloured = bg_coloured;
        bg_coloured = tc;
    }
    out.bg = bg_coloured || c.attrs.reverse ? grey_level(bg_lum) : WHITE;
    if (out.bg >= 0x800000) {
        // Light ground: the text is dark, never a light grey. A light colour
        // that stands out on a colour screen (yellow, white, bright green)
        // keeps a difference as dark grey; on the light grey ground only
        // black reads well.
        out.fg = out.bg == WHITE && fg_coloured && fg_lum >= 0x60 ? DARK : BLACK;
    } else {
        out.fg = WHITE;
    }
}

std::string ScreenGrid::row_text(int row) const {
    std::string s;
    size_t kept = 0;
    int wide_left = 0;
    for (int col = 0; col < cols_; col++) {
        VTermScreenCell c;
        memset(&c, 0, sizeof c);
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
        char text[32];
        cell_utf8(c, text, sizeof text);
        if (wide_left > 0) {
            wide_left--;
            continue;
        }
        if (text[0] == 0) {
            s.push_back(' ');
            continue;
        }
        wide_left = c.width > 1 ? c.width - 1 : 0;
        s += text;
        kept = s.size();
    }
    s.resize(kept);
    return s;
}
