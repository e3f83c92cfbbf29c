// program.cpp: the whole terminal as a user meets it, with a real bash
// behind real pipes: 1,000,000 lines of 60 bytes printed by `cat` until the
// last line is in the buffer, headless and in the GTK window, against `cat`
// to /dev/null and against st and xterm running the same `cat` under X; the
// time to the first prompt against xterm's; the idle terminal's wake-ups and
// processor share at the prompt; a command printing a line a second, with
// the wake-ups and processor share of the terminal and of st and xterm;
// `echo x` typed until its answer is on screen, against st and xterm (keys
// sent through XTest, their window's pixels read back); resident memory
// per stored byte. The same file and a typed key's echo in screen mode (the
// shell on a pty, its output through the screen grid): the file until the
// grid has taken in its last line, and one character typed until its echo's
// update reaches the panel and until the panel has settled, beside the
// panel's own time for a partial update of one row.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_support.h"
#include "hw.h"
#include "lx_inside.h"
#include "offscreen.h"
#include "term.h"
#include "term_screen_mode.h"

#ifdef BENCH_HAVE_XTEST
// X's font handle would take the name of the runtime's Font.
#define Font XFont
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#undef Font
#endif

namespace {

const int LINES = 1000000;
const char *const PROMPT = "vt$ ";

// The folder the terminal runs in (HOME too, with a .bashrc that sets a
// short prompt), and the file of lines: "%07d" and 52 letters, 60 bytes.
std::string work, data;

std::string expected_last() {
    char number[16];
    snprintf(number, sizeof number, "%07d", LINES - 1);
    return std::string(number) + std::string(52, 'a' + (LINES - 1) % 26);
}

bool make_files() {
    if (!work.empty())
        return true;
    char templ[] = "/tmp/vantrel-program-XXXXXX";
    if (!mkdtemp(templ))
        return false;
    work = templ;
    std::ofstream(work + "/.bashrc") << "PS1='" << PROMPT << "'\nunset PROMPT_COMMAND\n";
    data = work + "/lines.txt";
    std::ofstream out(data, std::ios::binary);
    char number[16];
    for (int i = 0; i < LINES; i++) {
        snprintf(number, sizeof number, "%07d", i);
        out << number << std::string(52, static_cast<char>('a' + i % 26)) << '\n';
    }
    return bool(out);
}

void remove_files() {
    if (!work.empty())
        system(("rm -rf '" + work + "'").c_str());
}

size_t resident_bytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::stoul(line.substr(6)) * 1024;
    return 0;
}

// A command that prints one line a second, as a clock or a log follower does.
const char *const TICKER = "while :; do date; sleep 1; done";
// How long a ticking terminal is measured, after a start of TICK_SETTLE_MS.
const int TICK_MEASURE_MS = 10000, TICK_SETTLE_MS = 2000;

// What a process (all its threads) has cost so far: wake-ups (voluntary
// context switches: each one a sleep that ended) and processor time from
// the scheduler's own count, which sees far below the clock tick.
struct ProcCost {
    long wakeups = 0;
    double cpu = 0, wall = 0;
};

ProcCost proc_cost(pid_t pid) {
    ProcCost c;
    c.wall = wall_seconds();
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR *d = opendir(dir.c_str());
    if (!d)
        return c;
    while (dirent *e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::string task = dir + "/" + e->d_name;
        std::ifstream status(task + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.compare(0, 24, "voluntary_ctxt_switches:") == 0)
                c.wakeups += std::stol(line.substr(24));
        std::ifstream sched(task + "/schedstat");
        double ns = 0;
        sched >> ns;
        c.cpu += ns / 1e9;
    }
    closedir(d);
    return c;
}

// Wake-ups per second and share of a core between two samples; panel is
// the share spent in the emulated panel's refreshes, where measured.
struct Rates {
    double wakeups = -1, share = -1, panel = -1, panel_pauses = -1;
};
Rates rates(const ProcCost &a, const ProcCost &b) {
    Rates r;
    double wall = b.wall - a.wall;
    if (wall > 0) {
        r.wakeups = double(b.wakeups - a.wakeups) / wall;
        r.share = (b.cpu - a.cpu) / wall;
    }
    return r;
}

