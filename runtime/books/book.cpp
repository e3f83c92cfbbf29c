// book.cpp: opening a book in its reader program, the list of the last
// opened books and its menu, and the report of the book a reader shows.
#include "hw.h"
#include "lx_internal.h"
#include "core/core_internal.h"
#include "books/books_internal.h"
#include "files/files_internal.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const int LASTOPEN_MAX = 10;
const int PATH_SIZE = 1024;       // paths of the list and program paths stay below this
const long LARGE_BOOK = 10000000; // bytes; larger books warn that opening takes a while
const int PEEK_SIZE = 512;

const char LASTOPEN_FILE[] = "/mnt/ext1/system/state/lastopen.txt";
const char CURRENT_FILE[] = "/tmp/.current";
// Where reader programs are looked for, the user's folder first.
const char *const PROGRAM_FOLDERS[] = {"/mnt/ext1/system/bin", "/ebrmain/bin"};

struct LastOpenState {
    char *lastopen[LASTOPEN_MAX + 1]; // most recent first, null after the last
    bool loaded;
    // The menu of the list: a header, a line per book (its title, values 1,
    // 2, ...) and the end; lastopen_path holds each line's path by value.
    MenuItem lastopen_menu[LASTOPEN_MAX + 2];
    char *lastopen_path[LASTOPEN_MAX + 1];
    LastBookCheck check; // asked before a chosen book replaces the program
};
LastOpenState last = {};

void trim_end(char *s) {
    size_t n = strlen(s);
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r' || s[n - 1] == '\n'))
        s[--n] = 0;
}

void load_lastopen(void) {
    last.loaded = true;
    FILE *f = lx_fopen(LASTOPEN_FILE, "r");
    if (!f)
        return;
    char line[PATH_SIZE];
    int n = 0;
    bool continued = false;
    while (n < LASTOPEN_MAX && lx_fgets(line, sizeof line, f)) {
        // The rest of a line too long for the buffer is no path of its own.
        bool whole = strchr(line, '\n') != nullptr;
        bool rest = continued;
        continued = !whole;
        if (rest)
            continue;
        trim_end(line);
        if (!line[0])
            break;
        last.lastopen[n++] = lx_strdup(line);
    }
    lx_fclose(f);
}

// A path the list's file can hold: one line that reads back as it is, so
// no longer than a line the reading takes whole and without the trailing
// blanks the reading removes.
bool listable(const char *path) {
    size_t n = strlen(path);
    return n > 0 && n <= (size_t)PATH_SIZE - 1 && !strpbrk(path, "\r\n") && path[n - 1] != ' ' &&
           path[n - 1] != '\t';
}

void save_lastopen(void) {
    size_t len = 0;
    for (int i = 0; last.lastopen[i]; i++)
        len += strlen(last.lastopen[i]) + 1;
    char *data = (char *)lx_malloc(len + 1);
    size_t at = 0;
    for (int i = 0; last.lastopen[i]; i++) {
        size_t n = strlen(last.lastopen[i]);
        memcpy(data + at, last.lastopen[i], n);
        data[at + n] = '\n';
        at += n + 1;
    }
    lx_buildpath(LASTOPEN_FILE);
    if (!lx_write_replacing(LASTOPEN_FILE, data, len))
        fprintf(stderr, "AddLastOpen: cannot write %s (errno=%i)\n", LASTOPEN_FILE, errno);
    lx_free(data);
}

void free_menu(void) {
    for (int i = 1; i <= LASTOPEN_MAX; i++) {
        lx_free((char *)last.lastopen_menu[i].text);
        lx_free(last.lastopen_path[i]);
    }
    memset(last.lastopen_menu, 0, sizeof last.lastopen_menu);
    memset(last.lastopen_path, 0, sizeof last.lastopen_path);
}

void lastbooks_handler(int value) {
    if (value < 1 || value > LASTOPEN_MAX || !last.lastopen_path[value])
        return;
    if (last.check && !last.check(last.lastopen_path[value]))
        return;
    ShowHourglass();
    OpenBook(last.lastopen_path[value], nullptr, 1);
    // Still here: the book could not be opened.
    HideHourglass();
    Repaint();
}

// A program named by a file type is a file in one of the bin folders: a
// name that holds a "/" or ".." could reach any program of the device.
bool program_name_ok(const char *program) {
    return program && program[0] && !strchr(program, '/') && !strstr(program, "..");
}

