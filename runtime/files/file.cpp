// file.cpp: wrappers of the standard file and directory calls that wait for
// the reader's storage, retry I/O errors after a wake-up and recover from a
// read-only file system; device paths are mapped into the device root here.
#include "hw.h"
#include "lx_internal.h"
#include "files/files_internal.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

namespace {

const int64_t WAKE_SETTLE_MS = 2000; // storage may fail this long after a wake-up
const int RETRY_PAUSE_US = 100000;   // between storage polls and I/O retries
const int REMOUNT_PAUSE_US = 1000000;
const time_t MESSAGE_INTERVAL_S = 15; // the read-only message at most this often
const int PRELOAD_PIECE = 512;
const int NEW_FILE_MODE = 0644; // of a file lx_write_replacing makes afresh

// Device path prefixes on the storage and how many characters of each count.
struct StoragePrefix {
    const char *prefix;
    size_t length;
};
// clang-format off
const StoragePrefix STORAGE_PREFIXES[] = {
    {"/mnt/ext1", 9},
    {"/mnt/ext2", 9},
    {"/tmp/photo", 10},
};
// clang-format on

struct FilesState {
    time_t lastmsg;  // when the read-only message was last shown; 0 never
    LxOpenProc open; // the host's fopen, or a test's stand-in
};
FilesState files = {0, nullptr};

// A device path as a host path; false (ENAMETOOLONG) when it does not fit,
// so that a cut-off path never names some other file.
struct HostPath {
    char text[PATH_MAX];
};

bool map_path(const char *path, HostPath *out) {
    if (!path) {
        errno = EINVAL;
        return false;
    }
    out->text[0] = 0;
    hw_device_path(path, out->text, sizeof out->text);
    // The device layer gives "" for a path too long to map.
    if ((path[0] && !out->text[0]) || strlen(out->text) >= sizeof out->text - 1) {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

FILE *host_open(const char *host, const char *mode) {
    return files.open ? files.open(host, mode) : fopen(host, mode);
}

// Runs one standard read or write until it delivers, the file is plainly at
// its end, or an error comes too long after the last wake-up to be the
// storage settling.
template <typename Call> auto with_retry(FILE *f, Call call) -> decltype(call()) {
    for (;;) {
        clearerr(f);
        auto r = call();
        if (r)
            return r;
        if (!ferror(f) || time_elapsed())
            return r;
        hw_pause_us(RETRY_PAUSE_US);
    }
}

} // namespace

extern "C" void lx_files_reset(void) { files = FilesState{0, nullptr}; }

extern "C" void lx_files_set_open_proc(LxOpenProc proc) { files.open = proc; }

extern "C" int time_elapsed(void) {
    return hw_timeinms() - lxstate.core.last_wake >= WAKE_SETTLE_MS ? 1 : 0;
}

extern "C" int lx_storage_path(const char *path) {
    if (!path)
        return 0;
    for (const StoragePrefix &p : STORAGE_PREFIXES)
        if (strncasecmp(path, p.prefix, p.length) == 0)
            return 1;
    return 0;
}

extern "C" void safe_wait(const char *path) {
    if (!lx_storage_path(path))
        return;
    while (!time_elapsed() && !hw_usbready())
        hw_pause_us(RETRY_PAUSE_US);
}

extern "C" void lx_buildpath(const char *path) {
    if (!path)
        return;
    safe_wait(path);
    // Map once and create the host folders: the parents of a device tree
    // ("/mnt", "/ebrmain") then lie inside the device root, never on the host.
    HostPath host;
    if (!map_path(path, &host))
        return;
    // The mapping drops a trailing "/", which asks for the last folder too.
    size_t len = strlen(path);
    if (len > 1 && path[len - 1] == '/' && strlen(host.text) + 1 < sizeof host.text)
        strcat(host.text, "/");
    // Only folders inside the root are made: a root that is missing (a moved
    // prefix's old place) is not made again around them.
    char *copy = lx_strdup(host.text);
    char *from = copy + 1;
    const char *root = hw_get_device_root();
    size_t root_len = strlen(root);
    if (root_len > 0 && strncmp(copy, root, root_len) == 0 && copy[root_len] == '/') {
        struct stat st;
        if (stat(root, &st) != 0 || !S_ISDIR(st.st_mode)) {
            lx_free(copy);
            return;
        }
        from = copy + root_len + 1;
    }
    for (char *p = from; *p; p++) {
        if (*p != '/')
            continue;
        *p = 0;
        mkdir(copy, 0777);
        *p = '/';
    }
    lx_free(copy);
}

extern "C" int lx_mkdir(const char *path, mode_t mode) {
    safe_wait(path);
    HostPath host;
    return map_path(path, &host) ? mkdir(host.text, mode) : -1;
}

extern "C" int lx_stat(const char *path, struct stat *st) {
    safe_wait(path);
    HostPath host;
    if (!st) {
        errno = EINVAL;
        return -1;
    }
    return map_path(path, &host) ? stat(host.text, st) : -1;
}

extern "C" FILE *lx_fopen(const char *path, const char *mode) {
    if (!mode) {
        errno = EINVAL;
        return nullptr;
    }
    safe_wait(path);
    HostPath host;
    if (!map_path(path, &host))
        return nullptr;
    // Files read from the storage are the user's: a named pipe or a device
    // under a book's or a picture's name would block the open (or the read)
    // for ever, and a folder reads as nothing. Only regular files are read.
    struct stat st;
    if (mode[0] == 'r' && !strchr(mode, '+') && stat(host.text, &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        return nullptr;
    }
    FILE *f = host_open(host.text, mode);
    if (f || errno != EROFS)
        return f;
    if (hw_gettime() - files.lastmsg > MESSAGE_INTERVAL_S) {
        Message(ICON_ERROR, "@Error", "@FS_need_check", 5000);
        files.lastmsg = hw_gettime();
    }
    hw_remountfs();
    hw_pause_us(REMOUNT_PAUSE_US);
    return host_open(host.text, mode);
}

extern "C" size_t lx_fread(void *buf, size_t size, size_t count, FILE *f) {
    if (!buf || !f)
        return 0;
    return with_retry(f, [&] { return fread(buf, size, count, f); });
}

extern "C" size_t lx_fwrite(const void *data, size_t size, size_t count, FILE *f) {
    if (!data || !f)
        return 0;
    return with_retry(f, [&] { return fwrite(data, size, count, f); });
}

extern "C" int lx_fgetc(FILE *f) {
    if (!f)
        return -1;
    for (;;) {
        clearerr(f);
        int c = fgetc(f);
        if (c != EOF || !ferror(f) || time_elapsed())
            return c;
        hw_pause_us(RETRY_PAUSE_US);
    }
}

extern "C" char *lx_fgets(char *buf, int size, FILE *f) {
    if (!buf || !f)
        return nullptr;
    return with_retry(f, [&] { return fgets(buf, size, f); });
}

// The plain calls guard only against a missing file, which the standard
// calls would dereference.
extern "C" int lx_fseek(FILE *f, long offset, int origin) {
    return f ? fseek(f, offset, origin) : -1;
}

extern "C" long lx_ftell(FILE *f) { return f ? ftell(f) : -1; }

extern "C" int lx_fclose(FILE *f) { return f ? fclose(f) : EOF; }

extern "C" void lx_sync(void) {}

extern "C" int lx_unlink(const char *path) {
    safe_wait(path);
    HostPath host;
    return map_path(path, &host) ? unlink(host.text) : -1;
}

extern "C" int lx_rmdir(const char *path) {
    safe_wait(path);
    HostPath host;
    return map_path(path, &host) ? rmdir(host.text) : -1;
}

extern "C" int lx_truncate(const char *path, int length) {
    safe_wait(path);
    HostPath host;
    return map_path(path, &host) ? truncate(host.text, static_cast<off_t>(length)) : -1;
}

extern "C" DIR *lx_opendir(const char *path) {
    safe_wait(path);
    HostPath host;
    return map_path(path, &host) ? opendir(host.text) : nullptr;
}

extern "C" struct dirent *lx_readdir(DIR *dir) { return dir ? readdir(dir) : nullptr; }

extern "C" int lx_closedir(DIR *dir) { return dir ? closedir(dir) : -1; }

extern "C" int lx_rename(const char *oldpath, const char *newpath) {
    safe_wait(oldpath);
    HostPath from, to;
    if (!map_path(oldpath, &from) || !map_path(newpath, &to))
        return -1;
    return rename(from.text, to.text);
}

extern "C" int lx_write_replacing(const char *path, const char *data, size_t len) {
    safe_wait(path);
    HostPath host;
    return map_path(path, &host) && ReplaceFile(host.text, data, len, NEW_FILE_MODE);
}

extern "C" void lx_preload(const char *path, int limit) {
    FILE *f = lx_fopen(path, "r");
    if (!f)
        return;
    long left = limit == 0 ? INT_MAX : limit;
    char scratch[PRELOAD_PIECE];
    while (left > 0) {
        size_t piece = left < PRELOAD_PIECE ? static_cast<size_t>(left) : PRELOAD_PIECE;
        size_t got = lx_fread(scratch, 1, piece, f);
        if (got == 0)
            break;
        left -= static_cast<long>(got);
    }
    lx_fclose(f);
}
