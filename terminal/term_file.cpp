// term_file.cpp: the terminal's own files written safely: links of the
// user's own followed to their file, and files replaced whole through a
// temporary file and a rename.
#include "term_file.h"

#include <errno.h>
#include <fcntl.h>
#include <libgen.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Links followed at most from a path to its file.
const int MAX_LINKS = 8;

// Makes the rename itself reach the disk.
void sync_folder(const std::string &path) {
    std::string copy = path;
    int fd = open(dirname(&copy[0]), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

bool write_all(int fd, const std::string &data) {
    const char *p = data.data();
    size_t left = data.size();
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

} // namespace

bool own_link_target(const std::string &path, std::string &file, std::string &error) {
    std::string p = path;
    for (int links = 0;; links++) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            file = p;
            return true;
        }
        // A link someone else put in the folder could lead the write over
        // any file of the user's: only the user's own links are followed.
        if (st.st_uid != geteuid()) {
            error = "\"" + p + "\" is a symbolic link of another user";
            return false;
        }
        if (links == MAX_LINKS) {
            error = strerror(ELOOP);
            return false;
        }
        std::string to(PATH_MAX, '\0');
        ssize_t n = readlink(p.c_str(), &to[0], to.size());
        if (n <= 0 || static_cast<size_t>(n) >= to.size()) {
            error = strerror(n < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        to.resize(static_cast<size_t>(n));
        if (to[0] != '/') {
            std::string folder = p;
            to = std::string(dirname(&folder[0])) + "/" + to;
        }
        p = to;
    }
}

bool replace_file(const std::string &file, const std::string &data, mode_t new_mode,
                  std::string &error) {
    // A name no one can have made ready beforehand, even in a shared folder.
    std::string tmp = file + ".XXXXXX";
    int fd = mkostemp(&tmp[0], O_CLOEXEC);
    if (fd < 0) {
        error = strerror(errno);
        return false;
    }
    struct stat st;
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        fchmod(fd, st.st_mode & 07777);
    else
        fchmod(fd, new_mode);
    bool ok = write_all(fd, data) && fsync(fd) == 0;
    int why = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        why = errno;
    }
    if (ok && rename(tmp.c_str(), file.c_str()) == 0) {
        sync_folder(file);
        error.clear();
        return true;
    }
    if (ok)
        why = errno;
    error = strerror(why ? why : EIO);
    unlink(tmp.c_str());
    return false;
}
