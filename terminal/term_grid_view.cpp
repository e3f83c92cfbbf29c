// term_grid_view.cpp: drawing the screen grid: runs of cells of one style in
// one string, other characters each at their own cell, so that the columns
// stay where the grid has them whatever a glyph's advance.
#include "term_grid_view.h"

#include <string.h>

namespace {

const int WHITE = 0xffffff;
const char *const FACE_SUFFIXES[4] = {"", "-Bold", "-Italic", "-BoldItalic"};

bool same_style(const GridCell &a, const GridCell &b) {
    return a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline && a.strike == b.strike;
}

// A cell that a run may hold: one column of a character that the monospace
// face draws one cell wide.
bool runs_on(const GridCell &c) {
    return c.width == 1 &&
           (c.text[0] == 0 || (static_cast<unsigned char>(c.text[0]) < 0x80 && c.text[1] == 0));
}

// The bytes of the UTF-8 character that starts at p (1 for a stray byte).
size_t char_length(const char *p) {
    unsigned char c = static_cast<unsigned char>(*p);
    size_t n = c < 0xc0 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
    for (size_t i = 1; i < n; i++)
        if ((static_cast<unsigned char>(p[i]) & 0xc0) != 0x80)
            return i;
    return n;
}

// The text of a run, or of one cell: its base character and the combining
// marks the grid composed onto it. A run holds one character per cell and
// draws as one string. A mark comes after its base: one of zero advance is
// drawn where the base ends, as fonts place such marks; a monospace face
// gives its marks a cell of their own, so such a mark is centred over the
// base's cells instead of landing in the next column.
void draw_cell_text(int x, int y, int w, const std::string &text) {
    const char *t = text.c_str();
    size_t base = char_length(t);
    // A run's characters are ASCII, one per cell; only a lone cell's text
    // carries marks after its base.
    if (t[base] == 0 || static_cast<unsigned char>(t[base]) < 0x80) {
        DrawString(x, y, t);
        return;
    }
    std::string one(t, base);
    DrawString(x, y, one.c_str());
    int base_w = StringWidth(one.c_str());
    for (size_t i = base; t[i] != 0;) {
        size_t n = char_length(t + i);
        one.assign(t + i, n);
        int mark_w = StringWidth(one.c_str());
        DrawString(mark_w == 0 ? x + base_w : x + (w - mark_w) / 2, y, one.c_str());
        i += n;
    }
}

} // namespace

GridView::~GridView() {
    for (Font *&f : fonts_) {
        CloseFont(f);
        f = nullptr;
    }
}

bool GridView::open_fonts(const std::string &name, int size) {
    Font *regular = OpenFont(name.c_str(), size, 1);
    if (!regular)
        return false;
    for (Font *&f : fonts_) {
        CloseFont(f);
        f = nullptr;
    }
    fonts_[0] = regular;
    for (int i = 1; i < 4; i++)
        fonts_[i] = OpenFont((name + FACE_SUFFIXES[i]).c_str(), size, 1);
    size_ = size;
    SetFont(regular, 0);
    cell_w_ = CharWidth('M');
    if (cell_w_ < 1)
        cell_w_ = 1;
    cell_h_ = regular->height > 0 ? regular->height : size;
    return true;
}

void GridView::place(int x, int y, int w, int h) {
    x_ = x;
    y_ = y;
    w_ = w > 0 ? w : 0;
    h_ = h > 0 ? h : 0;
}

int GridView::fit_rows() const {
    int r = h_ / cell_h_;
    return r < 1 ? 1 : r;
}

int GridView::fit_cols() const {
    int c = w_ / cell_w_;
    return c < 1 ? 1 : c;
}

void GridView::clear() { FillArea(x_, y_, w_, h_, WHITE); }

Font *GridView::font_for(const GridCell &c) const {
    int i = (c.bold ? 1 : 0) + (c.italic ? 2 : 0);
    if (fonts_[i])
        return fonts_[i];
    // Bold italic without its face: bold, then italic, then the face.
    if (i == 3 && fonts_[1])
        return fonts_[1];
    if (i == 3 && fonts_[2])
        return fonts_[2];
    return fonts_[0];
}