// One run of the terminal's loop on a window system, driven by a probe.
enum Mode { DRAIN, IDLE, TO_PROMPT, TICKING, ECHO, FLOOD };
// The flood: the file ten times over (610 MB).
const int FLOOD_TIMES = 10;
std::string flood_command() { return "for i in 1 2 3 4 5 6 7 8 9 10; do cat " + data + "; done"; }
struct Run {
    Mode mode;
    double started = 0, prompt = 0, command = 0, done = 0;
    size_t rss_prompt = 0, rss_done = 0;
    int waits = 0, waits_from = 0;
    double cpu_from = 0, cpu = 0, wall_from = 0, wall = 0;
    ProcCost tick_from;
    Rates ticking;
    // ECHO: the first full update showing the answer, and the last frame of
    // the panel before the end.
    double drawn = 0, last_frame = 0;
    // The terminal runs in screen mode (vantrel.ini says so).
    bool screen = false;
    // TICKING: processor time of the main thread spent in the emulated
    // panel's refreshes (from an update's start to the end of its last
    // pause; the GTK work during the pauses included).
    bool measuring = false;
    double panel_cpu = 0, update_from = -1, last_pause_end = -1;
    long panel_pauses = 0; // each one a wake-up
};
Run run;
int waits_seen;

const Winsys *counted_base;
void counted_wait(int ms, struct pollfd *fds, int n) {
    waits_seen++;
    counted_base->wait_ready(ms, fds, n);
}

// Screen mode's grid: the cursor's row, and a row that holds text.
std::string cursor_row_text() {
    if (!term || !term->screen)
        return "";
    ScreenGrid &g = term->screen->grid();
    return g.row_text(g.cursor_row());
}
bool screen_at_prompt() { return cursor_row_text() == PROMPT && !term->screen->pending(); }
bool screen_took_file() {
    ScreenGrid &g = term->screen->grid();
    int r = g.cursor_row();
    return r > 0 && cursor_row_text() == PROMPT && g.row_text(r - 1) == expected_last();
}

bool echo_answered() {
    if (run.screen)
        return cursor_row_text() == std::string(PROMPT) + "x";
    size_t n = term ? term->lines.size() : 0;
    return n > 0 && std::string(term->lines.c_str(n - 1), term->lines.length(n - 1)) == "x";
}

double thread_cpu_seconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The refresh under way, if any, ends at its last pause.
void close_refresh() {
    if (run.update_from >= 0 && run.last_pause_end >= run.update_from)
        run.panel_cpu += run.last_pause_end - run.update_from;
    run.update_from = -1;
}

void counted_sleep(int ms) {
    counted_base->sleep_ms(ms);
    run.last_pause_end = thread_cpu_seconds();
    if (run.measuring)
        run.panel_pauses++;
}

// The record of the echo's page: its full update and the panel's frames.
void counted_note_update(int kind, int x, int y, int w, int h, int bw) {
    if (run.measuring) {
        close_refresh();
        run.update_from = thread_cpu_seconds();
    }
    if (run.mode == ECHO && run.command && !run.drawn &&
        (kind == WINSYS_UPDATE_FULL || run.screen) && echo_answered())
        run.drawn = wall_seconds();
    counted_base->note_update(kind, x, y, w, h, bw);
}
void counted_present(int x, int y, int w, int h) {
    counted_base->present(x, y, w, h);
    if (run.mode == ECHO && run.command && !run.done)
        run.last_frame = wall_seconds();
}

void echo_end() {
    run.done = wall_seconds();
    CloseApp();
}

void echo_type() {
    static char typed[KBUFFER_SIZE] = "echo x";
    run.command = wall_seconds();
    SetHardTimer("bench_echo_end", echo_end, 3000);
    if (run.screen)
        screen_docked_key(DK_TEXT, "x", 0); // one key, echoed by bash's line editor
    else
        keyboard_entry(typed);
}

void idle_end() {
    run.waits = waits_seen - run.waits_from;
    run.cpu = cpu_seconds() - run.cpu_from;
    run.wall = wall_seconds() - run.wall_from;
    run.ticking = rates(run.tick_from, proc_cost(getpid()));
    CloseApp();
}

void idle_begin() {
    run.waits_from = waits_seen;
    run.cpu_from = cpu_seconds();
    run.wall_from = wall_seconds();
    run.tick_from = proc_cost(getpid());
    SetHardTimer("bench_idle_end", idle_end, 10000);
}

void ticking_end() {
    run.ticking = rates(run.tick_from, proc_cost(getpid()));
    close_refresh();
    run.measuring = false;
    const double wall = wall_seconds() - run.tick_from.wall;
    run.ticking.panel = run.panel_cpu / wall;
    run.ticking.panel_pauses = double(run.panel_pauses) / wall;
    CloseApp();
}

