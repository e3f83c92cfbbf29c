// book_types.cpp: the file types of "extensions.cfg", the type of a path
// (through link files), the per-book state files and the read marker, and
// the cache of type icons.
#include "book_types.h"
#include "books/books_internal.h"
#include "graphics/graphics_internal.h"
#include "files/files_internal.h"
#include "hw.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

const int MAX_TYPES = 256;  // entries of the table, the built-in ones included
const int LINE_SIZE = 128;  // a file-type line holds at most 127 characters
const int LINK_SIZE = 1024; // a link file's content must stay below this
const int ICON_BUCKETS = 17;

const char DEVICE_TYPES[] = "/ebrmain/config/extensions.cfg";
const char USER_TYPES[] = "/mnt/ext1/system/config/extensions.cfg";
const char STATE_ROOT[] = "/mnt/ext1/system";

// The two entries every table starts with; files and extensions follow.
struct BuiltinType {
    const char *name;
    const char *icon;
};
// clang-format off
const BuiltinType BUILTIN_TYPES[] = {
    {"@Folder", "ICON_FOLDER"}, // entry 0: folders and "ANY:" paths
    {"@Album", "ICON_PHOTO"},   // entry 1: folders under "/tmp/photo"
};
// clang-format on
const int FOLDER_TYPE = 255;

// Used when the device has no "extensions.cfg" at all.
const char FALLBACK_LINE[] = "txt:Text file:1:fbreader.app:ICON_TXT";

struct FileTypesState {
    FileTypeEntry *filetypes; // numext entries and a closing all-empty one
    int numext;
    HashTable *iconhash; // icon name -> Bitmap (a theme copy or icon_file)
    Bitmap *icon_file;   // "ICON_FILE" of the theme, or def_fileicon
};
FileTypesState types = {nullptr, 0, nullptr, nullptr};

// The icon of a name, looked up once: the theme's picture, else the
// built-in one of the name; other names share icon_file.
Bitmap *fileicon(const char *name) {
    if (!types.icon_file)
        types.icon_file = GetResource("ICON_FILE", def_fileicon);
    if (!types.iconhash)
        types.iconhash = vhash_new(ICON_BUCKETS, nullptr, nullptr);
    if (!name || !*name)
        return types.icon_file;
    Bitmap *icon = (Bitmap *)vhash_find(types.iconhash, name);
    if (icon)
        return icon;
    icon = GetResource(name, nullptr);
    if (!icon)
        icon = lx_builtin_icon(name);
    if (!icon)
        icon = types.icon_file;
    vhash_add(types.iconhash, name, icon);
    return icon;
}

int free_icon(const char *key, void *value, void *data) {
    (void)key;
    (void)data;
    if (value != types.icon_file)
        free(value);
    return 0;
}

void free_entries(FileTypeEntry *table) {
    if (!table)
        return;
    for (FileTypeEntry *e = table; e->extension; e++) {
        lx_free(e->extension);
        lx_free(e->name);
        lx_free(e->program);
    }
    lx_free(table);
}

void set_entry(FileTypeEntry *e, const char *ext, const char *name, int type, const char *program,
               const char *icon) {
    e->extension = lx_strdup(ext);
    e->name = lx_strdup(name);
    e->type = type;
    e->program = lx_strdup(program);
    e->icon = fileicon(icon);
}

