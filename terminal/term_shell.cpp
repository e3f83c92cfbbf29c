// term_shell.cpp: the terminal's start-up and end, and the shell it runs
// behind two pipes: starting it, sending it commands, polling its output.
#include "term.h"
#include "term_screen_mode.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

void Term::clear() {
    ok = 0;
    logfile.close();
    from_shell = to_shell = -1;
    text_font = help_font = nullptr;
    font_size = 0;
    orient_index = 0;
    first = last = 0;
    tail_shown = 0;
    kb_top = 0;
    kb_handler = nullptr;
    line.clear();
    lines.clear();
    config.clear();
    area_w = area_h = area_x = area_y = 0;
    scroll_x = scroll_y = scroll_w = scroll_h = 0;
    more_output = false;
    view_unsaved = false;
    seen_removed = 0;
    output_ended = false;
    finished = false;
    unsent.clear();
    unsent_done = 0;
    shown = fresh = page_paces = answer_page = watched = false;
    tick_state = TICK_NONE;
    hold_updates = owed = false;
    screen_owner = nullptr;
    poll_max_bytes = POLL_MAX_BYTES;
    poll_max_ms = POLL_MAX_MS;
    line_rewrites = 0;
    line_cap = 0;
    wraps.clear();
    row_h = -1;
    screen = nullptr;
}

Term::Term(Detached) {
    clear();
    readConfig();
    font_size = intSetting("FontSize");
    line_cap = buffer_limit();
    lines.set_limit(line_cap);
}

Term::Term() {
    clear();
    screen_owner = GetEventHandler();
    readConfig();

    int v = intSetting("Orientation");
    orient_index = -1;
    for (int i = 0; i < 4; i++)
        if (orientations[i] == v)
            orient_index = i;
    if (orient_index < 0) {
        log("---ERROR: %d is invalid orientation\n", v);
        CloseApp();
        orient_index = 0;
    }
    SetOrientation(orientations[orient_index]);

    font_size = intSetting("FontSize");
    line_cap = buffer_limit();
    lines.set_limit(line_cap);

    open_log();

    // A request to end (hang-up, interrupt, quit, terminate) keeps the
    // runtime's handler, which ends the loop so that the terminal ends as it
    // does by any other way: last output read, log flushed and closed, the
    // shell's group hung up. Any other signal ends it at once.
    for (int sig = 1; sig <= 15; sig++)
        if (sig != SIGHUP && sig != SIGINT && sig != SIGQUIT && sig != SIGTERM)
            signal(sig, catch_sig);
    signal(SIGCHLD, catch_child);

    const std::string &mode = setting("Mode");
    if (mode == "screen") {
        start_screen();
        return;
    }
    if (mode != "lines")
        log("---ERROR: \"%s\" is invalid mode; the terminal runs in line mode\n", mode.c_str());
    start_shell();
}

void Term::open_log() {
    const std::string &path = setting("LogFile");
    // Opened without waiting: a named pipe without a reader would hold the
    // terminal in the open for ever, and one with a reader would stall it on
    // every line its reader leaves unread, so such a log is refused. A
    // symbolic link is not followed (it would empty whatever it names). It
    // is opened for reading too, for the lines read back from it, and for
    // appending, so that each write tells where it went. The shell must not
    // inherit the log.
    const int flags = O_CREAT | O_TRUNC | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;
    int fd = open(path.c_str(), O_RDWR | flags, 0666);
    bool readable = fd >= 0;
    if (fd < 0 && errno == EACCES)
        fd = open(path.c_str(), O_WRONLY | flags, 0666); // a log the terminal may only write
    const char *why = nullptr;
    struct stat st {};
    if (fd < 0) {
        why = errno == ELOOP ? "it is a symbolic link, which the terminal does not follow"
                             : strerror(errno);
    } else if (fstat(fd, &st) != 0) {
        st.st_mode = 0;
    } else if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        why = "a named pipe or socket would block the terminal";
        close(fd);
        fd = -1;
    }
    if (fd < 0) {
        fprintf(stderr, "Can't open \"%s\" file for write: %s\n", path.c_str(), why);
        CloseApp();
        return;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    logfile.attach(fd);
    // A file over the size limit makes a write fail (and is reported), not
    // end the terminal.
    signal(SIGXFSZ, SIG_IGN);
    // Lines past the memory bound are read back from the log only when it is
    // a file the terminal can read.
    if (S_ISREG(st.st_mode) && readable)
        lines.set_backing(&logfile);
}