void ticking_begin() {
    run.measuring = true;
    run.panel_cpu = 0;
    run.panel_pauses = 0;
    run.update_from = run.last_pause_end = -1;
    run.tick_from = proc_cost(getpid());
    SetHardTimer("bench_ticking_end", ticking_end, TICK_MEASURE_MS);
}

void probe() {
    if (!term) {
        SetHardTimer("bench_probe", probe, 1);
        return;
    }
    bool at_prompt = run.screen ? screen_at_prompt()
                                : term->line == PROMPT && term->page_is_current();
    if (run.screen && run.command && run.mode == DRAIN) {
        if (screen_took_file()) {
            run.done = wall_seconds();
            run.rss_done = resident_bytes();
            CloseApp();
            return;
        }
    } else if (!run.prompt && at_prompt) {
        run.prompt = wall_seconds();
        run.rss_prompt = resident_bytes();
        if (run.mode == TO_PROMPT) {
            CloseApp();
            return;
        }
        if (run.mode == IDLE) {
            // At the prompt once the page's wake period is over; no probe
            // runs while the idle terminal is measured.
            SetHardTimer("bench_idle_begin", idle_begin, 2000);
            return;
        }
        if (run.mode == ECHO) {
            // Typed once the prompt's page has settled and its wake time is over.
            SetHardTimer("bench_echo_type", echo_type, 2000);
            return;
        }
        if (run.mode == TICKING) {
            // Typed on the keyboard; no probe runs while it is measured.
            static char typed[KBUFFER_SIZE];
            snprintf(typed, sizeof typed, "%s", TICKER);
            keyboard_entry(typed);
            SetHardTimer("bench_ticking_begin", ticking_begin, TICK_SETTLE_MS);
            return;
        }
        term->command(run.mode == FLOOD ? flood_command().c_str() : ("cat " + data).c_str());
        run.command = wall_seconds();
    } else if (run.command && term->lines.size() >= static_cast<size_t>(LINES) *
                                                        (run.mode == FLOOD ? FLOOD_TIMES : 1)) {
        size_t n = term->lines.size();
        if (std::string(term->lines.c_str(n - 1), term->lines.length(n - 1)) == expected_last()) {
            run.done = wall_seconds();
            run.rss_done = resident_bytes();
            CloseApp();
            return;
        }
    }
    SetHardTimer("bench_probe", probe, 1);
}

int handler(int type, int par1, int par2) {
    int r = main_handler(type, par1, par2);
    if (type == EVT_INIT)
        SetHardTimer("bench_probe", probe, 1);
    return r;
}

bool run_terminal(const Winsys *ws, Mode mode, bool screen = false) {
    if (!make_files())
        return false;
    if (screen)
        std::ofstream(work + "/vantrel.ini") << "Mode: screen\n";
    else
        unlink((work + "/vantrel.ini").c_str());
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return false;
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    if (chdir(work.c_str()) != 0)
        return false;
    setenv("HOME", work.c_str(), 1);
    static Winsys counted;
    counted = *ws;
    counted_base = ws;
    counted.wait_ready = counted_wait;
    counted.note_update = counted_note_update;
    counted.present = counted_present;
    counted.sleep_ms = counted_sleep;
    winsys_select(&counted);
    if (ws == &winsys_offscreen) {
        offscreen_reset();
        offscreen_follow_real_time(1);
    }
    emulator_reset();
    lx_reset_runtime();
    run = Run{};
    run.mode = mode;
    run.screen = screen;
    run.started = wall_seconds();
    LorvexMain(handler);
    for (int sig = 1; sig <= 15; sig++)
        signal(sig, SIG_DFL);
    signal(SIGCHLD, SIG_DFL);
    lx_reset_runtime();
    setenv("HOME", home.c_str(), 1);
    bool done = mode == IDLE        ? run.wall > 0
                : mode == TO_PROMPT ? run.prompt > 0
                : mode == TICKING   ? run.ticking.share >= 0
                : mode == ECHO      ? run.drawn > 0 && run.done > 0
                                    : run.done > 0;
    return chdir(cwd) == 0 && done;
}

// Figures printed at the end (CSV rows want the same counters everywhere).
double memory_per_byte = -1, idle_wakeups = -1;

// The whole program headless: from the command to its last line in the buffer.
void BM_ProgramDrain(benchmark::State &state) {
    for (auto _ : state) {
        if (!run_terminal(&winsys_offscreen, DRAIN)) {
            state.SkipWithError("the terminal did not drain the file");
            return;
        }
        state.SetIterationTime(run.done - run.command);
        memory_per_byte = double(run.rss_done - run.rss_prompt) / (60.0 * LINES);
    }
}

