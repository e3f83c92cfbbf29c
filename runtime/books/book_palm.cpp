// book_palm.cpp: PalmDB books (PRC, MOBI): the title and author from the
// database name and the EXTH records, and the cover image record.
#include "book_info.h"

#include <stdlib.h>
#include <string.h>

namespace {

uint32_t be32(const unsigned char *p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}
unsigned be16(const unsigned char *p) { return (unsigned)p[0] << 8 | p[1]; }

// The database header: a 32-byte name, the type and creator at 60 and 64,
// the unique id seed at 68, the record count at 76, the record list at 78.
enum { DB_NAME = 32, DB_HEAD = 72, DB_TYPE = 60, DB_SEED = 68, DB_LIST = 78, DB_COUNT = 76 };
// Bounds of the EXTH header's length and record count, and how much the
// header reading skips and may skip.
enum { EXTH_MIN = 13, EXTH_MAX = 4108, EXTH_RECORDS = 255, EXTH_SKIP = 232, SKIP_LIMIT = 16383 };
enum { EXTH_SEARCH = 16, EXTH_TAIL = 1012, FULL_TITLE_MAX = 1023, EXTH_AUTHOR = 100 };
// The cover: record count bounds, record 0's header, the image's size bound.
enum {
    MIN_RECORDS = 2,
    MAX_RECORDS = 16384,
    REC0_HEAD = 208,
    FIRST_IMAGE = 194,
    IMAGE_MAX = 100000
};

char *copy_bytes(const unsigned char *p, size_t n) {
    char *s = (char *)lx_malloc(n + 1);
    memcpy(s, p, n);
    s[n] = 0;
    return s;
}

void replace(char **field, char *value) {
    free(*field);
    *field = value;
}

} // namespace

void handle_prc(void) {
    BookDetails &bi = lx_books.bi;
    lx_books.encoding = ENC_WIN1251;
    unsigned char head[DB_HEAD];
    if (int_fread(head, sizeof head) != sizeof head)
        return;
    size_t name_len = strnlen((const char *)head, DB_NAME);
    if (name_len > 0) {
        char *name = copy_bytes(head, name_len);
        for (char *p = name; *p; p++)
            if (*p == '_')
                *p = ' ';
        replace(&bi.title, name);
    }

    if (memcmp(head + DB_TYPE, "BOOKMOBI", 8) != 0)
        return;
    uint64_t n = (uint64_t)be32(head + DB_SEED) * 8;
    if (n + 303 > SKIP_LIMIT || !int_fskip((long long)(n + EXTH_SKIP)))
        return;

    unsigned char word[4];
    int tries = 0;
    for (; tries < EXTH_SEARCH; tries++) {
        if (int_fread(word, 4) != 4)
            return;
        if (memcmp(word, "EXTH", 4) == 0)
            break;
    }
    if (tries == EXTH_SEARCH)
        return;
    unsigned char lc[8];
    if (int_fread(lc, 8) != 8)
        return;
    uint32_t L = be32(lc), C = be32(lc + 4);
    if (L < EXTH_MIN || L > EXTH_MAX || C > EXTH_RECORDS)
        return;

    // The records follow the 12-byte EXTH header; the full title follows them.
    size_t want = L + EXTH_TAIL;
    unsigned char *buf = (unsigned char *)lx_malloc(want + 1);
    size_t got = int_fread(buf, want);
    buf[got] = 0;
    size_t records_end = L - 12, title_at = records_end;
    // L leaves out the zeros that pad the header to a multiple of four
    // bytes; the full title follows them.
    for (size_t pad = (4 - L % 4) % 4; pad > 0 && title_at < got && !buf[title_at]; pad--)
        title_at++;
    if (title_at < got && buf[title_at]) {
        size_t len = strnlen((const char *)buf + title_at, got - title_at);
        if (len > FULL_TITLE_MAX)
            len = FULL_TITLE_MAX;
        replace(&bi.title, copy_bytes(buf + title_at, len));
        size_t at = 0;
        for (uint32_t i = 0; i < C && at < records_end; i++) {
            // A record shorter than its own header, or one that runs past
            // what was read, ends the walk.
            if (at + 8 > got)
                break;
            uint32_t type = be32(buf + at), rec_len = be32(buf + at + 4);
            if (rec_len < 8 || rec_len > got - at)
                break;
            if (type == EXTH_AUTHOR)
                replace(&bi.author,
                        copy_bytes(buf + at + 8, strnlen((const char *)buf + at + 8, rec_len - 8)));
            at += rec_len;
        }
        lx_books.encoding = ENC_UTF8;
    }
    free(buf);
}

unsigned char *lx_prc_cover(size_t *size) {
    unsigned char head[DB_LIST];
    if (int_fread(head, sizeof head) != sizeof head || memcmp(head + 64, "MOBI", 4) != 0)
        return nullptr;
    unsigned count = be16(head + DB_COUNT);
    if (count < MIN_RECORDS || count > MAX_RECORDS)
        return nullptr;
    size_t list_len = (size_t)count * 8;
    unsigned char *list = (unsigned char *)lx_malloc(list_len);
    unsigned char *image = nullptr;
    unsigned char rec0[REC0_HEAD];
    long long file = int_fsize();
    do {
        if (int_fread(list, list_len) != list_len)
            break;
        long long off0 = be32(list);
        if (off0 < int_ftell() || off0 + REC0_HEAD > file || !int_fskip(off0 - int_ftell()))
            break;
        if (int_fread(rec0, sizeof rec0) != sizeof rec0 || memcmp(rec0 + 16, "MOBI", 4) != 0)
            break;
        unsigned first_image = be16(rec0 + FIRST_IMAGE);
        unsigned k = 0;
        while (k < count && be32(list + 8 * k + 4) != first_image)
            k++;
        if (k == count)
            break;
        long long start = be32(list + 8 * k);
        long long end = k + 1 < count ? (long long)be32(list + 8 * (k + 1)) : file;
        long long len = end - start;
        if (end > file || len < 1 || len > IMAGE_MAX || start < int_ftell() ||
            !int_fskip(start - int_ftell()))
            break;
        image = (unsigned char *)lx_malloc((size_t)len);
        if (int_fread(image, (size_t)len) != (size_t)len) {
            free(image);
            image = nullptr;
            break;
        }
        *size = (size_t)len;
    } while (false);
    free(list);
    return image;
}
