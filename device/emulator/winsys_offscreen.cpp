// winsys_offscreen.cpp: the window system of tests: an image in memory, a
// message queue that tests fill, a clock they drive, a record of what was shown.
#include "offscreen.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "hw_emulator.h"

namespace {

// 2026-01-01 00:00:00 UTC: every test starts at the same moment.
constexpr int64_t kStartUs = 1767225600LL * 1000000;

struct Queued {
    int64_t at_us;
    WinMsg msg;
};

struct Offscreen {
    uint32_t image[WIDTH * HEIGHT];
    int width = WIDTH, height = HEIGHT; // the window's size
    int64_t now_us = kStartUs;
    std::vector<Queued> queue; // ordered by time, equal times in posting order
    int64_t close_at_us = 0;   // 0: no guard
    int64_t stop_at_us = 0;    // waits end by then; 0: no bound
    int presents = 0;
    int sleeps = 0;
    int64_t slept_ms = 0;
    int waits = 0;
    int menus = 0;
    const WinMenuEntry *last_menu = nullptr;
    std::vector<UpdateRecord> updates;
    // While set, the clock never falls behind real time since it was set.
    bool follow_real = false;
    int64_t real_from_us = 0, clock_from_us = 0;
    void (*watch)(int64_t now_ms) = nullptr; // told whenever the clock moved
};
Offscreen off;

void moved() {
    if (off.watch)
        off.watch(off.now_us / 1000);
}

int64_t real_us();

// Tests with real processes behind real pipes opt in: the work a pass does
// then costs its real time on the clock too.
void sync_real() {
    if (off.follow_real)
        off.now_us = std::max(off.now_us, off.clock_from_us + (real_us() - off.real_from_us));
}

void fill_white() { std::memset(off.image, 0xff, sizeof off.image); }

int off_probe(void) { return 1; }

int off_open(int w, int h, const char *, uint32_t **image) {
    if (w != WIDTH || h != HEIGHT)
        return 0;
    *image = off.image;
    return 1;
}

void off_present(int, int, int, int) { off.presents++; }

void off_set_size(int w, int h) {
    if (w > 0 && h > 0 && w * h == WIDTH * HEIGHT) {
        off.width = w;
        off.height = h;
    }
}

int off_next_message(WinMsg *msg) {
    sync_real();
    if (off.close_at_us && off.now_us >= off.close_at_us) {
        // Reported once, like the title bar's close button pressed once.
        off.close_at_us = 0;
        *msg = WinMsg{WM_CLOSE_REQUEST, 0, 0, 0};
        return 1;
    }
    if (off.queue.empty() || off.queue.front().at_us > off.now_us)
        return 0;
    *msg = off.queue.front().msg;
    off.queue.erase(off.queue.begin());
    return 1;
}

// Real descriptors (a test's pipes and shells) and child processes run on
// real time: when no descriptor is ready the wait watches them for real, at
// most this long at a time, and the clock moves on by the real time waited
// when one became ready, a signal came (a child's end) or a wake-up was
// asked for; when nothing came by then the clock jumps to the end of the
// wait, as without them.
constexpr int kRealWaitMs = 1000;

int64_t real_us() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// True while a child process has not yet ended. Such a child may have
// closed its output and still be on its way to its end, which the program
// waits for (the terminal ends with its shell): the clock must not jump
// past that to a timer minutes ahead in no real time at all. A child that
// has ended but is not reaped yet is done: when one is there, the others
// are looked up one by one.
bool child_running() {
    siginfo_t info;
    info.si_pid = 0;
    if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return false; // no child at all
    if (info.si_pid == 0)
        return true; // children, none of them ended
    std::ifstream children("/proc/self/task/" + std::to_string(getpid()) + "/children");
    if (!children)
        return true;
    for (long pid; children >> pid;) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        size_t paren = line.rfind(')');
        if (paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z')
            return true;
    }
    return false;
}

// A wake-up asked for (by a signal handler too): it ends the wait it finds,
// and the signal that asked for it the poll under way.
volatile sig_atomic_t woken = 0;

// Waits in real time, at most kRealWaitMs and not past until, while there
// is something real to wait for; true when something came before the end:
// a descriptor ready, a signal (a child's end), a wake-up. Signals are held
// back from the checks to the poll, which lets them in: one that comes in
// between ends the poll at once instead of being missed.
bool wait_real(int64_t until, struct pollfd *fds, int n) {
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    bool came = woken != 0;
    if (!came && (n > 0 || child_running())) {
        int64_t limit_us = std::min<int64_t>(until - off.now_us, int64_t(kRealWaitMs) * 1000);
        timespec limit{time_t(limit_us / 1000000), long(limit_us % 1000000) * 1000};
        int64_t started = real_us();
        int r = ppoll(n > 0 ? fds : nullptr, nfds_t(n), &limit, &old);
        came = r > 0 || (r < 0 && errno == EINTR) || woken;
        if (came)
            off.now_us = std::min(until, off.now_us + std::max<int64_t>(real_us() - started, 1));
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    woken = 0;
    return came;
}

void off_wait_ready(int ms, struct pollfd *fds, int n) {
    sync_real();
    off.waits++;
    if (ms <= 0)
        return;
    int64_t until = off.now_us + int64_t(ms) * 1000;
    if (!off.queue.empty())
        until = std::min(until, std::max(off.now_us, off.queue.front().at_us));
    if (off.close_at_us)
        until = std::min(until, std::max(off.now_us, off.close_at_us));
    if (off.stop_at_us)
        until = std::min(until, std::max(off.now_us, off.stop_at_us));
    if (until <= off.now_us || !wait_real(until, fds, n))
        off.now_us = until;
    moved();
}

int off_has_message(void) {
    sync_real();
    return (off.close_at_us && off.now_us >= off.close_at_us) ||
           (!off.queue.empty() && off.queue.front().at_us <= off.now_us);
}

void off_popup_menu(const WinMenuEntry *entries, int, int) {
    off.menus++;
    off.last_menu = entries;
}

void off_sleep_ms(int ms) {
    sync_real();
    off.sleeps++;
    if (ms > 0) {
        off.slept_ms += ms;
        off.now_us += int64_t(ms) * 1000;
    }
    moved();
}

int64_t off_now_us(void) {
    sync_real();
    return off.now_us;
}

void off_pause_us(int us) {
    sync_real();
    if (us > 0)
        off.now_us += us;
    moved();
}

// Win32 message box types (low four bits) -> the first button's answer.
struct BoxAnswer {
    int type;
    int answer;
};
// clang-format off
const BoxAnswer kBoxAnswers[] = {
    {0, 1}, // OK -> OK
    {1, 1}, // OK, Cancel -> OK
    {2, 3}, // Abort, Retry, Ignore -> Abort
    {3, 6}, // Yes, No, Cancel -> Yes
    {4, 6}, // Yes, No -> Yes
    {5, 4}, // Retry, Cancel -> Retry
};
// clang-format on

int off_message_box(const char *, const char *, int type) {
    for (const BoxAnswer &b : kBoxAnswers)
        if (b.type == (type & 0xf))
            return b.answer;
    return 1;
}

void off_note_update(int kind, int x, int y, int w, int h, int bw) {
    sync_real();
    off.updates.push_back(UpdateRecord{kind, x, y, w, h, bw, off.now_us / 1000});
}

long off_window_id(void) { return 1; }

void off_wake(void) { woken = 1; }

} // namespace

extern "C" const Winsys winsys_offscreen = {
    "offscreen",  off_probe,  off_open,       off_present,     off_next_message, off_popup_menu,
    off_sleep_ms, off_now_us, off_pause_us,   off_message_box, off_note_update,  off_window_id,
    off_now_us,   off_wake,   off_wait_ready, off_has_message, off_set_size,
};

extern "C" void offscreen_reset(void) {
    off.now_us = kStartUs;
    off.queue.clear();
    off.close_at_us = 0;
    off.stop_at_us = 0;
    off.width = WIDTH;
    off.height = HEIGHT;
    off.presents = 0;
    off.sleeps = 0;
    off.slept_ms = 0;
    off.waits = 0;
    off.menus = 0;
    off.last_menu = nullptr;
    off.updates.clear();
    off.follow_real = false;
    off.watch = nullptr;
    woken = 0;
    fill_white();
}

extern "C" int64_t offscreen_now_ms(void) {
    sync_real();
    return off.now_us / 1000;
}

extern "C" void offscreen_follow_real_time(int on) {
    off.follow_real = on != 0;
    off.real_from_us = real_us();
    off.clock_from_us = off.now_us;
}

extern "C" void offscreen_advance_ms(int64_t ms) {
    if (ms > 0)
        off.now_us += ms * 1000;
    moved();
}

extern "C" void offscreen_watch_clock(void (*watch)(int64_t now_ms)) { off.watch = watch; }

extern "C" void offscreen_post_at(int64_t at_ms, WinMsg msg) {
    Queued q{at_ms * 1000, msg};
    auto pos = std::upper_bound(off.queue.begin(), off.queue.end(), q,
                                [](const Queued &a, const Queued &b) { return a.at_us < b.at_us; });
    off.queue.insert(pos, q);
}

extern "C" void offscreen_post(WinMsg msg) { offscreen_post_at(offscreen_now_ms(), msg); }

extern "C" void offscreen_key_at(int64_t at_ms, int vk, int down) {
    offscreen_post_at(at_ms, WinMsg{down ? WM_KEY_DOWN : WM_KEY_UP, vk, 0, 0});
}

extern "C" void offscreen_pointer_at(int64_t at_ms, int kind, int x, int y) {
    offscreen_post_at(at_ms, WinMsg{kind, 0, x, y});
}

extern "C" void offscreen_command_at(int64_t at_ms, int command) {
    offscreen_post_at(at_ms, WinMsg{WM_MENU_COMMAND, command, 0, 0});
}

extern "C" int offscreen_pending(void) { return int(off.queue.size()); }

extern "C" void offscreen_close_at(int64_t at_ms) {
    off.close_at_us = at_ms > 0 ? at_ms * 1000 : 0;
}

extern "C" void offscreen_stop_waits_at(int64_t at_ms) {
    off.stop_at_us = at_ms > 0 ? at_ms * 1000 : 0;
}

extern "C" const uint32_t *offscreen_image(void) { return off.image; }
extern "C" int offscreen_image_width(void) { return off.width; }
extern "C" int offscreen_image_height(void) { return off.height; }
extern "C" int offscreen_present_count(void) { return off.presents; }
extern "C" int offscreen_sleep_count(void) { return off.sleeps; }
extern "C" int64_t offscreen_slept_ms(void) { return off.slept_ms; }
extern "C" int offscreen_wait_count(void) { return off.waits; }
extern "C" int offscreen_menu_count(void) { return off.menus; }
extern "C" const WinMenuEntry *offscreen_last_menu(void) { return off.last_menu; }
extern "C" int offscreen_update_count(void) { return int(off.updates.size()); }

extern "C" UpdateRecord offscreen_update(int index) {
    if (index < 0 || index >= int(off.updates.size()))
        return UpdateRecord{-1, 0, 0, 0, 0, 0, 0};
    return off.updates[size_t(index)];
}