// The same in the GTK window, what the user sees.
void BM_WindowDrain(benchmark::State &state) {
    if (!winsys_gtk.probe()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        if (!run_terminal(&winsys_gtk, DRAIN)) {
            state.SkipWithError("the terminal did not drain the file");
            return;
        }
        state.SetIterationTime(run.done - run.command);
    }
}

void report_seconds(benchmark::State &state, double seconds);

// Screen mode, headless and in the window: from the command to the grid
// showing the file's last line above the next prompt.
void screen_drain(benchmark::State &state, const Winsys *ws) {
    if (ws == &winsys_gtk && !winsys_gtk.probe()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        if (!run_terminal(ws, DRAIN, true)) {
            state.SkipWithError("the terminal did not take in the file");
            return;
        }
        state.SetIterationTime(run.done - run.command);
    }
}
void BM_ScreenProgramDrain(benchmark::State &state) { screen_drain(state, &winsys_offscreen); }
void BM_ScreenWindowDrain(benchmark::State &state) { screen_drain(state, &winsys_gtk); }

// Screen mode in the window: one character typed at bash's prompt until its
// echo's update reaches the panel (and, as the next figure, until the panel
// has settled); beside it the panel's own time for a partial update of a
// row of text.
double screen_echo_drawn = -1, screen_echo_settled = -1, row_refresh = -1;
void BM_ScreenEchoDrawn(benchmark::State &state) {
    if (!winsys_gtk.probe()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        if (!run_terminal(&winsys_gtk, ECHO, true)) {
            state.SkipWithError("the echo was not drawn");
            return;
        }
        screen_echo_drawn = run.drawn - run.command;
        screen_echo_settled = run.last_frame - run.command;
        state.SetIterationTime(screen_echo_drawn);
    }
}
void BM_ScreenEchoSettled(benchmark::State &state) { report_seconds(state, screen_echo_settled); }

// The emulated panel alone: a row of text drawn and updated until its last
// frame (the device's partial update returns once its fade is over).
void BM_PanelRowRefresh(benchmark::State &state) {
    if (!winsys_gtk.probe()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        winsys_select(&winsys_gtk);
        emulator_reset();
        lx_reset_runtime();
        OpenScreen();
        FullUpdate();
        usleep(500000);
        Font *f = OpenFont("LiberationMono", 16, 1);
        SetFont(f, 0);
        DrawString(10, 10, "vt$ x");
        double started = wall_seconds();
        PartialUpdate(0, 8, ScreenWidth(), 24);
        row_refresh = wall_seconds() - started;
        CloseFont(f);
        lx_reset_runtime();
        state.SetIterationTime(row_refresh);
    }
}

// The terminal at its prompt in the GTK window for 10 s: processor time per
// second of wall time; the wake-ups per second are printed at the end.
void BM_IdleAtPrompt(benchmark::State &state) {
    if (!winsys_gtk.probe()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        if (!run_terminal(&winsys_gtk, IDLE)) {
            state.SkipWithError("the terminal did not reach its prompt");
            return;
        }
        idle_wakeups = run.waits / run.wall;
        state.SetIterationTime(run.cpu / run.wall);
    }
}

bool installed(const char *program);
double timed_shell(const std::string &command);

