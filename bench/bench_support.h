// bench_support.h: what the benchmark programs share: process and wall
// clocks, and a virtual X display of their own when there is none.
#ifndef VANTREL_BENCH_SUPPORT_H
#define VANTREL_BENCH_SUPPORT_H

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

inline double cpu_seconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

inline double wall_seconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The reference of processor shares: one core kept busy for a second uses
// a second of processor time per second (about 1).
inline double one_busy_core() {
    double cpu0 = cpu_seconds(), wall0 = wall_seconds();
    volatile unsigned long spin = 0;
    while (wall_seconds() - wall0 < 1.0)
        spin = spin + 1;
    return (cpu_seconds() - cpu0) / (wall_seconds() - wall0);
}

// Without a display, figures that need one run on a virtual one of their
// own: starts Xvfb, points DISPLAY at it and returns its pid (0 when a
// display was there already or Xvfb could not start).
inline pid_t start_xvfb() {
    if (getenv("DISPLAY") && *getenv("DISPLAY"))
        return 0;
    int fds[2];
    if (pipe(fds) != 0)
        return 0;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x900x24", "-nolisten",
               "tcp", (char *)nullptr);
        _exit(127);
    }
    close(fds[1]);
    char number[16] = {0};
    ssize_t n = pid > 0 ? read(fds[0], number, sizeof number - 1) : -1;
    close(fds[0]);
    if (n <= 0) {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        return 0;
    }
    number[strcspn(number, "\n")] = 0;
    setenv("DISPLAY", (std::string(":") + number).c_str(), 1);
    return pid;
}

inline void stop_xvfb(pid_t pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

#endif
