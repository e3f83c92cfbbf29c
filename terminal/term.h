// term.h: the terminal object: its settings and log, the shell behind two
// pipes, the buffer of output lines, and the screen that shows them.
#ifndef VANTREL_TERM_H
#define VANTREL_TERM_H

#include <signal.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/types.h>

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "lorvex.h"
#include "term_history.h"
#include "term_lines.h"
#include "term_log.h"

class ScreenMode;

// The application's globals (vantrel.cpp).
class Term;
extern Term *term;
// The command line the on-screen keyboard edits, terminator included.
enum { KBUFFER_SIZE = 80 };
extern char kbuffer[KBUFFER_SIZE];
extern const char *const timer_name;
extern pid_t comm_pid;

int main_handler(int type, int par1, int par2);
void timer_handler(void);
void keyboard_entry(char *text);
void catch_child(int sig);
void catch_sig(int sig);
// The loop's watches of the shell's pipes (WatchDescriptor).
void shell_output_ready(int fd, int ready);
void shell_input_ready(int fd, int ready);
// Set by catch_child once the shell has been reaped.
extern volatile sig_atomic_t shell_reaped;

// Orientation codes in the order of the rotation command: each step turns
// the picture a quarter turn.
extern const int orientations[4];

// The terminal's settings file, in the folder it starts in.
extern const char *const SETTINGS_FILE;

// Size of the read buffer of one chunk of shell output: large, so that a
// flood costs few system calls.
enum { BUFLEN = 64 << 10 };

// One read of the shell's output stops after this much output or time, so
// that a shell that never stops writing cannot hold the terminal: what is
// left waits in the pipe for the next pass of the loop, which reads on.
enum { POLL_MAX_BYTES = 1 << 20, POLL_MAX_MS = 20 };

// Output is shown once it has paused this long (a command's output and the
// prompt after it come in one page), unless a page is due anyway.
enum { SETTLE_MS = 5 };

// A command typed on the keyboard waits this long (real time) for the
// shell's answer before its page is drawn, and once the answer has come, for
// a pause of ANSWER_PAUSE_MS in it, at most ANSWER_MORE_MS more: the echo
// and the output then share one refresh.
enum { ANSWER_WAIT_MS = 100, ANSWER_PAUSE_MS = 10, ANSWER_MORE_MS = 40 };

// When the terminal ends it reads what the shell still writes for at most
// this long (real time), so that its last words reach the buffer and log.
enum { FINAL_READ_MS = 500 };

// Default of the "BufferKB" setting: the output text kept in memory, in KB.
// Older lines are read back from the log when it is a file, else dropped;
// 2 MB keeps hundreds of pages at hand and the whole process small.
#define BUFFER_KB_DEFAULT "2048"

class Term {
public:
    // A terminal with settings but without log, shell or screen: for tests
    // and measurements that drive the buffer and the page functions alone.
    enum Detached { detached };

    Term();
    explicit Term(Detached);
    ~Term();
    Term(const Term &) = delete;
    Term &operator=(const Term &) = delete;

    // Settings and log.
    void readConfig();
    int toInt(const std::string &text, const char *key);
    static void trim(std::string &s);
    void log(const char *format, ...) __attribute__((format(printf, 2, 3)));
    void log(const char *format, va_list args);
    int checkInterval();
    // The value of a setting, empty when the key is absent.
    const std::string &setting(const char *key) const;
    int intSetting(const char *key);

    // The shell.
    void command(const char *text);
    void check_output(int &count);
    // True when the last check_output stopped at its limit with output left
    // in the pipe.
    bool output_pending() const { return more_output; }
    // The limits of one poll (POLL_MAX_BYTES and POLL_MAX_MS at start).
    int poll_max_bytes;
    int poll_max_ms;
    // The loop found the output pipe readable: one bounded read, and the
    // page it calls for. At its end the watch ends.
    void shell_readable();
    // Writes what waits for the shell's input as far as the pipe takes it;
    // the rest waits for the pipe to drain (the loop watches it).
    void write_pending();
    // The end, once: the shell's process group gets the hang-up signal, its
    // last output is read (for at most FINAL_READ_MS) into the buffer and
    // the log, and commands it never got are reported in the log.
    void finish();
    // Bytes of commands not yet written to the shell.
    size_t unsent_bytes() const;
    // After a typed command: reads the shell's answer until it pauses (see
    // ANSWER_WAIT_MS), so that the next page shows it with the command.
    void await_answer();

    // The rhythm of pages: at most one full refresh per "CheckInterval",
    // only when output came since the last page that followed it.
    // Starts the rhythm's timer after "CheckInterval" (at start).
    void start_ticks();
    // The timer of the rhythm fired.
    void tick();
    // Whether a tick now would draw a page (output came since the last one).
    bool page_due() const { return fresh || !shown; }
    // Pages drawn while more input waits leave their panel update to the
    // last one; show_owed makes the update that was left.
    bool hold_updates;
    void show_owed();
    // The panel update of a page drawn: a full refresh, or a partial update
    // of the rows above the open command keyboard.
    void update_page();
    bool update_owed() const { return owed; }
    // The panel shows a page with the newest output.
    bool page_is_current() const { return shown && !fresh && !owed; }
    // Another handler than the one the terminal started under has the input
    // (a menu, a message, a keyboard, the player, a list): the screen is
    // its, so pages of new output wait until the terminal's handler is
    // current again and are drawn at the next tick or "SHOW". The command
    // keyboard is the exception: the page is laid out above it (kb_top) and
    // goes on showing the output there.
    bool screen_covered() const {
        EventHandler current = GetEventHandler();
        return current != screen_owner && !(kb_top != 0 && current == kb_handler);
    }
    // "SHOW": the newest output, now or, while the screen is covered, later.
    void show();

