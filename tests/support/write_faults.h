// write_faults.h: real write failures for the code under test, made with the
// process's resource limits: a disk that fills up, and no file that can be
// opened.
#ifndef LX_WRITE_FAULTS_H
#define LX_WRITE_FAULTS_H

#include <signal.h>
#include <sys/resource.h>

namespace lxtest {

// While it lives, no regular file grows past bytes: a write beyond fails
// with EFBIG, as on a full disk (the signal that would end the process is
// ignored). Files opened before keep the same limit, so capture output into
// pipes, not files, meanwhile.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes = 0);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit saved_{};
    struct sigaction saved_action_ {};
};

// While it lives, no new file descriptor can be had: every open, mkstemp
// or pipe fails with EMFILE.
class NoNewFiles {
public:
    NoNewFiles();
    ~NoNewFiles();
    NoNewFiles(const NoNewFiles &) = delete;
    NoNewFiles &operator=(const NoNewFiles &) = delete;

private:
    rlimit saved_{};
};

} // namespace lxtest

#endif