// `echo x` accepted on the terminal's keyboard in the GTK window: until the
// page showing its answer reaches the panel (and, as the next figure, until
// the panel has settled).
double echo_drawn = -1, echo_settled = -1;
void BM_EchoDrawn(benchmark::State &state) {
    if (!winsys_gtk.probe()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        if (!run_terminal(&winsys_gtk, ECHO)) {
            state.SkipWithError("the answer's page was not drawn");
            return;
        }
        echo_drawn = run.drawn - run.command;
        echo_settled = run.last_frame - run.command;
        state.SetIterationTime(echo_drawn);
    }
}
void report_seconds(benchmark::State &state, double seconds) {
    for (auto _ : state) {
        if (seconds < 0) {
            state.SkipWithError("not measured");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
void BM_EchoSettled(benchmark::State &state) { report_seconds(state, echo_settled); }

// The terminal in the GTK window running TICKER: its share of a core and
// (as the next figure) its wake-ups per second, each as seconds per second.
Rates ours_ticking;
void BM_TickerShare(benchmark::State &state) {
    if (!winsys_gtk.probe()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        if (!run_terminal(&winsys_gtk, TICKING)) {
            state.SkipWithError("the terminal did not run the command");
            return;
        }
        ours_ticking = run.ticking;
        state.SetIterationTime(run.ticking.share);
    }
}

void report_wakeups(benchmark::State &state, const Rates &r) {
    for (auto _ : state) {
        if (r.wakeups < 0) {
            state.SkipWithError("not measured");
            return;
        }
        state.SetIterationTime(r.wakeups);
    }
}
void BM_TickerWakeups(benchmark::State &state) { report_wakeups(state, ours_ticking); }
// The same share without the emulated panel's refreshes: the terminal's
// own work, what a reader whose panel refreshes by itself would spend.
void own_share(benchmark::State &state, const Rates &r) {
    for (auto _ : state) {
        if (r.share < 0 || r.panel < 0) {
            state.SkipWithError("not measured");
            return;
        }
        state.SetIterationTime(r.share - r.panel);
    }
}
void BM_TickerOwnShare(benchmark::State &state) { own_share(state, ours_ticking); }

// A peer running TICKER under X: the same figures from /proc, its own
// process alone (not the shell inside it).
Rates peer_ticking(const char *emulator) {
    Rates r;
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execlp(emulator, emulator, "-e", "sh", "-c", TICKER, static_cast<char *>(nullptr));
        _exit(127);
    }
    if (pid < 0)
        return r;
    usleep(TICK_SETTLE_MS * 1000);
    ProcCost from = proc_cost(pid);
    usleep(TICK_MEASURE_MS * 1000);
    ProcCost to = proc_cost(pid);
    bool alive = waitpid(pid, nullptr, WNOHANG) == 0;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (alive)
        r = rates(from, to);
    return r;
}

const char *st_name() { return installed("stterm") ? "stterm" : "st"; }

Rates st_ticking, xterm_ticking;
void peer_ticker_share(benchmark::State &state, const char *emulator, Rates &r) {
    if (!getenv("DISPLAY") || !installed(emulator)) {
        state.SkipWithError((std::string(emulator) + " or an X display is missing").c_str());
        return;
    }
    for (auto _ : state) {
        r = peer_ticking(emulator);
        if (r.share < 0) {
            state.SkipWithError("the emulator did not run the command");
            return;
        }
        state.SetIterationTime(r.share);
    }
}
void BM_StTickerShare(benchmark::State &state) { peer_ticker_share(state, st_name(), st_ticking); }
void BM_StTickerWakeups(benchmark::State &state) { report_wakeups(state, st_ticking); }

// Screen mode idle at its prompt and running TICKER, beside st idle at a
// shell's prompt: share of a core and wake-ups a second, from /proc.
Rates screen_idle, screen_ticking, st_idle;
void screen_rates(benchmark::State &state, Mode mode, Rates &r) {
    if (!winsys_gtk.probe()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        if (!run_terminal(&winsys_gtk, mode, true)) {
            state.SkipWithError("screen mode did not get there");
            return;
        }
        r = run.ticking;
        state.SetIterationTime(r.share);
    }
}
void BM_ScreenIdleShare(benchmark::State &state) { screen_rates(state, IDLE, screen_idle); }
void BM_ScreenIdleWakeups(benchmark::State &state) { report_wakeups(state, screen_idle); }
void BM_ScreenTickerShare(benchmark::State &state) { screen_rates(state, TICKING, screen_ticking); }
void BM_ScreenTickerWakeups(benchmark::State &state) { report_wakeups(state, screen_ticking); }
void BM_ScreenTickerOwnShare(benchmark::State &state) { own_share(state, screen_ticking); }
void BM_StIdleShare(benchmark::State &state) {
    if (!getenv("DISPLAY")) {
        state.SkipWithError("no X display");
        return;
    }
    for (auto _ : state) {
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            execlp(st_name(), st_name(), "-e", "bash", "--norc", static_cast<char *>(nullptr));
            _exit(127);
        }
        usleep(TICK_SETTLE_MS * 1000);
        ProcCost from = proc_cost(pid);
        usleep(TICK_MEASURE_MS * 1000);
        ProcCost to = proc_cost(pid);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        st_idle = rates(from, to);
        state.SetIterationTime(st_idle.share);
    }
}
void BM_StIdleWakeups(benchmark::State &state) { report_wakeups(state, st_idle); }
BENCHMARK(BM_ScreenIdleShare)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenIdleWakeups)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StIdleShare)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StIdleWakeups)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenTickerShare)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenTickerWakeups)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenTickerOwnShare)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
void BM_XtermTickerShare(benchmark::State &state) {
    peer_ticker_share(state, "xterm", xterm_ticking);
}
void BM_XtermTickerWakeups(benchmark::State &state) { report_wakeups(state, xterm_ticking); }

