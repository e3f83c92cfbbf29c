// vantrel.cpp: the terminal's event handler, its shell poll, the keyboard
// callback and the signal handlers, with the application's globals.
#include <errno.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lorvex.h"
#include "term.h"
#include "term_menu.h"

Term *term = nullptr;
char kbuffer[KBUFFER_SIZE];
const char *const timer_name = "vantrel_timer";
pid_t comm_pid = 0;

void timer_handler(void) {
    if (!term)
        return;
    int count = 0;
    term->check_output(count);
    // Output that comes while the terminal's menu covers the screen is shown
    // once the menu has gone.
    if (term_screen_covered()) {
        if (count > 0)
            term_menu_owe_page();
    } else if (term_menu_page_owed() || count > 0) {
        term->redraw();
    }
    // The interval is read again at every tick; output left in the pipe by a
    // poll that reached its limit is fetched at the very next pass.
    int interval = term->checkInterval();
    SetWeakTimer(timer_name, timer_handler, term->output_pending() ? 0 : interval);
}

void keyboard_entry(char *text) {
    if (!term)
        return;
    term->kb_top = 0;
    term->redrawAll();
    if (text && text[0]) {
        term->command(text);
        term->remember(text);
    }
}

void open_command_keyboard(void) {
    OpenKeyboard(term->prompt(), kbuffer, sizeof kbuffer, 0, keyboard_entry);
    term->kb_top = lx_msgtop();
    term->redrawAll();
}

void catch_child(int) {
    int saved = errno;
    int status;
    pid_t pid;
    // Only ended children are reaped: a stopped shell must not hang the
    // terminal inside its signal handler.
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0)
        if (pid == comm_pid)
            CloseApp();
    errno = saved;
}

void catch_sig(int sig) {
    signal(sig, SIG_DFL);
    if (setuid(getuid()) != 0) {
        // nothing more can be done from here
    }
    kill(getpid(), sig);
}

// What each reader key does on the terminal's screen; true for a key whose
// default action of the runtime must not run as well.
static bool key_command(int key) {
    switch (key) {
    case KC_MENU:
        // The terminal's menu in place of the device's, which is its last entry.
        open_term_menu();
        return true;
    case KC_DEL:
        term->rotate();
        break;
    case KC_OK:
        open_command_keyboard();
        break;
    case KC_UP:
        term->redraw_backward(term->first - 1);
        break;
    case KC_DOWN:
        term->redraw_forward(term->last + 1);
        break;
    case KC_LEFT:
        term->redraw_backward(term->last - 1);
        break;
    case KC_RIGHT:
        term->redraw_forward(term->first + 1);
        break;
    case KC_MINUS:
        term->decreaseFont();
        break;
    case KC_PLUS:
        term->increaseFont();
        break;
    case KC_BACK:
        CloseApp();
        break;
    default:
        break;
    }
    return false;
}

int main_handler(int type, int par1, int par2) {
    static int prevEvent = 0;
    int handled = 0;
    (void)par2;
    switch (type) {
    case EVT_INIT:
        term_menu_reset();
        term = new Term();
        if (!term || !term->ok)
            CloseApp();
        SetWeakTimer(timer_name, timer_handler, term->checkInterval());
        break;
    case EVT_EXIT:
        if (term) {
            delete term;
            term = nullptr;
        }
        SetOrientation(0);
        break;
    case EVT_SHOW:
        if (prevEvent != EVT_INIT && term)
            term->redraw();
        break;
    case EVT_KEYPRESS:
        if (term && key_command(par1))
            handled = 1;
        break;
    default:
        break;
    }
    prevEvent = type;
    return handled;
}
