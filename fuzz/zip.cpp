// zip.cpp: fuzzes books inside zip archives: the first file's name, the book
// read through minizip, its cover, and the input as an EPUB.
#include "book_fuzz.h"

#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    bookfuzz::setup();
    fuzzroot::put("/mnt/ext1/f.zip", data, size);
    if (const char *name = arc_filename("/mnt/ext1/f.zip"))
        if (strlen(name) > 480)
            __builtin_trap();
    bookfuzz::check(GetBookInfo("/mnt/ext1/f.zip"));
    bookfuzz::check_cover(GetBookCover("/mnt/ext1/f.zip", 20, 20), 20, 20);
    fuzzroot::put("/mnt/ext1/f.epub", data, size);
    bookfuzz::check(GetBookInfo("/mnt/ext1/f.epub"));
    return 0;
}
