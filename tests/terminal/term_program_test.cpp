// term_program_test.cpp: the whole terminal with the real runtime and a real
// bash: first screen, commands and their output, the reader keys, the end of
// the shell, start-up failures, back twice after the keyboard while a
// command runs, and a shell that never stops writing.
#include "term_fixture.h"

#include <string.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "term_menu.h"

using termtest::PROMPT;
using termtest::TermTest;

namespace {

const int BORDER = 170; // grey of 0xaaaaaa

// What the log must hold once the terminal is gone: every completed line,
// then the unfinished one.
std::string expected_log(const Term &t) {
    std::string s;
    for (size_t i = 0; i < t.lines.size(); i++)
        s += std::string(t.lines.c_str(i), t.lines.length(i)) + "\n";
    if (!t.line.empty())
        s += t.line + "\n";
    return s;
}

// What the terminal held when it ended.
std::string log_at_exit;
bool exit_seen;
size_t exit_memory;
uint64_t exit_dropped;

class TermProgramTest : public TermTest {
protected:
    bool wait_prompt() {
        return poll_until(*term, [] { return term->line == PROMPT; });
    }
    void key(int k) { main_handler(EVT_KEYPRESS, k, 0); }
    std::string line_at(size_t i) const {
        return std::string(term->lines.c_str(i), term->lines.length(i));
    }
    void run_loop(std::function<void()> step) {
        exit_seen = false;
        log_at_exit.clear();
        run_terminal(std::move(step), [](Term &t) {
            exit_seen = true;
            log_at_exit = expected_log(t);
            exit_memory = t.lines.memory_bytes();
            exit_dropped = t.lines.dropped();
        });
    }
};

TEST_F(TermProgramTest, FirstScreenHasFrameHelpLineScrollBarAndPrompt) {
    start();
    EXPECT_EQ(term->ok, 1);
    EXPECT_EQ(GetOrientation(), 1);
    ASSERT_EQ(ScreenWidth(), 800);
    // The screen is drawn, and reaches the panel with the first output.
    EXPECT_EQ(full_updates(), 0);
    // "SHOW" right after "INIT" draws nothing; a later one does.
    main_handler(EVT_SHOW, 0, 0);
    EXPECT_EQ(full_updates(), 0);
    ASSERT_TRUE(wait_prompt());
    EXPECT_GE(full_updates(), 1);
    EXPECT_STREQ(term->prompt(), PROMPT);

    for (int y : {0, 1, 598, 599})
        EXPECT_EQ(fb(400, y), BORDER) << y;
    EXPECT_EQ(fb(0, 300), BORDER);
    EXPECT_EQ(fb(799, 300), 0);                            // separator over the right frame
    EXPECT_EQ(fb(term->scroll_x + 4, term->scroll_y), 85); // all output fits: whole track
    EXPECT_EQ(term->area_w, 786);
    int help_top = term->area_y + term->area_h;
    EXPECT_GT(ink(2, help_top, 796, 598 - help_top), 200);
    // The prompt is the bottom row of the text area.
    SetFont(term->text_font, 0);
    int h = TextRectHeight(StringWidth(PROMPT), PROMPT, 0);
    EXPECT_GT(ink(term->area_x, term->area_h - h, StringWidth(PROMPT), h), 20);
    EXPECT_EQ(ink(term->area_x + StringWidth(PROMPT) + 2, term->area_h - h, 200, h), 0);

    int updates = full_updates();
    key(KC_MUSIC); // a key the terminal ignores
    main_handler(EVT_SHOW, 0, 0);
    EXPECT_EQ(full_updates(), updates + 1);
}

TEST_F(TermProgramTest, CommandThenItsOutputAtTheNextTick) {
    start();
    ASSERT_TRUE(wait_prompt());
    size_t n = term->lines.size();
    term->command("echo hello");
    ASSERT_EQ(term->lines.size(), n + 1);
    EXPECT_EQ(line_at(n), std::string(PROMPT) + "echo hello");
    EXPECT_EQ(term->line, "");

    ASSERT_TRUE(wait_pipe(*term, static_cast<int>(strlen("hello\n") + strlen(PROMPT))));
    int updates = full_updates();
    timer_handler();
    ASSERT_EQ(term->lines.size(), n + 2);
    EXPECT_EQ(line_at(n + 1), "hello");
    EXPECT_EQ(term->line, PROMPT);
    EXPECT_EQ(full_updates(), updates + 1);
    EXPECT_EQ(term->last, static_cast<int>(n + 1));
    // A tick with nothing new does not redraw.
    timer_handler();
    EXPECT_EQ(full_updates(), updates + 1);
}

TEST_F(TermProgramTest, ReaderKeysPageAndScroll) {
    start();
    ASSERT_TRUE(wait_prompt());
    term->command("seq 1 300");
    ASSERT_TRUE(poll_until(*term, [] {
        return term->line == PROMPT && term->lines.size() > 300 &&
               std::string(term->lines.c_str(term->lines.size() - 1)) == "300";
    }));
    const int count = static_cast<int>(term->lines.size());
    EXPECT_EQ(term->last, count - 1);

    enum Expect { LAST_IS_FIRST_MINUS_1, FIRST_IS_LAST_PLUS_1, FIRST_PLUS_1, LAST_MINUS_1 };
    const struct {
        int key;
        Expect expect;
    } steps[] = {
        {KC_UP, LAST_IS_FIRST_MINUS_1},  {KC_UP, LAST_IS_FIRST_MINUS_1},
        {KC_DOWN, FIRST_IS_LAST_PLUS_1}, {KC_RIGHT, FIRST_PLUS_1},
        {KC_LEFT, LAST_MINUS_1},         {KC_LEFT, LAST_MINUS_1},
    };
    for (const auto &s : steps) {
        int first = term->first, last = term->last, updates = full_updates();
        key(s.key);
        EXPECT_EQ(full_updates(), updates + 1);
        switch (s.expect) {
        case LAST_IS_FIRST_MINUS_1: EXPECT_EQ(term->last, first - 1); break;
        case FIRST_IS_LAST_PLUS_1: EXPECT_EQ(term->first, last + 1); break;
        case FIRST_PLUS_1: EXPECT_EQ(term->first, first + 1); break;
        case LAST_MINUS_1: EXPECT_EQ(term->last, last - 1); break;
        }
    }

    // The font keys keep the first line at the top.
    int first = term->first;
    key(KC_PLUS);
    EXPECT_EQ(term->first, first);
    EXPECT_EQ(term->font_size, 17);
    key(KC_MINUS);
    EXPECT_EQ(term->first, first);
    EXPECT_EQ(term->font_size, 16);

    // Up to the first page; further up does nothing.
    while (term->first > 1)
        key(KC_UP);
    int updates = full_updates();
    key(KC_UP);
    EXPECT_EQ(full_updates(), updates);
    // Down to the last page; further down does nothing.
    while (term->last < count - 1)
        key(KC_DOWN);
    updates = full_updates();
    key(KC_DOWN);
    EXPECT_EQ(full_updates(), updates);

    // New output moves the view to the newest lines at the next tick.
    key(KC_UP);
    term->command("echo back");
    ASSERT_TRUE(wait_pipe(*term, static_cast<int>(strlen("back\n") + strlen(PROMPT))));
    timer_handler();
    EXPECT_EQ(term->last, static_cast<int>(term->lines.size()) - 1);
    EXPECT_EQ(term->tail_shown, 1);
}

TEST_F(TermProgramTest, FourRotationsBringTheScreenBack) {
    start();
    ASSERT_TRUE(wait_prompt());
    term->redraw();
    Canvas *c = hw_getframebuffer();
    std::vector<unsigned char> before(c->pixels, c->pixels + c->scanline * c->height);
    std::vector<int> codes;
    for (int i = 0; i < 4; i++) {
        key(KC_DEL);
        codes.push_back(GetOrientation());
    }
    EXPECT_EQ(codes, (std::vector<int>{0, 2, 3, 1}));
    std::vector<unsigned char> after(c->pixels, c->pixels + c->scanline * c->height);
    EXPECT_EQ(after, before);
}

TEST_F(TermProgramTest, KeyboardTakesTheBottomAndSendsTheCommand) {
    start();
    ASSERT_TRUE(wait_prompt());
    key(KC_OK);
    EXPECT_GT(term->kb_top, 0);
    EXPECT_LT(term->kb_top, ScreenHeight());
    EXPECT_EQ(term->area_h, term->kb_top - 4);
    EXPECT_EQ(fb(400, term->kb_top - 1), BORDER);
    CloseKeyboard();

    // Leaving the keyboard without a command only redraws the screen.
    size_t n = term->lines.size();
    int updates = full_updates();
    keyboard_entry(nullptr);
    EXPECT_EQ(term->kb_top, 0);
    EXPECT_EQ(full_updates(), updates + 1);
    keyboard_entry(kbuffer); // empty
    EXPECT_EQ(term->lines.size(), n);

    strcpy(kbuffer, "echo typed");
    keyboard_entry(kbuffer);
    ASSERT_GE(term->lines.size(), n + 1);
    EXPECT_EQ(line_at(n), std::string(PROMPT) + "echo typed");
    ASSERT_TRUE(poll_until(*term, [&] { return term->lines.size() > n + 1; }));
    EXPECT_EQ(line_at(n + 1), "typed");
}

TEST_F(TermProgramTest, ExitClosesThroughTheChildSignalAndExitStillRuns) {
    run_loop([this] {
        ASSERT_TRUE(wait_prompt());
        term->command("echo bye");
        ASSERT_TRUE(
            poll_until(*term, [] { return term->line == PROMPT && term->lines.size() > 2; }));
        term->command("exit");
        ASSERT_TRUE(wait_exit_request());
    });
    EXPECT_TRUE(exit_seen);
    EXPECT_EQ(term, nullptr);
    EXPECT_EQ(GetOrientation(), 0);
    std::string log = folder().read("vantrel.log");
    EXPECT_EQ(log, log_at_exit);
    EXPECT_NE(log.find("\nbye\n"), std::string::npos);
    // bash's own farewell, written as it ends, is kept too.
    EXPECT_EQ(log.substr(log.size() - strlen("vt$ exit\nexit\n")), "vt$ exit\nexit\n");
}

TEST_F(TermProgramTest, ShellThatNamesNoProgram) {
    folder().write("vantrel.ini", "Shell: /bin/sh -l\n");
    start();
    EXPECT_EQ(term->ok, 1);
    EXPECT_EQ(fb(400, 0), BORDER); // the screen is drawn first
    ASSERT_TRUE(wait_exit_request());
    main_handler(EVT_EXIT, 0, 0);
    EXPECT_EQ(term, nullptr);
    EXPECT_NE(folder().read("vantrel.log").find("---ERROR: Couldn't execute /bin/sh -l\n"),
              std::string::npos);
}

TEST_F(TermProgramTest, BadSettingsCloseWithTheirMessages) {
    const struct {
        const char *ini;
        const char *message;
    } cases[] = {
        {"CheckInterval: 10ms\n",
         "---ERROR: \"10ms\" is invalid format for \"CheckInterval\". Should be interger.\n"},
        {"Orientation: 5\n", "---ERROR: 5 is invalid orientation\n"},
        {"BFontSize: 0\n", "---ERROR: Can't open font \"LiberationSans\", size: 0\n"},
        {"LogFile: ./no/such/folder/x.log\n",
         "Can't open \"./no/such/folder/x.log\" file for write: No such file or directory\n"},
    };
    for (const auto &c : cases) {
        folder().write("vantrel.ini", c.ini);
        lxstate.core.exit_request = 0;
        testing::internal::CaptureStderr();
        start();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(lxstate.core.exit_request, 1) << c.ini;
        main_handler(EVT_EXIT, 0, 0);
        std::string log = folder().read("vantrel.log");
        EXPECT_NE((log + err).find(c.message), std::string::npos) << c.ini << log << err;
    }
}

// What the probes of the next test saw: whether a question covered the
// screen, the loop was asked to end, a command ran.
struct Probe {
    bool covered, ending, running;
};
std::vector<Probe> probes;
void probe() {
    probes.push_back(
        Probe{term_screen_covered(), lxstate.core.exit_request != 0, command_running() == 1});
}
void probe_again() { probe(); }

TEST_F(TermProgramTest, BackTwiceAfterTheKeyboardLeavesARunningCommandAlone) {
    probes.clear();
    int64_t closed_at = 0, ended_at = 0;
    run_loop([&] {
        ASSERT_TRUE(wait_prompt());
        term->command("sleep 120");
        for (int i = 0; i < 5000 && command_running() != 1; i++)
            usleep(1000);
        int64_t t = offscreen_now_ms() + 50;
        // OK opens the keyboard, back cancels it, back again asks, and a
        // third back cancels the question.
        int at = 0;
        for (int vk : {VK_ENTER, VK_F3, VK_F3}) {
            offscreen_key_at(t + at, vk, 1);
            offscreen_key_at(t + at + 50, vk, 0);
            at += 300;
        }
        SetHardTimer("probe", probe, at + 200);
        offscreen_key_at(t + at + 300, VK_F3, 1);
        offscreen_key_at(t + at + 350, VK_F3, 0);
        SetHardTimer("probe_again", probe_again, at + 600);
        closed_at = t + at + 800;
        offscreen_close_at(closed_at);
    });
    ended_at = offscreen_now_ms();
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_TRUE(probes[0].covered) << "no question after the second back";
    EXPECT_FALSE(probes[0].ending);
    EXPECT_TRUE(probes[0].running);
    EXPECT_FALSE(probes[1].covered);
    EXPECT_FALSE(probes[1].ending);
    EXPECT_TRUE(probes[1].running);
    EXPECT_GE(ended_at, closed_at) << "ended before the window closed";
    EXPECT_TRUE(exit_seen);
}

TEST_F(TermProgramTest, ShellThatNeverStopsWritingLeavesTheKeysWorking) {
    // The log goes nowhere, so that the flood costs no disk, and memory is
    // bounded at 1 MB: the oldest lines are dropped.
    folder().write("vantrel.ini", "LogFile: /dev/null\nBufferKB: 1024\n");
    int64_t key_at = 0;
    int64_t guard = offscreen_now_ms() + 600000;
    offscreen_close_at(guard);
    run_loop([&] {
        ASSERT_TRUE(wait_prompt());
        term->command("yes");
        ASSERT_TRUE(wait_pipe(*term, 4096));
        key_at = offscreen_now_ms() + 3000;
        offscreen_key_at(key_at, VK_F3, 1);
        offscreen_key_at(key_at + 100, VK_F3, 0);
        // yes runs: the question comes, and its other button quits (the
        // desktop's up arrow is a side arrow on the turned screen).
        offscreen_key_at(key_at + 200, VK_UP, 1);
        offscreen_key_at(key_at + 250, VK_UP, 0);
        offscreen_key_at(key_at + 300, VK_ENTER, 1);
        offscreen_key_at(key_at + 350, VK_ENTER, 0);
    });
    EXPECT_TRUE(exit_seen);
    EXPECT_LT(offscreen_now_ms(), guard); // ended by the key, not the guard
    int ticks_before = 0, ticks_after = 0;
    for (int i = 0; i < offscreen_update_count(); i++) {
        UpdateRecord u = offscreen_update(i);
        if (u.kind != WINSYS_UPDATE_FULL)
            continue;
        (u.at_ms < key_at ? ticks_before : ticks_after)++;
    }
    EXPECT_GT(ticks_before, 2); // output kept arriving tick after tick
    EXPECT_LE(ticks_after, 2);
    // Memory stayed within the bound (and a block) while lines were dropped.
    EXPECT_LE(exit_memory, (1024u + 64u) << 10);
    EXPECT_GT(exit_dropped, 0u);
}

} // namespace
