// term_screen_mode_test.cpp: the terminal in screen mode with real programs
// on a pseudo-terminal: what the shell is told (terminal type, size,
// controlling terminal), golden screens of real output, the panel updates a
// ticking command gets, the lines kept when they leave the screen, typing.
#include "term_fixture.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "screen_assert.h"
#include "term_menu.h"
#include "term_screen_mode.h"

using termtest::start_probe;
using termtest::TermTest;

namespace {

std::vector<UpdateRecord> updates_since(int first) {
    std::vector<UpdateRecord> u;
    for (int i = first; i < offscreen_update_count(); i++)
        u.push_back(offscreen_update(i));
    return u;
}

class ScreenModeTest : public TermTest {
protected:
    // A shell that is a script: it runs with "-i" as its argument.
    void script(const std::string &body, const std::string &settings = "") {
        folder().write("sh.sh", "#!/bin/sh\n" + body);
        ASSERT_EQ(chmod((folder().path() + "/sh.sh").c_str(), 0755), 0);
        folder().write("vantrel.ini", "Mode: screen\nShell: ./sh.sh\n" + settings);
    }
    // Reads the pty as the loop's watch does until pred holds (real time).
    bool pump_until(const std::function<bool()> &pred, int timeout_ms = 10000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            pollfd p{term->screen->channel().fd(), POLLIN, 0};
            poll(&p, 1, 20);
            term->screen->readable();
        }
        return true;
    }
    ScreenGrid &grid() { return term->screen->grid(); }
    bool row_has_prompt() { return row(grid().cursor_row()) == termtest::PROMPT; }
    std::string row(int r) { return grid().row_text(r); }
    bool screen_has(const std::string &text) {
        for (int r = 0; r < grid().rows(); r++)
            if (row(r).find(text) != std::string::npos)
                return true;
        return false;
    }
    void start_screen() {
        term = new Term();
        ASSERT_TRUE(term->ok);
        ASSERT_NE(term->screen, nullptr);
    }
    void TearDown() override {
        termtest::stop_probe();
        TermTest::TearDown();
    }
    // Runs the real loop until check holds (it runs every millisecond).
    void run_until(std::function<bool()> check) {
        run_terminal([check] {
            start_probe([check] {
                if (!term || !term->screen || !check())
                    return false;
                CloseApp();
                return true;
            });
        });
    }
    // The terminal's whole screen as the panel would show it now.
    bool golden(const std::string &name) {
        term->redraw();
        return lxtest::MatchesGolden(name, 0, 0, ScreenWidth(), ScreenHeight());
    }
};

TEST_F(ScreenModeTest, ShellRunsOnAPtyOfTheGridsSizeWithTheEmulatedType) {
    script("echo \"type=$TERM tty=$(tty) size=$(stty size) ctty=$(ps -o tty= -p $$)\"\n"
           "trap 'echo \"winch $(stty size)\"' WINCH\n"
           "while :; do sleep 0.05; done\n");
    start_screen();
    int rows = grid().rows(), cols = grid().cols();
    // The grid fills the text area in whole cells.
    EXPECT_EQ(rows, term->area_h / term->screen->view().cell_h());
    EXPECT_EQ(cols, term->area_w / term->screen->view().cell_w());
    ASSERT_TRUE(pump_until([&] { return screen_has("type="); })) << row(0);
    std::string line = row(0);
    EXPECT_NE(line.find("type=xterm-256color"), std::string::npos) << line;
    EXPECT_NE(line.find("tty=/dev/pts/"), std::string::npos) << line;
    EXPECT_NE(line.find("size=" + std::to_string(rows) + " " + std::to_string(cols)),
              std::string::npos)
        << line;
    EXPECT_EQ(line.find("ctty=?"), std::string::npos) << line; // it has a controlling terminal

    // A larger font and a rotation give the program its new size.
    for (int i = 0; i < 4; i++)
        term->increaseFont();
    int rows2 = grid().rows(), cols2 = grid().cols();
    EXPECT_LT(cols2, cols);
    std::string want = "winch " + std::to_string(rows2) + " " + std::to_string(cols2);
    ASSERT_TRUE(pump_until([&] { return screen_has(want); })) << want;
    term->rotate();
    std::string turned = "winch " + std::to_string(grid().rows()) + " " +
                         std::to_string(grid().cols());
    EXPECT_NE(grid().rows(), rows2);
    ASSERT_TRUE(pump_until([&] { return screen_has(turned); })) << turned;
}

