// term_menu_test.cpp: the terminal's menu with the real runtime and a real
// bash: interrupting and ending a command (never another process that got
// its number), the question before leaving while a command runs, recalling
// a recent command, the history of commands typed at the prompt (across
// starts, shared by two terminals, through a link, damaged), output held
// back while the menu covers the screen, and the other entries.
#include "term_fixture.h"

#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "term_menu.h"

using termtest::PROMPT;
using termtest::TermTest;

namespace {

namespace fs = std::filesystem;

class TermMenuTest : public TermTest {
protected:
    void start() {
        main_handler(EVT_INIT, 0, 0);
        ASSERT_NE(term, nullptr);
        ASSERT_TRUE(term->ok);
        ASSERT_TRUE(wait_prompt());
    }
    bool wait_prompt() {
        return poll_until(*term, [] { return term->line == PROMPT; });
    }
    // A key to whatever handler is current: the menu, its question, the
    // keyboard, or the terminal.
    void send(int k) {
        EventHandler h = GetEventHandler();
        ASSERT_NE(h, nullptr);
        h(EVT_KEYPRESS, k, 0);
    }
    void menu_key() {
        EXPECT_EQ(main_handler(EVT_KEYPRESS, KC_MENU, 0), 1); // no default action as well
        EXPECT_TRUE(term_screen_covered());
    }
    // Waits (real time) until the shell runs a process below it, or not.
    bool wait_running(int want, int timeout_ms = 5000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (command_running() != want) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // After a signal: the prompt's bytes arrive within one "CheckInterval"
    // of real time, and the next tick shows them.
    void expect_prompt_within_a_tick() {
        ASSERT_TRUE(wait_pipe(*term, static_cast<int>(strlen(PROMPT)), term->checkInterval()));
        // Bash may report the job's end ("Killed") in a write of its own
        // before the prompt: the bytes are let settle (50 ms without more,
        // at most a second on a busy machine) before the tick reads them.
        using clock = std::chrono::steady_clock;
        int waiting = 0;
        ioctl(term->from_shell, FIONREAD, &waiting);
        auto quiet_since = clock::now(), until = quiet_since + std::chrono::seconds(1);
        while (clock::now() < until && clock::now() - quiet_since < std::chrono::milliseconds(50)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            int n = 0;
            ioctl(term->from_shell, FIONREAD, &n);
            if (n != waiting) {
                waiting = n;
                quiet_since = clock::now();
            }
        }
        int updates = full_updates();
        timer_handler();
        EXPECT_EQ(term->line, PROMPT);
        EXPECT_EQ(full_updates(), updates + 1);
    }
    void expect_shell_alive() {
        EXPECT_EQ(kill(comm_pid, 0), 0);
        EXPECT_EQ(lxstate.core.exit_request, 0);
        size_t n = term->lines.size();
        term->command("echo alive");
        ASSERT_TRUE(
            poll_until(*term, [&] { return term->lines.size() > n + 1 && term->line == PROMPT; }));
        EXPECT_EQ(std::string(term->lines.c_str(n + 1)), "alive");
    }
    // The terminal ends and its shell with it (whose end then asks the loop
    // to close), ready for start() again.
    void stop() {
        main_handler(EVT_EXIT, 0, 0);
        ASSERT_EQ(term, nullptr);
        ASSERT_TRUE(wait_exit_request());
        lxstate.core.exit_request = 0;
    }
    // A command typed at the shell's prompt, once the prompt is there.
    void type(const char *command) {
        ASSERT_TRUE(wait_prompt());
        answer(command);
    }
    // A line typed at once, whatever the shell does.
    void answer(const char *line) {
        strcpy(kbuffer, line);
        keyboard_entry(kbuffer);
    }
};

TEST_F(TermMenuTest, InterruptEndsTheCommandAndTheShellLivesOn) {
    start();
    term->command("sleep 100");
    ASSERT_TRUE(wait_running(1));
    menu_key();
    // The menu is drawn over the middle of the screen.
    EXPECT_GT(ink(ScreenWidth() / 2 - 100, ScreenHeight() / 2 - 60, 200, 120), 100);
    send(KC_OK); // Interrupt, the first entry
    EXPECT_FALSE(term_screen_covered());
    expect_prompt_within_a_tick();
    EXPECT_TRUE(wait_running(0));
    expect_shell_alive();
}

TEST_F(TermMenuTest, KillEndsAProgramThatIgnoresTheInterruptAfterItsQuestion) {
    start();
    term->command("sh -c \"trap '' INT; sleep 100\"");
    ASSERT_TRUE(wait_running(1));
    menu_key();
    send(KC_OK); // Interrupt: ignored
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(command_running(), 1);

    // The question comes first; leaving it or answering with the button it
    // starts on ends nothing.
    for (int answer : {KC_BACK, KC_OK}) {
        menu_key();
        send(KC_DOWN); // Kill
        send(KC_OK);
        EXPECT_TRUE(term_screen_covered()) << "no question";
        send(answer);
        EXPECT_FALSE(term_screen_covered());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(command_running(), 1) << answer;
    }

    menu_key();
    send(KC_DOWN);
    send(KC_OK);
    send(KC_LEFT); // the question's Kill button
    send(KC_OK);
    EXPECT_FALSE(term_screen_covered());
    expect_prompt_within_a_tick();
    EXPECT_TRUE(wait_running(0));
    expect_shell_alive();
}

// A child of the test process that takes the given process number (the
// kernel's next number is set for it), or 0 when the number cannot be had.
pid_t process_with_number(pid_t wanted) {
    const std::string taken = "/proc/" + std::to_string(wanted);
    // Other programs may fork between the setting and the fork: a few tries,
    // as long as none of them took the number itself.
    for (int attempt = 0; attempt < 200 && !std::filesystem::exists(taken); attempt++) {
        FILE *f = fopen("/proc/sys/kernel/ns_last_pid", "w");
        if (!f)
            return 0;
        bool set = fprintf(f, "%d", static_cast<int>(wanted) - 1) > 0;
        if (fclose(f) != 0 || !set)
            return 0;
        pid_t child = fork();
        if (child == 0) {
            pause();
            _exit(0);
        }
        if (child == wanted)
            return child;
        // Another process took the number first.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return 0;
}

TEST_F(TermMenuTest, KillNeverSignalsAProcessThatTookTheNumberOfOneFound) {
    start();
    // The sleep ends between the scan and the signal, and its number goes to
    // a process that is not below the shell. Under load another program may
    // take the number first: a few rounds with a new sleep each.
    std::vector<FoundProcess> found;
    pid_t other = 0;
    for (int round = 0; round < 10 && !other; round++) {
        term->command("sleep 100");
        ASSERT_TRUE(wait_running(1));
        ASSERT_TRUE(find_below_shell(found));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].parent, comm_pid);
        const pid_t number = found[0].pid;
        ASSERT_EQ(kill(number, SIGKILL), 0);
        for (int i = 0; i < 2000 && fs::exists("/proc/" + std::to_string(number)); i++)
            usleep(1000);
        ASSERT_FALSE(fs::exists("/proc/" + std::to_string(number))) << "the shell did not reap it";
        other = process_with_number(number);
        ASSERT_TRUE(wait_running(0));
    }
    if (!other)
        GTEST_SKIP() << "the next process number cannot be set here";

