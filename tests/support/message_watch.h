// message_watch.h: watches the 50 ms steps with which a message waits on the
// offscreen backend: counts them and keeps the frame buffer as each message
// showed it, so that tests can tell what a message said and how long it
// stayed. Nothing of the runtime is replaced.
#ifndef LX_MESSAGE_WATCH_H
#define LX_MESSAGE_WATCH_H

#include <vector>

namespace lxtest {

// Selects the offscreen backend with its pauses watched and forgets what was
// seen; call before the screen opens (RuntimeTest::SetUp selects the plain
// backend, so call it after that).
void watch_messages();
// Forgets the steps and frames seen so far.
void clear_watched_messages();
// The 50 ms pauses seen.
int message_steps();
// The frame buffer at the first step after each new update, that is as each
// message showed itself, in order.
const std::vector<std::vector<unsigned char>> &messages_shown();

} // namespace lxtest

#endif
