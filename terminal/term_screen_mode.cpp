// term_screen_mode.cpp: screen mode: the pty read as it writes, the grid
// drawn row band by row band with partial updates (a full refresh when the
// panel needs one), paging back through the stored lines, typed keys.
#include "term_screen_mode.h"

#include <errno.h>
#include <math.h>
#include <poll.h>
#include <signal.h>
#include <string.h>

#include <chrono>

#include "term.h"

namespace {

const char *const SETTLE_TIMER = "vantrel_screen_settle";
const char *const COOL_TIMER = "vantrel_screen_cool";
// Bytes of one read from the pty.
const size_t READ_CHUNK = 1 << 18;
// How long a read waits for a streaming writer's next bytes.
const int STREAM_WAIT_MS = 1;
// Under a flood the time between updates is at least this many times what
// the last update took.
const long FLOOD_UPDATE_SHARE = 10;

void watch_pty(PtyChannel &pty) {
    if (pty.fd() < 0)
        return;
    WatchDescriptor(pty.fd(), WATCH_READ | (pty.unsent() ? WATCH_WRITE : 0), screen_pty_ready);
}

} // namespace

void screen_settle_timer(void) {
    if (term && term->screen)
        term->screen->settled();
}

void screen_cool_timer(void) {
    if (term && term->screen)
        term->screen->cooled();
}

void screen_pty_ready(int, int ready) {
    if (!term || !term->screen)
        return;
    ScreenMode &s = *term->screen;
    if (ready & WATCH_WRITE) {
        s.channel().flush();
        watch_pty(s.channel());
    }
    if (ready & WATCH_READ)
        s.readable();
}

void screen_docked_key(int key, const char *text, int modifiers) {
    if (term && term->screen)
        term->screen->docked_key(key, text, modifiers);
}

ScreenMode::ScreenMode(Term &t) : t_(t) {}

ScreenMode::~ScreenMode() {
    if (DockedKeyboardTop() >= 0)
        CloseDockedKeyboard();
    if (pty_.fd() >= 0)
        UnwatchDescriptor(pty_.fd());
    ClearTimer(screen_settle_timer);
    ClearTimer(screen_cool_timer);
}

int ScreenMode::full_refresh_every() {
    int n = t_.intSetting("FullRefreshEvery");
    return n < 0 ? 0 : n;
}

long ScreenMode::stored() const { return static_cast<long>(t_.lines.size()); }

void ScreenMode::keep(const std::string &line) {
    t_.keep_line(line.data(), line.size());
    pushes_++;
    // Lines dropped from the front of the store move the page back with them.
    uint64_t removed = t_.lines.removed();
    if (removed != seen_removed_ && scroll_top_ >= 0) {
        long d = static_cast<long>(removed - seen_removed_);
        scroll_top_ = scroll_top_ > d ? scroll_top_ - d : 0;
    }
    seen_removed_ = removed;
}

void ScreenMode::fit() {
    int rows = view_.fit_rows(), cols = view_.fit_cols();
    if (!grid_) {
        grid_.reset(new ScreenGrid(rows, cols));
        grid_->on_line = [this](const std::string &line) { keep(line); };
        grid_->on_reply = [this](const char *bytes, size_t n) {
            if (!pty_.send(bytes, n))
                t_.log("---ERROR: the shell does not read its input; %zu bytes not sent\n", n);
            watch_pty(pty_);
        };
    } else {
        grid_->resize(rows, cols);
    }
    if (started_)
        pty_.resize(rows, cols);
}

bool ScreenMode::start() {
    t_.hold_updates = true;
    t_.redrawAll(); // the layout, the grid fitted to it and drawn
    t_.hold_updates = false;
    if (!grid_)
        return false;
    std::string error;
    int keep_fd = t_.logfile.fd();
    if (!pty_.start(t_.setting("Shell"), grid_->rows(), grid_->cols(), keep_fd, &comm_pid, error)) {
        t_.log("---ERROR: %s\n", error.c_str());
        CloseApp();
        return false;
    }
    started_ = true;
    // The first page reaches the panel with the shell's first output (its
    // prompt), or after "CheckInterval" if there is none: one full refresh.
    full_due_ = waiting_ = cooling_ = true;
    SetWeakTimer(COOL_TIMER, screen_cool_timer, t_.checkInterval());
    if (!WatchDescriptor(pty_.fd(), WATCH_READ, screen_pty_ready))
        t_.log("---ERROR: the loop cannot watch the shell's output\n");
    return true;
}