// A peer's answer to `echo x` typed into its bash: the keys go through XTest
// to the peer's window, Return last; from Return until the window's pixels
// first change, and until their last change within two seconds.
struct EchoTimes {
    double drawn = -1, settled = -1;
};
EchoTimes st_echo, xterm_echo;

#ifdef BENCH_HAVE_XTEST
Window find_named(Display *d, Window w, const std::string &name) {
    // The name's bytes, whatever its encoding (st gives it as UTF-8).
    XTextProperty p{};
    if (XGetWMName(d, w, &p) && p.value) {
        bool same = name == std::string(reinterpret_cast<char *>(p.value), p.nitems);
        XFree(p.value);
        if (same)
            return w;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; i++)
            found = find_named(d, children[i], name);
        if (children)
            XFree(children);
    }
    return found;
}

void press(Display *d, const char *keysym) {
    KeyCode k = XKeysymToKeycode(d, XStringToKeysym(keysym));
    XTestFakeKeyEvent(d, k, True, 0);
    XTestFakeKeyEvent(d, k, False, 0);
    XSync(d, False);
}

// The window's pixels, or empty.
std::string pixels(Display *d, Window w, int width, int height) {
    XImage *img = XGetImage(d, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!img)
        return std::string();
    std::string bytes(img->data, size_t(img->bytes_per_line) * size_t(img->height));
    XDestroyImage(img);
    return bytes;
}

EchoTimes peer_echo(const char *emulator) {
    EchoTimes t;
    std::string title = "vantrel-peer-" + std::to_string(getpid());
    std::string rc = work + "/echo.rc";
    std::ofstream(rc) << "PS1='" << PROMPT << "'\n";
    bool st = std::string(emulator) != "xterm";
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execlp(emulator, emulator, st ? "-t" : "-title", title.c_str(), "-e", "bash", "--rcfile",
               rc.c_str(), "-i", static_cast<char *>(nullptr));
        _exit(127);
    }
    Display *d = pid > 0 ? XOpenDisplay(nullptr) : nullptr;
    Window w = 0;
    for (int i = 0; d && !w && i < 500; i++) {
        w = find_named(d, DefaultRootWindow(d), title);
        if (!w)
            usleep(10000);
    }
    XWindowAttributes a{};
    if (w && XGetWindowAttributes(d, w, &a)) {
        usleep(1500000); // the prompt
        XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
        for (const char *k : {"e", "c", "h", "o", "space", "x"})
            press(d, k);
        usleep(500000);
        std::string before = pixels(d, w, a.width, a.height);
        double sent = wall_seconds();
        press(d, "Return");
        while (wall_seconds() - sent < 2.0) {
            std::string now = pixels(d, w, a.width, a.height);
            if (!now.empty() && now != before) {
                if (t.drawn < 0)
                    t.drawn = wall_seconds() - sent;
                t.settled = wall_seconds() - sent;
                before = now;
            }
        }
    }
    if (d)
        XCloseDisplay(d);
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return t;
}
#else
EchoTimes peer_echo(const char *) { return EchoTimes(); }
#endif

void peer_echo_drawn(benchmark::State &state, const char *emulator, EchoTimes &t) {
    if (!getenv("DISPLAY") || !installed(emulator)) {
        state.SkipWithError((std::string(emulator) + " or an X display is missing").c_str());
        return;
    }
    for (auto _ : state) {
        t = peer_echo(emulator);
        if (t.drawn < 0) {
            state.SkipWithError("no answer seen (or built without XTest)");
            return;
        }
        state.SetIterationTime(t.drawn);
    }
}
void BM_StEchoDrawn(benchmark::State &state) { peer_echo_drawn(state, st_name(), st_echo); }
void BM_StEchoSettled(benchmark::State &state) { report_seconds(state, st_echo.settled); }
void BM_XtermEchoDrawn(benchmark::State &state) { peer_echo_drawn(state, "xterm", xterm_echo); }
void BM_XtermEchoSettled(benchmark::State &state) { report_seconds(state, xterm_echo.settled); }