    HeldProcesses held;
    EXPECT_FALSE(held.hold(found[0]));
    EXPECT_EQ(held.signal_all(SIGSTOP), 0);
    EXPECT_EQ(held.signal_all(SIGKILL), 0);
    int status = 0;
    EXPECT_EQ(waitpid(other, &status, WNOHANG | WUNTRACED), 0) << "the other process was signalled";
    kill(other, SIGKILL);
    waitpid(other, nullptr, 0);

    // A process found now is held and signalled through its pidfd.
    term->command("sleep 100");
    ASSERT_TRUE(wait_running(1));
    ASSERT_TRUE(find_below_shell(found));
    ASSERT_EQ(found.size(), 1u);
    HeldProcesses now;
    EXPECT_TRUE(now.hold(found[0]));
    EXPECT_EQ(now.signal_all(SIGKILL), 1);
    EXPECT_TRUE(wait_running(0));
    EXPECT_EQ(kill(comm_pid, 0), 0) << "the shell ended too";
}

TEST_F(TermMenuTest, LeavingWhileACommandRunsAsksFirstAndStartsOnStaying) {
    start();
    // With nothing running, back ends the terminal at once.
    EXPECT_EQ(term_book_check("/mnt/ext1/books/a.txt"), 1);
    main_handler(EVT_KEYPRESS, KC_BACK, 0);
    EXPECT_FALSE(term_screen_covered());
    EXPECT_EQ(lxstate.core.exit_request, 1);
    lxstate.core.exit_request = 0;

    term->command("sleep 120");
    ASSERT_TRUE(wait_running(1));
    auto pixels = [this] {
        std::vector<int> p;
        for (int y = 0; y < ScreenHeight(); y++)
            for (int x = 0; x < ScreenWidth(); x++)
                p.push_back(fb(x, y));
        return p;
    };
    // Each way of leaving, and the question it gets.
    const struct {
        const char *what;
        std::function<void()> leave;
        const char *title, *text, *button;
    } ways[] = {
        {"back", [] { main_handler(EVT_KEYPRESS, KC_BACK, 0); }, "@Term_quit",
         "Quit while \"sleep 120\" runs? It ends, and the shell with every job it started.",
         "@Term_quit"},
        {"Quit", [] { term_menu_chosen(TM_QUIT); }, "@Term_quit",
         "Quit while \"sleep 120\" runs? It ends, and the shell with every job it started.",
         "@Term_quit"},
        {"Main menu", [] { term_menu_chosen(TM_MAIN_MENU); }, "@Term_main_menu",
         "Go to the main menu while \"sleep 120\" runs? It ends, and the shell with every job it "
         "started.",
         "@Term_main_menu"},
        {"a book", [] { EXPECT_EQ(term_book_check("/mnt/ext1/books/a.txt"), 0); },
         "@Term_open_book",
         "Open the book in place of the terminal while \"sleep 120\" runs? It ends, and the shell "
         "with every job it started.",
         "@Term_open_book"},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.what);
        term->redraw();
        const std::vector<int> page = pixels();
        w.leave();
        ASSERT_TRUE(term_screen_covered()) << "no question";
        const std::vector<int> asked = pixels();
        // The question is the one the runtime draws for these words, with
        // the staying answer selected.
        send(KC_BACK);
        ASSERT_EQ(pixels(), page);
        Dialog(ICON_QUESTION | DIALOG_SECOND, w.title, w.text, w.button, "@Cancel", nullptr);
        EXPECT_TRUE(pixels() == asked) << "another question";
        CloseDialog();
        // Neither the first answer (staying) nor a cancel ends anything.
        for (int answer : {KC_OK, KC_BACK}) {
            w.leave();
            ASSERT_TRUE(term_screen_covered());
            send(answer);
            EXPECT_FALSE(term_screen_covered());
            EXPECT_EQ(lxstate.core.exit_request, 0);
            EXPECT_EQ(command_running(), 1);
        }
    }
    // The other answer leaves.
    main_handler(EVT_KEYPRESS, KC_BACK, 0);
    send(KC_LEFT);
    send(KC_OK);
    EXPECT_EQ(lxstate.core.exit_request, 1);
}

