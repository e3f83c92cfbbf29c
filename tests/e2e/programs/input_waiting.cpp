// input_waiting.cpp: a program of the window tests: a watched pipe that
// holds a byte, which the program reads only while no input waits (keys
// first, as screen mode reads its shell). It prints "unread" and leaves the
// byte there, the descriptor ready all along, until a line comes on its
// standard input (the test uncovers the window meanwhile); from then on, no
// input coming, EventsWaiting must soon say so: it prints "read after N ms"
// when it read the byte, or "input waiting for N ms" after two seconds.
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include "lorvex.h"

namespace {

const long GIVE_UP_MS = 2000;
int data_fds[2] = {-1, -1};
long asked_ms = -1; // when the line came

long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

void end(const char *what, long ms) {
    printf("%s %ld ms\n", what, ms);
    fflush(stdout);
    UnwatchDescriptor(data_fds[0]);
    UnwatchDescriptor(0);
    CloseApp();
}

void data_ready(int fd, int) {
    if (asked_ms < 0)
        return;
    long waited = now_ms() - asked_ms;
    if (EventsWaiting()) {
        if (waited >= GIVE_UP_MS)
            end("input waiting for", waited);
        return;
    }
    char byte;
    end(read(fd, &byte, 1) == 1 ? "read after" : "nothing to read after", waited);
}

void line_ready(int fd, int) {
    char buffer[64];
    if (read(fd, buffer, sizeof buffer) > 0 && asked_ms < 0)
        asked_ms = now_ms();
}

int handler(int type, int, int) {
    if (type != EVT_INIT)
        return 0;
    // A black band on white: the window shows whether it drew itself again.
    ClearScreen();
    FillArea(0, 100, ScreenWidth(), 100, 0x000000);
    FullUpdate();
    if (pipe(data_fds) != 0 || write(data_fds[1], "x", 1) != 1 ||
        !WatchDescriptor(data_fds[0], WATCH_READ, data_ready) ||
        !WatchDescriptor(0, WATCH_READ, line_ready)) {
        puts("no pipe");
        CloseApp();
        return 0;
    }
    puts("unread");
    fflush(stdout);
    return 0;
}

} // namespace

int main() {
    DisableExitHourglass();
    LorvexMain(handler);
    return 0;
}
