// clock_test.cpp: the desktop window's two clocks: timers run on a steady
// one that a change of the desktop's time of day does not move, while the
// device's clock of day follows the desktop.
#include <gtest/gtest.h>

#include <sys/time.h>
#include <time.h>

#include <cstdlib>

#include "hw.h"
#include "offscreen.h"

namespace {

// How far this program's time of day is set from the system's, as a user
// setting the desktop's clock would move it.
int64_t wall_shift_us = 0;

} // namespace

// The desktop's time of day as every part of this program reads it.
extern "C" int gettimeofday(struct timeval *tv, void *) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    int64_t us = int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000 + wall_shift_us;
    tv->tv_sec = time_t(us / 1000000);
    tv->tv_usec = suseconds_t(us % 1000000);
    return 0;
}

namespace {

TEST(DesktopClock, TimersIgnoreTheTimeOfDayTheDeviceClockFollowsIt) {
    // Only the clocks are used: no window is opened.
    winsys_select(&winsys_gtk);
    int64_t steady0 = hw_timeinms();
    time_t day0 = hw_gettime();
    // Steady time still reads as a time: it starts at the time of day.
    EXPECT_LT(std::abs(steady0 / 1000 - int64_t(day0)), 2);
    wall_shift_us = -3600LL * 1000000; // the desktop's clock goes an hour back
    int64_t steady1 = hw_timeinms();
    time_t day1 = hw_gettime();
    wall_shift_us = 3600LL * 1000000; // and two hours forward
    int64_t steady2 = hw_timeinms();
    time_t day2 = hw_gettime();
    wall_shift_us = 0;
    winsys_select(&winsys_offscreen);
    EXPECT_GE(steady1, steady0);
    EXPECT_LT(steady1 - steady0, 1000);
    EXPECT_GE(steady2, steady1);
    EXPECT_LT(steady2 - steady1, 1000);
    EXPECT_LT(std::abs(int64_t(day1 - day0) + 3600), 2);
    EXPECT_LT(std::abs(int64_t(day2 - day1) - 7200), 2);
}

} // namespace
