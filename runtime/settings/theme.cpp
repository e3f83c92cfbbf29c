// theme.cpp: the current theme: opening it, its settings and its resources.
#include "settings.h"
#include "settings/settings_internal.h"
#include "files/files_internal.h"

#include <dirent.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>

enum {
    THEME_BUCKETS = 1021,
    MAX_INDEX = 16 << 20, // a resource index larger than this is not a theme's
    FONT_SPEC = 64,       // font specifications: the first 63 characters
    THEME_NAME = 512,     // a longer name cannot make a path of a theme file
};

static const char USER_THEMES[] = "/mnt/ext1/system/themes";
static const char DEVICE_THEMES[] = "/ebrmain/themes";
static const char FONT_FOLDER[] = "/tmp/fonts";

static struct {
    FILE *TF;              // the current theme file, or null
    unsigned char *header; // header and resource index
    uint32_t headersize;
    uint64_t filesize;
    HashTable *chash; // the theme's settings
    char **themes_list;
} theme;

static FILE *open_theme_file(const char *dir, const char *name) {
    char path[512];
    if (!lx_plain_name(name) ||
        (size_t)snprintf(path, sizeof path, "%s/%s.qvt", dir, name) >= sizeof path)
        return nullptr;
    return lx_fopen(path, "rb");
}

static void forget_theme(void) {
    if (theme.TF)
        lx_fclose(theme.TF);
    theme.TF = nullptr;
    free(theme.header);
    theme.header = nullptr;
    theme.headersize = 0;
    theme.filesize = 0;
}

// Fonts extracted from the previous theme must not outlive it.
static void clear_font_folder(void) {
    lx_mkdir(FONT_FOLDER, 0777);
    DIR *d = lx_opendir(FONT_FOLDER);
    if (!d)
        return;
    while (struct dirent *de = lx_readdir(d)) {
        if (strcmp(de->d_name, ".") == 0 || strcmp(de->d_name, "..") == 0)
            continue;
        char path[512];
        if ((size_t)snprintf(path, sizeof path, "%s/%s", FONT_FOLDER, de->d_name) < sizeof path)
            lx_unlink(path);
    }
    lx_closedir(d);
}

// Reads and unpacks one stream of the current theme file, or null when it
// lies outside the file or does not unpack to its stated length.
static unsigned char *unpack_resource(const ThemeEntry *e) {
    if (!theme.TF || !theme_span_ok(e, theme.filesize))
        return nullptr;
    unsigned char *packed = (unsigned char *)malloc(e->clen ? e->clen : 1);
    if (!packed)
        return nullptr;
    unsigned char *out = nullptr;
    if (lx_fseek(theme.TF, (long)e->offset, SEEK_SET) == 0 &&
        lx_fread(packed, 1, e->clen, theme.TF) == e->clen)
        out = theme_unpack(packed, e->clen, e->ulen);
    free(packed);
    return out;
}

static unsigned char *find_resource(const char *name, uint32_t *len) {
    if (!theme.TF || !name)
        return nullptr;
    ThemeEntry e;
    for (uint32_t pos = 32; theme_index_entry(theme.header, theme.headersize, pos, &e);
         pos = e.next) {
        if (strcasecmp(e.name, name) == 0) {
            *len = e.ulen;
            return unpack_resource(&e);
        }
    }
    return nullptr;
}

static void parse_settings(char *text, size_t len) {
    char *end = text + len;
    for (char *line = text; line < end;) {
        char *lf = (char *)memchr(line, '\n', (size_t)(end - line));
        char *next = lf ? lf + 1 : end;
        if (lf)
            *lf = 0; // the unpacked text ends in zero bytes, so the last line is terminated
        size_t n = strlen(line);
        while (n && line[n - 1] == '\r')
            line[--n] = 0;
        char *p = line;
        while (*p == ' ' || *p == '\t')
            p++;
        char *eq = *p == '#' ? nullptr : strchr(p, '=');
        if (eq) {
            *eq = 0;
            char *colon = strchr(p, ':');
            if (colon) {
                *colon = 0;
                if (p[0] == '*' || strcasecmp(p, lxstate.core.lang_name) == 0)
                    AddTranslation(colon + 1, eq + 1);
            } else {
                hash_add(theme.chash, p, eq + 1);
            }
        }
        line = next;
    }
}

static int landscape(void) {
    return lxstate.graphics.orientation == ORIENTATION_LANDSCAPE_90 ||
           lxstate.graphics.orientation == ORIENTATION_LANDSCAPE_270;
}

