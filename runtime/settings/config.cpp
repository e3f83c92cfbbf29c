// config.cpp: key=value configuration files (reading, typed access, saving).
#include "lx_internal.h"
#include "settings/settings_internal.h"
#include "files/files_internal.h"
#include "settings.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum {
    CONFIG_BUCKETS = 101,
    SAVE_STEP = 16384,
    // Nested pages deeper than the editor can show are not followed: a list
    // whose pages form a longer cycle would otherwise never end.
    TEMPLATE_DEPTH = 8,
};

static struct {
    ConfigEditorItem *newce; // the list made by the last legacy conversion
    char *data;              // the save buffer, empty between saves
    size_t len, size;
} config;

// A key that could not be read back as written: empty keys are fine, but
// leading blanks are skipped, "#" starts a comment, "=" ends the key and a
// line break ends the line.
static int key_writable(const char *key) {
    if (key[0] == ' ' || key[0] == '\t' || key[0] == '#')
        return 0;
    return strpbrk(key, "=\n\r") == nullptr;
}

static void parse_config(Config *cfg, char *buf, size_t len) {
    char *end = buf + len;
    for (char *line = buf; line < end;) {
        char *lf = (char *)memchr(line, '\n', (size_t)(end - line));
        char *next = lf ? lf + 1 : end;
        if (lf) {
            if (lf > line && lf[-1] == '\r')
                lf[-1] = 0;
            *lf = 0;
        }
        // The buffer ends in two zero bytes, so the last line is terminated.
        char *p = line;
        while (*p == ' ' || *p == '\t')
            p++;
        char *eq = *p == '#' ? nullptr : strchr(p, '=');
        if (eq) {
            *eq = 0;
            const char *raw = eq + 1;
            size_t cap = strlen(raw) + 1;
            char *value = (char *)lx_malloc(cap);
            unescape(raw, value, (int)cap);
            hash_add(cfg->entries, p, value);
            lx_free(value);
        }
        line = next;
    }
}

static void read_config_file(Config *cfg) {
    lx_buildpath(cfg->path);
    FILE *f = lx_fopen(cfg->path, "rb");
    if (!f)
        return;
    long size = -1;
    if (lx_fseek(f, 0, SEEK_END) == 0)
        size = lx_ftell(f);
    // A size the parser cannot index (or a stream that cannot seek) reads
    // as a missing file rather than as a truncated one.
    if (size < 0 || size > INT_MAX - 2 || lx_fseek(f, 0, SEEK_SET) != 0) {
        lx_fclose(f);
        return;
    }
    char *buf = (char *)malloc((size_t)size + 2);
    if (!buf) {
        lx_fclose(f);
        return;
    }
    size_t got = size ? lx_fread(buf, 1, (size_t)size, f) : 0;
    lx_fclose(f);
    buf[got] = 0;
    buf[got + 1] = 0;
    parse_config(cfg, buf, got);
    free(buf);
}