void ScreenMode::output(const char *bytes, size_t n) {
    if (!grid_ || n == 0)
        return;
    grid_->feed(bytes, n);
    schedule();
}

void ScreenMode::readable() {
    // Keys first: while input waits the shell waits, so that a key behind a
    // flood of output is reached at once.
    if (EventsWaiting())
        return;
    static char buffer[READ_CHUNK];
    auto started = std::chrono::steady_clock::now();
    auto limit = std::chrono::milliseconds(t_.poll_max_ms);
    size_t total = 0;
    // The pty's reads of a few KB are gathered and given to the grid
    // together: a flood of plain lines then passes the grid in large runs.
    size_t have = 0;
    while (total < static_cast<size_t>(t_.poll_max_bytes)) {
        if (have == sizeof buffer) {
            grid_->feed(buffer, have);
            have = 0;
        }
        ssize_t n = pty_.read(buffer + have, sizeof buffer - have);
        if (n == 0) {
            ended_ = true;
            UnwatchDescriptor(pty_.fd());
            break;
        }
        if (n < 0) {
            // A pty holds only a few KB: a writer that is streaming has more
            // a moment later, which is taken here rather than after a whole
            // pass of the loop each time. A writer that has paused ends the
            // read.
            auto left = limit - (std::chrono::steady_clock::now() - started);
            if (total == 0 || left.count() <= 0)
                break;
            pollfd p{pty_.fd(), POLLIN, 0};
            if (poll(&p, 1, STREAM_WAIT_MS) <= 0)
                break;
            continue;
        }
        have += static_cast<size_t>(n);
        total += static_cast<size_t>(n);
        if (std::chrono::steady_clock::now() - started >= limit)
            break;
    }
    if (have > 0)
        grid_->feed(buffer, have);
    // Stopped by its bounds rather than by a pause of the writer: a flood.
    flooding_ = total >= static_cast<size_t>(t_.poll_max_bytes) ||
                std::chrono::steady_clock::now() - started >= limit;
    if (total > 0)
        schedule();
}

void ScreenMode::schedule() {
    waiting_ = true;
    // Within "CheckInterval" of the last update a stream waits for the
    // interval's end; what answers a key is shown as soon as it pauses.
    if ((cooling_ && !key_sent_) || settling_)
        return;
    settling_ = true;
    SetWeakTimer(SETTLE_TIMER, screen_settle_timer, SETTLE_MS);
}

void ScreenMode::settled() {
    settling_ = false;
    if (waiting_ && (!cooling_ || key_sent_))
        display();
}

void ScreenMode::cooled() {
    cooling_ = false;
    if (waiting_)
        display();
}

void ScreenMode::display() {
    if (!grid_ || t_.screen_covered())
        return; // "SHOW" draws it all once the screen is the terminal's again
    if (scroll_top_ >= 0) {
        // Output returns the page to the live screen.
        scroll_top_ = -1;
        full_due_ = true;
    }
    bool full = grid_->take_big_change() || full_due_;
    int top = 0, bottom = 0;
    bool damage = grid_->take_damage(top, bottom);
    if (full) {
        top = 0;
        bottom = grid_->rows();
        view_.clear();
    } else if (!damage) {
        waiting_ = false;
        return;
    }
    view_.draw_rows(*grid_, top, bottom, true);
    draw_scroll_bar();
    int every = full_refresh_every();
    if (!full && every > 0 && partials_ + 1 >= every)
        full = true;
    auto update_started = std::chrono::steady_clock::now();
    if (full) {
        FullUpdate();
        partials_ = 0;
    } else {
        // The band of changed rows, across the grid and the scroll bar.
        int y = view_.row_y(top);
        int right = t_.scroll_x + t_.scroll_w;
        PartialUpdate(t_.area_x, y, right - t_.area_x, view_.row_y(bottom) - y);
        partials_++;
    }
    // The panel takes its time for an update, and reads nothing meanwhile:
    // under a flood of output the updates are spaced so that they take at
    // most a tenth of it (never closer than "CheckInterval").
    int interval = t_.checkInterval();
    if (flooding_) {
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - update_started)
                        .count();
        if (took * FLOOD_UPDATE_SHARE > interval)
            interval = static_cast<int>(took * FLOOD_UPDATE_SHARE);
    }
    full_due_ = waiting_ = key_sent_ = false;
    cooling_ = true;
    SetWeakTimer(COOL_TIMER, screen_cool_timer, interval);
}

