// term_load_test.cpp: the terminal under load and bad input: a shell that
// never reads its commands, a back key behind a burst of keys while the shell
// floods, the last words of a shell that ends, named pipes as settings file
// or log, and the shell's jobs hung up when the terminal ends, by its own
// choice or by a signal.
#include "term_fixture.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

using termtest::PROMPT;
using termtest::TermTest;

namespace {

const int VK_F3 = 0x72;    // the desktop key of KC_BACK
const int VK_RIGHT = 0x27; // of KC_RIGHT (before the turn of the screen)

// Every test here would hang before its fault was mended: an alarm ends
// the test program instead (the terminal's handler re-raises it).
class TermLoadTest : public TermTest {
protected:
    void SetUp() override {
        TermTest::SetUp();
        alarm(60);
    }
    void TearDown() override {
        alarm(0);
        TermTest::TearDown();
    }
    void script(const std::string &name, const std::string &body) {
        folder().write(name, "#!/bin/sh\n" + body);
        chmod((folder().path() + "/" + name).c_str(), 0755);
    }
    // True when the process is gone (or only a zombie is left of it).
    static bool gone(pid_t pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        size_t paren = text.rfind(')');
        return text.empty() || (paren != std::string::npos && text.compare(paren + 2, 1, "Z") == 0);
    }
    static bool wait_gone(pid_t pid) {
        for (int i = 0; i < 2000 && !gone(pid); i++)
            usleep(1000);
        return gone(pid);
    }
};

TEST_F(TermLoadTest, CommandsToAShellThatNeverReadsNeverBlock) {
    script("deaf.sh", "echo ready\nexec sleep 1000\n");
    folder().write("vantrel.ini", "Shell: ./deaf.sh\n");
    std::string command(70, 'x');
    int64_t key_at = 0, ended_at = 0;
    size_t unsent = 0;
    pid_t shell = 0;
    run_terminal(
        [&] {
            ASSERT_TRUE(poll_until(*term, [] { return term->lines.size() > 0; }));
            shell = comm_pid;
            for (int i = 0; i < 2000; i++)
                term->command(command.c_str()); // 142 KB, more than the pipe holds
            unsent = term->unsent_bytes();
            key_at = offscreen_now_ms() + 10;
            offscreen_key_at(key_at, VK_F3, 1);
            offscreen_key_at(key_at + 50, VK_F3, 0);
        },
        [&](Term &) { ended_at = offscreen_now_ms(); });
    EXPECT_GT(unsent, 0u) << "the pipe took every command";
    EXPECT_LT(ended_at - key_at, 1000) << "the back key did not end the terminal at once";
    // What the shell never got is named in the log, once per command.
    std::string log = folder().read("vantrel.log");
    size_t reported = 0;
    for (size_t at = log.find("not sent: x"); at != std::string::npos;
         at = log.find("not sent: x", at + 1))
        reported++;
    EXPECT_GE(reported, unsent / (command.size() + 1));
    EXPECT_LE(reported, unsent / (command.size() + 1) + 1);
    EXPECT_TRUE(wait_gone(shell)) << "the shell was not hung up";
}

TEST_F(TermLoadTest, BackKeyBehindAQueueOfKeysWhileTheShellFloods) {
    folder().write("vantrel.ini", "LogFile: /dev/null\nBufferKB: 1024\n");
    int64_t key_at = 0, ended_at = 0;
    run_terminal(
        [&] {
            ASSERT_TRUE(poll_until(*term, [] { return term->line == PROMPT; }));
            term->command("yes");
            ASSERT_TRUE(wait_pipe(*term, 4096));
            key_at = offscreen_now_ms() + 20;
            for (int i = 0; i < 300; i++) {
                offscreen_key_at(key_at, VK_RIGHT, 1);
                offscreen_key_at(key_at, VK_RIGHT, 0);
            }
            offscreen_key_at(key_at, VK_F3, 1);
            offscreen_key_at(key_at, VK_F3, 0);
            // yes runs: the question's other button quits (the desktop's up
            // arrow is a side arrow on the turned screen).
            offscreen_key_at(key_at + 50, VK_UP, 1);
            offscreen_key_at(key_at + 50, VK_UP, 0);
            offscreen_key_at(key_at + 100, VK_ENTER, 1);
            offscreen_key_at(key_at + 100, VK_ENTER, 0);
        },
        [&](Term &) { ended_at = offscreen_now_ms(); });
    ASSERT_GT(ended_at, 0);
    EXPECT_LT(ended_at - key_at, 1000);
    // The figure the popups' flood test is compared with.
    RecordProperty("back_ms", std::to_string(ended_at - key_at));
    printf("terminal: back after 300 keys in %lld ms\n", (long long)(ended_at - key_at));
}

// The terminal ends with its shell, after the shell's last words, also when
// the shell closes its output a while before it ends: the test clock waits
// for that end in real time instead of running ahead to the power-off timer
// and the guard, which would end the terminal with the shell still there.
TEST_F(TermLoadTest, LastOutputOfAShellThatEndsIsKept) {
    const struct {
        const char *ini;
        const char *command; // typed into bash, or null
        std::vector<const char *> words;
    } cases[] = {
        {"Shell: ./two.sh\n", nullptr, {"first line\n", "second line\n"}},
        {"", "echo hello; exit", {"\nhello\n"}},
        {"Shell: ./late.sh\n", nullptr, {"last words\n"}},
    };
    script("two.sh", "echo first line\necho second line >&2\nexit 3\n");
    script("late.sh", "echo last words\nexec >/dev/null 2>&1\nsleep 0.2\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ini);
        folder().write("vantrel.ini", c.ini);
        std::string buffer;
        bool reaped = false;
        int64_t started = offscreen_now_ms(), ended = 0;
        run_terminal(
            [&] {
                if (c.command) {
                    ASSERT_TRUE(poll_until(*term, [] { return term->line == PROMPT; }));
                    term->command(c.command);
                }
            },
            [&](Term &t) {
                buffer = buffer_text(t);
                reaped = shell_reaped != 0;
                ended = offscreen_now_ms();
            });
        EXPECT_TRUE(reaped) << "the terminal ended before its shell";
        EXPECT_LT(ended - started, 60000) << "the test clock ran ahead of the shell";
        std::string log = folder().read("vantrel.log");
        for (const char *words : c.words) {
            EXPECT_NE(buffer.find(words), std::string::npos) << buffer;
            EXPECT_NE(log.find(words), std::string::npos) << log;
        }
        delete term;
        term = nullptr;
        // Each case starts from a fresh device, as a test does.
        emulator_reset();
        lx_reset_runtime();
        OpenScreen();
    }
}

TEST_F(TermLoadTest, NamedPipesAsSettingsOrLogAreNotWaitedOn) {
    // As settings file: ignored with a message, the defaults stay.
    ASSERT_EQ(mkfifo((folder().path() + "/vantrel.ini").c_str(), 0644), 0);
    testing::internal::CaptureStderr();
    Term settings(Term::detached);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"./vantrel.ini\" is not a regular file"), std::string::npos) << err;
    EXPECT_EQ(settings.setting("FontSize"), "16");
    unlink((folder().path() + "/vantrel.ini").c_str());

    // As log: refused with a message, and the terminal closes.
    ASSERT_EQ(mkfifo((folder().path() + "/log.fifo").c_str(), 0644), 0);
    folder().write("vantrel.ini", "LogFile: ./log.fifo\n");
    testing::internal::CaptureStderr();
    start();
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Can't open \"./log.fifo\" file for write"), std::string::npos) << err;
    EXPECT_EQ(lxstate.core.exit_request, 1);
}