// Descriptors the program opened must not reach the reader: only the
// standard streams pass the exchange.
void close_on_exec_above_2(void) {
    DIR *d = opendir("/proc/self/fd");
    if (d) {
        int own = dirfd(d);
        while (struct dirent *e = readdir(d)) {
            char *end;
            long fd = strtol(e->d_name, &end, 10);
            if (*end || end == e->d_name || fd < 3 || fd == own)
                continue;
            int flags = fcntl((int)fd, F_GETFD);
            if (flags >= 0)
                fcntl((int)fd, F_SETFD, flags | FD_CLOEXEC);
        }
        closedir(d);
        return;
    }
    // Without /proc, every number the process may use.
    struct rlimit rl;
    long max = getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY
                   ? (long)rl.rlim_cur
                   : 65536;
    for (long fd = 3; fd < max && fd < 1048576; fd++) {
        int flags = fcntl((int)fd, F_GETFD);
        if (flags >= 0)
            fcntl((int)fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

// Replaces the process by folder/program with (program path, book, extra);
// returns only when that fails.
void start_reader(const char *folder, const char *program, const char *book, const char *extra) {
    char device[PATH_SIZE];
    if ((size_t)snprintf(device, sizeof device, "%s/%s", folder, program) >= sizeof device)
        return;
    lx_preload(device, 0);
    char host[PATH_SIZE * 4];
    hw_device_path(device, host, sizeof host);
    if (!host[0])
        return;
    char *argv[] = {device, (char *)book, (char *)extra, nullptr};
    fflush(nullptr); // what the program wrote must not vanish with it
    execv(host, argv);
}

} // namespace

extern "C" {

char **GetLastOpen(void) {
    if (!last.loaded)
        load_lastopen();
    return last.lastopen;
}

void AddLastOpen(const char *path) {
    if (!path || !listable(path))
        return;
    GetLastOpen();
    int found = -1;
    for (int i = 0; last.lastopen[i]; i++)
        if (utfcasecmp(last.lastopen[i], path) == 0) {
            found = i;
            break;
        }
    char *first;
    int shift;
    if (found >= 0) {
        first = last.lastopen[found];
        shift = found;
    } else {
        if (last.lastopen[LASTOPEN_MAX - 1]) {
            lx_free(last.lastopen[LASTOPEN_MAX - 1]);
            last.lastopen[LASTOPEN_MAX - 1] = nullptr;
        }
        first = lx_strdup(path);
        shift = 0;
        while (shift < LASTOPEN_MAX - 1 && last.lastopen[shift])
            shift++;
    }
    memmove(&last.lastopen[1], &last.lastopen[0], shift * sizeof(char *));
    last.lastopen[0] = first;
    save_lastopen();
}

void OpenBook(const char *path, const char *extra, int flags) {
    if (!path)
        return;
    struct stat st;
    if (lx_stat(path, &st) == 0 && st.st_size > LARGE_BOOK) {
        char *state = GetAssociatedFile(path, 0);
        struct stat sst;
        if (lx_stat(state, &sst) != 0)
            Message(ICON_WARNING, "@Warning", "@Size_too_large", 15000);
        lx_free(state);
    }
    FILE *f = lx_fopen(path, "rb");
    if (!f) {
        if (flags >= 0)
            Message(ICON_WARNING, "@Error", "@Book_deleted", 2000);
        return;
    }
    char peek[PEEK_SIZE];
    lx_fread(peek, 1, sizeof peek, f);
    lx_fclose(f);
    FileTypeEntry *type = FileType(path);
    if (!type) {
        if (flags >= 0)
            Message(ICON_WARNING, "Error", "@Unk_book_type", 2000);
        return;
    }
    if (!program_name_ok(type->program)) {
        fprintf(stderr, "OpenBook: refusing the program name '%s'\n",
                type->program ? type->program : "");
        if (flags >= 0)
            Message(ICON_WARNING, "@Error", "@Cant_start", 2000);
        return;
    }
    if (flags > 0 && type->type == 1)
        AddLastOpen(path);
    lx_unlink(CURRENT_FILE);

    // The application's exit may free what path points to: keep copies.
    char book[PATH_SIZE], program[PATH_SIZE];
    char *extra_copy = extra ? lx_strdup(extra) : nullptr;
    if (!lx_link_target(path, book, sizeof book))
        snprintf(book, sizeof book, "%s", path);
    snprintf(program, sizeof program, "%s", type->program);

    lxstate.core.no_exit_hourglass = 1;
    lx_exit_handler();
    close_on_exec_above_2();
    // The reader finds the book in the same device root as this program.
    setenv("LORVEX_DEVICE_ROOT", hw_get_device_root(), 1);
    for (size_t i = 0; i < sizeof PROGRAM_FOLDERS / sizeof PROGRAM_FOLDERS[0]; i++) {
        // In safe mode only the device's own programs start.
        if (i == 0 && hw_safemode())
            continue;
        start_reader(PROGRAM_FOLDERS[i], program, book, extra_copy);
    }
    if (flags >= 0)
        Message(ICON_WARNING, "@Error", "@Cant_start", 2000);
    lx_free(extra_copy);
    exit(1);
}

void BookReady(const char *path) {
    if (!path)
        return;
    fprintf(stderr, "BookReady(%s)\n", path);
    FILE *f = lx_fopen(CURRENT_FILE, "w");
    if (!f) {
        fprintf(stderr, "cannot open '%s' (errno=%i)\n", CURRENT_FILE, errno);
        return;
    }
    lx_fwrite(path, 1, strlen(path), f);
    lx_fclose(f);
}

void SetLastBookCheck(LastBookCheck check) { last.check = check; }

void OpenLastBooks(void) {
    free_menu();
    char **list = GetLastOpen();
    MenuItem *menu = last.lastopen_menu;
    menu[0] = MenuItem{ITEM_HEADER, 0, "@Last_open", nullptr};
    int n = 0;
    for (int i = 0; list[i]; i++) {
        struct stat st;
        // Books deleted since they were read are left out.
        if (!list[i][0] || lx_stat(list[i], &st) != 0)
            continue;
        BookDetails *bd = GetBookInfo(list[i]);
        n++;
        menu[n] = MenuItem{ITEM_ACTIVE, (short)n, lx_strdup(bd->title ? bd->title : list[i]),
                           nullptr};
        last.lastopen_path[n] = lx_strdup(list[i]);
    }
    if (n == 0)
        return;
    OpenMenu(menu, 1, -1, -1, lastbooks_handler);
}

void lx_lastopen_reset(void) {
    free_menu();
    for (int i = 0; i < LASTOPEN_MAX; i++)
        lx_free(last.lastopen[i]);
    last = LastOpenState{};
}

} // extern "C"
