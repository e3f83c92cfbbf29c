// exit_test.cpp: the exit handler's once-only "EXIT" and its pid check, the
// signal handler, and lx_malloc running out of memory.
#include "lx_test.h"
#include "message_watch.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>

namespace {

class ExitTest : public lxtest::ScreenTest {};

int exits;
int count_exit(int type, int, int) {
    if (type == EVT_EXIT) {
        exits++;
        fputs("got EXIT\n", stderr);
    }
    return 0;
}

TEST_F(ExitTest, ExitIsDeliveredOnceAndOnlyInTheOpeningProcess) {
    exits = 0;
    lxstate.core.main_handler = count_exit;
    lxstate.core.init_sent = 1;
    lxstate.core.no_exit_hourglass = 1;
    root().write("/tmp/.current", "/mnt/ext1/book.fb2");

    int own = lxstate.core.pid;
    lxstate.core.pid = own + 1; // as in a child made by fork
    lx_exit_handler();
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(root().exists("/tmp/.current"));

    lxstate.core.pid = own;
    lx_exit_handler();
    lx_exit_handler();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(lxstate.core.init_sent, 0);
    EXPECT_EQ(lxstate.core.may_sleep, 0);
    EXPECT_FALSE(root().exists("/tmp/.current"));
}

TEST_F(ExitTest, HourglassAtExitUnlessDisabled) {
    for (int disabled : {0, 1}) {
        SCOPED_TRACE(disabled);
        lx_reset_runtime();
        ASSERT_EQ(OpenScreen(), 1);
        lxstate.core.main_handler = count_exit;
        lxstate.core.init_sent = 1;
        if (disabled)
            DisableExitHourglass();
        testing::internal::CaptureStderr();
        lx_exit_handler();
        testing::internal::GetCapturedStderr();
        int marked = 0;
        for (int y = 0; y < ScreenHeight(); y++)
            for (int x = 0; x < ScreenWidth(); x++)
                marked += fb(x, y) != 255;
        EXPECT_EQ(marked > 0, !disabled);
    }
}

TEST_F(ExitTest, SignalEndsTheProcessWithExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The death test runs in a child: it is the opening process here.
            lxstate.core.pid = int(getpid());
            lxstate.core.main_handler = count_exit;
            lxstate.core.init_sent = 1;
            lxstate.core.no_exit_hourglass = 1;
            lx_signal_handler(SIGTERM);
        },
        ::testing::ExitedWithCode(127), "got EXIT");
}

// A program whose "INIT" handler is interrupted by a signal, as it might be
// anywhere, also inside the window system: the handler comes back, and the
// exit work is done by the loop afterwards.
int raise_on_init(int type, int, int) {
    if (type == EVT_INIT) {
        raise(SIGTERM);
        fputs("back from the signal\n", stderr);
    }
    if (type == EVT_HIDE)
        fputs("got HIDE\n", stderr);
    if (type == EVT_EXIT)
        fputs("got EXIT\n", stderr);
    return 0;
}

TEST_F(ExitTest, SignalInTheLoopEndsItWhereThatIsSafe) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LorvexMain(raise_on_init), ::testing::ExitedWithCode(127),
                "back from the signal\ngot HIDE\n(.|\n)*got EXIT");
}

// A handler that never returns after the signal: the process still ends.
int stuck_on_init(int type, int, int) {
    if (type == EVT_INIT) {
        raise(SIGINT);
        fputs("stuck\n", stderr);
        for (;;)
            pause();
    }
    return 0;
}

TEST_F(ExitTest, SignalEndsTheProcessEvenWhenTheLoopNeverComesBack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LorvexMain(stuck_on_init), ::testing::ExitedWithCode(127), "stuck");
}

// A second signal while the first one's exit work waits ends at once.
int signalled_twice(int type, int, int) {
    if (type == EVT_INIT) {
        raise(SIGTERM);
        raise(SIGHUP);
        fputs("not reached\n", stderr);
    }
    if (type == EVT_EXIT)
        fputs("got EXIT\n", stderr);
    return 0;
}

TEST_F(ExitTest, SecondSignalEndsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LorvexMain(signalled_twice);
            fputs("the loop ended\n", stderr);
            exit(0);
        },
        // Nothing after the start-up's own line: no "EXIT", no return.
        ::testing::ExitedWithCode(127), "calibration values\n$");
}

// A message shown while a signal's end is under way: the process has only
// its grace time left, so the message does not wait out its time-out, from
// a handler or from "EXIT" alike.
int message_after_signal(int type, int, int) {
    if (type == EVT_INIT) {
        raise(SIGTERM);
        Message(ICON_INFORMATION, "Busy", "Busy", 5000);
        fprintf(stderr, "steps after the handler's message: %d\n", lxtest::message_steps());
    }
    if (type == EVT_EXIT) {
        Message(ICON_INFORMATION, "Saved", "Saved", 5000);
        fprintf(stderr, "steps after the exit's message: %d\n", lxtest::message_steps());
    }
    return 0;
}

TEST_F(ExitTest, AMessageDoesNotHoldASignalsEnd) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    lx_reset_runtime();
    lxtest::watch_messages();
    ASSERT_EQ(OpenScreen(), 1);
    EXPECT_EXIT(LorvexMain(message_after_signal), ::testing::ExitedWithCode(127),
                "steps after the handler's message: 0\n(.|\n)*"
                "steps after the exit's message: 0\n");
}

#if !defined(__SANITIZE_ADDRESS__)
// Runs at the exit of the death test's child, before the runtime's own exit
// handler: says whether the one message shown was the out-of-memory error,
// shown for its whole 2 s, by showing that message again to compare.
void report_message(void) {
    int steps = lxtest::message_steps();
    if (lxtest::messages_shown().size() != 1)
        return;
    Message(4, "@Error", "@No_memory", 50);
    if (lxtest::messages_shown().size() == 2 &&
        lxtest::messages_shown()[0] == lxtest::messages_shown()[1])
        fprintf(stderr, "No_memory shown for %d steps\n", steps);
}

TEST_F(ExitTest, OutOfMemoryTellsTheUserAndEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    lx_reset_runtime();
    lxtest::watch_messages();
    ASSERT_EQ(OpenScreen(), 1);
    EXPECT_EXIT(
        {
            lxstate.core.pid = int(getpid());
            atexit(report_message);
            lx_malloc(size_t(-1) / 2);
        },
        ::testing::ExitedWithCode(1), "No_memory shown for 40 steps");
}
#endif

TEST_F(ExitTest, AllocationHelpers) {
    char *s = lx_strdup("lorvex");
    EXPECT_STREQ(s, "lorvex");
    s = static_cast<char *>(lx_realloc(s, 64));
    EXPECT_STREQ(s, "lorvex");
    lx_free(s);
    void *none = lx_malloc(0); // never null
    EXPECT_NE(none, nullptr);
    lx_free(none);
}

} // namespace