TEST_F(TermMenuTest, RecalledCommandStartsTheKeyboardAndRunsWhenAccepted) {
    start();
    for (const char *word : {"older", "recalled"}) {
        type((std::string("echo ") + word).c_str());
        std::string shown = std::string("\n") + word + "\n";
        ASSERT_TRUE(poll_until(*term, [&] {
            return term->line == PROMPT && buffer_text(*term).find(shown) != std::string::npos;
        }));
    }
    kbuffer[0] = 0;

    menu_key();
    send(KC_DOWN); // Recent commands (Kill is greyed while nothing runs)
    send(KC_OK);   // opens the submenu, newest first
    send(KC_OK);
    EXPECT_STREQ(kbuffer, "echo recalled");
    EXPECT_GT(term->kb_top, 0);
    EXPECT_EQ(term->kb_top, lx_msgtop());
    ASSERT_NE(term->kb_handler, nullptr);
    EXPECT_EQ(GetEventHandler(), term->kb_handler) << "the keyboard has the input";
    EXPECT_FALSE(term_screen_covered()) << "the page above the keyboard shows the output";

    size_t n = term->lines.size();
    send(KC_NEXT); // accepts the keyboard's text
    EXPECT_EQ(term->kb_top, 0);
    ASSERT_GT(term->lines.size(), n);
    EXPECT_EQ(std::string(term->lines.c_str(n)), std::string(PROMPT) + "echo recalled");
    ASSERT_TRUE(poll_until(*term, [&] { return term->lines.size() > n + 1; }));
    EXPECT_EQ(std::string(term->lines.c_str(n + 1)), "recalled");
    EXPECT_EQ(term->recent().entries(), (std::vector<std::string>{"echo recalled", "echo older"}));
}

