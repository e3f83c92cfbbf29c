// booktext.cpp: fuzzes the text path of the book readers: the input as an
// HTML page, an FB2 book (information and cover) and an EPUB title page, and
// the markup helpers on it directly.
#include "lx_inside.h"
#include "book_fuzz.h"
#include "../runtime/books/book_info.h"

#include <minizip/zip.h>

#include <string>

namespace {

void epub(const uint8_t *data, size_t size) {
    std::string path = fuzzroot::make() + "/mnt/ext1/f.epub";
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf)
        __builtin_trap();
    zip_fileinfo info = {};
    zipOpenNewFileInZip(zf, "OPS/title.xml", &info, nullptr, 0, nullptr, 0, nullptr, 0, 0);
    zipWriteInFileInZip(zf, data, (unsigned)size);
    zipCloseFileInZip(zf);
    zipClose(zf, nullptr);
    bookfuzz::check(GetBookInfo("/mnt/ext1/f.epub"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    bookfuzz::setup();
    fuzzroot::put("/mnt/ext1/f.html", data, size);
    bookfuzz::check(GetBookInfo("/mnt/ext1/f.html"));
    fuzzroot::put("/mnt/ext1/f.fb2", data, size);
    bookfuzz::check(GetBookInfo("/mnt/ext1/f.fb2"));
    bookfuzz::check_cover(GetBookCover("/mnt/ext1/f.fb2", 30, 40), 30, 40);
    epub(data, size);

    std::string text((const char *)data, size);
    std::string copy = text.c_str();
    html_unescape(copy.data());
    if (strlen(copy.c_str()) > strlen(text.c_str()))
        __builtin_trap(); // unescaping never grows a text
    free(read_tag(text.c_str(), nullptr, "<title>"));
    free(get_option(text.c_str(), "name"));
    for (int enc = ENC_NONE; enc <= ENC_CP866; enc++)
        free(lx_book_to_utf8(text.c_str(), enc));
    return 0;
}
