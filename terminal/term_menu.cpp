// term_menu.cpp: the terminal's menu on the menu key: interrupt or end the
// running command, recall a recent command, jump to the first or the last
// page, the font and rotation commands, quit, and the device's main menu.
#include "term_menu.h"

#include <errno.h>
#include <string.h>

#include <vector>

#include "term.h"
#include "term_screen_mode.h"

namespace {

// The menu's state: the recent commands' submenu while the menu is open (its
// texts: the commands as they were typed, except that one which happens to
// be a language key gets a leading blank, which no key has).
struct MenuState {
    std::vector<MenuItem> recent;
    std::vector<std::string> recent_texts;
};
MenuState menu;

void build_recent(const std::vector<std::string> &commands) {
    menu.recent.clear();
    menu.recent_texts.clear();
    for (const std::string &c : commands) {
        bool is_key = c[0] == '@' && strcmp(GetLangText(c.c_str()), c.c_str()) != 0;
        menu.recent_texts.push_back(is_key ? " " + c : c);
    }
    for (size_t i = 0; i < menu.recent_texts.size(); i++)
        menu.recent.push_back(MenuItem{ITEM_ACTIVE, static_cast<short>(TM_RECENT_FIRST + i),
                                       menu.recent_texts[i].c_str(), nullptr});
    menu.recent.push_back(MenuItem{ITEM_END, 0, nullptr, nullptr});
}

void recall(size_t index) {
    const std::vector<std::string> &commands = term->recent().entries();
    if (index >= commands.size())
        return;
    std::string command = History::cut(commands[index], sizeof kbuffer - 1);
    memcpy(kbuffer, command.c_str(), command.size() + 1);
    open_command_keyboard();
}

// Output that came while the menu was open (the ticks held its page) is
// shown as soon as the menu has gone.
void show_owed_page() {
    if (term->page_due())
        term->show();
}

} // namespace

History &Term::recent() {
    if (!history.configured()) {
        history.configure(setting("HistoryFile"), intSetting("HistorySize"), sizeof kbuffer - 1);
        history.load();
    }
    return history;
}

void Term::remember(const char *command) {
    if (!recent().add(command))
        log("---ERROR: Can't write the command history \"%s\": %s\n", history.path().c_str(),
            history.error().c_str());
}

bool Term::at_prompt() {
    // On a pty the shell at its prompt is the terminal's foreground job.
    if (screen)
        return screen->at_prompt();
    return !line.empty() && command_running() == 0;
}

void term_menu_reset(void) { menu = MenuState(); }

bool term_screen_covered(void) { return term && term->screen_covered(); }

void open_term_menu(void) {
    if (!term)
        return;
    const std::vector<std::string> &commands = term->recent().entries();
    build_recent(commands);
    // The end is offered only while something runs below the shell (or when
    // that cannot be told).
    bool running = command_running() != 0;
    // clang-format off
    const MenuItem items[] = {
        {ITEM_HEADER,    0,               "@Term_menu",         nullptr},
        {ITEM_ACTIVE,    TM_INTERRUPT,    "@Term_interrupt",    nullptr},
        {static_cast<short>(running ? ITEM_ACTIVE : ITEM_INACTIVE),
                         TM_KILL,         "@Term_kill",         nullptr},
        {ITEM_SEPARATOR, 0,               "",                   nullptr},
        {static_cast<short>(commands.empty() ? ITEM_INACTIVE : ITEM_SUBMENU),
                         TM_RECENT,       "@Term_recent",       menu.recent.data()},
        {ITEM_SEPARATOR, 0,               "",                   nullptr},
        {ITEM_ACTIVE,    TM_FIRST_PAGE,   "@Term_first_page",   nullptr},
        {ITEM_ACTIVE,    TM_LAST_PAGE,    "@Term_last_page",    nullptr},
        {ITEM_ACTIVE,    TM_LARGER_FONT,  "@Term_larger_font",  nullptr},
        {ITEM_ACTIVE,    TM_SMALLER_FONT, "@Term_smaller_font", nullptr},
        {ITEM_ACTIVE,    TM_ROTATE,       "@Term_rotate",       nullptr},
        {ITEM_ACTIVE,    TM_SWITCH_MODE,  term->screen ? "@Term_line_mode" : "@Term_screen_mode",
                                                                nullptr},
        {ITEM_SEPARATOR, 0,               "",                   nullptr},
        {ITEM_ACTIVE,    TM_QUIT,         "@Term_quit",         nullptr},
        {ITEM_ACTIVE,    TM_MAIN_MENU,    "@Term_main_menu",    nullptr},
        {ITEM_END,       0,               nullptr,              nullptr},
    };
    // clang-format on
    OpenMenu(items, 0, -1, -1, term_menu_chosen);
}

void term_menu_chosen(int value) {
    if (!term)
        return;
    if (value >= TM_RECENT_FIRST) {
        recall(static_cast<size_t>(value - TM_RECENT_FIRST));
        return;
    }
    switch (value) {
    case TM_INTERRUPT:
        if (!interrupt_command())
            term->log("---ERROR: Can't interrupt the command: %s\n", strerror(errno));
        break;
    case TM_KILL:
        Dialog(ICON_QUESTION | DIALOG_SECOND, "@Term_kill", "@Term_kill_question",
               "@Term_kill_button", "@Cancel", term_kill_answer);
        return;
    case TM_FIRST_PAGE:
        // The first page is what was asked for, not the newest output.
        if (term->lines.empty())
            term->redraw();
        else
            term->redraw_forward(0);
        return;
    case TM_LAST_PAGE: term->redraw(); return;
    case TM_LARGER_FONT: term->increaseFont(); break;
    case TM_SMALLER_FONT: term->decreaseFont(); break;
    case TM_ROTATE: term->rotate(); break;
    case TM_SWITCH_MODE: ask_switch_mode(); return;
    case TM_QUIT: leave_terminal(LEAVE_QUIT); return;
    case TM_MAIN_MENU: leave_terminal(LEAVE_MAIN_MENU); return;
    default: break;
    }
    show_owed_page();
}

void term_kill_answer(int button) {
    if (!term)
        return;
    if (button == 1)
        kill_command();
    show_owed_page();
}
