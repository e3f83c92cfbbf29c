// term_jobs.cpp: signals to the command the shell runs: an interrupt to the
// shell's process group, which an interactive shell survives, and an end
// for a command that ignores it, given to the shell's descendants alone.
#include "term_menu.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <vector>

#include "term.h"
#include "term_screen_mode.h"

namespace {

// Rounds of the search for the command's processes before the end: each
// round stops what it finds, so that they cannot start more behind it.
const int KILL_ROUNDS = 8;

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
        if (*end || pid <= 0)
            continue;
        char path[64], text[512];
        snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        FILE *f = fopen(path, "re");
        if (!f)
            continue; // gone since the folder was read
        size_t n = fread(text, 1, sizeof text - 1, f);
        fclose(f);
        text[n] = 0;
        // "pid (name) state ppid ...": the name may hold blanks and ')'.
        const char *close = strrchr(text, ')');
        char state;
        long ppid;
        // An ended child waiting for its parent to reap it is gone already.
        if (close && sscanf(close + 1, " %c %ld", &state, &ppid) == 2 && state != 'Z')
            children.emplace(static_cast<pid_t>(ppid), static_cast<pid_t>(pid));
    }
    closedir(d);
    return true;
}

// Every process below the shell, children before their own children.
std::vector<pid_t> descendants(const std::multimap<pid_t, pid_t> &children) {
    std::vector<pid_t> found;
    if (comm_pid <= 0)
        return found;
    std::vector<pid_t> frontier{comm_pid};
    while (!frontier.empty()) {
        pid_t p = frontier.back();
        frontier.pop_back();
        auto range = children.equal_range(p);
        for (auto it = range.first; it != range.second; ++it) {
            found.push_back(it->second);
            frontier.push_back(it->second);
        }
    }
    return found;
}

} // namespace

int command_running() {
    std::multimap<pid_t, pid_t> children;
    if (!read_children(children))
        return -1;
    return descendants(children).empty() ? 0 : 1;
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
    // it, so only the processes below the shell end. They are stopped as
    // they are found and ended together once no new one turns up.
    std::vector<pid_t> stopped;
    std::multimap<pid_t, pid_t> children;
    for (int round = 0; round < KILL_ROUNDS; round++) {
        if (!read_children(children))
            break;
        bool fresh = false;
        for (pid_t p : descendants(children)) {
            if (std::find(stopped.begin(), stopped.end(), p) != stopped.end())
                continue;
            if (kill(p, SIGSTOP) == 0) {
                stopped.push_back(p);
                fresh = true;
            }
        }
        if (!fresh)
            break;
    }
    int ended = 0;
    for (pid_t p : stopped)
        if (kill(p, SIGKILL) == 0)
            ended++;
    return ended;
}
