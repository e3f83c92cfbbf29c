// term_pty.h: the shell's channel in screen mode: a pseudo-terminal whose
// slave side is the shell's controlling terminal, with its window size, the
// bytes typed to it and the bytes it prints.
#ifndef VANTREL_TERM_PTY_H
#define VANTREL_TERM_PTY_H

#include <stddef.h>
#include <sys/types.h>

#include <string>

// The terminal type the shell is told: the sequences its terminfo entry
// names are the ones the emulation interprets.
extern const char *const PTY_TERM_TYPE;

class PtyChannel {
public:
    PtyChannel() = default;
    ~PtyChannel();
    PtyChannel(const PtyChannel &) = delete;
    PtyChannel &operator=(const PtyChannel &) = delete;

    // Starts shell -i in a session of its own on a new pseudo-terminal of
    // rows x cols. keep_fd stays open in the child until its exec (the log,
    // which closes itself there). The child's pid is stored in *pid before
    // SIGCHLD can report it. False with a reason in error.
    bool start(const std::string &shell, int rows, int cols, int keep_fd, pid_t *pid,
               std::string &error);
    int fd() const { return master_; }
    pid_t pid() const { return pid_; }

    // Tells the terminal's new size; the kernel sends SIGWINCH to the
    // foreground job when it differs from the last one.
    void resize(int rows, int cols);
    int rows() const { return rows_; }
    int cols() const { return cols_; }

    // Queues bytes for the shell and writes what the pty takes now; false
    // when the queue is full (the bytes are refused whole) or the channel
    // is closed.
    bool send(const char *bytes, size_t n);
    // Writes what waits, as far as the pty takes it; true when all is out.
    bool flush();
    size_t unsent() const { return pending_.size(); }
    // Reads what is there without waiting: bytes read, 0 at the end, -1 when
    // nothing waits now.
    ssize_t read(char *buffer, size_t size);

    // True when the shell itself is the terminal's foreground job, i.e. it
    // waits at its prompt rather than running a program.
    bool shell_in_foreground() const;
    // Hangs up the shell's session and closes the master side.
    void close();

    // Bytes the queue of unsent input may hold.
    static const size_t MAX_PENDING = 1 << 20;

private:
    void set_size(int rows, int cols);

    int master_ = -1;
    pid_t pid_ = -1;
    int rows_ = 0, cols_ = 0;
    std::string pending_;
};

#endif