void Term::start_shell() {
    int out_pipe[2], in_pipe[2];
    if (pipe(out_pipe) != 0) {
        log("---ERROR: pipe - %s", strerror(errno));
        CloseApp();
        return;
    }
    if (pipe(in_pipe) != 0) {
        log("---ERROR: second pipe - %s", strerror(errno));
        CloseApp();
        close(out_pipe[0]);
        close(out_pipe[1]);
        return;
    }
    // Keep the child from writing a second copy of what is still buffered.
    logfile.flush();
    fflush(nullptr);

    const std::string shell = setting("Shell");
    // A shell that ends at once must find comm_pid already set when its
    // SIGCHLD is handled, so the signal waits until the pid is stored.
    sigset_t child_signal, old_mask;
    sigemptyset(&child_signal);
    sigaddset(&child_signal, SIGCHLD);
    sigprocmask(SIG_BLOCK, &child_signal, &old_mask);
    comm_pid = fork();
    if (comm_pid != 0)
        sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    if (comm_pid < 0) {
        log("---ERROR: Can't fork");
        for (int fd : {out_pipe[0], out_pipe[1], in_pipe[0], in_pipe[1]})
            close(fd);
        return;
    }
    if (comm_pid == 0) {
        // The child leaves with _exit: the parent's exit handlers, stream
        // buffers and destructors are not its to run.
        sigprocmask(SIG_SETMASK, &old_mask, nullptr);
        signal(SIGXFSZ, SIG_DFL); // an ignored signal would stay ignored in the shell
        if (setsid() < 0)
            log("---ERROR: failed to set process group\n");
        uid_t uid = getuid();
        gid_t gid = getgid();
        if (dup2(in_pipe[0], 0) < 0) {
            log("---ERROR: dup2 (stdin): %s", strerror(errno));
            logfile.flush();
            _exit(1);
        }
        if (dup2(out_pipe[1], 1) < 0) {
            log("---ERROR: dup2 (stdout): %s", strerror(errno));
            logfile.flush();
            _exit(1);
        }
        if (dup2(out_pipe[1], 2) < 0) {
            log("---ERROR: dup2 (stderr): %s", strerror(errno));
            logfile.flush();
            _exit(1);
        }
        // Drop set-id rights; a shell that kept them would be a hole.
        if (setgid(gid) != 0 || setuid(uid) != 0) {
            log("---ERROR: can't drop privileges: %s\n", strerror(errno));
            logfile.flush();
            _exit(1);
        }
        // Close everything from 3 up except the log, which closes itself on
        // exec and so is still there to report a shell that cannot start.
        int keep = logfile.fd();
        int limit = getdtablesize();
        if (keep >= 3) {
            if (close_range(3, static_cast<unsigned>(keep - 1), 0) != 0)
                for (int fd = 3; fd < keep; fd++)
                    close(fd);
            if (close_range(static_cast<unsigned>(keep + 1), ~0u, 0) != 0)
                for (int fd = keep + 1; fd < limit; fd++)
                    close(fd);
        } else if (close_range(3, ~0u, 0) != 0) {
            for (int fd = 3; fd < limit; fd++)
                close(fd);
        }
        // bash reads our pipe with its line editor on, and the editor echoes
        // every command once more below the terminal's own echo of it.
        const char *program = strrchr(shell.c_str(), '/');
        program = program ? program + 1 : shell.c_str();
        if (strcmp(program, "bash") == 0)
            execlp(shell.c_str(), shell.c_str(), "--noediting", "-i", static_cast<char *>(nullptr));
        else
            execlp(shell.c_str(), shell.c_str(), "-i", static_cast<char *>(nullptr));
        log("---ERROR: Couldn't execute %s\n", shell.c_str());
        logfile.flush();
        _exit(1);
    }

    // The ends the shell uses are its alone: once it and its children are
    // gone the output pipe ends and writes to the input pipe fail, instead of
    // both staying open here for ever.
    close(out_pipe[1]);
    close(in_pipe[0]);
    from_shell = out_pipe[0];
    to_shell = in_pipe[1];
    for (int fd : {from_shell, to_shell}) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    // A larger pipe lets a fast writer run ahead while a page is drawn.
    fcntl(from_shell, F_SETPIPE_SZ, 1 << 20);
    // The screen is laid out and drawn now, but reaches the panel with the
    // shell's first output (or at the first tick if there is none), so that
    // the start costs one full refresh, not an empty one and another.
    hold_updates = true;
    redrawAll();
    hold_updates = owed = false;
    watched = WatchDescriptor(from_shell, WATCH_READ, shell_output_ready) != 0;
    if (!watched)
        log("---ERROR: the loop cannot watch the shell's output; it is read at each tick\n");
    ok = 1;
}