void ScreenMode::redraw() {
    // The docked keyboard moves with a rotation: the layout follows it.
    int keyboard = DockedKeyboardTop();
    if (keyboard >= 0 && t_.kb_top != keyboard) {
        t_.kb_top = keyboard;
        t_.redrawAll(); // comes back here with the new layout
        return;
    }
    const std::string &name = t_.setting("FontName");
    if (!view_.has_font() || view_.font_size() != t_.font_size) {
        if (!view_.open_fonts(name, t_.font_size) && !view_.has_font()) {
            t_.log("---ERROR: Can't open font \"%s\", size: %d\n", name.c_str(), t_.font_size);
            CloseApp();
            return;
        }
    }
    view_.place(t_.area_x, t_.area_y, t_.area_w, t_.area_h);
    fit();
    if (t_.screen_covered()) {
        waiting_ = true;
        return;
    }
    int top, bottom;
    grid_->take_damage(top, bottom);
    grid_->take_big_change();
    draw_page();
    if (keyboard >= 0)
        DrawDockedKeyboard(); // a rotation wiped it
    if (t_.hold_updates) {
        // Keys wait behind this one: the update comes once they are taken.
        full_due_ = waiting_ = true;
        if (started_)
            schedule();
        return;
    }
    FullUpdate();
    partials_ = 0;
    full_due_ = waiting_ = key_sent_ = false;
    cooling_ = true;
    SetWeakTimer(COOL_TIMER, screen_cool_timer, t_.checkInterval());
}

// ---- Paging back ----

// The whole page: the stored lines paged back to, or the live screen, and
// the scroll bar.
void ScreenMode::draw_page() {
    view_.clear();
    if (scroll_top_ >= 0)
        draw_scrolled();
    else
        view_.draw_rows(*grid_, 0, grid_->rows(), true);
    draw_scroll_bar();
}

void ScreenMode::draw_scrolled() {
    long n = stored();
    int rows = grid_->rows(), cols = grid_->cols();
    for (int i = 0; i < rows; i++) {
        long index = scroll_top_ + i;
        if (index < n) {
            size_t length = t_.lines.length(static_cast<size_t>(index));
            const char *text = t_.lines.c_str(static_cast<size_t>(index));
            view_.draw_text_row(i, text, length, cols);
        } else {
            int r = static_cast<int>(index - n);
            view_.draw_rows(*grid_, r, r + 1, false, i - r);
        }
    }
}

void ScreenMode::draw_scroll_bar() {
    long n = stored();
    long rows = grid_->rows();
    long total = n + rows;
    long top = scroll_top_ >= 0 ? scroll_top_ : n;
    int inside = t_.intSetting("ScrollInC");
    if (n == 0) {
        FillArea(t_.scroll_x, t_.scroll_y, t_.scroll_w, t_.scroll_h, inside);
        return;
    }
    double r = static_cast<double>(t_.scroll_h) / static_cast<double>(total);
    int y = static_cast<int>(floor(static_cast<double>(top) * r + 0.5));
    int size = static_cast<int>(floor(static_cast<double>(rows) * r + 0.5));
    if (size < 2)
        size = 2;
    FillArea(t_.scroll_x, t_.scroll_y, t_.scroll_w, t_.scroll_h, t_.intSetting("ScrollOutC"));
    FillArea(t_.scroll_x, t_.scroll_y + y, t_.scroll_w, size, inside);
}

