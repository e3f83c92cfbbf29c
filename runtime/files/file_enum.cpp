// file_enum.cpp: file names by their suffix, listing files by extension
// across several folders, and walking a directory tree with a callback.
#include "lx_internal.h"
#include "files/files_internal.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

// Builds sorted lists of file names without their suffix, and walks folder trees. For a list, up
// to three folders are gathered into one fixed array, which is sorted, freed of duplicates and
// copied to a null-terminated heap array. The walk is separate: it calls itself for each
// subfolder, and the callback's results decide how far it goes.
const int ENUM_MAX_NAMES = 255; // names collected over all folders together
const size_t WALK_PATH_MAX = 1024;

void free_list(char **list) {
    if (!list)
        return;
    for (char **p = list; *p; p++)
        lx_free(*p);
    lx_free(list);
}

// Adds the names of one folder that end in ext to names[0..*n).
void collect(const char *dir, const char *ext, size_t ext_len, char **names, int *n) {
    if (!dir)
        return;
    DIR *d = lx_opendir(dir);
    if (!d)
        return;
    struct dirent *entry;
    while (*n < ENUM_MAX_NAMES && (entry = lx_readdir(d)) != nullptr) {
        size_t len = strlen(entry->d_name);
        if (!lx_has_suffix(entry->d_name, ext))
            continue;
        char *name = static_cast<char *>(lx_malloc(len - ext_len + 1));
        memcpy(name, entry->d_name, len - ext_len);
        name[len - ext_len] = 0;
        names[(*n)++] = name;
    }
    lx_closedir(d);
}

} // namespace

bool lx_has_suffix(const char *name, const char *suffix) {
    if (!name || !suffix)
        return false;
    size_t n = strlen(name), m = strlen(suffix);
    // The name must be longer than the suffix, so a file called just ".ttf" does not match and no
    // stripped name is empty.
    return n > m && strcasecmp(name + n - m, suffix) == 0;
}

// qsort passes pointers to the array's elements, hence the extra dereference. Ignoring case here
// puts names that the duplicate pass treats as equal next to each other.
extern "C" int cmp_files(const void *a, const void *b) {
    return strcasecmp(*static_cast<char *const *>(a), *static_cast<char *const *>(b));
}

// *list must be null or an earlier result, since it is freed with its names. The returned array is
// the same one stored in *list, so it is freed once.
extern "C" char **lx_enum_files(char ***list, const char *dir1, const char *dir2, const char *dir3,
                                const char *ext) {
    if (list) {
        free_list(*list);
        *list = nullptr;
    }
    if (!ext)
        ext = "";
    size_t ext_len = strlen(ext);
    char *names[ENUM_MAX_NAMES + 1];
    int n = 0;
    collect(dir1, ext, ext_len, names, &n);
    collect(dir2, ext, ext_len, names, &n);
    collect(dir3, ext, ext_len, names, &n);
    if (n >= 2)
        qsort(names, static_cast<size_t>(n), sizeof(char *), cmp_files);
    // Of a run of names equal but for letter case only the last stays.
    int kept = 0;
    for (int i = 0; i < n; i++) {
        if (kept > 0 && strcasecmp(names[kept - 1], names[i]) == 0) {
            lx_free(names[kept - 1]);
            names[kept - 1] = names[i];
        } else {
            names[kept++] = names[i];
        }
    }
    char **result = static_cast<char **>(lx_malloc(sizeof(char *) * static_cast<size_t>(kept + 1)));
    memcpy(result, names, sizeof(char *) * static_cast<size_t>(kept));
    result[kept] = nullptr;
    if (list)
        *list = result;
    return result;
}

// Returns the highest callback result, at least 0 for a folder. A result above 1 ends the walk at
// every level, while 1 is only remembered. self concerns the starting path alone, as subfolders
// are passed 1.
extern "C" int recurse_action(const char *path, RecurseProc proc, void *data, int before,
                              int self) {
    struct stat st;
    if (!path || !proc || lx_stat(path, &st) != 0)
        return 0;
    if (!S_ISDIR(st.st_mode))
        return self ? proc(path, 0, data) : 0;
    size_t prefix_len = strlen(path) + 1;
    DIR *d = lx_opendir(path);
    if (!d)
        return 0;
    int r = 0;
    if (self && before) {
        int v = proc(path, 1, data);
        if (v == RECURSE_SKIP) {
            lx_closedir(d);
            return 0;
        }
        if (v >= 0)
            r = v;
    }
    char full[WALK_PATH_MAX + 1];
    struct dirent *entry;
    while (r <= 1 && (entry = lx_readdir(d)) != nullptr) {
        const char *name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;
        // prefix_len counts the slash, so path and name together fill at most 1024 characters and
        // the terminator still fits; longer entries are passed over.
        if (prefix_len + strlen(name) > WALK_PATH_MAX)
            continue;
        snprintf(full, sizeof full, "%s/%s", path, name);
        struct stat est;
        if (lx_stat(full, &est) != 0)
            continue;
        int v = S_ISDIR(est.st_mode) ? recurse_action(full, proc, data, before, 1)
                                     : proc(full, 0, data);
        if (v >= r)
            r = v;
    }
    lx_closedir(d);
    // This call comes after the folder's entries, even when one of them ended the walk.
    if (self && !before) {
        int v = proc(path, 1, data);
        if (v >= r)
            r = v;
    }
    return r;
}