Term::~Term() {
    if (ok)
        finish();
    delete screen;
    screen = nullptr;
    for (int fd : {from_shell, to_shell})
        if (fd >= 0) {
            UnwatchDescriptor(fd);
            close(fd);
        }
    if (!line.empty())
        log_line(line.data(), line.size());
    logfile.close();
    CloseFont(text_font);
    CloseFont(help_font);
}

void Term::command(const char *text) {
    if (screen) {
        screen->send_line(text); // the pty echoes what the program shows
        return;
    }
    std::string data = text;
    data.push_back('\n');
    if (to_shell >= 0) {
        // Written now, as the pipe takes it, or reported when the shell has
        // ended.
        unsent.push_back(data);
        write_pending();
    }
    // The command stands in the buffer right after the prompt it answers.
    output(data.data(), data.size());
}

size_t Term::unsent_bytes() const {
    size_t n = 0;
    for (const std::string &c : unsent)
        n += c.size();
    return n - unsent_done;
}

void Term::input_lost(const char *why) {
    for (size_t i = 0; i < unsent.size(); i++)
        log("---ERROR: %s; not sent: %s", why, unsent[i].c_str() + (i == 0 ? unsent_done : 0));
    unsent.clear();
    unsent_done = 0;
}

void Term::write_pending() {
    if (to_shell < 0)
        return;
    if (shell_reaped) {
        input_lost("the shell has ended");
    } else {
        // A shell that has closed its input makes the write fail with EPIPE and
        // raise SIGPIPE, whose handler would end the terminal: the signal is
        // held back over the write and taken away again if it came.
        sigset_t pipe_signal, old_mask;
        sigemptyset(&pipe_signal);
        sigaddset(&pipe_signal, SIGPIPE);
        sigprocmask(SIG_BLOCK, &pipe_signal, &old_mask);
        while (!unsent.empty()) {
            const std::string &c = unsent.front();
            ssize_t n = write(to_shell, c.data() + unsent_done, c.size() - unsent_done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                break; // the pipe is full: the rest waits for the shell to read
            if (n < 0) {
                input_lost(strerror(errno));
                break;
            }
            unsent_done += static_cast<size_t>(n);
            if (unsent_done == c.size()) {
                unsent.pop_front();
                unsent_done = 0;
            }
        }
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE)) {
            int sig;
            sigwait(&pipe_signal, &sig);
        }
        sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    }
    if (unsent.empty())
        UnwatchDescriptor(to_shell);
    else
        WatchDescriptor(to_shell, WATCH_WRITE, shell_input_ready);
}

void Term::finish() {
    if (finished)
        return;
    finished = true;
    if (screen) {
        screen->finish();
        logfile.flush();
        return;
    }
    // What a terminal does when it closes: the shell and every job it started
    // (they share its process group, set up by setsid) get the hang-up.
    if (comm_pid > 0) {
        kill(-comm_pid, SIGHUP);
        kill(-comm_pid, SIGCONT);
    }
    // The last output, up to the end of the pipe or the time bound.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(FINAL_READ_MS);
    while (from_shell >= 0 && !output_ended) {
        int count = 0;
        if (!read_some(count) && !more_output) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd p{from_shell, POLLIN, 0};
            poll(&p, 1, static_cast<int>(left.count()));
        } else if (std::chrono::steady_clock::now() >= until) {
            break;
        }
    }
    if (!unsent.empty())
        input_lost("the terminal ended before the shell read it");
    logfile.flush();
}

void Term::await_answer() {
    answer_page = true;
    if (from_shell < 0 || output_ended)
        return;
    using clock = std::chrono::steady_clock;
    auto deadline = clock::now() + std::chrono::milliseconds(ANSWER_WAIT_MS);
    bool came = false;
    for (;;) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{from_shell, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(came ? std::min<long>(left, ANSWER_PAUSE_MS) : left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break; // the answer paused, or none came in time
        int count = 0;
        if (!read_some(count) && !more_output)
            break; // the end of the pipe
        fresh = true;
        if (!came)
            deadline = std::min(deadline, clock::now() + std::chrono::milliseconds(ANSWER_MORE_MS));
        came = true;
    }
}

// One bounded read: true when bytes came. At the end of the pipe the watch
// ends.
bool Term::read_some(int &count) {
    check_output(count);
    if (count > 0 || more_output || output_ended || from_shell < 0)
        return count > 0;
    // Readable with nothing waiting means the end of the pipe, unless bytes
    // came in between, which are taken here.
    static char buffer[BUFLEN];
    ssize_t n = read(from_shell, buffer, sizeof buffer);
    if (n > 0) {
        output(buffer, static_cast<size_t>(n));
        count = static_cast<int>(n);
        return true;
    }
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        output_ended = true;
        UnwatchDescriptor(from_shell);
    }
    return false;
}

