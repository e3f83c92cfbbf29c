// book_fuzz.h: what the book fuzz targets share: the file types of their
// books, and a check that a returned book record holds sound strings.
#ifndef BOOK_FUZZ_H
#define BOOK_FUZZ_H

#include "fuzz_root.h"
#include "lx_inside.h"

#include <stdlib.h>
#include <string.h>

namespace bookfuzz {

// Makes the fuzz root once, with an extensions.cfg naming every book format.
inline void setup() {
    static bool done = false;
    if (done)
        return;
    std::string root = fuzzroot::make();
    mkdir((root + "/ebrmain/config").c_str(), 0777);
    const char types[] = "fb2:FB2:1:reader:ICON_FB2\nhtml:HTML:1:reader:ICON_HTML\n"
                         "epub:EPUB:1:reader:ICON_EPUB\nprc:PRC:1:reader:ICON_PRC\n"
                         "mobi:MOBI:1:reader:ICON_MOBI\njpg:JPEG:2:viewer:ICON_JPG\n";
    fuzzroot::put("/ebrmain/config/extensions.cfg", (const uint8_t *)types, sizeof types - 1);
    done = true;
}

// Every string of the record is readable to its end; a title always exists.
inline void check(const BookDetails *bi) {
    if (!bi || !bi->title || !bi->filetitle)
        __builtin_trap();
    size_t n = strlen(bi->title) + strlen(bi->filetitle) + (bi->author ? strlen(bi->author) : 0) +
               (bi->series ? strlen(bi->series) : 0);
    for (const char *g : bi->genres)
        n += g ? strlen(g) : 0;
    if (n > (size_t)1 << 20)
        __builtin_trap();
}

// A cover must be a 2-bit bitmap of the asked size.
inline void check_cover(Bitmap *b, int w, int h) {
    if (b && (b->width != w || b->height != h || (b->depth & 0xFF) != 2))
        __builtin_trap();
    free(b);
}

} // namespace bookfuzz

#endif
