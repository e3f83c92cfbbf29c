// term_mode_switch.cpp: the menu's switch between line mode and screen
// mode: a question first, since the shell starts again, then the choice
// saved in the settings file and the terminal built anew in the other mode.
#include <signal.h>
#include <stdio.h>

#include "term.h"
#include "term_menu.h"
#include "term_screen_mode.h"

namespace {

// Starts the terminal again from the loop, with the terminal's own handler
// current (the question's answer comes while the dialog still closes).
void restart_terminal(void) {
    if (!term)
        return;
    // The old shell's end must not read as the end of the terminal: its
    // SIGCHLD waits until comm_pid no longer names it.
    sigset_t child_signal, old_mask;
    sigemptyset(&child_signal);
    sigaddset(&child_signal, SIGCHLD);
    sigprocmask(SIG_BLOCK, &child_signal, &old_mask);
    delete term; // its shell and jobs hung up, its last words logged
    term = nullptr;
    comm_pid = 0;
    shell_reaped = 0;
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    term_menu_reset();
    term = new Term();
    if (!term->ok)
        CloseApp();
    term->start_ticks();
}

} // namespace

void ask_switch_mode(void) {
    if (!term)
        return;
    Dialog(ICON_QUESTION, "@Term_switch_mode",
           term->screen ? "@Term_to_lines_question" : "@Term_to_screen_question",
           "@Term_switch_button", "@Cancel", term_switch_answer);
}

void term_switch_answer(int button) {
    if (!term)
        return;
    if (button != 1) {
        term->show();
        return;
    }
    std::string error;
    if (!term->save_settings({{"Mode", term->screen ? "lines" : "screen"}}, error)) {
        // Started anew, the terminal would read the old mode again.
        term->log("---ERROR: Can't save the mode in \"%s\": %s\n", SETTINGS_FILE, error.c_str());
        char text[512];
        snprintf(text, sizeof text, GetLangText("@Term_switch_failed"), error.c_str());
        Message(ICON_ERROR, "@Term_switch_mode", text, 5000);
        return;
    }
    SetHardTimer("vantrel_switch", restart_terminal, 1);
}
