// term_fixture.h: what the terminal's tests share: a temporary working folder
// (the terminal keeps vantrel.ini and vantrel.log there) with a quiet bash
// profile, and helpers that wait for the real shell.
#ifndef VANTREL_TERM_FIXTURE_H
#define VANTREL_TERM_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "lx_test.h"
#include "term.h"

namespace termtest {

// The prompt the test shell prints (set by the folder's .bashrc).
extern const char *const PROMPT;

// Makes a temporary folder the working folder and HOME (with a .bashrc that
// sets a short prompt) for its lifetime.
class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    const std::string &path() const { return path_; }
    void write(const std::string &name, const std::string &content) const;
    std::string read(const std::string &name) const;

private:
    std::string path_;
    std::string old_cwd_;
    std::string old_home_;
};

// The screen open, a working folder, and the terminal's globals cleaned up
// afterwards (signal handlers back to their defaults).
class TermTest : public lxtest::ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;
    WorkFolder &folder() { return *folder_; }
    // Delivers "INIT" to the terminal's handler: the terminal and its shell.
    void start() {
        main_handler(EVT_INIT, 0, 0);
        ASSERT_NE(term, nullptr);
    }

    // Polls the shell like the timer does until pred holds or timeout_ms of
    // real time pass; true when it held.
    bool poll_until(Term &t, const std::function<bool()> &pred, int timeout_ms = 10000);
    // Waits (real time) until at least n bytes wait in the shell's pipe,
    // without reading them.
    bool wait_pipe(Term &t, int n, int timeout_ms = 10000);
    // Waits (real time) for the loop's exit request (set by CloseApp).
    bool wait_exit_request(int timeout_ms = 10000);
    // Every completed line joined with line feeds, then the unfinished one.
    static std::string buffer_text(const Term &t);
    // Runs the real loop with the terminal's handler, the clock following
    // real time: step runs once from a timer 10 ms after "INIT", and at
    // "EXIT" the terminal's end (finish) runs, then at_exit sees the terminal
    // before it is destroyed. A guard closes the window after guard_ms.
    void run_terminal(std::function<void()> step, std::function<void(Term &)> at_exit = nullptr,
                      int64_t guard_ms = 600000);
    // Dark pixels (grey below 128) in a frame-buffer rectangle.
    int ink(int x, int y, int w, int h) const;
    int full_updates() const;

private:
    WorkFolder *folder_ = nullptr;
};

// A hard timer that runs check every millisecond of the loop until it
// returns true; stop_probe forgets the check (between tests).
void start_probe(std::function<bool()> check);
void stop_probe();

} // namespace termtest

#endif