TEST_F(ScreenModeTest, ColouredLsMatchesItsGoldenScreen) {
    script("mkdir -p d/dir && cd d && touch plain.txt archive.tar && mkdir -p more\n"
           "printf '#!/bin/sh\\n' > run.sh && chmod +x run.sh && ln -sf plain.txt link\n"
           "export LS_COLORS='di=01;34:ln=01;36:ex=01;32:*.tar=01;31'\n"
           "printf 'vt$ ls --color\\r\\n'\n"
           "ls --color=always\n"
           "printf '\\033[1mbold\\033[0m \\033[4munderline\\033[0m \\033[3mitalic\\033[0m "
           "\\033[7mreverse\\033[0m \\033[43;30myellow ground\\033[0m\\r\\nvt$ '\n"
           "exec cat >/dev/null\n");
    start_screen();
    ASSERT_TRUE(pump_until([&] { return screen_has("yellow ground"); }));
    EXPECT_TRUE(golden("screen-ls-color"));
}

TEST_F(ScreenModeTest, ScrollRegionWideCombiningAndReverseVideo) {
    // A status line in reverse video at the top, a scroll region below it
    // that scrolls while a last row stays put, and characters of two cells
    // and with combining marks.
    script("printf '\\033[2J\\033[H\\033[7m status: top line stays \\033[K\\033[0m'\n"
           "printf '\\033[10;1Hbottom row stays'\n"
           "printf '\\033[2;9r\\033[2;1H'\n"
           "for i in 1 2 3 4 5 6 7 8 9 10 11 12; do printf 'scrolled line %s\\r\\n' $i; done\n"
           "printf '\\033[r\\033[12;1Hwide: \\344\\270\\255\\346\\226\\207| combining: "
           "e\\314\\201 a\\314\\210 | \\342\\234\\223 \\342\\230\\205'\n"
           "exec cat >/dev/null\n");
    start_screen();
    ASSERT_TRUE(pump_until([&] { return screen_has("combining"); }));
    EXPECT_EQ(row(0), " status: top line stays ");
    EXPECT_EQ(row(1), "scrolled line 6");
    EXPECT_EQ(row(8), "");
    EXPECT_EQ(row(9), "bottom row stays");
    // Nothing left the screen: the region does not start at its top.
    EXPECT_EQ(term->lines.size(), 0u);
    EXPECT_TRUE(golden("screen-region-wide-reverse"));
}

TEST_F(ScreenModeTest, LessOnTheAlternateScreenAndBack) {
    std::string text;
    for (int i = 1; i <= 200; i++)
        text += "line " + std::to_string(i) + " of a file that less shows\n";
    folder().write("file.txt", text);
    script("printf 'before less\\r\\n'\n"
           "unset LESS LESSOPEN; export LESSHISTFILE=-\n"
           "less file.txt\n"
           "printf 'after less\\r\\n'\n"
           "exec cat >/dev/null\n");
    start_screen();
    ASSERT_TRUE(pump_until([&] { return grid().altscreen() && screen_has("line 1 of"); }));
    ASSERT_TRUE(pump_until([&] { return screen_has("file.txt"); })); // less's prompt
    EXPECT_TRUE(golden("screen-less"));
    // Page down in less: the key as the program's mode wants it.
    term->screen->send_char(' ');
    int next = grid().rows(); // the first line of less's second page
    ASSERT_TRUE(pump_until([&] { return screen_has("line " + std::to_string(next) + " of"); }));
    // The alternate screen sends nothing to the store.
    EXPECT_EQ(term->lines.size(), 0u);
    term->screen->send_char('q');
    ASSERT_TRUE(pump_until([&] { return !grid().altscreen() && screen_has("after less"); }));
    EXPECT_EQ(row(0), "before less");
}

TEST_F(ScreenModeTest, ATickingCommandUpdatesItsRowOnlyAndFlashesEveryFullRefreshEvery) {
    // A clock that rewrites its own row, as `watch` or a progress line does.
    // Its ticks come three intervals apart, so that a page drawn late on a
    // busy machine (slower still under the sanitizers) takes one tick.
    script("i=0; while [ $i -lt 12 ]; do printf '\rtick %s' $i; sleep 0.3; i=$((i+1)); done\n"
           "printf ' done'\nexec cat >/dev/null\n",
           "CheckInterval: 100\nFullRefreshEvery: 4\n");
    int cell_h = 0, row0 = 0, count = 0;
    run_until([&] {
        cell_h = term->screen->view().cell_h();
        row0 = term->screen->view().row_y(0);
        count = offscreen_update_count(); // the end's own updates not counted
        return screen_has("tick 11 done") && !term->screen->pending();
    });
    std::vector<UpdateRecord> u = updates_since(0);
    u.resize(static_cast<size_t>(count));
    // The first page is one full refresh with the shell's first output.
    ASSERT_GE(u.size(), 10u); // a slow machine may take two ticks in one interval
    EXPECT_EQ(u[0].kind, WINSYS_UPDATE_FULL);
    int partials = 0, since_full = 0;
    for (size_t i = 1; i < u.size(); i++) {
        if (u[i].kind == WINSYS_UPDATE_FULL) {
            // Every fourth update cleans the panel, never sooner.
            EXPECT_EQ(since_full, 3) << "update " << i;
            since_full = 0;
            continue;
        }
        partials++;
        since_full++;
        // The clock's row alone (aligned to 4 pixels), never the page.
        EXPECT_LE(u[i].y, row0) << "update " << i;
        EXPECT_GE(u[i].y + u[i].h, row0 + cell_h) << "update " << i;
        EXPECT_LE(u[i].h, cell_h + 8) << "update " << i;
        EXPECT_EQ(u[i].bw, 0);
    }
    EXPECT_GE(partials, 8);
}

