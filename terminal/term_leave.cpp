// term_leave.cpp: leaving the terminal (quit, the device's main menu, a book
// from the last-open list) while the shell runs a command asks first, and
// the question names the command that would end.
#include "term_menu.h"

#include <string>

#include "term.h"

namespace {

// The question of each way of leaving: its title, its text (where "%s"
// stands for the running command) and the button that leaves.
struct LeaveQuestion {
    const char *title;
    const char *text;
    const char *button;
};
// clang-format off
const LeaveQuestion QUESTIONS[] = {
    /* LEAVE_QUIT */      {"@Term_quit",      "@Term_quit_question",      "@Term_quit"},
    /* LEAVE_MAIN_MENU */ {"@Term_main_menu", "@Term_main_menu_question", "@Term_main_menu"},
    /* LEAVE_BOOK */      {"@Term_open_book", "@Term_book_question",      "@Term_open_book"},
};
// clang-format on

// The way asked about, the book it would open, and the question's text,
// which must outlive the question.
struct LeaveState {
    LeaveWay way = LEAVE_QUIT;
    std::string book;
    std::string text;
};
LeaveState leaving;

// The running command's name in the question: its first line, cut short.
const size_t NAME_MAX_BYTES = 60;

void go(LeaveWay way) {
    switch (way) {
    case LEAVE_QUIT: CloseApp(); break;
    case LEAVE_MAIN_MENU:
        OpenMainMenu();
        // The device may keep the terminal running under its menu.
        if (term && term->page_due())
            term->show();
        break;
    case LEAVE_BOOK:
        ShowHourglass();
        OpenBook(leaving.book.c_str(), nullptr, 1);
        // Still here: the book could not be opened, and said so.
        HideHourglass();
        if (term)
            term->show();
        break;
    }
}

void answered(int button) {
    if (!term)
        return;
    if (button == 1)
        go(leaving.way);
    else if (term->page_due())
        term->show();
}

} // namespace

void leave_terminal(LeaveWay way) {
    if (!term)
        return;
    int running = command_running();
    if (running == 0) {
        go(way);
        return;
    }
    // Whatever cannot be told counts as running: the question costs a key.
    std::string name = running > 0 ? running_command_name() : std::string();
    if (name.empty())
        name = "?";
    name = History::cut(name, NAME_MAX_BYTES);
    const LeaveQuestion &q = QUESTIONS[way];
    leaving.way = way;
    leaving.text = GetLangText(q.text);
    size_t at = leaving.text.find("%s");
    if (at != std::string::npos)
        leaving.text.replace(at, 2, name);
    // The question starts on the answer that keeps the session.
    Dialog(ICON_QUESTION | DIALOG_SECOND, q.title, leaving.text.c_str(), q.button, "@Cancel",
           answered);
}

int term_book_check(const char *path) {
    if (!term || !path || command_running() == 0)
        return 1;
    leaving.book = path;
    leave_terminal(LEAVE_BOOK);
    return 0;
}

void term_leave_reset(void) { leaving = LeaveState(); }
