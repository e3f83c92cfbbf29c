// palmdb.cpp: fuzzes the PalmDB (PRC, MOBI) reader: title, EXTH author and
// the cover image record.
#include "book_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    bookfuzz::setup();
    fuzzroot::put("/mnt/ext1/f.mobi", data, size);
    bookfuzz::check(GetBookInfo("/mnt/ext1/f.mobi"));
    bookfuzz::check_cover(GetBookCover("/mnt/ext1/f.mobi", 40, 30), 40, 30);
    return 0;
}