// The theme's value of a key, the landscape variant first in landscape.
static const char *theme_value(const char *key) {
    if (!theme.chash || !key)
        return nullptr;
    if (landscape()) {
        const char *v = (const char *)hash_find(theme.chash, LAND(key));
        if (v)
            return v;
    }
    return (const char *)hash_find(theme.chash, key);
}

static Bitmap *theme_bitmap(const char *name) {
    uint32_t len = 0;
    unsigned char *data = find_resource(name, &len);
    if (data && !theme_bitmap_size(data, len)) {
        free(data); // not a picture this runtime can draw: treated as absent
        data = nullptr;
    }
    return (Bitmap *)data;
}

static Bitmap *size_text_bitmap(const char *text) {
    long w = strtol(text + 2, nullptr, 10);
    const char *comma = strchr(text, ',');
    long h = comma ? strtol(comma + 1, nullptr, 10) : w;
    w = w < 1 ? 1 : w > 65535 ? 65535 : w;
    h = h < 1 ? 1 : h > 65535 ? 65535 : h;
    return NewBitmap((int)w, (int)h);
}

static short clamp16(long long v) { return (short)(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// The flag letters of a rect value.
static const struct {
    char letter;
    unsigned flag;
} RECT_FLAGS[] = {
    {'B', PLACE_BOTTOM}, {'C', PLACE_CENTRE}, {'D', PLACE_ELLIPSIS}, {'F', PLACE_JUSTIFY},
    {'M', PLACE_MIDDLE}, {'R', PLACE_RIGHT},  {'V', PLACE_VERTICAL},
};

extern "C" {

void OpenTheme(const char *given) {
    // The name may be a string of the theme that is about to be emptied.
    char name[THEME_NAME];
    if ((size_t)snprintf(name, sizeof name, "%s", given ? given : "default") >= sizeof name)
        name[0] = 0; // no theme has such a name: the fallback opens
    forget_theme();
    if (!theme.chash)
        theme.chash = hash_new(THEME_BUCKETS);
    hash_clear(theme.chash);
    FILE *f = nullptr;
    if (strcasecmp(name, "default") != 0 && !hw_safemode())
        f = open_theme_file(USER_THEMES, name);
    if (!f)
        f = open_theme_file(DEVICE_THEMES, name);
    if (!f)
        f = open_theme_file(DEVICE_THEMES, "default");
    if (!f) {
        init_parameters();
        return;
    }
    theme.TF = f;
    clear_font_folder();

    unsigned char head[32];
    ThemeHeader h;
    long size = -1;
    if (lx_fseek(f, 0, SEEK_END) == 0)
        size = lx_ftell(f);
    int ok = size >= 32 && lx_fseek(f, 0, SEEK_SET) == 0 && lx_fread(head, 1, 32, f) == 32 &&
             theme_header_ok(head, (uint64_t)size, &h) && h.headersize <= MAX_INDEX;
    if (ok) {
        theme.filesize = (uint64_t)size;
        theme.header = (unsigned char *)malloc(h.headersize);
        ok = theme.header && lx_fseek(f, 0, SEEK_SET) == 0 &&
             lx_fread(theme.header, 1, h.headersize, f) == h.headersize;
    }
    if (!ok) {
        forget_theme();
        init_parameters();
        return;
    }
    theme.headersize = h.headersize;
    // Without its settings a theme still gives its resources.
    unsigned char *text = unpack_resource(&h.settings);
    if (text) {
        parse_settings((char *)text, h.settings.ulen);
        free(text);
    }
    init_parameters();
}

char **EnumThemes(void) {
    return lx_enum_files(&theme.themes_list, DEVICE_THEMES, hw_safemode() ? nullptr : USER_THEMES,
                         nullptr, ".qvt");
}

int GetThemeInt(const char *key, int deflt) {
    const char *v = theme_value(key);
    return v ? (int)strtol(v, nullptr, 0) : deflt;
}

const char *GetThemeString(const char *key, const char *deflt) {
    const char *v = theme_value(key);
    return v ? v : deflt;
}

void GetThemeRect(const char *key, Rect *r, int x, int y, int w, int h, int flags) {
    if (!r)
        return;
    r->flags = (unsigned)flags;
    const char *v = nullptr;
    if (theme.chash && key) {
        const char *land = landscape() ? (const char *)hash_find(theme.chash, LAND(key)) : nullptr;
        // An empty landscape value keeps the defaults in landscape.
        v = land ? land : (const char *)hash_find(theme.chash, key);
    }
    // Up to five parts: x, y, w, h, then the flag letters; a missing comma
    // leaves the later fields at their defaults. Negative values count from
    // the screen's edges whether they came from the theme or the defaults.
    long long f[4] = {x, y, w, h};
    const char *p = v && *v ? v : nullptr;
    for (int i = 0; p;) {
        // Held to the int range, so the edge arithmetic below cannot
        // overflow on absurd numbers; clamp16 then takes them to 16 bits.
        f[i] = std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, strtoll(p, nullptr, 0)));
        const char *comma = strchr(p, ',');
        if (!comma)
            break;
        p = comma + 1;
        if (++i == 4) {
            unsigned fl = 0;
            for (; *p; p++)
                for (const auto &rf : RECT_FLAGS)
                    if ((*p & ~0x20) == rf.letter)
                        fl |= rf.flag;
            r->flags = fl;
            break;
        }
    }
    long long W = ScreenWidth(), H = ScreenHeight();
    if (f[0] < 0)
        f[0] = W + f[0];
    if (f[1] < 0)
        f[1] = H + f[1];
    if (f[2] < 0)
        f[2] = W + f[2] - f[0] + 1;
    if (f[3] < 0)
        f[3] = H + f[3] - f[1] + 1;
    r->x = clamp16(f[0]);
    r->y = clamp16(f[1]);
    r->w = clamp16(f[2]);
    r->h = clamp16(f[3]);
}

Font *GetThemeFont(const char *key, const char *deflt) {
    const char *v = theme_value(key);
    if (!v)
        v = deflt;
    if (!v)
        return nullptr;
    char spec[FONT_SPEC];
    snprintf(spec, sizeof spec, "%s", v);
    char *name = spec;
    int antialias = 1;
    if (*name == '#') {
        antialias = 0;
        name++;
    }
    int size = 12, color = 0;
    char *comma = strchr(name, ',');
    if (comma) {
        *comma = 0;
        char *rest = comma + 1;
        size = (int)strtol(rest, nullptr, 10);
        // An empty or zero size is no size: the font keeps the default one.
        if (size < 1)
            size = 12;
        char *second = strchr(rest, ',');
        if (second)
            color = (int)strtol(second + 1, nullptr, 0);
    }
    // A font the theme carries is written out once and opened from there;
    // only a plain name may become a file name.
    char path[512];
    struct stat st;
    int have_file = 0;
    if (lx_plain_name(name) &&
        (size_t)snprintf(path, sizeof path, "%s/%s.ttf", FONT_FOLDER, name) < sizeof path) {
        have_file = lx_stat(path, &st) == 0;
        uint32_t len = 0;
        unsigned char *data = have_file ? nullptr : find_resource(name, &len);
        if (data) {
            lx_mkdir(FONT_FOLDER, 0777);
            FILE *out = lx_fopen(path, "wb");
            if (out) {
                int ok = lx_fwrite(data, 1, len, out) == len;
                ok = lx_fclose(out) == 0 && ok;
                if (ok)
                    have_file = 1;
                else
                    lx_unlink(path); // a cut font file would be opened later
            }
            free(data);
        }
    }
    Font *font = OpenFont(have_file ? path : name, size, antialias);
    if (font)
        font->color = color;
    return font;
}

Bitmap *GetResource(const char *name, const void *deflt) {
    if (theme.TF && name) {
        int deep = hw_depth() > 2;
        Bitmap *b = nullptr;
        if (landscape()) {
            if (deep)
                b = theme_bitmap(LAND(N4BPP(name)));
            if (!b)
                b = theme_bitmap(LAND(name));
        }
        if (!b && deep)
            b = theme_bitmap(N4BPP(name));
        if (!b)
            b = theme_bitmap(name);
        if (b)
            return b;
    }
    const char *text = (const char *)deflt;
    if (text && text[0] == '*' && text[1] == '(')
        return size_text_bitmap(text);
    return (Bitmap *)deflt;
}

void lx_theme_reset(void) {
    forget_theme();
    if (theme.chash)
        hash_destroy(theme.chash);
    theme.chash = nullptr;
    if (theme.themes_list) {
        for (char **p = theme.themes_list; *p; p++)
            free(*p);
        free(theme.themes_list);
    }
    theme.themes_list = nullptr;
}

} // extern "C"
