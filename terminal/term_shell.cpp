// term_shell.cpp: the terminal's start-up and end, and the shell it runs
// behind two pipes: starting it, sending it commands, polling its output.
#include "term.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>

void Term::clear() {
    ok = 0;
    logfile = nullptr;
    from_shell = to_shell = shell_stdout = shell_stdin = -1;
    text_font = help_font = nullptr;
    font_size = 0;
    orient_index = 0;
    first = last = 0;
    tail_shown = 0;
    kb_top = 0;
    line.clear();
    lines.clear();
    config.clear();
    area_w = area_h = area_x = area_y = 0;
    scroll_x = scroll_y = scroll_w = scroll_h = 0;
    more_output = false;
    poll_max_bytes = POLL_MAX_BYTES;
    poll_max_ms = POLL_MAX_MS;
    line_rewrites = 0;
    wraps.clear();
}

Term::Term(Detached) {
    clear();
    readConfig();
    font_size = intSetting("FontSize");
}

Term::Term() {
    clear();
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

    const std::string &path = setting("LogFile");
    logfile = fopen(path.c_str(), "w");
    if (!logfile) {
        fprintf(stderr, "Can't open \"%s\" file for write: %s\n", path.c_str(), strerror(errno));
        CloseApp();
    } else {
        // The shell must not inherit the log.
        fcntl(fileno(logfile), F_SETFD, FD_CLOEXEC);
    }

    for (int sig = 1; sig <= 15; sig++)
        signal(sig, catch_sig);
    signal(SIGCHLD, catch_child);

    start_shell();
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
        if (setsid() < 0)
            log("---ERROR: failed to set process group\n");
        uid_t uid = getuid();
        gid_t gid = getgid();
        if (dup2(in_pipe[0], 0) < 0) {
            log("---ERROR: dup2 (stdin): %s", strerror(errno));
            fflush(logfile);
            _exit(1);
        }
        if (dup2(out_pipe[1], 1) < 0) {
            log("---ERROR: dup2 (stdout): %s", strerror(errno));
            fflush(logfile);
            _exit(1);
        }
        if (dup2(out_pipe[1], 2) < 0) {
            log("---ERROR: dup2 (stderr): %s", strerror(errno));
            fflush(logfile);
            _exit(1);
        }
        // Drop set-id rights; a shell that kept them would be a hole.
        if (setgid(gid) != 0 || setuid(uid) != 0) {
            log("---ERROR: can't drop privileges: %s\n", strerror(errno));
            fflush(logfile);
            _exit(1);
        }
        // Close everything from 3 up except the log, which closes itself on
        // exec and so is still there to report a shell that cannot start.
        int keep = logfile ? fileno(logfile) : -1;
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
        if (logfile)
            fflush(logfile);
        _exit(1);
    }

    from_shell = out_pipe[0];
    to_shell = in_pipe[1];
    shell_stdout = out_pipe[1];
    shell_stdin = in_pipe[0];
    for (int fd : {from_shell, to_shell, shell_stdout, shell_stdin})
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    redrawAll();
    ok = 1;
}

Term::~Term() {
    for (int fd : {from_shell, to_shell, shell_stdout, shell_stdin})
        if (fd >= 0)
            close(fd);
    if (!line.empty())
        log_line(line.data(), line.size());
    if (logfile)
        fclose(logfile);
    CloseFont(text_font);
    CloseFont(help_font);
}

void Term::command(const char *text) {
    std::string data = text;
    data.push_back('\n');
    if (to_shell >= 0) {
        const char *p = data.data();
        size_t left = data.size();
        while (left > 0) {
            ssize_t n = write(to_shell, p, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    // The command stands in the buffer right after the prompt it answers.
    output(data.data(), data.size());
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
            int chunk = waiting < BUFLEN ? waiting : BUFLEN;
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
