// term_jobs.cpp: signals to the command the shell runs: an interrupt to the
// shell's process group, which an interactive shell survives, and an end
// for a command that ignores it, given to the shell's descendants alone,
// each held by a pidfd from the scan that found it.
#include "term_menu.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <vector>

#include "term.h"
#include "term_screen_mode.h"

namespace {

// Rounds of the search for the command's processes before the end: each
// round stops what it finds, so that they cannot start more behind it.
const int KILL_ROUNDS = 8;

// The state and parent of a process, from /proc; false when it is gone or
// only a zombie waiting for its parent is left of it.
bool read_parent(pid_t pid, pid_t &parent) {
    char path[64], text[512];
    snprintf(path, sizeof path, "/proc/%ld/stat", static_cast<long>(pid));
    FILE *f = fopen(path, "re");
    if (!f)
        return false;
    size_t n = fread(text, 1, sizeof text - 1, f);
    fclose(f);
    text[n] = 0;
    // "pid (name) state ppid ...": the name may hold blanks and ')'.
    const char *close = strrchr(text, ')');
    char state;
    long ppid;
    if (!close || sscanf(close + 1, " %c %ld", &state, &ppid) != 2 || state == 'Z')
        return false;
    parent = static_cast<pid_t>(ppid);
    return true;
}

// The children of every process that has not ended, read from /proc; false
// when /proc cannot be read.
bool read_children(std::multimap<pid_t, pid_t> &children) {
    children.clear();
    DIR *d = opendir("/proc");
    if (!d)
        return false;
    while (struct dirent *e = readdir(d)) {
        char *end;
        long pid = strtol(e->d_name, &end, 10);
        pid_t parent;
        if (*end || pid <= 0 || !read_parent(static_cast<pid_t>(pid), parent))
            continue;
        children.emplace(parent, static_cast<pid_t>(pid));
    }
    closedir(d);
    return true;
}

// The system calls behind glibc's wrappers, which older C libraries lack.
int open_pidfd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

int signal_pidfd(int fd, int sig) {
    return static_cast<int>(syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0));
}

} // namespace

bool find_below_shell(std::vector<FoundProcess> &found) {
    found.clear();
    std::multimap<pid_t, pid_t> children;
    if (!read_children(children))
        return false;
    if (comm_pid <= 0)
        return true;
    std::vector<pid_t> frontier{comm_pid};
    while (!frontier.empty()) {
        pid_t p = frontier.back();
        frontier.pop_back();
        auto range = children.equal_range(p);
        for (auto it = range.first; it != range.second; ++it) {
            found.push_back(FoundProcess{it->second, p});
            frontier.push_back(it->second);
        }
    }
    return true;
}

HeldProcesses::~HeldProcesses() {
    for (const Held &h : held_)
        if (h.fd >= 0)
            close(h.fd);
}

bool HeldProcesses::holds(pid_t pid) const {
    return std::any_of(held_.begin(), held_.end(), [pid](const Held &h) { return h.pid == pid; });
}

bool HeldProcesses::hold(const FoundProcess &p) {
    if (holds(p.pid))
        return true;
    // The parent must be one that cannot have given its number away: the
    // shell (a child of ours, not reaped) or a process held and stopped.
    if (p.parent != comm_pid && !holds(p.parent))
        return false;
    int fd = open_pidfd(p.pid);
    if (fd < 0 && errno != ENOSYS)
        return false; // gone since the scan
    // The number may have passed to another process since the scan: the one
    // now held must still be the parent's child. Once it is held, its number
    // stays its own while it lives, so a check that it lives after this one
    // shows that the check was of the process held.
    pid_t parent;
    bool same = read_parent(p.pid, parent) && parent == p.parent;
    if (fd >= 0 && same && signal_pidfd(fd, 0) != 0)
        same = false;
    if (!same) {
        if (fd >= 0)
            close(fd);
        return false;
    }
    // Without pidfds (a kernel before 5.3) the process is signalled by its
    // number, checked again just before.
    held_.push_back(Held{p.pid, fd});
    return true;
}

bool HeldProcesses::signal(pid_t pid, int sig) {
    for (const Held &h : held_)
        if (h.pid == pid)
            return h.fd >= 0 ? signal_pidfd(h.fd, sig) == 0 : kill(pid, sig) == 0;
    return false;
}

int HeldProcesses::signal_all(int sig) {
    int n = 0;
    for (const Held &h : held_)
        if (signal(h.pid, sig))
            n++;
    return n;
}

int command_running() {
    std::vector<FoundProcess> found;
    if (!find_below_shell(found))
        return -1;
    return found.empty() ? 0 : 1;
}

std::string running_command_name() {
    std::vector<FoundProcess> found;
    if (!find_below_shell(found) || found.empty())
        return std::string();
    char path[64];
    snprintf(path, sizeof path, "/proc/%ld/cmdline", static_cast<long>(found[0].pid));
    FILE *f = fopen(path, "re");
    if (!f)
        return std::string();
    char text[256];
    size_t n = fread(text, 1, sizeof text, f);
    fclose(f);
    // The arguments end with 0 bytes; a line feed in one would break the
    // question's line.
    std::string name(text, n);
    while (!name.empty() && name.back() == 0)
        name.pop_back();
    for (char &c : name)
        if (c == 0 || c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    return name;
}

bool interrupt_command() {
    if (term && term->screen)
        return term->screen->interrupt();
    if (comm_pid <= 0)
        return false;
    // The shell leads a process group of its own, which the commands it
    // runs share (a shell on pipes has no job control).
    if (kill(-comm_pid, SIGINT) == 0)
        return true;
    return kill(comm_pid, SIGINT) == 0;
}

int kill_command() {
    // The whole group would take the shell with it, and the terminal after
    // it, so only the processes below the shell end. Each is held by a pidfd
    // from its scan on, so that a number given to another process in between
    // is never signalled; they are stopped as they are found and ended
    // together once no new one turns up.
    HeldProcesses held;
    std::vector<FoundProcess> found;
    for (int round = 0; round < KILL_ROUNDS; round++) {
        if (!find_below_shell(found))
            break;
        bool fresh = false;
        for (const FoundProcess &p : found) {
            if (held.holds(p.pid) || !held.hold(p))
                continue;
            if (held.signal(p.pid, SIGSTOP))
                fresh = true;
        }
        if (!fresh)
            break;
    }
    return held.signal_all(SIGKILL);
}
