// term_drain_test.cpp: the shell is read as it writes, through the loop's
// watch of its pipe, while the pages keep their rhythm: the first prompt at
// once, one refresh per command and at most one per "CheckInterval", an
// idle terminal that sleeps, and output past the memory bound kept
// reachable from the log or counted when dropped.
#include "term_fixture.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <set>

using termtest::PROMPT;
using termtest::start_probe;
using termtest::TermTest;

namespace {

class TermDrainTest : public TermTest {
protected:
    static int64_t clock_ms(clockid_t clock) {
        timespec ts;
        clock_gettime(clock, &ts);
        return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
    void TearDown() override {
        termtest::stop_probe();
        TermTest::TearDown();
    }
    std::vector<int64_t> full_update_times() const {
        std::vector<int64_t> t;
        for (int i = 0; i < offscreen_update_count(); i++)
            if (offscreen_update(i).kind == WINSYS_UPDATE_FULL)
                t.push_back(offscreen_update(i).at_ms);
        return t;
    }
    // Loop time one full refresh of a changed screen takes.
    int64_t refresh_ms() {
        int64_t t0 = offscreen_now_ms();
        FillArea(0, 0, ScreenWidth(), ScreenHeight(), 0);
        FullUpdate();
        int64_t took = offscreen_now_ms() - t0;
        offscreen_reset();
        return took;
    }
};

TEST_F(TermDrainTest, SteadyOutputIsReadAsItComesAndPagedOncePerTick) {
    // 4 MB: at one 64 KB pipe per poll and refresh this took over a minute.
    std::string text;
    for (int i = 0; i < 200000; i++)
        text += "line " + std::to_string(1000000 + i) + " of the file\n";
    folder().write("big.txt", text);
    // Every line stays in memory, to be counted.
    folder().write("vantrel.ini", "LogFile: /dev/null\nBufferKB: 65536\n");
    int64_t cost = refresh_ms();
    int64_t started = 0, done = 0;
    run_terminal([&] {
        start_probe([&] {
            if (!started && term->line == PROMPT) {
                term->command("cat big.txt");
                started = offscreen_now_ms();
            } else if (started && term->lines.size() > 200000 &&
                       std::string(term->lines.c_str(term->lines.size() - 1)) ==
                           "line 1199999 of the file") {
                done = offscreen_now_ms();
                CloseApp();
                return true;
            }
            return false;
        });
    });
    ASSERT_GT(done, 0);
    std::vector<int64_t> pages = full_update_times();
    int during = 0;
    for (int64_t t : pages)
        if (t >= started && t <= done)
            during++;
    // Reading waited for nothing but the pages themselves (and its own work,
    // which a loaded machine or the sanitizer build makes slow: polls that
    // waited an interval each took over a minute here).
    EXPECT_LT(done - started, (during + 1) * (cost + 50) + 3000)
        << during << " pages of " << cost << " ms";
    // At most one page per interval (the command's own page included).
    for (size_t i = 1; i < pages.size(); i++)
        EXPECT_GE(pages[i] - pages[i - 1], 1000) << i;
}

TEST_F(TermDrainTest, FirstOutputIsTheFirstRefreshAndComesAtOnce) {
    int64_t init = offscreen_now_ms(), output_at = 0, empty_page_at = 0;
    run_terminal([&] {
        start_probe([&] {
            bool output = term->lines.size() > 0 || !term->line.empty();
            // A page seen while nothing has arrived yet is an empty one.
            if (!output && !empty_page_at && full_updates() > 0)
                empty_page_at = offscreen_now_ms();
            if (output && !output_at)
                output_at = offscreen_now_ms();
            if (output_at && term->line == PROMPT && offscreen_now_ms() > output_at + 1500) {
                CloseApp();
                return true;
            }
            return false;
        });
    });
    ASSERT_GT(output_at, 0);
    std::vector<int64_t> pages = full_update_times();
    ASSERT_GE(pages.size(), 1u);
    // No empty page before the shell has said anything, unless it stayed
    // silent for the first interval (a busy machine: the test clock follows
    // real time); then the first tick shows the empty terminal once.
    if (empty_page_at) {
        EXPECT_GE(empty_page_at - init, 1000) << "an empty page before the first tick";
        EXPECT_LE(pages.size(), 3u);
        return;
    }
    // bash's first words (its job-control notice, then the prompt) take one
    // page, or two an interval apart when the prompt comes after a pause.
    EXPECT_LE(pages.size(), 2u);
    // The probe sees output up to a pass after it was read; the page follows
    // once the output has paused.
    EXPECT_LE(pages[0] - output_at, SETTLE_MS + 2);
    EXPECT_LT(pages[0] - init, 1000) << "the first page waited for the first tick";
}

TEST_F(TermDrainTest, TypedCommandAndItsAnswerShareOneRefresh) {
    start();
    ASSERT_TRUE(poll_until(*term, [] { return term->line == PROMPT; }));
    int n = full_updates();
    size_t echo = term->lines.size();
    strcpy(kbuffer, "echo one");
    keyboard_entry(kbuffer);
    EXPECT_EQ(full_updates(), n + 1);
    ASSERT_EQ(term->lines.size(), echo + 2) << "the answer was not in the command's page";
    EXPECT_EQ(std::string(term->lines.c_str(echo)), std::string(PROMPT) + "echo one");
    EXPECT_EQ(std::string(term->lines.c_str(echo + 1)), "one");
    EXPECT_EQ(term->last, static_cast<long>(echo + 1));
    EXPECT_TRUE(term->page_is_current());
    timer_handler(); // a tick without new output draws nothing
    EXPECT_EQ(full_updates(), n + 1);
}

TEST_F(TermDrainTest, OutputAfterAQuietSpellIsDrawnAsSoonAsItPauses) {
    // The command answers after its own page; then it prints again after a
    // pause longer than the interval. Each answer gets its page at once.
    // The pause is three intervals, so that it stays longer than the
    // interval the first answer's page starts when that page comes late on
    // a busy machine or under the sanitizers.
    folder().write("vantrel.ini", "CheckInterval: 500\n");
    int64_t typed_at = 0, entry_lost = 0;
    std::vector<int64_t> arrived; // when "late" and then "later" were seen
    std::vector<int64_t> passes;  // every pass of the probe
    run_terminal([&] {
        ASSERT_TRUE(poll_until(*term, [] { return term->line == PROMPT; }));
        strcpy(kbuffer, "sleep 0.3; echo late; sleep 1.5; echo later");
        typed_at = offscreen_now_ms();
        int64_t real = clock_ms(CLOCK_MONOTONIC), cpu = clock_ms(CLOCK_THREAD_CPUTIME_ID);
        keyboard_entry(kbuffer);
        // The entry waits the whole answer wait (the answer comes later) and
        // works; what its real time holds beyond both, the machine took.
        entry_lost = std::max<int64_t>(0, clock_ms(CLOCK_MONOTONIC) - real - ANSWER_WAIT_MS -
                                              (clock_ms(CLOCK_THREAD_CPUTIME_ID) - cpu));
        start_probe([&] {
            passes.push_back(offscreen_now_ms());
            size_t n = term->lines.size();
            std::string last = n ? std::string(term->lines.c_str(n - 1)) : "";
            if ((arrived.empty() && last == "late") || (arrived.size() == 1 && last == "later"))
                arrived.push_back(offscreen_now_ms());
            if (arrived.size() == 2 && term->page_is_current()) {
                CloseApp();
                return true;
            }
            return false;
        });
    });
    ASSERT_EQ(arrived.size(), 2u);
    std::vector<int64_t> pages;
    for (int64_t t : full_update_times())
        if (t >= typed_at)
            pages.push_back(t);
    ASSERT_EQ(pages.size(), 3u) << "the command's page, then one page per answer";
    EXPECT_LT(pages[0] - typed_at, ANSWER_WAIT_MS + 20 + entry_lost)
        << entry_lost << " ms unscheduled";
    for (int i = 0; i < 2; i++) {
        int64_t page = pages[size_t(i) + 1], seen = arrived[size_t(i)];
        // The probe sees output up to a pass after it was read.
        EXPECT_GE(page, seen - 2) << i;
        // The loop's clock follows real time, so a busy machine that leaves
        // the process unscheduled moves the page later. The probe runs every
        // millisecond: what its passes lack between seeing the answer and
        // its page is the time the machine took away, not the terminal.
        int64_t lost = 0, prev = seen;
        for (int64_t t : passes)
            if (t > seen && t <= page) {
                lost += std::max<int64_t>(0, t - prev - 1);
                prev = t;
            }
        lost += std::max<int64_t>(0, page - prev - 1);
        EXPECT_LE(page - seen, SETTLE_MS + 2 + lost)
            << "answer " << i << " waited for the interval (" << lost << " ms unscheduled)";
    }
}

void no_answer(int) {}

TEST_F(TermDrainTest, OutputUnderAWidgetWaitsUntilTheScreenIsTheTerminalsAgain) {
    static const MenuItem items[] = {
        {ITEM_ACTIVE, 1, "one", nullptr},
        {ITEM_ACTIVE, 2, "two", nullptr},
        {ITEM_END, 0, nullptr, nullptr},
    };
    const struct {
        const char *name;
        std::function<void()> open;
    } widgets[] = {
        {"player", [] { OpenPlayer(); }},
        {"question", [] { Dialog(ICON_QUESTION, "Question", "Go on?", "Yes", "No", no_answer); }},
        {"menu", [] { OpenMenu(items, 0, -1, -1, no_answer); }},
        {"keyboard", [] { OpenKeyboard("title", kbuffer, KBUFFER_SIZE, 0, keyboard_entry); }},
    };
    start();
    ASSERT_TRUE(poll_until(*term, [] { return term->line == PROMPT; }));
    main_handler(EVT_SHOW, 0, 0);
    ASSERT_TRUE(term->page_is_current());
    const size_t screen_bytes = size_t(ScreenWidth()) * size_t(ScreenHeight());
    for (const auto &w : widgets) {
        std::string word = std::string("arrived_under_the_") + w.name;
        kbuffer[0] = 0;
        term->command(("echo " + word).c_str());
        ASSERT_TRUE(wait_pipe(*term, static_cast<int>(word.size() + 1 + strlen(PROMPT))));
        w.open();
        ASSERT_NE(GetEventHandler(), nullptr) << w.name;
        term->shell_readable();
        std::vector<unsigned char> covered(screen_bytes);
        for (int y = 0; y < ScreenHeight(); y++)
            for (int x = 0; x < ScreenWidth(); x++)
                covered[size_t(y) * size_t(ScreenWidth()) + size_t(x)] = static_cast<unsigned char>(
                    fb(x, y));
        int updates = offscreen_update_count();
        // Neither the tick nor a "SHOW" draws over the widget.
        timer_handler();
        main_handler(EVT_SHOW, 0, 0);
        EXPECT_EQ(offscreen_update_count(), updates) << w.name;
        bool same = true;
        for (int y = 0; y < ScreenHeight() && same; y++)
            for (int x = 0; x < ScreenWidth() && same; x++)
                same = covered[size_t(y) * size_t(ScreenWidth()) + size_t(x)] == fb(x, y);
        EXPECT_TRUE(same) << "the page was drawn over the " << w.name;
        EXPECT_FALSE(term->page_is_current()) << w.name;

        // The widget goes: the next tick shows what came under it.
        GetEventHandler()(EVT_KEYPRESS, KC_BACK, 0);
        ASSERT_EQ(GetEventHandler(), nullptr) << w.name;
        int pages = full_updates();
        timer_handler();
        EXPECT_TRUE(term->page_is_current()) << w.name;
        EXPECT_LE(full_updates(), pages + 1) << w.name;
        EXPECT_EQ(std::string(term->lines.c_str(static_cast<size_t>(term->last))), word) << w.name;
    }
}

int waits_at_idle;
double cpu_at_idle;

double cpu_seconds() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST_F(TermDrainTest, IdleTerminalWakesOnlyWhenSomethingIsDue) {
    int waits = 0;
    double cpu = 0;
    run_terminal(
        [&] {
            start_probe([&] {
                if (term->line != PROMPT || full_updates() == 0)
                    return false;
                // At the prompt, once the wake period of the last page is over.
                SetHardTimer(
                    "test_idle",
                    [] {
                        waits_at_idle = offscreen_wait_count();
                        cpu_at_idle = cpu_seconds();
                        SetHardTimer(
                            "test_end", [] { CloseApp(); }, 60000);
                    },
                    2000);
                return true;
            });
        },
        [&](Term &) {
            waits = offscreen_wait_count() - waits_at_idle;
            cpu = cpu_seconds() - cpu_at_idle;
        });
    // 60 s of loop time at the prompt: the waits end only for the timer
    // that ends the test (the clock jumps once nothing comes for a second).
    EXPECT_LE(waits, 10) << "wake-ups in 60 s at the prompt";
    EXPECT_LT(cpu, 0.5) << "processor seconds in 60 s at the prompt";
}

// A shell that prints the numbers from..to, one a line, and ends.
void numbers_shell(const termtest::WorkFolder &folder, int from, int to) {
    folder.write("numbers.sh",
                 "#!/bin/sh\nseq " + std::to_string(from) + " " + std::to_string(to) + "\n");
    chmod((folder.path() + "/numbers.sh").c_str(), 0755);
}

TEST_F(TermDrainTest, PastTheBoundOldLinesAreReadBackFromTheLog) {
    const int N = 6000, FIRST = 100000;
    numbers_shell(folder(), FIRST, FIRST + N - 1);
    folder().write("vantrel.ini", "BufferKB: 64\nShell: ./numbers.sh\n");
    start();
    ASSERT_TRUE(poll_until(*term, [] { return term->lines.size() >= static_cast<size_t>(N); }));
    EXPECT_LE(term->lines.memory_bytes(), 64u << 10);
    EXPECT_EQ(term->lines.dropped(), 0u);
    for (int i = 0; i < N; i++)
        ASSERT_EQ(std::string(term->lines.c_str(i), term->lines.length(i)),
                  std::to_string(FIRST + i))
            << i;

    // Paging up from the newest output reaches every line, page by page, as
    // the page-up key pages; the panel's slow refresh of each page is held,
    // as it is for keys queued behind each other.
    std::set<long> seen;
    term->redraw();
    term->hold_updates = true;
    for (int pages = 0; pages < N; pages++) {
        for (long i = term->first; i <= term->last; i++)
            seen.insert(i);
        if (term->first <= 1)
            break;
        term->redraw_backward(term->first - 1);
    }
    term->hold_updates = false;
    for (long i = 1; i < N; i++)
        ASSERT_EQ(seen.count(i), 1u) << i;
}

TEST_F(TermDrainTest, WithoutAFileLogTheOldestLinesAreDroppedAndCounted) {
    const int N = 6000, FIRST = 100000;
    numbers_shell(folder(), FIRST, FIRST + N - 1);
    folder().write("vantrel.ini", "BufferKB: 64\nShell: ./numbers.sh\nLogFile: /dev/null\n");
    start();
    ASSERT_TRUE(poll_until(*term, [] {
        size_t n = term->lines.size();
        return n > 1 && std::string(term->lines.c_str(n - 1)) == std::to_string(FIRST + N - 1);
    }));
    EXPECT_LE(term->lines.memory_bytes(), 64u << 10);
    uint64_t dropped = term->lines.dropped();
    ASSERT_GT(dropped, 0u);
    size_t n = term->lines.size();
    EXPECT_EQ(dropped + n - 1, static_cast<uint64_t>(N));
    EXPECT_EQ(std::string(term->lines.c_str(0)),
              "--- " + std::to_string(dropped) +
                  " earlier lines dropped: the log is not a file ---");
    for (size_t i = 1; i < n; i++)
        ASSERT_EQ(std::string(term->lines.c_str(i)),
                  std::to_string(FIRST + static_cast<int>(dropped + i - 1)))
            << i;
}

} // namespace