// The flood in the GTK window until its last line is in the buffer, with
// the default settings (the log a file in the same folder); the resident
// memory of the whole process after it is printed at the end.
size_t flood_rss = 0;
void BM_FloodDrain(benchmark::State &state) {
    if (!winsys_gtk.probe()) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        if (!run_terminal(&winsys_gtk, FLOOD)) {
            state.SkipWithError("the terminal did not take in the flood");
            return;
        }
        flood_rss = run.rss_done;
        state.SetIterationTime(run.done - run.command);
    }
}

// The reference: the same `cat`s into a file in the same folder.
void BM_FloodCatToFile(benchmark::State &state) {
    make_files();
    for (auto _ : state)
        state.SetIterationTime(
            timed_shell("cd " + work + " && (" + flood_command() + ") > copy.txt"));
    unlink((work + "/copy.txt").c_str());
}

// A peer's resident memory once it has shown the file (its scrollback is
// bounded: one `cat` of it tells what ten would).
size_t peer_rss(const char *emulator) {
    std::string flag = work + "/shown";
    unlink(flag.c_str());
    std::string inner = "cat " + data + "; touch " + flag + "; sleep 100";
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execlp(emulator, emulator, "-e", "sh", "-c", inner.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    size_t rss = 0;
    for (int i = 0; pid > 0 && i < 12000 && access(flag.c_str(), F_OK) != 0; i++)
        usleep(10000);
    usleep(500000);
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmRSS:") == 0)
            rss = std::stoul(line.substr(6)) * 1024;
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return rss;
}

// Resident memory as seconds (bytes / 1e9), for the ratio.
void BM_FloodResident(benchmark::State &state) {
    for (auto _ : state) {
        if (!flood_rss) {
            state.SkipWithError("not measured");
            return;
        }
        state.SetIterationTime(double(flood_rss) / 1e9);
    }
}
size_t st_rss = 0, xterm_rss = 0;
void peer_resident(benchmark::State &state, const char *emulator, size_t &rss) {
    if (!getenv("DISPLAY") || !installed(emulator)) {
        state.SkipWithError((std::string(emulator) + " or an X display is missing").c_str());
        return;
    }
    make_files();
    for (auto _ : state) {
        rss = peer_rss(emulator);
        if (!rss) {
            state.SkipWithError("no memory figure");
            return;
        }
        state.SetIterationTime(double(rss) / 1e9);
    }
}
void BM_StResident(benchmark::State &state) { peer_resident(state, st_name(), st_rss); }
void BM_XtermResident(benchmark::State &state) { peer_resident(state, "xterm", xterm_rss); }

// Runs a command line with sh; the wall time it took, or -1.
double timed_shell(const std::string &command) {
    double started = wall_seconds();
    int status = system(command.c_str());
    return status == 0 ? wall_seconds() - started : -1;
}

bool installed(const char *program) {
    return timed_shell(std::string("command -v ") + program + " >/dev/null 2>&1") >= 0;
}

double read_seconds(const std::string &file) {
    std::ifstream in(file);
    long long ns = 0;
    in >> ns;
    return double(ns) / 1e9;
}

// `cat` of the file inside a terminal emulator under X: from the start of
// cat to its end, as the shell inside the emulator measures it.
double cat_in(const char *emulator) {
    std::string t0 = work + "/t0", t1 = work + "/t1";
    std::string inner = "date +%s%N > " + t0 + "; cat " + data + "; date +%s%N > " + t1;
    if (timed_shell(std::string(emulator) + " -e sh -c '" + inner + "' >/dev/null 2>&1") < 0)
        return -1;
    return read_seconds(t1) - read_seconds(t0);
}

void peer_cat(benchmark::State &state, const char *emulator) {
    if (!getenv("DISPLAY") || !installed(emulator)) {
        state.SkipWithError((std::string(emulator) + " or an X display is missing").c_str());
        return;
    }
    make_files();
    for (auto _ : state) {
        double took = cat_in(emulator);
        if (took <= 0) {
            state.SkipWithError("the emulator did not run cat");
            return;
        }
        state.SetIterationTime(took);
    }
}

void BM_StCat(benchmark::State &state) { peer_cat(state, st_name()); }
void BM_XtermCat(benchmark::State &state) { peer_cat(state, "xterm"); }

// The reference: cat of the same file to /dev/null.
void BM_CatToDevNull(benchmark::State &state) {
    make_files();
    for (auto _ : state)
        state.SetIterationTime(timed_shell("cat " + data + " > /dev/null"));
}

// Start to first prompt: ours is the headless terminal from LorvexMain to the
// full update that shows bash's prompt; xterm's from its start to bash's
// first prompt inside it.
void BM_FirstPrompt(benchmark::State &state) {
    for (auto _ : state) {
        make_files();
        double started = wall_seconds();
        if (!run_terminal(&winsys_offscreen, TO_PROMPT)) {
            state.SkipWithError("no prompt");
            return;
        }
        state.SetIterationTime(run.prompt - started);
    }
}

void BM_XtermFirstPrompt(benchmark::State &state) {
    if (!getenv("DISPLAY") || !installed("xterm")) {
        state.SkipWithError("xterm or an X display is missing");
        return;
    }
    make_files();
    std::string rc = work + "/xterm.rc", t1 = work + "/prompt";
    std::ofstream(rc) << "PS1='" << PROMPT << "'\nPROMPT_COMMAND='date +%s%N > " << t1
                      << "; exit'\n";
    for (auto _ : state) {
        double started = double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count()) /
                         1e9;
        if (timed_shell("xterm -e bash --rcfile " + rc + " -i >/dev/null 2>&1") < 0) {
            state.SkipWithError("xterm did not run bash");
            return;
        }
        state.SetIterationTime(read_seconds(t1) - started);
    }
}

