// theme.cpp: fuzzes the theme file reader: header, index, settings,
// resources, fonts and the in-memory walk of the theme packer.
#include "fuzz_root.h"
#include "lx_internal.h"

#include <stdlib.h>

namespace {

const char *const kNames[] = {"img", "hourglass", "button_normal", "button_selected", "keylock",
                              "icon_error", "ICON_FILE", "font", "a"};

int visit(const ThemeEntry *e, const unsigned char *unpacked, void *) {
    if (unpacked && e->name)
        theme_bitmap_size(unpacked, e->ulen);
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzroot::put("/ebrmain/themes/default.qvt", data, size);
    OpenTheme("default");
    for (const char *name : kNames) {
        Bitmap *b = GetResource(name, "*(2,2");
        if (!b)
            __builtin_trap();
        free(b);
    }
    Rect r;
    GetThemeRect("rect", &r, 1, 2, 3, 4, 0);
    GetThemeRect("a", &r, 1, 2, 3, 4, 0);
    GetThemeInt("a", 0);
    GetThemeString("window.color", "");
    CloseFont(GetThemeFont("font", "#font,12,0"));
    CloseFont(GetThemeFont("a", nullptr));
    theme_walk(data, size, visit, nullptr);
    return 0;
}