TEST_F(ScreenModeTest, AStreamCostsOneUpdatePerIntervalAndATypedKeyShowsAtOnce) {
    script("printf 'start\r\n'; sleep 0.3; seq 1 300000; printf 'ready'\n"
           "exec cat >/dev/null\n",
           "CheckInterval: 250\nFullRefreshEvery: 0\nLogFile: /dev/null\n");
    int64_t typed = 0, shown = 0;
    int before = 0;
    run_until([&] {
        if (!typed && screen_has("ready") && !term->screen->pending()) {
            // Right after an update the interval has just begun; the echo
            // of a key does not wait for its end.
            before = offscreen_update_count();
            typed = offscreen_now_ms();
            term->screen->send_char('x');
            return false;
        }
        if (typed && screen_has("readyx") && !term->screen->pending() &&
            offscreen_update_count() > before) {
            shown = offscreen_update(before).at_ms;
            return true;
        }
        return false;
    });
    std::vector<UpdateRecord> u = updates_since(0);
    ASSERT_GE(u.size(), 3u);
    // The stream's updates (those before the key) keep the interval apart.
    for (int i = 2; i < before; i++)
        EXPECT_GE(u[i].at_ms - u[i - 1].at_ms, 240) << "update " << i;
    ASSERT_GT(shown, 0);
    EXPECT_LT(shown - typed, 200);
}

TEST_F(ScreenModeTest, LinesLeavingTheScreenAreStoredLoggedAsTextAndPagedBack) {
    script("i=1; while [ $i -le 100 ]; do printf '\033[1;3%dmline %d\033[0m\r\n' $((i % 8)) $i;"
           " i=$((i+1)); done\nprintf 'end'\nexec cat >/dev/null\n");
    start_screen();
    ASSERT_TRUE(pump_until([&] { return screen_has("end"); }));
    int rows = grid().rows();
    // Line 1 .. the one above the screen's first row: in the store, in
    // order, without their colours.
    size_t kept = term->lines.size();
    ASSERT_EQ(kept, static_cast<size_t>(101 - rows));
    for (size_t i = 0; i < kept; i++)
        EXPECT_EQ(std::string(term->lines.c_str(i)), "line " + std::to_string(i + 1));
    EXPECT_EQ(row(0), "line " + std::to_string(kept + 1));

    // The page keys show them; output returns to the live screen.
    offscreen_reset();
    main_handler(EVT_KEYPRESS, KC_UP, 0);
    EXPECT_TRUE(term->screen->scrolled_back());
    ASSERT_EQ(offscreen_update_count(), 1);
    // A page: the text area (aligned to 4 pixels), a partial update.
    EXPECT_EQ(offscreen_update(0).kind, WINSYS_UPDATE_PARTIAL);
    EXPECT_LE(offscreen_update(0).y, term->area_y);
    EXPECT_GE(offscreen_update(0).y + offscreen_update(0).h, term->area_y + term->area_h);
    main_handler(EVT_KEYPRESS, KC_DOWN, 0);
    EXPECT_FALSE(term->screen->scrolled_back());
    main_handler(EVT_KEYPRESS, KC_LEFT, 0);
    EXPECT_TRUE(term->screen->scrolled_back());
    term->redraw_forward(0); // the menu's First page
    EXPECT_TRUE(term->screen->scrolled_back());
    term->screen->output("!", 1);
    term->screen->settled();
    term->screen->cooled();
    EXPECT_FALSE(term->screen->scrolled_back());

    // The log gets the lines as they leave and the screen at the end, as
    // text.
    delete term;
    term = nullptr;
    std::string log = folder().read("vantrel.log");
    EXPECT_EQ(log.find('\033'), std::string::npos);
    std::string want;
    for (int i = 1; i <= 100; i++)
        want += "line " + std::to_string(i) + "\n";
    want += "end!\n";
    EXPECT_EQ(log, want);
}

