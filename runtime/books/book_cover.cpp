// book_cover.cpp: the cover of a book, from the image an FB2 book embeds in
// Base64 or a PalmDB book's image record, or a JPEG picture itself, decoded
// from memory.
#include "book_info.h"
#include "books/books_internal.h"
#include "graphics/graphics_internal.h"
#include "files/files_internal.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

// Bounds of the FB2 cover: its name, the bytes of a search step kept for a
// name straddling two pieces, and the binary element read whole up to
// BINARY_MAX bytes of Base64 (a picture of about 9 MB: real covers take
// well under 1 MB).
const size_t COVER_NAME_MAX = 64, SEARCH_KEEP = 80, BINARY_MAX = 12u << 20;

// Searches the rest of the book for the binary element's id attribute of
// the image name; on success returns the element from there up to its end
// (or the bound) in a new buffer with a NUL, its length in *len.
char *find_binary(const char *rest, size_t rest_len, const char *name, size_t *len) {
    char pattern[2][COVER_NAME_MAX + 8];
    snprintf(pattern[0], sizeof pattern[0], "id=\"%s\"", name);
    snprintf(pattern[1], sizeof pattern[1], "id='%s'", name);
    char *win = (char *)lx_malloc(SEARCH_KEEP + READ_PIECE * 4);
    size_t have = rest_len, found = 0, room = 0;
    char *bin = nullptr;
    const char *text = rest;
    for (;;) {
        const char *hit = nullptr;
        for (const char *pat : pattern) {
            const char *h = lx_memcasemem(text, have, pat);
            if (h && (!hit || h < hit))
                hit = h;
        }
        if (hit) {
            found = have - (size_t)(hit - text);
            room = found + READ_PIECE * 16;
            bin = (char *)lx_malloc(room + 1);
            memcpy(bin, hit, found);
            break;
        }
        size_t keep = have < SEARCH_KEEP ? have : SEARCH_KEEP;
        memmove(win, text + have - keep, keep);
        size_t got = int_fread(win + keep, READ_PIECE * 4);
        if (got == 0)
            break;
        text = win;
        have = keep + got;
    }
    free(win);
    if (!bin)
        return nullptr;
    // The rest of the element, up to its end or the bound, in a buffer that
    // doubles as it fills.
    bin[found] = 0;
    const size_t close_len = strlen("</binary>");
    size_t from = 0;
    while (found < BINARY_MAX && !lx_memcasemem(bin + from, found - from, "</binary>")) {
        from = found >= close_len ? found - close_len + 1 : 0;
        if (found == room) {
            room = room * 2 < BINARY_MAX ? room * 2 : BINARY_MAX;
            bin = (char *)lx_realloc(bin, room + 1);
        }
        size_t piece = room - found < READ_PIECE * 16 ? room - found : READ_PIECE * 16;
        size_t got = int_fread(bin + found, piece);
        if (got == 0)
            break;
        found += got;
        bin[found] = 0;
    }
    bin[found] = 0; // a failed read may have left bytes past the count
    *len = found;
    return bin;
}

bool base64_symbol(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

unsigned char *fb2_cover(size_t *size) {
    char *buf = (char *)lx_malloc(BOOK_TEXT_MAX + 1);
    size_t n = read_upto(buf, BOOK_TEXT_MAX, "</coverpage>");
    unsigned char *image = nullptr;
    char *bin = nullptr;
    do {
        const char *cover = stristr(buf, "<coverpage>");
        if (!cover)
            break;
        const char *end = stristr(cover, "</coverpage>");
        const char *href = stristr(cover, "href=\"#");
        if (!href || (end && href > end))
            break;
        const char *name = href + 7;
        const char *quote = strchr(name, '"');
        if (!quote || quote == name || (size_t)(quote - name) > COVER_NAME_MAX)
            break;
        char id[COVER_NAME_MAX + 1];
        memcpy(id, name, (size_t)(quote - name));
        id[quote - name] = 0;

        size_t len = 0;
        bin = find_binary(quote, n - (size_t)(quote - buf), id, &len);
        if (!bin)
            break;
        char *text = strchr(bin, '>');
        if (!text)
            break;
        text++;
        if (char *close = stristr(text, "</binary>"))
            *close = 0;
        size_t symbols = 0;
        for (const char *p = text; *p; p++)
            symbols += base64_symbol(*p);
        size_t bytes = symbols * 3 / 4;
        if (bytes == 0)
            break;
        image = (unsigned char *)lx_malloc(bytes + 16);
        base64_decode(text, image, (int)bytes);
        *size = bytes;
    } while (false);
    free(bin);
    free(buf);
    return image;
}

} // namespace

extern "C" Bitmap *def_getbookcover(const char *path, int width, int height) {
    return lx_book_cover(path, width, height, false);
}

extern "C" Bitmap *GetBookCoverFit(const char *path, int width, int height) {
    return lx_book_cover(path, width, height, true);
}

Bitmap *lx_book_cover(const char *path, int width, int height, bool fit) {
    if (!path)
        return nullptr;
    char target[LINK_MAX];
    if (lx_link_target(path, target, sizeof target))
        path = target;
    struct stat st;
    if (lx_stat(path, &st) != 0 || S_ISDIR(st.st_mode))
        return nullptr;

    lx_books.use_zip = false;
    const char *name = path;
    if (const char *inner = arc_filename(path)) {
        name = inner;
        lx_books.use_zip = true;
    }
    const char *slash = strrchr(name, '/');
    const char *base = slash ? slash + 1 : name;
    const char *dot = strrchr(base, '.');
    if ((lx_has_suffix(base, ".jpg") || lx_has_suffix(base, ".jpeg")) && !lx_books.use_zip)
        return lx_loadjpeg_file(path, width, height, 96, 105, fit ? LX_JPEG_FIT : 1);
    bool fb2 = lx_has_suffix(base, ".fb2");
    if (!fb2 && !lx_palm_extension(dot))
        return nullptr;
    if (!int_fopen(path, lx_books.use_zip ? name : nullptr))
        return nullptr;
    size_t size = 0;
    unsigned char *image = fb2 ? fb2_cover(&size) : lx_prc_cover(&size);
    int_fclose();
    lx_books.use_zip = false;
    if (!image)
        return nullptr;
    Bitmap *bm = lx_loadjpeg_mem(image, size, width, height, 100, 125, fit ? LX_JPEG_FIT : 0);
    free(image);
    return bm;
}
