// term_menu.h: the terminal's own menu on the menu key, and the signals it
// sends to the command the shell runs.
#ifndef VANTREL_TERM_MENU_H
#define VANTREL_TERM_MENU_H

#include <sys/types.h>

#include <string>
#include <vector>

// The values of the menu's entries, given to its handler; a recent command
// is TM_RECENT_FIRST plus its place in the history.
enum TermMenuValue {
    TM_INTERRUPT = 1,
    TM_KILL,
    TM_RECENT,
    TM_FIRST_PAGE,
    TM_LAST_PAGE,
    TM_LARGER_FONT,
    TM_SMALLER_FONT,
    TM_ROTATE,
    TM_QUIT,
    TM_MAIN_MENU,
    TM_SWITCH_MODE,
    TM_RECENT_FIRST = 100,
};

// Forgets the menu's state, for a terminal that starts again.
void term_menu_reset(void);
// Opens the menu over the terminal's screen.
void open_term_menu(void);
// What the menu's handler does with a value (-1: the menu was left).
void term_menu_chosen(int value);
// The kill question's answer: button 1 ends the command.
void term_kill_answer(int button);
// The menu's entry that switches between line and screen mode: asks first,
// then saves the choice in the settings file and starts the terminal again
// in the other mode (term_mode_switch.cpp).
void ask_switch_mode(void);
void term_switch_answer(int button);
// True while the menu, its question or any other widget but the command
// keyboard has the screen (Term::screen_covered): pages of new output wait
// until it has gone.
bool term_screen_covered(void);

// The ways of leaving the terminal that end the shell.
enum LeaveWay { LEAVE_QUIT, LEAVE_MAIN_MENU, LEAVE_BOOK };
// Leaves the terminal: at once while the shell waits for a command, else
// after a question (which starts on the answer that stays) naming the
// command that would end.
void leave_terminal(LeaveWay way);
// The last-open list's check (SetLastBookCheck): 1 opens the book at once;
// while a command runs, 0, and the question decides.
int term_book_check(const char *path);
// Forgets the book and the question, for a terminal that starts again.
void term_leave_reset(void);

// Opens the on-screen keyboard for a command, starting with the text in
// kbuffer (vantrel.cpp).
void open_command_keyboard(void);

// 1 when the shell runs a command in a process of its own, 0 when it waits
// for one, -1 when that cannot be told.
int command_running(void);
// The command line of the first process below the shell, its arguments
// joined by blanks; empty when none runs.
std::string running_command_name(void);
// SIGINT to the shell's process group; false when it could not be sent.
bool interrupt_command(void);
// SIGKILL to every process below the shell (the shell stays); how many.
int kill_command(void);

// A process found below the shell by a scan of /proc, and its parent then.
struct FoundProcess {
    pid_t pid;
    pid_t parent;
};
// The processes below the shell now, each before its children; false when
// /proc cannot be read.
bool find_below_shell(std::vector<FoundProcess> &found);

// Processes found by a scan, held by pidfds so that a signal reaches the
// process found and never another that got its number since.
class HeldProcesses {
public:
    HeldProcesses() = default;
    ~HeldProcesses();
    HeldProcesses(const HeldProcesses &) = delete;
    HeldProcesses &operator=(const HeldProcesses &) = delete;
    // Holds p when it is still the child of its parent, the parent being
    // the shell or a process held already; false (nothing held) otherwise.
    bool hold(const FoundProcess &p);
    bool holds(pid_t pid) const;
    // Signals a held process; false when it is not held or the signal failed.
    bool signal(pid_t pid, int sig);
    // Signals every held process; how many got it.
    int signal_all(int sig);

private:
    struct Held {
        pid_t pid;
        int fd; // -1 without pidfds: signalled by number
    };
    std::vector<Held> held_;
};

#endif
