// term_screen_mode.h: screen mode: the shell on a pseudo-terminal, its
// output interpreted into the screen grid and drawn row by row with partial
// updates, the lines leaving the top kept in the terminal's line store.
#ifndef VANTREL_TERM_SCREEN_MODE_H
#define VANTREL_TERM_SCREEN_MODE_H

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "term_grid.h"
#include "term_grid_view.h"
#include "term_pty.h"

class Term;

// Default of the "FullRefreshEvery" setting: partial updates between two
// full refreshes of the panel.
#define FULL_REFRESH_EVERY_DEFAULT "40"

class ScreenMode {
public:
    explicit ScreenMode(Term &t);
    ~ScreenMode();
    ScreenMode(const ScreenMode &) = delete;
    ScreenMode &operator=(const ScreenMode &) = delete;

    // Lays out the grid and starts the shell on the pty; false when it
    // could not (the reason is in the log).
    bool start();
    // Bytes from the shell: into the grid, then shown as the rhythm allows.
    void output(const char *bytes, size_t n);
    // The loop found the pty readable: one bounded read.
    void readable();
    // The terminal's layout is new (start, font, rotation, keyboard) or its
    // screen was covered: the grid is fitted to the text area, the program
    // told its size, and the whole grid drawn with a full refresh.
    void redraw();
    // Whether output waits to be drawn (its rows are not on the panel yet).
    bool pending() const { return waiting_; }

    // Reader keys on the screen: UP/DOWN page through the lines that left
    // the screen, LEFT/RIGHT move by a line, OK opens or closes the docked
    // keyboard; true for those keys (false for OK when no docked keyboard
    // can open: the modal one takes its place).
    bool key(int key);
    // A key of the docked keyboard (its handler).
    void docked_key(int key, const char *text, int modifiers);
    void first_page();
    void last_page();
    bool scrolled_back() const { return scroll_top_ >= 0; }

    // Typing: a line from the keyboard with Enter after it, keys and
    // characters as the program's modes encode them, Ctrl-C through the
    // line discipline.
    void send_line(const char *utf8);
    void send_key(ScreenGrid::Key k, bool ctrl = false);
    void send_char(uint32_t c, bool ctrl = false);
    bool interrupt();
    // True while the shell itself waits at its prompt (no program runs).
    bool at_prompt() const { return pty_.shell_in_foreground(); }
    // The cursor's row as text (the shell's prompt line), "" when blank;
    // valid until the next call.
    const std::string &prompt_line();

    // The end: the shell's last output, then the screen into the log.
    void finish();

    // The rhythm's timers (vantrel.cpp's timer functions call them).
    void settled();
    void cooled();

    ScreenGrid &grid() { return *grid_; }
    GridView &view() { return view_; }
    PtyChannel &channel() { return pty_; }
    // Partial updates since the last full refresh.
    int partials() const { return partials_; }

private:
    void fit();
    void schedule();
    void display();
    void draw_page();
    void draw_scrolled();
    void draw_scroll_bar();
    void scroll_to(long top);
    long stored() const;
    void keep(const std::string &line);
    int full_refresh_every();
    void answered() { key_sent_ = true; }
    void note_typing(int key, const char *text, bool ctrl);
    bool toggle_keyboard();

    Term &t_;
    PtyChannel pty_;
    std::unique_ptr<ScreenGrid> grid_;
    GridView view_;
    bool started_ = false;
    bool finished_ = false;
    bool ended_ = false; // the pty reported its end
    // The rhythm: output waits for its rows to be drawn; after an update
    // the next one waits for "CheckInterval" unless it answers a key.
    bool waiting_ = false;
    bool settling_ = false;
    bool cooling_ = false;
    bool key_sent_ = false;
    bool full_due_ = false;
    bool flooding_ = false; // the last read stopped at its bounds
    int partials_ = 0;
    // The first stored line on the screen while paging back; -1 when the
    // live screen shows.
    long scroll_top_ = -1;
    uint64_t seen_removed_ = 0;
    std::string prompt_;
    // Where typing at the shell's prompt began (row -1: not at a prompt), so
    // that Enter can take the command line as the shell shows it; and the
    // lines that left the screen, which move that row up.
    int typed_row_ = -1, typed_col_ = 0;
    // The line as typed while only characters and backspaces made it (the
    // shell shows it the same); false once other keys edited it.
    std::string typed_;
    bool typed_plain_ = true;
    uint64_t pushes_ = 0, typed_pushes_ = 0;
};

// The docked keyboard's handler.
void screen_docked_key(int key, const char *text, int modifiers);
// Timer functions of the rhythm.
void screen_settle_timer(void);
void screen_cool_timer(void);
// The loop's watch of the pty: output to read, room for typed input.
void screen_pty_ready(int fd, int ready);

#endif