void ScreenMode::scroll_to(long top) {
    if (!grid_)
        return;
    long n = stored();
    if (top >= n)
        top = -1; // past the stored lines: the live screen
    if (top < -1)
        top = 0;
    scroll_top_ = top;
    draw_page();
    if (t_.screen_covered())
        return;
    int every = full_refresh_every();
    if (every > 0 && ++partials_ >= every) {
        FullUpdate();
        partials_ = 0;
    } else {
        PartialUpdate(t_.area_x, t_.area_y, t_.scroll_x + t_.scroll_w - t_.area_x, t_.area_h);
    }
}

bool ScreenMode::key(int key) {
    if (!grid_)
        return false;
    if (key == KC_OK)
        return toggle_keyboard();
    long n = stored();
    long rows = grid_->rows();
    long from = scroll_top_ >= 0 ? scroll_top_ : n;
    switch (key) {
    case KC_UP:
        if (from > 0)
            scroll_to(from - rows > 0 ? from - rows : 0);
        return true;
    case KC_LEFT:
        if (from > 0)
            scroll_to(from - 1);
        return true;
    case KC_DOWN:
        if (scroll_top_ >= 0)
            scroll_to(from + rows);
        return true;
    case KC_RIGHT:
        if (scroll_top_ >= 0)
            scroll_to(from + 1);
        return true;
    default: return false;
    }
}

void ScreenMode::first_page() {
    if (stored() > 0)
        scroll_to(0);
}

void ScreenMode::last_page() {
    scroll_top_ = -1;
    redraw();
}

// ---- Typing ----

bool ScreenMode::toggle_keyboard() {
    if (DockedKeyboardTop() >= 0) {
        CloseDockedKeyboard();
        t_.kb_top = 0;
        t_.redrawAll();
        return true;
    }
    int top = OpenDockedKeyboard(screen_docked_key);
    if (top < 0)
        return false;
    // The grid shrinks above it and the program is told its new size.
    t_.kb_top = top;
    t_.redrawAll();
    return true;
}

namespace {

// The code point of one character in UTF-8 (0 for none or a broken one).
uint32_t decode_utf8(const char *s) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
    if (!p || !p[0])
        return 0;
    if (p[0] < 0x80)
        return p[0];
    int n = p[0] >= 0xF0 ? 3 : p[0] >= 0xE0 ? 2 : p[0] >= 0xC0 ? 1 : -1;
    if (n < 0)
        return 0;
    uint32_t c = p[0] & (0x3F >> n);
    for (int i = 1; i <= n; i++) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    return c;
}

} // namespace

void ScreenMode::note_typing(int key, const char *text, bool ctrl) {
    if (key == DK_ENTER) {
        // The command line as the shell shows it (its own editing and
        // recalls included), from where typing at the prompt began.
        if (typed_row_ >= 0 && typed_plain_ && at_prompt()) {
            std::string command = typed_;
            Term::trim(command);
            if (!command.empty())
                t_.remember(command.c_str());
        } else if (typed_row_ >= 0 && at_prompt() && grid_) {
            // Edited with the shell's own keys: the line as it shows it
            // (the echo of keys typed one by one is there by now).
            long row = typed_row_ - static_cast<long>(pushes_ - typed_pushes_);
            int col = typed_col_;
            if (row < 0) {
                row = 0;
                col = 0;
            }
            std::string command;
            for (long r = row; r <= grid_->cursor_row(); r++) {
                std::string t = grid_->row_text(static_cast<int>(r));
                command += r == row ? (static_cast<size_t>(col) < t.size() ? t.substr(col) : "")
                                    : t;
            }
            Term::trim(command);
            if (!command.empty())
                t_.remember(command.c_str());
        }
        typed_row_ = -1;
        return;
    }
    if (ctrl && text && (text[0] == 'c' || text[0] == 'C')) {
        typed_row_ = -1; // the line is abandoned
        return;
    }
    if (typed_row_ < 0 && key == DK_TEXT && !ctrl && grid_ && at_prompt()) {
        typed_row_ = grid_->cursor_row();
        typed_col_ = grid_->cursor_col();
        typed_pushes_ = pushes_;
        typed_.clear();
        typed_plain_ = true;
    }
    if (typed_row_ < 0)
        return;
    if (key == DK_TEXT && !ctrl) {
        typed_ += text;
    } else if (key == DK_BACKSPACE && !ctrl) {
        // One character off the end, whatever its length in UTF-8.
        while (!typed_.empty() && (static_cast<unsigned char>(typed_.back()) & 0xC0) == 0x80)
            typed_.pop_back();
        if (!typed_.empty())
            typed_.pop_back();
    } else {
        typed_plain_ = false;
    }
}