void GridView::draw_run(int row, int col, int cells, const GridCell &style,
                        const std::string &text) {
    int x = x_ + col * cell_w_, y = row_y(row), w = cells * cell_w_;
    if (x >= x_ + w_)
        return;
    if (x + w > x_ + w_)
        w = x_ + w_ - x;
    if (style.bg != WHITE)
        FillArea(x, y, w, cell_h_, style.bg);
    bool ink = text.find_first_not_of(' ') != std::string::npos;
    if (ink) {
        SetFont(font_for(style), style.fg);
        draw_cell_text(x, y, cells * cell_w_, text);
    }
    int ascent = fonts_[0]->ascent;
    if (style.underline) {
        int uy = y + ascent + 2 < y + cell_h_ - 1 ? y + ascent + 2 : y + cell_h_ - 1;
        FillArea(x, uy, w, 1, style.fg);
    }
    if (style.strike)
        FillArea(x, y + ascent * 2 / 3, w, 1, style.fg);
}

void GridView::draw_rows(const ScreenGrid &g, int top, int bottom, bool cursor, int shift) {
    if (!fonts_[0])
        return;
    int cols = g.cols();
    int screen_rows = fit_rows();
    // Glyphs of other faces may reach past their cells; they stay inside the
    // grid's area.
    SetClip(x_, y_, w_, h_);
    GridCell c, style;
    for (int r = top; r < bottom && r < g.rows(); r++) {
        int row = r + shift;
        if (row < 0 || row >= screen_rows)
            continue;
        FillArea(x_, row_y(row), w_, cell_h_, WHITE);
        int run_col = 0, run_cells = 0;
        run_.clear();
        for (int col = 0; col < cols; col++) {
            g.cell(r, col, c);
            if (c.width == 0)
                continue;
            if (runs_on(c) && run_cells > 0 && same_style(c, style) && run_col + run_cells == col) {
                run_.push_back(c.text[0] ? c.text[0] : ' ');
                run_cells++;
                continue;
            }
            if (run_cells > 0)
                draw_run(row, run_col, run_cells, style, run_);
            run_.clear();
            style = c;
            run_col = col;
            if (runs_on(c)) {
                run_.push_back(c.text[0] ? c.text[0] : ' ');
                run_cells = 1;
            } else {
                // A character on its own: wide ones take their two cells.
                int cells = c.width > 1 ? c.width : 1;
                draw_run(row, col, cells, c, c.text);
                run_cells = 0;
                col += cells - 1;
            }
        }
        if (run_cells > 0)
            draw_run(row, run_col, run_cells, style, run_);
        if (cursor && g.cursor_visible() && r == g.cursor_row()) {
            int cx = x_ + g.cursor_col() * cell_w_;
            if (cx + cell_w_ <= x_ + w_) {
                if (g.cursor_underline())
                    InvertArea(cx, row_y(row) + cell_h_ - 2, cell_w_, 2);
                else
                    InvertArea(cx, row_y(row), cell_w_, cell_h_);
            }
        }
    }
    SetClip(0, 0, ScreenWidth(), ScreenHeight());
}

void GridView::draw_text_row(int row, const char *text, size_t length, int cols) {
    if (!fonts_[0])
        return;
    SetClip(x_, y_, w_, h_);
    FillArea(x_, row_y(row), w_, cell_h_, WHITE);
    SetFont(fonts_[0], 0);
    // One cell per character as the grid had it: ASCII in runs, others each
    // at its column (a stored line keeps no widths, so each counts one).
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *end = p + length;
    int col = 0;
    run_.clear();
    int run_col = 0;
    auto flush = [&] {
        if (!run_.empty())
            DrawString(x_ + run_col * cell_w_, row_y(row), run_.c_str());
        run_.clear();
    };
    while (p < end && col < cols) {
        size_t n = 1;
        if (*p >= 0xC0)
            while (p + n < end && (p[n] & 0xC0) == 0x80)
                n++;
        if (*p < 0x80) {
            if (run_.empty())
                run_col = col;
            run_.push_back(*p == 0 ? ' ' : static_cast<char>(*p));
        } else {
            flush();
            std::string one(reinterpret_cast<const char *>(p), n);
            DrawString(x_ + col * cell_w_, row_y(row), one.c_str());
        }
        p += n;
        col++;
    }
    flush();
    SetClip(0, 0, ScreenWidth(), ScreenHeight());
}