TEST_F(TermMenuTest, HistorySurvivesARestartAtItsLimitWithoutRepeats) {
    folder().write("vantrel.ini", "HistorySize: 3\n");
    start();
    for (const char *c : {"echo a", "echo b", "echo a", "echo c", "echo d", "echo c"})
        type(c);
    const std::vector<std::string> kept{"echo c", "echo d", "echo a"};
    EXPECT_EQ(term->recent().entries(), kept);
    EXPECT_EQ(folder().read("vantrel.history"), "echo c\necho d\necho a\n");

    stop();
    start();
    EXPECT_EQ(term->recent().entries(), kept);
    type("echo e");
    EXPECT_EQ(folder().read("vantrel.history"), "echo e\necho c\necho d\n");
    // Written through a temporary file that does not stay behind; a new
    // history is for its owner's eyes only.
    for (const auto &entry : fs::directory_iterator(folder().path()))
        EXPECT_NE(entry.path().filename().string().rfind("vantrel.history.", 0), 0u)
            << entry.path();
    struct stat st;
    ASSERT_EQ(stat("vantrel.history", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(TermMenuTest, HistoryFileAndSizeSettings) {
    fs::create_directory(fs::path(folder().path()) / "keep");
    folder().write("vantrel.ini", "HistoryFile: ./keep/commands\nHistorySize: 0\n");
    start();
    type("echo none");
    EXPECT_TRUE(term->recent().entries().empty());
    EXPECT_FALSE(fs::exists(fs::path(folder().path()) / "keep/commands"));
    stop();

    folder().write("vantrel.ini", "HistoryFile: ./keep/commands\nHistorySize: 500\n");
    start();
    for (int i = 0; i < History::MAX_KEPT + 10; i++)
        term->remember(("echo " + std::to_string(i)).c_str());
    EXPECT_EQ(term->recent().entries().size(), static_cast<size_t>(History::MAX_KEPT));
    EXPECT_EQ(term->recent().entries()[0], "echo " + std::to_string(History::MAX_KEPT + 9));
    EXPECT_EQ(folder().read("keep/commands").substr(0, 9), "echo 209\n");
}

TEST_F(TermMenuTest, OnlyLinesTypedAtThePromptAreKept) {
    start();
    type("read name");
    answer("Alice"); // read's answer: no prompt before it
    type("cat");
    ASSERT_TRUE(wait_running(1));
    answer("typed into cat");
    ASSERT_TRUE(poll_until(*term, [] {
        std::string text = buffer_text(*term);
        return text.find("typed into cat\ntyped into cat\n") != std::string::npos;
    }));
    ASSERT_TRUE(interrupt_command());
    type("echo done");
    const std::vector<std::string> commands{"echo done", "cat", "read name"};
    EXPECT_EQ(term->recent().entries(), commands);
    EXPECT_EQ(folder().read("vantrel.history"), "echo done\ncat\nread name\n");
}

TEST(HistoryTest, TwoTerminalsInOneFolderKeepEachOthersCommands) {
    termtest::WorkFolder folder;
    History first, second;
    first.configure("./vantrel.history", 20, 79);
    second.configure("./vantrel.history", 20, 79);
    first.load();
    second.load();
    EXPECT_TRUE(first.add("echo one"));
    EXPECT_TRUE(second.add("echo two"));
    EXPECT_TRUE(first.add("echo three"));
    EXPECT_TRUE(second.add("echo one"));
    EXPECT_EQ(folder.read("vantrel.history"), "echo one\necho three\necho two\n");
    EXPECT_EQ(second.entries(), (std::vector<std::string>{"echo one", "echo three", "echo two"}));
}

TEST(HistoryTest, ALinkOfTheUsersOwnIsWrittenThroughOneOfAnotherUserRefused) {
    termtest::WorkFolder folder;
    namespace fs = std::filesystem;
    fs::create_directory("shared");
    folder.write("shared/commands", "ls\n");
    const struct {
        const char *link;
        const char *to;
        const char *file; // where the commands go
        const char *after;
    } links[] = {
        {"relative", "shared/commands", "shared/commands", "pwd\nls\n"},
        {"absolute", nullptr, "shared/commands", "pwd\nls\n"},
        {"to a link", "relative", "shared/commands", "pwd\nls\n"},
        {"to a new file", "shared/new", "shared/new", "pwd\n"},
    };
    for (const auto &l : links) {
        SCOPED_TRACE(l.link);
        std::string to = l.to ? l.to : folder.path() + "/shared/commands";
        ASSERT_EQ(symlink(to.c_str(), l.link), 0);
        History h;
        h.configure(std::string("./") + l.link, 20, 79);
        EXPECT_TRUE(h.add("pwd")) << h.error();
        EXPECT_TRUE(fs::is_symlink(l.link)) << "the link was replaced";
        EXPECT_EQ(folder.read(l.file), l.after);
    }

    // A link in the folder that another user made is not followed.
    ASSERT_EQ(symlink("shared/commands", "foreign"), 0);
    if (lchown("foreign", 65534, 65534) != 0)
        GTEST_SKIP() << "links of another user cannot be made here";
    History h;
    h.configure("./foreign", 20, 79);
    h.load();
    EXPECT_TRUE(h.entries().empty());
    EXPECT_FALSE(h.add("rm -rf ~"));
    EXPECT_NE(h.error().find("symbolic link of another user"), std::string::npos) << h.error();
    EXPECT_EQ(folder.read("shared/commands"), "pwd\nls\n");
}

TEST(HistoryTest, AFileOverTheReadBoundDropsTheLineItCuts) {
    termtest::WorkFolder folder;
    // Repeats count towards the bound but not towards the commands kept, so
    // the bound cuts "ls -la" short, after "ls -".
    std::string repeated;
    while (repeated.size() < (1u << 20) + 100)
        repeated += "ls -la\n";
    ASSERT_NE((1u << 20) % 7, 0u);
    folder.write("vantrel.history", repeated);
    History h;
    h.configure("./vantrel.history", 20, 79);
    h.load();
    EXPECT_EQ(h.entries(), std::vector<std::string>{"ls -la"});
    // A last line without its line feed within the bound is a command.
    folder.write("vantrel.history", "pwd\nls -l");
    h.configure("./vantrel.history", 20, 79);
    h.load();
    EXPECT_EQ(h.entries(), (std::vector<std::string>{"pwd", "ls -l"}));
}

TEST(HistoryTest, WithoutAFileTheHistoryLivesInMemoryAndWritesNothing) {
    History h;
    h.configure("", 20, 79);
    EXPECT_TRUE(h.add("ls"));
    EXPECT_EQ(h.error(), "");
    EXPECT_EQ(h.entries(), std::vector<std::string>{"ls"});
}

TEST_F(TermMenuTest, DamagedHistoryFilesNeverStopTheTerminal) {
    // 100 KB of a two-byte character: cut between characters.
    std::string huge;
    while (huge.size() < 100 * 1024)
        huge += "é";
    const std::string cut = History::cut(huge, sizeof kbuffer - 1);
    const struct {
        const char *what;
        std::function<void(const std::string &)> make;
        std::vector<std::string> expected;
        bool writable;
    } cases[] = {
        {"missing", [](const std::string &) {}, {}, true},
        {"empty", [this](const std::string &p) { folder().write(p, ""); }, {}, true},
        {"a folder",
         [this](const std::string &p) { fs::create_directory(fs::path(folder().path()) / p); },
         {},
         false},
        {"a link to itself",
         [](const std::string &p) { ASSERT_EQ(symlink(p.c_str(), p.c_str()), 0); },
         {},
         false},
        {"a named pipe",
         [](const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         {},
         true},
        {"a 100 KB line",
         [&](const std::string &p) { folder().write(p, huge + "\nls\n"); },
         {cut, "ls"},
         true},
        {"blank lines, repeats, CR-LF and no last line feed",
         [this](const std::string &p) { folder().write(p, "\n  \npwd\r\nls\npwd\nls -l"); },
         {"pwd", "ls", "ls -l"},
         true},
    };
    ASSERT_LE(cut.size(), sizeof kbuffer - 1);
    ASSERT_EQ(cut.size() % 2, 0u);
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "history" + std::to_string(n++);
        c.make(name);
        folder().write("vantrel.ini", "HistoryFile: ./" + name + "\n");
        start();
        EXPECT_EQ(term->recent().entries(), c.expected);
        menu_key();
        send(KC_BACK);
        type("echo still here");
        ASSERT_TRUE(poll_until(
            *term, [] { return buffer_text(*term).find("\nstill here\n") != std::string::npos; }));
        EXPECT_EQ(lxstate.core.exit_request, 0);
        EXPECT_EQ(term->recent().entries()[0], "echo still here");
        stop();
        std::string log = folder().read("vantrel.log");
        EXPECT_EQ(log.find("---ERROR: Can't write the command history") == std::string::npos,
                  c.writable)
            << log;
    }
}

TEST_F(TermMenuTest, OutputWaitsWhileTheMenuCoversTheScreen) {
    start();
    menu_key();
    auto panel = [] {
        return std::vector<uint32_t>(offscreen_image(),
                                     offscreen_image() +
                                         offscreen_image_width() * offscreen_image_height());
    };
    const std::vector<uint32_t> covered = panel();
    int updates = full_updates();
    term->command("echo behind");
    ASSERT_TRUE(wait_pipe(*term, static_cast<int>(strlen("behind\n") + strlen(PROMPT))));
    shell_output_ready(term->from_shell, 1); // the loop's watch reads the shell
    timer_handler();                         // and the page's timer comes
    timer_handler();
    EXPECT_EQ(full_updates(), updates);
    EXPECT_EQ(panel(), covered);
    EXPECT_NE(buffer_text(*term).find("\nbehind\n"), std::string::npos);

    send(KC_BACK); // leaving the menu shows the page that waited
    EXPECT_EQ(full_updates(), updates + 1);
    EXPECT_EQ(term->line, PROMPT);
    EXPECT_EQ(term->tail_shown, 1);
}

TEST_F(TermMenuTest, PageFontRotationAndQuitEntries) {
    start();
    term->command("seq 1 200");
    ASSERT_TRUE(poll_until(*term, [] { return term->line == PROMPT && term->lines.size() > 200; }));
    const long count = static_cast<long>(term->lines.size());

    term_menu_chosen(TM_FIRST_PAGE);
    EXPECT_EQ(term->first, 0);
    EXPECT_EQ(term->tail_shown, 0);
    term_menu_chosen(TM_LAST_PAGE);
    EXPECT_EQ(term->last, count - 1);
    EXPECT_EQ(term->tail_shown, 1);
    term_menu_chosen(TM_LARGER_FONT);
    EXPECT_EQ(term->font_size, 17);
    term_menu_chosen(TM_SMALLER_FONT);
    EXPECT_EQ(term->font_size, 16);
    int orientation = GetOrientation();
    term_menu_chosen(TM_ROTATE);
    EXPECT_NE(GetOrientation(), orientation);
    term_menu_chosen(-1);
    EXPECT_EQ(lxstate.core.exit_request, 0);
    term_menu_chosen(TM_QUIT);
    EXPECT_EQ(lxstate.core.exit_request, 1);
}

} // namespace
