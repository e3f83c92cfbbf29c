// lorvex_watch.cpp: descriptors the loop watches for the program, so that a
// pipe is read as data comes and the idle wait ends when it does.
#include "lx_internal.h"
#include "core/core_internal.h"

#include "hw.h"

#include <errno.h>
#include <poll.h>

namespace {

enum { WATCH_SLOTS = 32 };

struct Watch {
    int fd;
    int events; // WATCH_* bits; 0 for a free slot
    WatchFunction fn;
};

// The module's state, reset by lx_watch_reset.
struct WatchState {
    Watch slots[WATCH_SLOTS];
    int count; // slots in use, packed at the front
};

WatchState watches;

int find(int fd) {
    for (int i = 0; i < watches.count; i++)
        if (watches.slots[i].fd == fd)
            return i;
    return -1;
}

short poll_events(int events) {
    short e = 0;
    if (events & WATCH_READ)
        e |= POLLIN;
    if (events & WATCH_WRITE)
        e |= POLLOUT;
    return e;
}

} // namespace

extern "C" {

int WatchDescriptor(int fd, int events, WatchFunction fn) {
    if (fd < 0)
        return 0;
    events &= WATCH_READ | WATCH_WRITE;
    if (events == 0) {
        UnwatchDescriptor(fd);
        return 1;
    }
    if (!fn)
        return 0;
    int i = find(fd);
    if (i < 0) {
        if (watches.count == WATCH_SLOTS)
            return 0;
        i = watches.count++;
    }
    watches.slots[i] = Watch{fd, events, fn};
    if (!hw_watchfd(fd, events)) {
        // The device cannot wait for it: the watch would only be seen by busy
        // passes, so it is refused as a whole.
        watches.slots[i] = watches.slots[--watches.count];
        return 0;
    }
    return 1;
}

void UnwatchDescriptor(int fd) {
    int i = find(fd);
    if (i < 0)
        return;
    watches.slots[i] = watches.slots[--watches.count];
    hw_watchfd(fd, 0);
}

int lx_watch_pass(void) {
    if (watches.count == 0)
        return 0;
    struct pollfd fds[WATCH_SLOTS];
    int n = watches.count;
    for (int i = 0; i < n; i++) {
        fds[i].fd = watches.slots[i].fd;
        fds[i].events = poll_events(watches.slots[i].events);
        fds[i].revents = 0;
    }
    int r;
    do {
        r = poll(fds, (nfds_t)n, 0);
    } while (r < 0 && errno == EINTR);
    if (r <= 0)
        return 0;
    // A function may change the table, so each ready descriptor is looked up
    // again before its call and skipped when its watch is gone.
    int called = 0;
    for (int i = 0; i < n; i++) {
        short re = fds[i].revents;
        if (!re)
            continue;
        int ready = 0;
        if (re & (POLLIN | POLLHUP | POLLERR | POLLNVAL))
            ready |= WATCH_READ;
        if (re & (POLLOUT | POLLHUP | POLLERR | POLLNVAL))
            ready |= WATCH_WRITE;
        int k = find(fds[i].fd);
        if (k < 0)
            continue;
        ready &= watches.slots[k].events;
        if (re & POLLNVAL) {
            // Closed without an unwatch: the watch ends instead of spinning.
            WatchFunction fn = watches.slots[k].fn;
            UnwatchDescriptor(fds[i].fd);
            fn(fds[i].fd, ready);
            called = 1;
            continue;
        }
        if (ready) {
            watches.slots[k].fn(fds[i].fd, ready);
            called = 1;
        }
    }
    return called;
}

void lx_watch_reset(void) {
    for (int i = 0; i < watches.count; i++)
        hw_watchfd(watches.slots[i].fd, 0);
    watches = WatchState();
}

} // extern "C"