extern "C" {

const ConfigEditorItem *check_ce_version(const ConfigEditorItem *list) {
    // The list made last time is already in the current layout; freeing it
    // would leave the caller with nothing.
    if (list && list == config.newce)
        return list;
    lx_free(config.newce);
    config.newce = nullptr;
    if (!list)
        return nullptr;
    // The first word is a kind code (below 256) in the current layout and a
    // text pointer in the legacy one.
    uintptr_t first;
    memcpy(&first, list, sizeof first);
    if (first < 256)
        return list;
    const ConfigEditorItemOld *old = (const ConfigEditorItemOld *)(const void *)list;
    size_t n = 0;
    while (old[n].kind != CFG_END)
        n++;
    ConfigEditorItem *items = (ConfigEditorItem *)lx_malloc((n + 1) * sizeof *items);
    memset(items, 0, (n + 1) * sizeof *items);
    for (size_t i = 0; i < n; i++) {
        items[i].kind = old[i].kind;
        items[i].text = old[i].text;
        items[i].name = old[i].name;
        items[i].deflt = old[i].deflt;
        items[i].variants = old[i].variants;
    }
    config.newce = items;
    return items;
}

static void preload_level(Config *cfg, const ConfigEditorItem *list, const ConfigEditorItem *from,
                          int depth) {
    for (const ConfigEditorItem *it = list; it->kind != CFG_END; it++) {
        if (it->kind == CFG_PAGE) {
            if (it->submenu && it->submenu != from && depth < TEMPLATE_DEPTH)
                preload_level(cfg, it->submenu, list, depth + 1);
        } else if (it->name && it->deflt) {
            hash_add(cfg->entries, it->name, it->deflt);
        }
    }
}

void preload_config(Config *cfg, const ConfigEditorItem *list, const ConfigEditorItem *from) {
    if (cfg && list)
        preload_level(cfg, list, from, 0);
}

Config *OpenConfig(const char *path, const ConfigEditorItem *templ) {
    Config *cfg = (Config *)lx_malloc(sizeof *cfg);
    cfg->path = lx_strdup(path ? path : "");
    cfg->entries = hash_new(CONFIG_BUCKETS);
    cfg->changed = 0;
    if (templ)
        preload_config(cfg, check_ce_version(templ), nullptr);
    if (path && *path)
        read_config_file(cfg);
    return cfg;
}

static int compare_keys(const char *a, const void *, const char *b, const void *) {
    return strcmp(a, b);
}

static int append_entry(const char *key, void *value, void *) {
    size_t klen = strlen(key), vlen = strlen((const char *)value);
    // Escaping at most doubles the value; 4 leaves room for "=", LF and the
    // terminator that escape writes.
    while (config.len + klen + 2 * vlen + 4 >= config.size) {
        config.size += SAVE_STEP;
        config.data = (char *)lx_realloc(config.data, config.size);
    }
    memcpy(config.data + config.len, key, klen);
    config.len += klen;
    config.data[config.len++] = '=';
    config.len += (size_t)escape((const char *)value, config.data + config.len,
                                 (int)(config.size - config.len));
    config.data[config.len++] = '\n';
    return 0;
}

int SaveConfig(Config *cfg) {
    if (!cfg)
        return 0;
    if (!cfg->changed)
        return 1;
    lx_buildpath(cfg->path);
    config.len = 0;
    hash_enumerate(cfg->entries, compare_keys, append_entry, nullptr);
    int ok = lx_write_replacing(cfg->path, config.data, config.len);
    lx_free(config.data);
    config.data = nullptr;
    config.len = config.size = 0;
    return ok;
}

void CloseConfig(Config *cfg) {
    if (!cfg)
        return;
    SaveConfig(cfg);
    hash_destroy(cfg->entries);
    lx_free(cfg->path);
    lx_free(cfg);
}

int ReadInt(Config *cfg, const char *key, int deflt) {
    const char *v = cfg && key ? (const char *)hash_find(cfg->entries, key) : nullptr;
    return v ? (int)strtol(v, nullptr, 0) : deflt;
}

const char *ReadString(Config *cfg, const char *key, const char *deflt) {
    const char *v = cfg && key ? (const char *)hash_find(cfg->entries, key) : nullptr;
    return v ? v : deflt;
}

void WriteInt(Config *cfg, const char *key, int value) {
    char text[16];
    snprintf(text, sizeof text, "%i", value);
    WriteString(cfg, key, text);
}

void WriteString(Config *cfg, const char *key, const char *value) {
    if (!cfg || !key || !key_writable(key))
        return;
    if (value)
        hash_add(cfg->entries, key, value);
    else
        hash_delete(cfg->entries, key);
    cfg->changed = 1;
}

Config *GetGlobalConfig(void) { return lxstate.core.global_config; }

void lx_config_reset(void) {
    lx_free(config.newce);
    lx_free(config.data);
    config.newce = nullptr;
    config.data = nullptr;
    config.len = config.size = 0;
}

} // extern "C"
