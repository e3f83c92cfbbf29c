// theme.cpp: fuzzes the theme file reader: header, index, settings,
// resources, fonts and the in-memory walk of the theme packer.
#include "fuzz_root.h"
#include "lx_inside.h"

#include <stdlib.h>
#include <string.h>

namespace {

const char *const kNames[] = {"img",     "hourglass",  "button_normal", "button_selected",
                              "keylock", "icon_error", "ICON_FILE",     "font",
                              "a"};

int visit(const ThemeEntry *e, const unsigned char *unpacked, void *) {
    if (unpacked && e->name)
        theme_bitmap_size(unpacked, e->ulen);
    return 0;
}

// Inputs that begin with "~" are not a file but its parts: the settings
// text up to the first zero byte, then the bytes of the resources "img" and
// "font", packed into a valid theme so that the settings and pictures are
// reached past the checksums of the packed streams.
void put_theme(const uint8_t *data, size_t size) {
    if (size == 0 || data[0] != '~') {
        fuzzroot::put("/ebrmain/themes/default.qvt", data, size);
        return;
    }
    const uint8_t *text = data + 1, *end = data + size;
    const uint8_t *zero = (const uint8_t *)memchr(text, 0, (size_t)(end - text));
    const uint8_t *rest = zero ? zero + 1 : end;
    ThemeBuilder *b = theme_builder_new((const char *)text, (size_t)((zero ? zero : end) - text));
    theme_builder_add(b, "img", rest, (size_t)(end - rest));
    theme_builder_add(b, "font", rest, (size_t)(end - rest));
    size_t len = 0;
    unsigned char *file = theme_builder_finish(b, &len);
    fuzzroot::put("/ebrmain/themes/default.qvt", file, len);
    free(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    put_theme(data, size);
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
