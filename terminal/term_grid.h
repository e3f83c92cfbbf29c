// term_grid.h: the screen grid of screen mode: libvterm interprets the
// shell's bytes into rows of cells; the grid tells which rows changed, what
// left the top of the screen, and each cell as text, attributes and greys.
#ifndef VANTREL_TERM_GRID_H
#define VANTREL_TERM_GRID_H

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>

struct VTerm;
struct VTermScreen;

// One cell as the view draws it.
struct GridCell {
    char text[32]; // UTF-8: the character and its combining marks; empty for blank
    int width;     // columns it takes: 1, 2 for a wide character, 0 for the right half
    bool bold, italic, underline, strike;
    int fg, bg; // greys 0xRRGGBB after luminance and reverse video
};

class ScreenGrid {
public:
    ScreenGrid(int rows, int cols);
    ~ScreenGrid();
    ScreenGrid(const ScreenGrid &) = delete;
    ScreenGrid &operator=(const ScreenGrid &) = delete;

    // Interprets bytes from the shell.
    void feed(const char *bytes, size_t n);
    // A new size; lines pushed off the top go to the line callback. The grid
    // keeps at least MIN_ROWS x MIN_COLS: libvterm 0.1.4 dereferences null
    // pointers on grids of a column or two (a wide character written into
    // them, an erase after a resize; found by fuzzing). A font so large
    // that fewer fit gets a grid larger than the screen, cut at its edge.
    enum { MIN_ROWS = 1, MIN_COLS = 16 };
    void resize(int rows, int cols);
    int rows() const { return rows_; }
    int cols() const { return cols_; }

    // Keys the user typed, encoded as the terminal's modes ask (application
    // cursor keys, bracketed paste); the bytes go to the reply callback.
    enum Key {
        K_ENTER,
        K_TAB,
        K_BACKSPACE,
        K_ESCAPE,
        K_UP,
        K_DOWN,
        K_LEFT,
        K_RIGHT,
        K_HOME,
        K_END,
        K_PAGEUP,
        K_PAGEDOWN
    };
    void key(Key k, bool ctrl = false);
    // One character (a Unicode code point); with ctrl a control character.
    void unichar(uint32_t c, bool ctrl = false);
    // Text pasted as a whole (bracketed when the program asked for it).
    void paste(const char *utf8);

    // The rows changed since the last take, [top, bottom); false if none.
    bool take_damage(int &top, int &bottom);
    void damage_all();
    // Whether the alternate screen opened or closed, or the screen was
    // cleared, since the last take.
    bool take_big_change();
    bool altscreen() const { return alt_; }

    void cell(int row, int col, GridCell &out) const;
    // A row as text, trailing blanks removed.
    std::string row_text(int row) const;
    int cursor_row() const;
    int cursor_col() const;
    bool cursor_visible() const { return cursor_visible_; }
    bool cursor_underline() const { return cursor_shape_ == 2; }

    // Lines leaving the top of the main screen, as text.
    std::function<void(const std::string &)> on_line;
    // Bytes the terminal sends back: typed keys and answers to queries.
    std::function<void(const char *, size_t)> on_reply;

    // libvterm's callbacks (public for the C trampolines).
    void damaged(int start_row, int end_row);
    void moved_cursor(int old_row, int new_row, int visible);
    void prop(int prop, int value);
    void pushed(int cols, const void *cells);
    // The second parser's events: text, a repeat (REP) of count times (0
    // for one with a leader or other parameters), anything else, a reset.
    void shadow_text(const char *bytes, size_t n);
    void shadow_repeat(long count) { repeat_ = count; }
    void shadow_other() { last_len_ = 0; }
    void shadow_reset() { part_len_ = 0; }

private:
    bool scan(const char *bytes, size_t n);
    size_t take_plain_lines(const char *bytes, size_t n);
    void interpret(const char *bytes, size_t n);
    void write_vt(const char *bytes, size_t n);
    void put_char(const char *utf8, int len);
    void rewrite_up_to(const char *at);
    static std::string cells_text(int cols, const void *cells);

    VTerm *vt_;
    VTermScreen *screen_;
    // A parser alone, given the same bytes as vt_, that reports repeats.
    VTerm *shadow_;
    long repeat_ = -1;
    // The last character given to libvterm with nothing after it.
    char last_char_[4];
    int last_len_ = 0;
    // The input being written, and once a byte of it changes, the bytes
    // for libvterm gathered so far and the input not yet in them.
    const char *write_from_ = nullptr;
    bool rewriting_ = false;
    std::string out_;
    const char *text_from_ = nullptr;
    // A UTF-8 character begun in the text but not yet whole: its bytes so
    // far, its length, and the range of its second byte.
    char part_[4];
    int part_len_ = 0, part_need_ = 0;
    unsigned char part_low_ = 0x80, part_high_ = 0xBF;
    int rows_, cols_;
    int dirty_top_, dirty_bottom_;
    bool alt_ = false;
    bool big_change_ = false;
    bool cursor_visible_ = true;
    int cursor_shape_ = 1;
    // The scan of control sequences across chunks: 0 outside, 1 after ESC,
    // 2 inside CSI, 3 inside a string, 4 in an escape with intermediates, with the last parameter's
    // digits and the separators so far; and the input with excess parameters dropped.
    enum { MAX_CSI_ARGS = 16 };
    int scan_state_ = 0;
    int scan_arg_ = 0;
    int scan_separators_ = 0;
    bool scan_marked_ = false;     // a leader or intermediate byte in this CSI
    bool scan_string_esc_ = false; // the escape began inside a string
    // The flood's path: on, the last byte fed was ASCII, and margins,
    // origin mode, left and right margins or no autowrap in force.
    bool fast_path_ = true;
    bool tail_ascii_ = true;
    bool odd_margins_ = false, odd_origin_ = false, odd_lr_ = false, odd_nowrap_ = false;

public:
    // For tests: the flood's path off, to compare with libvterm alone.
    void set_fast_path(bool on) { fast_path_ = on; }
    // Rows that went the flood's path so far.
    size_t fast_rows() const { return fast_rows_; }

private:
    size_t fast_rows_ = 0;
    std::string filtered_;
};

// The grey a colour becomes (0xRRGGBB of equal parts), by its luminance.
int grid_grey(int r, int g, int b);

#endif
