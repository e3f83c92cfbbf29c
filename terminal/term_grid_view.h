// term_grid_view.h: the screen grid drawn with the runtime's text: one cell
// per column in a monospace font and its bold and italic faces, greys and
// reverse video, underline and the cursor.
#ifndef VANTREL_TERM_GRID_VIEW_H
#define VANTREL_TERM_GRID_VIEW_H

#include <string>

#include "lorvex.h"
#include "term_grid.h"

class GridView {
public:
    GridView() = default;
    ~GridView();
    GridView(const GridView &) = delete;
    GridView &operator=(const GridView &) = delete;

    // Opens name at size with its "-Bold", "-Italic" and "-BoldItalic"
    // faces where the font has them; false when the face itself fails (the
    // fonts before stay).
    bool open_fonts(const std::string &name, int size);
    int font_size() const { return size_; }
    bool has_font() const { return fonts_[0] != nullptr; }
    int cell_w() const { return cell_w_; }
    int cell_h() const { return cell_h_; }

    // The text area the grid lies in, and the grid that fits it.
    void place(int x, int y, int w, int h);
    int fit_rows() const;
    int fit_cols() const;
    int row_y(int row) const { return y_ + row * cell_h_; }
    int x() const { return x_; }
    int width() const { return w_; }

    // Draws grid rows [top, bottom), the cursor among them when cursor is
    // true; row r of the grid goes to screen row r + shift.
    void draw_rows(const ScreenGrid &g, int top, int bottom, bool cursor, int shift = 0);
    // Draws a stored line of plain text on screen row row, cut at the grid's
    // width.
    void draw_text_row(int row, const char *text, size_t length, int cols);
    // White over the whole area.
    void clear();

private:
    Font *font_for(const GridCell &c) const;
    void draw_run(int row, int col, int cells, const GridCell &style, const std::string &text);

    Font *fonts_[4] = {nullptr, nullptr, nullptr, nullptr}; // regular, bold, italic, bold italic
    int size_ = 0;
    int cell_w_ = 1, cell_h_ = 1;
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    std::string run_;
};

#endif