TEST_F(TermLoadTest, JobsOfTheShellAreHungUpWhenTheTerminalEnds) {
    start();
    ASSERT_TRUE(poll_until(*term, [] { return term->line == PROMPT; }));
    term->command("sleep 1000 & echo job=$!");
    ASSERT_TRUE(
        poll_until(*term, [] { return buffer_text(*term).find("\njob=") != std::string::npos; }));
    std::string text = buffer_text(*term);
    pid_t job = atoi(text.c_str() + text.find("\njob=") + 5);
    ASSERT_GT(job, 0);
    EXPECT_FALSE(gone(job));
    main_handler(EVT_EXIT, 0, 0);
    EXPECT_TRUE(wait_gone(job)) << "sleep " << job << " outlived the terminal";
}

// A signal that asks the terminal to end gets the end every other way of
// leaving gets: the output still buffered for the log reaches it, and the
// shell's group is hung up. The terminal runs in a child process, which the
// runtime ends with status 127 once the end is done.
TEST_F(TermLoadTest, ASignalEndsTheTerminalCleanly) {
    GTEST_FLAG_SET(death_test_style, "fast");
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        unlink("vantrel.log");
        // The child stands for the process that opened the screen.
        EXPECT_EXIT((lxstate.core.pid = getpid(), run_terminal([this, sig] {
                         if (!poll_until(*term, [] { return term->line == PROMPT; }))
                             _exit(2);
                         term->command("sleep 1000 & echo $! >job; seq 1 200");
                         if (!poll_until(*term, [] {
                                 return term->line == PROMPT &&
                                        buffer_text(*term).find("\n200\n") != std::string::npos;
                             }))
                             _exit(3);
                         kill(getpid(), sig);
                     })),
                    testing::ExitedWithCode(127), "");
        std::string log = folder().read("vantrel.log");
        int numbers = 0;
        for (int i = 1; i <= 200; i++)
            if (log.find("\n" + std::to_string(i) + "\n") != std::string::npos)
                numbers++;
        EXPECT_EQ(numbers, 200) << log;
        pid_t job = atoi(folder().read("job").c_str());
        ASSERT_GT(job, 0);
        EXPECT_TRUE(wait_gone(job)) << "sleep " << job << " outlived the terminal";
        if (!gone(job))
            kill(job, SIGKILL);
    }
}

} // namespace
