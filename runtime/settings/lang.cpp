// lang.cpp: language files and the translation table.
#include "settings.h"
#include "files/files_internal.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

enum {
    LANG_BUCKETS = 1021,
    NAME_READ = 63,   // the display name: at most 62 bytes
    LINE_READ = 16384 // other lines: pieces of at most 16383 bytes
};

static const char USER_LANGUAGES[] = "/mnt/ext1/system/language";
static const char DEVICE_LANGUAGES[] = "/ebrmain/language";

static struct {
    HashTable *langhash;
    int is_rtl;
    char **lang_list;
    char fbuf[64]; // GetLangTextF's untranslated result
} lang;

static void ensure_table(void) {
    if (!lang.langhash)
        lang.langhash = hash_new(LANG_BUCKETS);
}

static void trim_end(char *s) {
    size_t n = strlen(s);
    while (n && (s[n - 1] == '\r' || s[n - 1] == '\n' || s[n - 1] == ' ' || s[n - 1] == '\t'))
        s[--n] = 0;
}

static FILE *open_language(const char *dir, const char *code) {
    char path[512];
    if (!lx_plain_name(code) ||
        (size_t)snprintf(path, sizeof path, "%s/%s.txt", dir, code) >= sizeof path)
        return nullptr;
    return lx_fopen(path, "r");
}

// The first line is the language's own name for itself; it translates the
// code. A longer first line is cut, and its rest is not taken for a text.
static void read_lang_name(FILE *f, const char *code) {
    char name[NAME_READ];
    int c = lx_fgetc(f);
    if (c == 0xEF) {
        lx_fgetc(f);
        lx_fgetc(f);
    } else if (c != -1) {
        ungetc(c, f);
    }
    if (!lx_fgets(name, sizeof name, f))
        name[0] = 0;
    size_t n = strlen(name);
    if (n == sizeof name - 1 && name[n - 1] != '\n') {
        while ((c = lx_fgetc(f)) != -1 && c != '\n') {
        }
    }
    trim_end(name);
    hash_add(lang.langhash, code, name);
}

static void read_lang_lines(FILE *f) {
    char *line = (char *)lx_malloc(LINE_READ);
    while (lx_fgets(line, LINE_READ, f)) {
        trim_end(line);
        char *p = line;
        while (*p == ' ' || *p == '\t')
            p++;
        if (*p == 0 || *p == '#')
            continue;
        if (strncmp(p, "%RTL", 4) == 0) {
            lang.is_rtl = 1;
            continue;
        }
        char *eq = strchr(p, '=');
        if (!eq)
            continue;
        *eq = 0;
        const char *raw = eq + 1;
        size_t cap = strlen(raw) + 1;
        char *text = (char *)lx_malloc(cap);
        unescape(raw, text, (int)cap);
        hash_add(lang.langhash, p, text);
        lx_free(text);
    }
    lx_free(line);
}

extern "C" {

int lx_plain_name(const char *name) {
    return name && *name && !strchr(name, '/') && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

void LoadLanguage(const char *code) {
    ensure_table();
    // The code may be a text of the table that is about to be emptied.
    char *own_code = code ? lx_strdup(code) : nullptr;
    hash_clear(lang.langhash);
    const char *name = own_code;
    FILE *f = hw_safemode() ? nullptr : open_language(USER_LANGUAGES, name);
    if (!f)
        f = open_language(DEVICE_LANGUAGES, name);
    if (!f) {
        name = "en";
        f = open_language(DEVICE_LANGUAGES, name);
    }
    if (f) {
        read_lang_name(f, name);
        lang.is_rtl = 0;
        read_lang_lines(f);
        lx_fclose(f);
    }
    lx_free(own_code);
}

const char *GetLangText(const char *text) {
    if (!text || !lang.langhash)
        return text;
    const char *t = (const char *)hash_find(lang.langhash, text);
    return t ? t : text;
}

const char *GetLangTextF(const char *fmt, ...) {
    if (!fmt)
        return nullptr;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(lang.fbuf, 63, fmt, ap);
    va_end(ap);
    return GetLangText(lang.fbuf);
}

int IsRTL(void) { return lang.is_rtl; }

void AddTranslation(const char *key, const char *text) {
    if (!key)
        return;
    ensure_table();
    if (text)
        hash_add(lang.langhash, key, text);
    else
        hash_delete(lang.langhash, key);
}

char **EnumLanguages(void) {
    char **list = lx_enum_files(&lang.lang_list, hw_safemode() ? DEVICE_LANGUAGES : USER_LANGUAGES,
                                hw_safemode() ? nullptr : DEVICE_LANGUAGES, nullptr, ".txt");
    ensure_table();
    for (char **code = list; code && *code; code++) {
        FILE *f = hw_safemode() ? nullptr : open_language(USER_LANGUAGES, *code);
        if (!f)
            f = open_language(DEVICE_LANGUAGES, *code);
        if (!f)
            continue;
        read_lang_name(f, *code);
        lx_fclose(f);
    }
    return list;
}

void lx_lang_reset(void) {
    if (lang.langhash)
        hash_destroy(lang.langhash);
    lang.langhash = nullptr;
    lang.is_rtl = 0;
    // The list belongs to the enumeration, which frees it on its next call;
    // a reset frees it the same way.
    if (lang.lang_list) {
        for (char **p = lang.lang_list; *p; p++)
            free(*p);
        free(lang.lang_list);
    }
    lang.lang_list = nullptr;
    lang.fbuf[0] = 0;
}

} // extern "C"
