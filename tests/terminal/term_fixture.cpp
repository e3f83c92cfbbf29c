// term_fixture.cpp: the terminal tests' working folder and shell helpers.
#include "term_fixture.h"

#include "term_menu.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace termtest {

// Runs the terminal against a real shell in a throwaway home folder and lets a test wait, in real
// time, for what that shell does. A test either pumps the shell's output itself or hands callbacks
// to the real event loop, which reach it through file-scope variables. The prompt below is pasted
// between single quotes in .bashrc, so it must not contain one.
const char *const PROMPT = "vt$ ";

WorkFolder::WorkFolder() {
    // mkdtemp replaces the six X's in place, so the template has to be a writable string.
    std::string templ = (fs::temp_directory_path() / "vantrel-work-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = templ;
    old_cwd_ = fs::current_path().string();
    const char *home = getenv("HOME");
    // Copied before setenv below can invalidate getenv's pointer; a null pointer must not reach
    // std::string.
    old_home_ = home ? home : "";
    // Without line editing bash does not echo the lines it reads, so the
    // terminal's own echo is the only copy of a command.
    write(".bashrc", std::string("PS1='") + PROMPT + "'\nunset PROMPT_COMMAND\n");
    fs::current_path(path_);
    setenv("HOME", path_.c_str(), 1);
}

WorkFolder::~WorkFolder() {
    // The error_code overloads keep filesystem errors from throwing out of the destructor.
    std::error_code ec;
    fs::current_path(old_cwd_, ec);
    setenv("HOME", old_home_.c_str(), 1);
    fs::remove_all(path_, ec);
}

void WorkFolder::write(const std::string &name, const std::string &content) const {
    // The temporary stream closes at the end of the statement, so the content is flushed before a
    // shell can read it.
    std::ofstream(fs::path(path_) / name, std::ios::binary) << content;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string WorkFolder::read(const std::string &name) const {
    std::ifstream in(fs::path(path_) / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void TermTest::SetUp() {
    folder_ = new WorkFolder();
    lxtest::ScreenTest::SetUp();
    // The shipped English texts, as the emulated reader has them.
    std::ifstream en(std::string(VANTREL_SOURCE_DIR) + "/data/device/ebrmain/language/en.txt",
                     std::ios::binary);
    std::stringstream texts;
    texts << en.rdbuf();
    root().write("/ebrmain/language/en.txt", texts.str());
    LoadLanguage("en");
}

// Undoes SetUp in reverse: the terminal goes while the screen is still open, and the folder goes
// last.
void TermTest::TearDown() {
    if (term) {
        delete term;
        term = nullptr;
    }
    term_menu_reset();
    kbuffer[0] = 0; // the keyboard's buffer keeps the last command otherwise
    for (int sig = 1; sig <= 15; sig++)
        signal(sig, SIG_DFL);
    // On Linux SIGCHLD lies above 15, outside the loop's range.
    signal(SIGCHLD, SIG_DFL);
    lxtest::ScreenTest::TearDown();
    delete folder_;
    folder_ = nullptr;
}

bool TermTest::poll_until(Term &t, const std::function<bool()> &pred, int timeout_ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The condition is tested before the deadline, so one that already holds succeeds without
    // reading any output.
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        pollfd p{t.from_shell, POLLIN, 0};
        poll(&p, 1, 20);
        int count = 0;
        t.check_output(count);
        if (count > 0)
            t.redraw();
    }
    return true;
}

bool TermTest::wait_pipe(Term &t, int n, int timeout_ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Reset each round, so a failed ioctl counts as no bytes waiting.
        int waiting = 0;
        ioctl(t.from_shell, FIONREAD, &waiting);
        if (waiting >= n)
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        pollfd p{t.from_shell, POLLIN, 0};
        poll(&p, 1, 10);
        // Once some bytes wait, but fewer than n, poll returns at once; this sleep keeps the loop
        // from spinning.
        usleep(1000);
    }
}

bool TermTest::wait_exit_request(int timeout_ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!lxstate.core.exit_request) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        usleep(1000);
    }
    return true;
}

namespace {

std::function<void()> loop_step;
std::function<void(Term &)> loop_exit;

void run_step() {
    std::function<void()> step = loop_step;
    // Cleared before the call, so the step runs only once even if the timer fires again while it
    // is running.
    loop_step = nullptr;
    if (step)
        step();
}

int loop_handler(int type, int par1, int par2) {
    // Handled before main_handler sees the event, because at_exit must still find a live terminal.
    if (type == EVT_EXIT && term) {
        term->finish();
        if (loop_exit)
            loop_exit(*term);
    }
    int r = main_handler(type, par1, par2);
    if (type == EVT_INIT)
        SetHardTimer("test_step", run_step, 10);
    return r;
}

} // namespace

void TermTest::run_terminal(std::function<void()> step, std::function<void(Term &)> at_exit,
                            int64_t guard_ms) {
    offscreen_follow_real_time(1);
    offscreen_close_at(offscreen_now_ms() + guard_ms);
    loop_step = std::move(step);
    loop_exit = std::move(at_exit);
    LorvexMain(loop_handler);
    // The callbacks may hold references to the test's locals, so they must not outlive this call.
    loop_step = nullptr;
    loop_exit = nullptr;
    offscreen_close_at(0);
}

// Lines "a" and "b" with an unfinished "vt$ " give "a\nb\nvt$ ".
std::string TermTest::buffer_text(const Term &t) {
    std::string s;
    for (size_t i = 0; i < t.lines.size(); i++) {
        s.append(t.lines.c_str(i), t.lines.length(i));
        s.push_back('\n');
    }
    return s + t.line;
}

int TermTest::ink(int x, int y, int w, int h) const {
    int n = 0;
    // The far edges are excluded: x = 10 with w = 3 reads columns 10 to 12, and a zero size counts
    // nothing.
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
            if (fb(i, j) < 128)
                n++;
    return n;
}

int TermTest::full_updates() const {
    int n = 0;
    for (int i = 0; i < offscreen_update_count(); i++)
        if (offscreen_update(i).kind == WINSYS_UPDATE_FULL)
            n++;
    return n;
}

namespace {
std::function<bool()> probe_check;
void probe() {
    // Re-arms itself only while a check is set and still returns false.
    if (probe_check && !probe_check())
        SetHardTimer("test_probe", probe, 1);
}
} // namespace

void start_probe(std::function<bool()> check) {
    probe_check = std::move(check);
    SetHardTimer("test_probe", probe, 1);
}

// The pending timer is left alone; its next tick finds no check and does not re-arm.
void stop_probe() { probe_check = nullptr; }

} // namespace termtest