    // The output buffer.
    void output(unsigned char c);
    // A finished line that did not come through output() (screen mode's
    // lines leaving the screen): into the store and the log.
    void keep_line(const char *text, size_t n);
    // The same for a run of bytes, byte for byte as output() would do.
    void output(const char *bytes, size_t n);
    const char *prompt();

    // The screen.
    void redrawAll();
    void redraw();
    void redraw_forward(long start);
    void redraw_backward(long end);
    bool redrawLine_forward(const char *t, size_t length, int &y);
    bool redrawLine_backward(const char *t, size_t length, int &y);
    void updateScroll();
    // The byte offsets where the rows of a line wrapped at area_w begin (the
    // first is 0; an empty line has one row).
    void wrap(const char *t, size_t length, std::vector<size_t> &starts);
    // The same for the rows from offset start on, appended to starts.
    void wrap_from(const char *t, size_t length, size_t start, std::vector<size_t> &starts);

    // The recent commands ("HistoryFile", "HistorySize"), read at first use;
    // remember() puts a command sent from the keyboard in front and logs a
    // history that could not be written.
    History &recent();
    void remember(const char *command);
    // Whether a line sent now is a command, read by the shell at its prompt:
    // nothing runs below the shell, and its last output is an unfinished line
    // (the prompt). A line sent otherwise answers a program (read, python3,
    // a password) and is never kept in the history.
    bool at_prompt();

    // Font size and rotation.
    void increaseFont();
    void decreaseFont();
    void rotate();
    // Writes the orientation and the font size into the settings file, so
    // that the next start opens with them (a terminal with a shell only);
    // a file that cannot be written is reported in the log once.
    void save_view();
    // Writes settings into the settings file (each key's line replaced, or
    // added) and the table; false, with the reason, when it could not.
    bool save_settings(const std::vector<std::pair<std::string, std::string>> &values,
                       std::string &error);

    // Opens the log named by "LogFile" (at start; tests of a detached
    // terminal call it themselves). A symbolic link is refused.
    void open_log();

    // Process side.
    unsigned char ok;
    LogWriter logfile;
    int from_shell;
    int to_shell;

    // Screen state.
    Font *text_font;
    Font *help_font;
    int font_size;
    int orient_index;
    long first, last;
    unsigned char tail_shown;
    int kb_top;              // top of the command keyboard, 0 when closed
    EventHandler kb_handler; // the command keyboard's handler while it is open

    // Output buffer: the unfinished line and every completed one.
    std::string line;
    LineStore lines;

    // Settings by key.
    std::map<std::string, std::string> config;

    History history;

    // Screen mode's shell, grid and view ("Mode: screen"); null in line mode.
    ScreenMode *screen;

    // Layout computed by redrawAll.
    int area_w, area_h, area_x, area_y;
    int scroll_x, scroll_y, scroll_w, scroll_h;

private:
    void clear();
    void start_shell();
    void start_screen();
    void output_line_end();
    bool line_full() const;
    void log_line(const char *text, size_t n);
    // Where the next byte of the log goes, or LineStore::NO_LOG without one.
    uint64_t log_position() const;
    // Reports a failed log write once (see LogWriter::take_failure).
    void report_log_failure();
    int tab_width();
    int pixelSetting(const char *key);
    size_t buffer_limit();

    // Rows of one wrapped line: the byte offset where each row begins. The
    // unfinished line's rows stay valid while it only grows at its end.
    struct Wrap {
        long key;          // line index, or -1 for the unfinished line
        uint64_t rewrites; // of the unfinished line when key is -1
        size_t length;     // bytes wrapped
        std::vector<size_t> starts;
    };
    const std::vector<size_t> &wrap_rows(const char *t, size_t length, long key,
                                         std::vector<size_t> &scratch);
    size_t row_end(const char *t, size_t length, size_t start);
    int row_height(const char *t, size_t n);
    void draw_row(const char *t, size_t n, int y);
    bool draw_line(const char *t, size_t length, long key, int &y, bool forward);
    void clear_area();
    void finish_page();
    void forget_wrapping();
    void redraw_from_first();

    void lines_moved();
    uint64_t seen_removed; // lines.removed() when the page was last moved for it
    void page_shown();
    void output_arrived();
    bool read_some(int &count);
    void input_lost(const char *why);

    bool more_output;
    bool view_unsaved; // saving the view failed and was reported
    bool output_ended; // the output pipe reached its end
    bool finished;
    std::deque<std::string> unsent; // commands (with their line feed) not yet written whole
    size_t unsent_done;             // bytes of the first one written already
    // The rhythm: whether a page has reached the panel, output came since
    // the last page that followed it, and what the timer is set for.
    bool shown;
    bool fresh;
    bool page_paces;  // the page being drawn shows new output (see redraw)
    bool answer_page; // the next page is a typed command's (await_answer)
    bool watched;     // the loop watches the shell's output (else each tick reads it)
    // TICK_START: the first tick, which shows the screen of a silent shell.
    enum { TICK_NONE, TICK_START, TICK_SETTLE, TICK_INTERVAL } tick_state;
    bool owed;
    EventHandler screen_owner; // current when the terminal was built
    void page_later();
    uint64_t line_rewrites;  // counts changes of the unfinished line other than appends
    size_t line_cap;         // the unfinished line is ended when it grows this long (0: never)
    std::vector<Wrap> wraps; // the most recently wrapped long lines
    std::vector<size_t> row_scratch;
    // The height of a row in the text font; -1 until measured for it.
    int row_h;
    std::string row_text;
};

#endif