// One line "extension:name:type:program:icon"; 0 for a line with fewer
// than four ":".
int add_line(char *line) {
    char *field[5];
    field[0] = line;
    for (int i = 1; i < 5; i++) {
        char *colon = strchr(field[i - 1], ':');
        if (!colon)
            return 0;
        *colon = 0;
        field[i] = colon + 1;
    }
    char *end = field[4] + strlen(field[4]);
    while (end > field[4] &&
           (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n'))
        *--end = 0;
    // A decimal type code; out of the int range it is held at the range's end.
    long type = strtol(field[2], nullptr, 10);
    type = type < INT_MIN ? INT_MIN : type > INT_MAX ? INT_MAX : type;
    set_entry(&types.filetypes[types.numext++], field[0], field[1], (int)type, field[3], field[4]);
    return 1;
}

// Adds the lines of one file; 0 when it cannot be opened. A line longer than
// the line buffer is taken cut, and the rest of it is not read as a line of
// its own.
int read_types(const char *path) {
    FILE *f = lx_fopen(path, "r");
    if (!f)
        return 0;
    char line[LINE_SIZE];
    bool continued = false;
    while (types.numext < MAX_TYPES && lx_fgets(line, sizeof line, f)) {
        bool whole = strchr(line, '\n') != nullptr;
        if (!continued)
            add_line(line);
        continued = !whole;
    }
    lx_fclose(f);
    return 1;
}

bool is_link_name(const char *path) { return lx_has_suffix(path, ".flk"); }

// The rest of a path after a leading "/mnt/ext1" or "/mnt/ext2".
const char *storage_relative(const char *path) {
    if (strncasecmp(path, "/mnt/ext1", 9) == 0 || strncasecmp(path, "/mnt/ext2", 9) == 0)
        return path + 9;
    return path;
}

void touch(const char *path) {
    FILE *f = lx_fopen(path, "w");
    if (f)
        lx_fclose(f);
}

} // namespace

extern "C" {

int lx_link_target(const char *path, char *out, size_t size) {
    if (!path || !out || size == 0 || !is_link_name(path))
        return 0;
    FILE *f = lx_fopen(path, "rb");
    if (!f)
        return 0;
    char buf[LINK_SIZE];
    size_t got = lx_fread(buf, 1, sizeof buf, f);
    lx_fclose(f);
    // A content that fills the buffer may be cut: it names no file for sure.
    if (got == 0 || got >= sizeof buf)
        return 0;
    buf[got] = 0;
    size_t n = strlen(buf);
    while (n > 0 && (buf[n - 1] == ' ' || buf[n - 1] == '\r' || buf[n - 1] == '\n'))
        buf[--n] = 0;
    if (n == 0 || n >= size)
        return 0;
    memcpy(out, buf, n + 1);
    return 1;
}

FileTypeEntry *GetSupportedFileTypes(void) {
    fileicon(nullptr);
    free_entries(types.filetypes);
    types.filetypes = (FileTypeEntry *)lx_malloc((MAX_TYPES + 1) * sizeof(FileTypeEntry));
    memset(types.filetypes, 0, (MAX_TYPES + 1) * sizeof(FileTypeEntry));
    types.numext = 0;
    for (const BuiltinType &b : BUILTIN_TYPES)
        set_entry(&types.filetypes[types.numext++], "", b.name, FOLDER_TYPE, "", b.icon);
    if (!read_types(DEVICE_TYPES)) {
        char line[sizeof FALLBACK_LINE];
        memcpy(line, FALLBACK_LINE, sizeof line);
        add_line(line);
    }
    if (!hw_safemode())
        read_types(USER_TYPES);
    types.filetypes = (FileTypeEntry *)lx_realloc(types.filetypes,
                                                  (types.numext + 1) * sizeof(FileTypeEntry));
    return types.filetypes;
}

FileTypeEntry *FileType(const char *path) {
    if (!types.filetypes)
        GetSupportedFileTypes();
    if (!path)
        return nullptr;
    if (strncmp(path, "ANY:", 4) == 0)
        return &types.filetypes[0];
    struct stat st;
    if (lx_stat(path, &st) != 0)
        return nullptr;
    char target[LINK_SIZE];
    if (lx_link_target(path, target, sizeof target)) {
        if (strncmp(target, "ANY:", 4) == 0)
            return &types.filetypes[0];
        if (lx_stat(target, &st) != 0)
            return nullptr;
        path = target;
    }
    if (S_ISDIR(st.st_mode))
        return &types.filetypes[strncasecmp(path, "/tmp/photo", 10) == 0 ? 1 : 0];
    // An archive has the type of the first file in it.
    const char *inner = arc_filename(path);
    const char *name = inner ? inner : path;
    size_t n = strlen(name);
    for (int i = 2; i < types.numext; i++) {
        FileTypeEntry *e = &types.filetypes[i];
        if (lx_has_suffix(name, e->extension) && name[n - strlen(e->extension) - 1] == '.')
            return e;
    }
    return nullptr;
}

char *CheckAssociatedFile(const char *path, int letter) {
    if (!path)
        path = "";
    if (letter < 48)
        letter += 48;
    const char *rest = storage_relative(path);
    size_t size = strlen(STATE_ROOT) + strlen(rest) + 16;
    char *s = (char *)lx_malloc(size);
    snprintf(s, size, "%s/state/%s.af%c", STATE_ROOT, rest, letter);
    return s;
}

char *GetAssociatedFile(const char *path, int letter) {
    char *s = CheckAssociatedFile(path, letter);
    lx_buildpath(s);
    return s;
}

void SetReadMarker(const char *path, int read) {
    if (!path)
        return;
    if (read) {
        char *z = GetAssociatedFile(path, 'z');
        touch(z);
        lx_free(z);
        char *y = CheckAssociatedFile(path, 'y');
        lx_unlink(y);
        lx_free(y);
    } else {
        char *z = CheckAssociatedFile(path, 'z');
        lx_unlink(z);
        lx_free(z);
        char *opened = CheckAssociatedFile(path, 0);
        struct stat st;
        if (lx_stat(opened, &st) == 0) {
            char *y = GetAssociatedFile(path, 'y');
            touch(y);
            lx_free(y);
        }
        lx_free(opened);
    }
    lx_sync();
}

void lx_filetypes_reset(void) {
    free_entries(types.filetypes);
    if (types.iconhash) {
        hash_enumerate(types.iconhash, nullptr, free_icon, nullptr);
        hash_destroy(types.iconhash);
    }
    if (types.icon_file != def_fileicon)
        free(types.icon_file);
    types = FileTypesState{nullptr, 0, nullptr, nullptr};
}

} // extern "C"