// The reference of the idle share.
void BM_OneCoreSecond(benchmark::State &state) {
    for (auto _ : state)
        state.SetIterationTime(one_busy_core());
}

} // namespace

BENCHMARK(BM_ProgramDrain)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowDrain)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StCat)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XtermCat)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatToDevNull)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPrompt)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XtermFirstPrompt)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleAtPrompt)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneCoreSecond)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EchoDrawn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EchoSettled)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StEchoDrawn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StEchoSettled)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XtermEchoDrawn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XtermEchoSettled)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenProgramDrain)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenWindowDrain)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenEchoDrawn)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenEchoSettled)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelRowRefresh)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodDrain)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodCatToFile)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodResident)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StResident)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XtermResident)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickerShare)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickerWakeups)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TickerOwnShare)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StTickerShare)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StTickerWakeups)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XtermTickerShare)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XtermTickerWakeups)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    pid_t xvfb = start_xvfb();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stop_xvfb(xvfb);
    remove_files();
    if (memory_per_byte >= 0)
        printf("terminal resident memory per stored byte (1,000,000 lines of 60 bytes): %.3f\n",
               memory_per_byte);
    if (flood_rss)
        printf("resident memory after the 610 MB flood: vantrel %.1f MB (whole process, window "
               "included), st %.1f MB, xterm %.1f MB\n",
               double(flood_rss) / 1e6, double(st_rss) / 1e6, double(xterm_rss) / 1e6);
    if (echo_drawn >= 0)
        printf("vantrel, `echo x` accepted on the keyboard: its answer's page on the panel after "
               "%.1f ms, settled after %.1f ms\n",
               echo_drawn * 1e3, echo_settled * 1e3);
    for (const auto &e : {std::make_pair("st", st_echo), std::make_pair("xterm", xterm_echo)})
        if (e.second.drawn >= 0)
            printf("%s, `echo x` typed: the window changed %.1f ms after Return, last change "
                   "after %.1f ms\n",
                   e.first, e.second.drawn * 1e3, e.second.settled * 1e3);
    for (const auto &t : {std::make_pair("vantrel", ours_ticking),
                          std::make_pair("vantrel in screen mode", screen_ticking),
                          std::make_pair("st", st_ticking), std::make_pair("xterm", xterm_ticking)})
        if (t.second.share >= 0) {
            printf("%s running `%s`: %.1f wake-ups per second, %.4f %% of a core", t.first, TICKER,
                   t.second.wakeups, t.second.share * 100);
            if (t.second.panel >= 0)
                printf("; in the emulated panel's refreshes %.1f pauses a second and %.4f %%, "
                       "its own work %.4f %%",
                       t.second.panel_pauses, t.second.panel * 100,
                       (t.second.share - t.second.panel) * 100);
            printf("\n");
        }
    if (idle_wakeups >= 0)
        printf("terminal at its prompt in the window: %.2f wake-ups per second (target under 5)\n",
               idle_wakeups);
    if (!installed("xterm") || !(installed("stterm") || installed("st")))
        printf("peers: xterm %s, st %s (a missing one is not measured)\n",
               installed("xterm") ? "present" : "absent",
               installed("stterm") || installed("st") ? "present" : "absent");
    return 0;
}