void ScreenMode::docked_key(int key, const char *text, int modifiers) {
    if (key == DK_CLOSE) {
        t_.kb_top = 0;
        t_.redrawAll();
        return;
    }
    if (scroll_top_ >= 0)
        last_page();
    bool ctrl = (modifiers & DK_CTRL) != 0;
    note_typing(key, text, ctrl);
    // clang-format off
    static const struct { int dk; ScreenGrid::Key key; } KEYS[] = {
        {DK_ENTER, ScreenGrid::K_ENTER},   {DK_BACKSPACE, ScreenGrid::K_BACKSPACE},
        {DK_ESCAPE, ScreenGrid::K_ESCAPE}, {DK_TAB, ScreenGrid::K_TAB},
        {DK_UP, ScreenGrid::K_UP},         {DK_DOWN, ScreenGrid::K_DOWN},
        {DK_LEFT, ScreenGrid::K_LEFT},     {DK_RIGHT, ScreenGrid::K_RIGHT},
        {DK_HOME, ScreenGrid::K_HOME},     {DK_END, ScreenGrid::K_END},
        {DK_PAGEUP, ScreenGrid::K_PAGEUP}, {DK_PAGEDOWN, ScreenGrid::K_PAGEDOWN},
    };
    // clang-format on
    if (key == DK_TEXT) {
        uint32_t c = decode_utf8(text);
        if (c)
            send_char(c, ctrl);
        return;
    }
    for (const auto &k : KEYS)
        if (k.dk == key) {
            send_key(k.key, ctrl);
            return;
        }
}

void ScreenMode::send_line(const char *utf8) {
    if (scroll_top_ >= 0)
        last_page();
    answered();
    if (utf8 && utf8[0] && !pty_.send(utf8, strlen(utf8)))
        t_.log("---ERROR: the shell does not read its input; not sent: %s\n", utf8);
    if (grid_)
        grid_->key(ScreenGrid::K_ENTER);
    watch_pty(pty_);
}

void ScreenMode::send_key(ScreenGrid::Key k, bool ctrl) {
    if (!grid_)
        return;
    answered();
    grid_->key(k, ctrl);
}

void ScreenMode::send_char(uint32_t c, bool ctrl) {
    if (!grid_)
        return;
    answered();
    grid_->unichar(c, ctrl);
}

bool ScreenMode::interrupt() {
    // The interrupt character, which the line discipline turns into SIGINT
    // for the foreground job (a program in raw mode reads it as a key).
    answered();
    const char ctrl_c = 3;
    bool sent = pty_.send(&ctrl_c, 1);
    watch_pty(pty_);
    return sent;
}

const std::string &ScreenMode::prompt_line() {
    prompt_ = grid_ ? grid_->row_text(grid_->cursor_row()) : std::string();
    return prompt_;
}

// ---- The end ----

void ScreenMode::finish() {
    if (finished_)
        return;
    finished_ = true;
    if (pty_.pid() > 0) {
        kill(-pty_.pid(), SIGHUP);
        kill(-pty_.pid(), SIGCONT);
    }
    // The last output, up to the end of the pty or the time bound.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(FINAL_READ_MS);
    static char buffer[READ_CHUNK];
    while (pty_.fd() >= 0 && !ended_ && grid_) {
        ssize_t n = pty_.read(buffer, sizeof buffer);
        if (n > 0) {
            grid_->feed(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n == 0)
            break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{pty_.fd(), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left.count()));
    }
    if (pty_.fd() >= 0)
        UnwatchDescriptor(pty_.fd());
    pty_.close();
    // The screen as it was last, without its blank rows at the bottom.
    if (grid_) {
        int last = grid_->rows();
        while (last > 0 && grid_->row_text(last - 1).empty())
            last--;
        for (int r = 0; r < last; r++)
            keep(grid_->row_text(r));
    }
}

void Term::start_screen() {
    screen = new ScreenMode(*this);
    if (screen->start())
        ok = 1;
}
