// file_replace.cpp: a file replaced whole and safely: written to a temporary
// file beside it, synced, renamed over it, and the rename synced too.
#include "lorvex.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

bool write_all(int fd, const char *p, size_t left) {
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself reach the disk: it is a change of the folder.
void sync_folder(const std::string &file) {
    size_t slash = file.rfind('/');
    std::string folder = slash == std::string::npos ? "."
                         : slash == 0               ? "/"
                                                    : file.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

} // namespace

extern "C" int ReplaceFile(const char *path, const void *data, size_t len, int new_mode) {
    if (!path || !path[0] || (len > 0 && !data)) {
        errno = EINVAL;
        return 0;
    }
    std::string file = path;
    // A name no one can have made ready beforehand, even in a shared folder:
    // a fixed name could be a link someone put there to lead the write away.
    std::string tmp = file + ".XXXXXX";
    int fd = mkostemp(&tmp[0], O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat st;
    if (stat(path, &st) == 0 && S_ISREG(st.st_mode))
        fchmod(fd, st.st_mode & 07777);
    else
        fchmod(fd, static_cast<mode_t>(new_mode & 07777));
    bool ok = write_all(fd, static_cast<const char *>(data), len) && fsync(fd) == 0;
    int why = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        why = errno;
    }
    if (ok && rename(tmp.c_str(), path) == 0) {
        sync_folder(file);
        return 1;
    }
    if (ok)
        why = errno;
    unlink(tmp.c_str());
    errno = why ? why : EIO;
    return 0;
}
