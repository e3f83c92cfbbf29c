// write_faults.cpp: the resource-limit guards.
#include "write_faults.h"

#include <unistd.h>

namespace lxtest {

FullDisk::FullDisk(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &saved_action_);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FullDisk::~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    sigaction(SIGXFSZ, &saved_action_, nullptr);
}

NoNewFiles::NoNewFiles() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    // The lowest free descriptor is the one the next open would get: a soft
    // limit there leaves none.
    int lowest = dup(0);
    if (lowest >= 0)
        close(lowest);
    rlimit limit = saved_;
    limit.rlim_cur = lowest >= 0 ? static_cast<rlim_t>(lowest) : 0;
    setrlimit(RLIMIT_NOFILE, &limit);
}

NoNewFiles::~NoNewFiles() { setrlimit(RLIMIT_NOFILE, &saved_); }

} // namespace lxtest
