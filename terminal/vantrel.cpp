// vantrel.cpp: the terminal's event handler, its shell poll, the keyboard
// callback and the signal handlers, with the application's globals.
#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lorvex.h"
#include "term.h"
#include "term_menu.h"
#include "term_screen_mode.h"

Term *term = nullptr;
char kbuffer[KBUFFER_SIZE];
const char *const timer_name = "vantrel_timer";
pid_t comm_pid = 0;
volatile sig_atomic_t shell_reaped = 0;

// The shell's output is read as it comes (the loop watches the pipe); this
// timer only paces the pages: it shows what came once it pauses, and then at
// most once per "CheckInterval", read again at every tick.
void timer_handler(void) {
    if (term)
        term->tick();
}

void shell_output_ready(int, int) {
    if (term)
        term->shell_readable();
}

void shell_input_ready(int, int) {
    if (term)
        term->write_pending();
}

// A page left without its update while input kept coming gets it once the
// input has been taken.
static void owed_handler(void) {
    if (!term || !term->update_owed())
        return;
    if (EventsWaiting())
        SetWeakTimer("vantrel_owed", owed_handler, 10);
    else
        term->show_owed();
}

void keyboard_entry(char *text) {
    if (!term)
        return;
    term->kb_top = 0;
    // The command's echo goes into the buffer first, and the shell's answer
    // as far as it comes at once, so that one page shows the screen without
    // the keyboard, the command and its output together.
    if (text && text[0]) {
        // Asked before the line goes: a command started by it would count.
        bool command_line = term->at_prompt();
        term->command(text);
        if (command_line)
            term->remember(text);
        term->await_answer();
    } else if (text && term->screen) {
        term->command(""); // Enter alone: programs wait for it
    }
    term->redrawAll();
}

void open_command_keyboard(void) {
    OpenKeyboard(term->prompt(), kbuffer, sizeof kbuffer, 0, keyboard_entry);
    term->kb_top = lx_msgtop();
    term->kb_handler = GetEventHandler();
    // The page above the keyboard reaches the panel now, also when more
    // input waits: held for later, it would wait under the keyboard, and the
    // first opening would leave the panel blank above it.
    term->hold_updates = false;
    term->redrawAll();
}

void catch_child(int) {
    int saved = errno;
    int status;
    pid_t pid;
    // Only ended children are reaped: a stopped shell must not hang the
    // terminal inside its signal handler.
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0)
        if (pid == comm_pid) {
            shell_reaped = 1;
            CloseApp();
        }
    errno = saved;
}

void catch_sig(int sig) {
    // The terminal goes down with this signal: the shell and its jobs do not
    // outlive it.
    if (comm_pid > 0)
        kill(-comm_pid, SIGHUP);
    signal(sig, SIG_DFL);
    if (setuid(getuid()) != 0) {
        // nothing more can be done from here
    }
    kill(getpid(), sig);
}

// What each reader key does on the terminal's screen; true for a key whose
// default action of the runtime must not run as well.
static bool key_command(int key) {
    if (term->screen && term->screen->key(key))
        return false;
    switch (key) {
    case KC_MENU:
        // The terminal's menu in place of the device's, which is its last entry.
        open_term_menu();
        return true;
    case KC_DEL: term->rotate(); break;
    case KC_OK: open_command_keyboard(); break;
    case KC_UP: term->redraw_backward(term->first - 1); break;
    case KC_DOWN: term->redraw_forward(term->last + 1); break;
    case KC_LEFT: term->redraw_backward(term->last - 1); break;
    case KC_RIGHT: term->redraw_forward(term->first + 1); break;
    case KC_MINUS: term->decreaseFont(); break;
    case KC_PLUS: term->increaseFont(); break;
    case KC_BACK: leave_terminal(LEAVE_QUIT); break;
    default: break;
    }
    return false;
}

int main_handler(int type, int par1, int par2) {
    static int prevEvent = 0;
    int handled = 0;
    // The docked keyboard of screen mode takes its own taps and keys first.
    if (term && term->screen && DockedKeyboardEvent(type, par1, par2)) {
        prevEvent = type;
        return 1;
    }
    switch (type) {
    case EVT_INIT:
        term_menu_reset();
        term_leave_reset();
        SetLastBookCheck(term_book_check);
        shell_reaped = 0;
        term = new Term();
        if (!term || !term->ok)
            CloseApp();
        term->start_ticks();
        break;
    case EVT_EXIT:
        SetLastBookCheck(nullptr);
        if (term) {
            delete term;
            term = nullptr;
        }
        SetOrientation(ORIENTATION_PORTRAIT);
        break;
    case EVT_SHOW:
        if (prevEvent != EVT_INIT && term)
            term->show();
        break;
    case EVT_KEYPRESS:
        if (term) {
            // Keys queued behind this one draw their pages without the slow
            // panel update; the last of them makes it.
            term->hold_updates = EventsWaiting() != 0;
            handled = key_command(par1) ? 1 : 0;
            term->hold_updates = false;
        }
        break;
    default: break;
    }
    owed_handler();
    prevEvent = type;
    return handled;
}