void Term::start_ticks() {
    if (screen)
        return; // screen mode paces its updates itself
    tick_state = TICK_START;
    SetWeakTimer(timer_name, timer_handler, checkInterval());
}

void Term::output_arrived() {
    fresh = true;
    if (!ok)
        return;
    // Output after a quiet spell (or the first output) is shown as soon as it
    // pauses; in a stream it waits for the end of the interval that the
    // stream's last page started.
    if (tick_state == TICK_NONE || tick_state == TICK_START ||
        (tick_state == TICK_INTERVAL && !shown)) {
        tick_state = TICK_SETTLE;
        SetWeakTimer(timer_name, timer_handler, SETTLE_MS);
    }
}

void Term::tick() {
    tick_state = TICK_NONE;
    // A shell the loop could not watch is read here instead.
    int count = 0;
    if (from_shell >= 0 && !output_ended && read_some(count))
        fresh = true;
    if (!fresh && shown && !owed)
        return;
    show(); // a page of new output starts the next interval
}

void Term::page_later() {
    // What is on the screen is not the terminal's page: a page is due, and
    // the ticks go on looking until the screen is the terminal's again.
    fresh = true;
    if (tick_state == TICK_NONE) {
        tick_state = TICK_INTERVAL;
        SetWeakTimer(timer_name, timer_handler, checkInterval());
    }
}

void Term::show() {
    if (screen) {
        screen->redraw();
        return;
    }
    if (screen_covered())
        page_later();
    else
        redraw();
}

void Term::page_shown() {
    shown = true;
    if (!ok)
        return;
    // A page of new output paces the stream it belongs to. Any other page
    // starts no interval, so that the output after it is drawn as soon as it
    // pauses; a typed command's page ends the interval of what came before
    // it. An unwatched shell is read at the ticks.
    bool answer = answer_page;
    answer_page = false;
    if (page_paces || !watched) {
        tick_state = TICK_INTERVAL;
        SetWeakTimer(timer_name, timer_handler, checkInterval());
    } else if (answer) {
        tick_state = TICK_NONE;
        ClearTimer(timer_handler);
    }
}

void Term::show_owed() {
    if (!owed)
        return;
    owed = false;
    // A widget opened over the page before its update: the page is drawn
    // again once the widget has gone, not refreshed under it.
    if (screen_covered()) {
        page_later();
        return;
    }
    update_page();
    page_shown();
}

void Term::shell_readable() {
    // Keys come first: while input waits the shell waits, so that a back key
    // behind a burst of keys is reached whatever the shell writes.
    if (EventsWaiting())
        return;
    int count = 0;
    if (read_some(count))
        output_arrived();
}

void Term::check_output(int &count) {
    static char buffer[BUFLEN];
    count = 0;
    more_output = false;
    if (from_shell < 0)
        return;
    auto started = std::chrono::steady_clock::now();
    auto limit = std::chrono::milliseconds(poll_max_ms);
    for (;;) {
        int waiting = 0;
        if (ioctl(from_shell, FIONREAD, &waiting) < 0) {
            log("---ERROR: ioctl on shell pipe - %s\n", strerror(errno));
            return;
        }
        if (waiting <= 0)
            return;
        while (waiting > 0) {
            if (count >= poll_max_bytes || std::chrono::steady_clock::now() - started >= limit) {
                more_output = true;
                return;
            }
            int chunk = std::min({waiting, static_cast<int>(BUFLEN), poll_max_bytes - count});
            ssize_t n;
            do {
                n = read(from_shell, buffer, static_cast<size_t>(chunk));
            } while (n < 0 && (errno == EAGAIN || errno == EINTR));
            if (n != chunk) {
                log("---ERROR: read from shell pipe - %s\n", strerror(errno));
                return;
            }
            output(buffer, static_cast<size_t>(n));
            count += chunk;
            waiting -= chunk;
        }
    }
}
