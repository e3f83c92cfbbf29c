// theme_fixture.cpp: theme files and theme pictures made in memory.
#include "theme_fixture.h"

#include <cstdlib>
#include <cstring>

#include "lorvex.h"
#include "lx_theme_format.h"

namespace lxtest {

std::string make_theme(const std::string &settings, const ThemeResources &resources) {
    ThemeBuilder *b = theme_builder_new(settings.data(), settings.size());
    // Names go in as C strings and end at their first zero byte; contents go in with their length
    // and may hold zeros.
    for (const auto &r : resources)
        theme_builder_add(b, r.first.c_str(), r.second.data(), r.second.size());
    size_t size = 0;
    unsigned char *file = theme_builder_finish(b, &size);
    std::string out((const char *)file, size);
    free(file);
    return out;
}

std::string theme_picture(int w, int h, int level) {
    Bitmap *b = NewBitmap(w, h);
    // The factor repeats the two bits of the level in all four pixels of a byte: level 2 gives
    // 0xAA.
    memset(b->data, level * 0x55, (size_t)b->scanline * h);
    // The 8 bytes are the bitmap's header in front of its pixels.
    std::string out((const char *)b, 8 + (size_t)b->scanline * h);
    free(b);
    return out;
}

} // namespace lxtest