TEST_F(ScreenModeTest, TypingOnTheDockedKeyboardReachesBashAndItsPrograms) {
    folder().write("vantrel.ini", "Mode: screen\nHistoryFile: ./hist\n");
    start_screen();
    ASSERT_TRUE(pump_until([&] { return row(grid().cursor_row()) == termtest::PROMPT; }));
    int rows = grid().rows();
    // OK opens the docked keyboard: the grid shrinks above it, bash is told.
    main_handler(EVT_KEYPRESS, KC_OK, 0);
    ASSERT_GE(DockedKeyboardTop(), 0);
    EXPECT_EQ(term->kb_top, DockedKeyboardTop());
    EXPECT_LT(grid().rows(), rows);
    EXPECT_LE(term->screen->view().row_y(grid().rows()), DockedKeyboardTop());
    auto type = [](const std::string &s) {
        for (char c : s)
            screen_docked_key(DK_TEXT, std::string(1, c).c_str(), 0);
    };
    // A command at the prompt, edited on the way (a backspace, the arrows
    // and Home through readline), goes to bash and to the recent commands.
    type("echo $LINEX");
    screen_docked_key(DK_BACKSPACE, "", 0);
    screen_docked_key(DK_HOME, "", 0);
    screen_docked_key(DK_RIGHT, "", 0);
    screen_docked_key(DK_END, "", 0);
    type("S");
    // A person types slower than bash echoes.
    ASSERT_TRUE(pump_until([&] { return screen_has("echo $LINES"); }));
    screen_docked_key(DK_ENTER, "", 0);
    std::string lines = std::to_string(grid().rows());
    ASSERT_TRUE(pump_until([&] { return screen_has(lines) && !screen_has("LINEX"); }))
        << row(0) << "|" << row(1);
    // What is typed into a running program is not a command to recall.
    type("cax");
    screen_docked_key(DK_BACKSPACE, "", 0);
    type("t");
    screen_docked_key(DK_ENTER, "", 0);
    ASSERT_TRUE(pump_until([&] { return !term->at_prompt(); }));
    type("secret");
    screen_docked_key(DK_ENTER, "", 0);
    // The line discipline's echo and cat's copy: cat runs and reads.
    ASSERT_TRUE(pump_until([&] {
        int n = 0;
        for (int r = 0; r < grid().rows(); r++)
            n += row(r) == "secret" ? 1 : 0;
        return n == 2;
    }));
    // Sticky Ctrl with c interrupts cat through the line discipline.
    screen_docked_key(DK_TEXT, "c", DK_CTRL);
    ASSERT_TRUE(pump_until([&] { return term->at_prompt(); }));
    std::vector<std::string> recent = term->recent().entries();
    EXPECT_EQ(recent, (std::vector<std::string>{"cat", "echo $LINES"}));
    // The menu's Interrupt: Ctrl-C for the foreground job, as typed.
    type("sleep 100");
    screen_docked_key(DK_ENTER, "", 0);
    // Once sleep itself runs (a child of bash still on its way to exec
    // would catch the signal as bash does).
    ASSERT_TRUE(pump_until([&] {
        pid_t fg = tcgetpgrp(term->screen->channel().fd());
        std::string name;
        std::ifstream("/proc/" + std::to_string(fg) + "/comm") >> name;
        return name == "sleep";
    }));
    EXPECT_TRUE(interrupt_command());
    ASSERT_TRUE(pump_until([&] { return term->at_prompt(); }));
    // Its close key gives the rows back and the program its size.
    CloseDockedKeyboard();
    screen_docked_key(DK_CLOSE, "", 0);
    EXPECT_EQ(term->kb_top, 0);
    EXPECT_EQ(grid().rows(), rows);
}

TEST_F(ScreenModeTest, TheMenuSwitchesModesAfterAskingAndSavesTheChoice) {
    folder().write("vantrel.ini", "# mine\nFontSize: 18\n");
    int phase = 0;
    pid_t first_shell = 0;
    run_terminal([&] {
        start_probe([&] {
            if (!term)
                return false;
            switch (phase) {
            case 0:
                if (term->screen || term->line != termtest::PROMPT)
                    return false;
                first_shell = comm_pid;
                term_menu_chosen(TM_SWITCH_MODE);
                // A question first: nothing restarts without its answer.
                EXPECT_TRUE(term->screen_covered());
                CloseDialog();
                term_switch_answer(1);
                phase = 1;
                return false;
            case 1:
                if (term->screen)
                    phase = 2;
                return false;
            case 2:
                if (!row_has_prompt())
                    return false;
                EXPECT_NE(comm_pid, first_shell);
                // The old shell's end did not end the terminal.
                EXPECT_FALSE(lxstate.core.exit_request);
                CloseApp();
                return true;
            }
            return false;
        });
    });
    EXPECT_EQ(phase, 2);
    EXPECT_EQ(folder().read("vantrel.ini"), "# mine\nFontSize: 18\nMode: screen\n");
}

} // namespace
