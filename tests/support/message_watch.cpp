// message_watch.cpp: the offscreen backend with its pauses watched.
#include "message_watch.h"

#include "hw.h"
#include "offscreen.h"

namespace lxtest {

namespace {

struct Watch {
    Winsys backend;
    int steps = 0;
    int updates_at_capture = -1;
    std::vector<std::vector<unsigned char>> frames;
};
Watch watch;

void watched_pause(int us) {
    if (us == 50000) {
        watch.steps++;
        // The first step after an update: a message has just been shown.
        if (offscreen_update_count() != watch.updates_at_capture) {
            watch.updates_at_capture = offscreen_update_count();
            const Canvas *c = hw_getframebuffer();
            watch.frames.emplace_back(c->pixels, c->pixels + (size_t)c->scanline * c->height);
        }
    }
    winsys_offscreen.pause_us(us);
}

} // namespace

void watch_messages() {
    watch.backend = winsys_offscreen;
    watch.backend.pause_us = watched_pause;
    winsys_select(&watch.backend);
    clear_watched_messages();
}

void clear_watched_messages() {
    watch.steps = 0;
    watch.updates_at_capture = -1;
    watch.frames.clear();
}

int message_steps() { return watch.steps; }

const std::vector<std::vector<unsigned char>> &messages_shown() { return watch.frames; }

} // namespace lxtest
