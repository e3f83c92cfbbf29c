// term_screen_mode_test.cpp: the terminal in screen mode with real programs
// on a pseudo-terminal: what the shell is told (terminal type, size,
// controlling terminal), golden screens of real output, the panel updates a
// ticking command gets, the lines kept when they leave the screen, typing.
#include "term_fixture.h"

#include <poll.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include "screen_assert.h"
#include "term_screen_mode.h"

using termtest::TermTest;

namespace {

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

} // namespace
