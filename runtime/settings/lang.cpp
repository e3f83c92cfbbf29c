// lang.cpp: language files and the translation table.
#include "lx_internal.h"

#include <stdarg.h>
#include <stdio.h>

static struct {
    char fbuf[64];
} lang;

extern "C" {

void LoadLanguage(const char *) {}
const char *GetLangText(const char *key) { return key; }
const char *GetLangTextF(const char *fmt, ...) {
    if (!fmt)
        return nullptr;
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(lang.fbuf, sizeof lang.fbuf - 1, fmt, ap);
    va_end(ap);
    return GetLangText(lang.fbuf);
}
int IsRTL(void) { return 0; }
void AddTranslation(const char *, const char *) {}
char **EnumLanguages(void) {
    static char *none[1] = {nullptr};
    return none;
}

} // extern "C"
