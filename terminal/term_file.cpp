// term_file.cpp: the terminal's own files written safely: links of the
// user's own followed to their file, and files replaced whole by the
// runtime's ReplaceFile.
#include "term_file.h"

#include "lorvex.h"

#include <errno.h>
#include <libgen.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Links followed at most from a path to its file.
const int MAX_LINKS = 8;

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
    if (ReplaceFile(file.c_str(), data.data(), data.size(), static_cast<int>(new_mode))) {
        error.clear();
        return true;
    }
    error = strerror(errno);
    return false;
}
