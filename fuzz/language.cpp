// language.cpp: fuzzes the language file reader and the translation lookups.
#include "fuzz_root.h"
#include "lx_inside.h"

#include <string.h>

// Loads the input as language "fz", then looks up fixed keys and one cut from the input itself,
// which must never give null.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzroot::put("/ebrmain/language/fz.txt", data, size);
    LoadLanguage("fz");
    GetLangText("fz");
    GetLangText("@Cancel");
    GetLangTextF("@KA_%s", "menu");
    IsRTL();
    char key[64];
    // Keeps room for the zero byte: 100 input bytes give n = 63.
    size_t n = size < sizeof key - 1 ? size : sizeof key - 1;
    memcpy(key, data, n);
    key[n] = 0;
    const char *t = GetLangText(key);
    if (!t)
        __builtin_trap();
    EnumLanguages();
    return 0;
}
