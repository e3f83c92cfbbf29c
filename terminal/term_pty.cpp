// term_pty.cpp: the pseudo-terminal channel: the shell started on the slave
// side as its controlling terminal, the window size, and non-blocking reads
// and writes on the master side.
#include "term_pty.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// libvterm follows xterm: with this entry ncurses and readline send only
// sequences it knows, and colours in 256 steps.
const char *const PTY_TERM_TYPE = "xterm-256color";

namespace {

// Closes every descriptor from 3 up except keep.
void close_others(int keep) {
    int limit = getdtablesize();
    if (keep >= 3) {
        if (close_range(3, static_cast<unsigned>(keep - 1), 0) != 0)
            for (int fd = 3; fd < keep; fd++)
                ::close(fd);
        if (close_range(static_cast<unsigned>(keep + 1), ~0u, 0) != 0)
            for (int fd = keep + 1; fd < limit; fd++)
                ::close(fd);
    } else if (close_range(3, ~0u, 0) != 0) {
        for (int fd = 3; fd < limit; fd++)
            ::close(fd);
    }
}

// What the child writes when it cannot become the shell: to the log if it
// has one (the terminal shows no output of a child that never started).
[[noreturn]] void child_fails(int log_fd, const char *what) {
    char text[256];
    int n = snprintf(text, sizeof text, "---ERROR: %s: %s\n", what, strerror(errno));
    if (log_fd >= 0 && n > 0 && write(log_fd, text, static_cast<size_t>(n)) < 0) {
        // nothing more can be done
    }
    _exit(1);
}

} // namespace

PtyChannel::~PtyChannel() { close(); }

bool PtyChannel::start(const std::string &shell, int rows, int cols, int keep_fd, pid_t *pid,
                       std::string &error) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error = std::string("no pseudo-terminal: ") + strerror(errno);
        close();
        return false;
    }
    char slave_name[128];
    if (ptsname_r(master_, slave_name, sizeof slave_name) != 0) {
        error = std::string("no pseudo-terminal name: ") + strerror(errno);
        close();
        return false;
    }
    set_size(rows, cols);

    fflush(nullptr);
    // A shell that ends at once must find its pid stored when its SIGCHLD is
    // handled, so the signal waits until the pid is.
    sigset_t child_signal, old_mask;
    sigemptyset(&child_signal);
    sigaddset(&child_signal, SIGCHLD);
    sigprocmask(SIG_BLOCK, &child_signal, &old_mask);
    pid_t child = fork();
    if (child != 0) {
        pid_ = child;
        if (pid)
            *pid = child;
        sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    }
    if (child < 0) {
        error = std::string("can't fork: ") + strerror(errno);
        close();
        return false;
    }
    if (child == 0) {
        // The child leaves with _exit: the parent's exit handlers, stream
        // buffers and destructors are not its to run. It starts with the
        // signals as a fresh program has them.
        for (int sig = 1; sig < NSIG; sig++)
            signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (setsid() < 0)
            child_fails(keep_fd, "setsid");
        // Opened by a session leader without a terminal, the slave becomes
        // the session's controlling terminal.
        int slave = open(slave_name, O_RDWR);
        if (slave < 0)
            child_fails(keep_fd, "can't open the pseudo-terminal");
        ioctl(slave, TIOCSCTTY, 0);
        termios t;
        if (tcgetattr(slave, &t) == 0) {
            t.c_iflag |= IUTF8; // a backspace at the line discipline takes a whole character
            tcsetattr(slave, TCSANOW, &t);
        }
        for (int fd = 0; fd < 3; fd++)
            if (dup2(slave, fd) < 0)
                child_fails(keep_fd, "dup2");
        if (slave > 2)
            ::close(slave);
        // Drop set-id rights; a shell that kept them would be a hole.
        if (setgid(getgid()) != 0 || setuid(getuid()) != 0)
            child_fails(keep_fd, "can't drop privileges");
        close_others(keep_fd);
        setenv("TERM", PTY_TERM_TYPE, 1);
        // The size comes from the terminal itself, not from what a parent set.
        unsetenv("LINES");
        unsetenv("COLUMNS");
        execlp(shell.c_str(), shell.c_str(), "-i", static_cast<char *>(nullptr));
        child_fails(keep_fd, ("Couldn't execute " + shell).c_str());
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

void PtyChannel::resize(int rows, int cols) {
    if (master_ < 0 || rows < 1 || cols < 1 || (rows == rows_ && cols == cols_))
        return;
    set_size(rows, cols);
}

// The kernel tells the pty's foreground job of the change with SIGWINCH.
void PtyChannel::set_size(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);
}

bool PtyChannel::send(const char *bytes, size_t n) {
    if (master_ < 0 || pending_.size() + n > MAX_PENDING)
        return false;
    pending_.append(bytes, n);
    flush();
    return true;
}

bool PtyChannel::flush() {
    while (master_ >= 0 && !pending_.empty()) {
        ssize_t n = write(master_, pending_.data(), pending_.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return false;
        if (n < 0) {
            // The slave side has gone: nothing will read the rest.
            pending_.clear();
            return true;
        }
        pending_.erase(0, static_cast<size_t>(n));
    }
    return pending_.empty();
}

ssize_t PtyChannel::read(char *buffer, size_t size) {
    if (master_ < 0)
        return 0;
    for (;;) {
        ssize_t n = ::read(master_, buffer, size);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        // EIO: every slave descriptor is closed, the shell and its jobs are gone.
        return errno == EAGAIN ? -1 : 0;
    }
}

bool PtyChannel::shell_in_foreground() const {
    return master_ >= 0 && pid_ > 0 && tcgetpgrp(master_) == pid_;
}

void PtyChannel::close() {
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
    pending_.clear();
}
