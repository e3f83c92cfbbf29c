// book_palm.cpp: PalmDB books (PRC, MOBI, AZW3): the title and author from
// the database name, record 0's MOBI header and its EXTH block, and the
// cover image record.
#include "book_info.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

uint32_t be32(const unsigned char *p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}
unsigned be16(const unsigned char *p) { return (unsigned)p[0] << 8 | p[1]; }

// The database header: a 32-byte name, the type and creator at 60, the
// record count at 76 and the record list (8 bytes a record: offset,
// attributes and unique id) at 78.
// A file shorter than DB_NAMED bytes has no header to take the name from.
enum { DB_NAME = 32, DB_NAMED = 72, DB_TYPE = 60, DB_CREATOR = 64, DB_COUNT = 76, DB_LIST = 78 };
enum { MIN_RECORDS = 2, MAX_RECORDS = 16384 };

// Record 0: the 16-byte PalmDOC header (the text record count at 8), then
// the MOBI header, whose own length is at 20 and whose fields are placed
// from record 0's start; the EXTH block follows the MOBI header.
enum {
    R0_TEXT_RECORDS = 8,
    R0_MOBI = 16,
    R0_HEADER_LEN = 20,
    R0_ENCODING = 28,
    R0_FULL_NAME = 84, // offset and length within record 0
    R0_FIRST_IMAGE = 108,
    R0_EXTH_FLAGS = 128,
    R0_MIN = 132, // a header shorter than this has no EXTH flags
};
const uint32_t EXTH_PRESENT = 0x40, NO_RECORD = 0xFFFFFFFF;
const uint32_t CODEPAGE_UTF8 = 65001;
// The EXTH records read: the author, the cover and thumbnail offsets
// (counted from the first image record) and the updated title.
enum { EXTH_AUTHOR = 100, EXTH_COVER = 201, EXTH_THUMB = 202, EXTH_TITLE = 503 };
// Record 0 is read up to this many bytes: real headers with their EXTH
// block and full name take a few kilobytes.
const size_t RECORD0_MAX = 65536;
const size_t FULL_TITLE_MAX = 1023;
// A cover picture larger than this is not a cover (real ones take at most a
// few hundred kilobytes).
const size_t IMAGE_MAX = 8u << 20;

char *copy_text(const unsigned char *p, size_t n, int encoding) {
    char *raw = (char *)lx_malloc(n + 1);
    memcpy(raw, p, n);
    raw[n] = 0; // a NUL inside ends the text
    char *s = lx_book_to_utf8(raw, encoding);
    free(raw);
    return s;
}

void replace(char **field, char *value) {
    free(*field);
    *field = value;
}

// What record 0 says of the book.
struct Record0 {
    bool mobi = false;
    int encoding = ENC_WIN1252; // of the header's texts
    char *title = nullptr, *author = nullptr;
    uint32_t text_records = 0, first_image = NO_RECORD;
    uint32_t cover = NO_RECORD, thumb = NO_RECORD; // from the first image
    ~Record0() {
        free(title);
        free(author);
    }
};

void read_exth(const unsigned char *r, size_t n, size_t at, Record0 *out) {
    if (at + 12 > n || memcmp(r + at, "EXTH", 4) != 0)
        return;
    uint32_t length = be32(r + at + 4), count = be32(r + at + 8);
    size_t end = length < n - at ? at + length : n;
    char *updated_title = nullptr;
    at += 12;
    for (uint32_t i = 0; i < count && at + 8 <= end; i++) {
        uint32_t type = be32(r + at), len = be32(r + at + 4);
        // A record shorter than its own header, or one that runs past the
        // block, ends the walk.
        if (len < 8 || len > end - at)
            break;
        const unsigned char *data = r + at + 8;
        size_t data_len = len - 8;
        if (type == EXTH_AUTHOR && data_len > 0)
            replace(&out->author, copy_text(data, data_len, out->encoding));
        else if (type == EXTH_TITLE && data_len > 0)
            replace(&updated_title,
                    copy_text(data, data_len < FULL_TITLE_MAX ? data_len : FULL_TITLE_MAX,
                              out->encoding));
        else if ((type == EXTH_COVER || type == EXTH_THUMB) && data_len == 4)
            (type == EXTH_COVER ? out->cover : out->thumb) = be32(data);
        at += len;
    }
    if (updated_title && updated_title[0])
        replace(&out->title, updated_title);
    else
        free(updated_title);
}

void parse_record0(const unsigned char *r, size_t n, Record0 *out) {
    if (n < R0_MIN || memcmp(r + R0_MOBI, "MOBI", 4) != 0)
        return;
    out->mobi = true;
    out->encoding = be32(r + R0_ENCODING) == CODEPAGE_UTF8 ? ENC_UTF8 : ENC_WIN1252;
    out->text_records = be16(r + R0_TEXT_RECORDS);
    out->first_image = be32(r + R0_FIRST_IMAGE);
    uint32_t name_at = be32(r + R0_FULL_NAME), name_len = be32(r + R0_FULL_NAME + 4);
    if (name_len > 0 && name_at < n && name_len <= n - name_at)
        out->title = copy_text(r + name_at, name_len < FULL_TITLE_MAX ? name_len : FULL_TITLE_MAX,
                               out->encoding);
    uint32_t header_len = be32(r + R0_HEADER_LEN);
    if ((be32(r + R0_EXTH_FLAGS) & EXTH_PRESENT) && header_len < n)
        read_exth(r, n, R0_MOBI + header_len, out);
}

// The record list after the database header; the list is the caller's.
unsigned char *read_list(const unsigned char head[DB_LIST], unsigned *count) {
    if (memcmp(head + DB_TYPE, "BOOKMOBI", 8) != 0)
        return nullptr;
    *count = be16(head + DB_COUNT);
    if (*count < MIN_RECORDS || *count > MAX_RECORDS)
        return nullptr;
    size_t len = (size_t)*count * 8;
    unsigned char *list = (unsigned char *)lx_malloc(len);
    if (int_fread(list, len) != len) {
        free(list);
        return nullptr;
    }
    return list;
}

// Where record k starts and ends, the last one at the end of the file; a
// record the file cuts short ends with the file when cut is set, else is
// none.
bool record_span(const unsigned char *list, unsigned count, unsigned k, bool cut, long long *start,
                 long long *end) {
    long long file = int_fsize();
    *start = be32(list + 8 * k);
    *end = k + 1 < count ? (long long)be32(list + 8 * (k + 1)) : file;
    if (cut && *end > file)
        *end = file;
    return *start <= *end && *end <= file;
}

// Reads record k (at most max bytes) into a new buffer; the book is read
// forward only, so the record must lie at or after the current position.
unsigned char *read_record(const unsigned char *list, unsigned count, unsigned k, bool cut,
                           size_t max, size_t *n) {
    long long start, end;
    if (!record_span(list, count, k, cut, &start, &end) || start < int_ftell() ||
        !int_fskip(start - int_ftell()))
        return nullptr;
    size_t want = (size_t)(end - start);
    if (want > max)
        want = max;
    unsigned char *r = (unsigned char *)lx_malloc(want + 1);
    *n = int_fread(r, want);
    return r;
}

// The database header (its bytes read into head, *got of them), the record
// list and record 0; true for a Mobipocket book.
bool read_header(Record0 *out, unsigned char head[DB_LIST], size_t *got, unsigned char **list,
                 unsigned *count) {
    *got = int_fread(head, DB_LIST);
    *list = *got == DB_LIST ? read_list(head, count) : nullptr;
    if (!*list)
        return false;
    size_t n = 0;
    unsigned char *r = read_record(*list, *count, 0, true, RECORD0_MAX, &n);
    if (!r)
        return false;
    parse_record0(r, n, out);
    free(r);
    return out->mobi;
}

bool is_jpeg(const unsigned char *p, size_t n) {
    return n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF;
}

} // namespace

bool lx_palm_extension(const char *dot) {
    if (!dot)
        return false;
    static const char *const PALM_EXTENSIONS[] = {".prc", ".mobi", ".azw", ".azw3"};
    for (const char *ext : PALM_EXTENSIONS)
        if (strcasecmp(dot, ext) == 0)
            return true;
    return false;
}

void handle_prc(void) {
    BookDetails &bi = lx_books.bi;
    unsigned char head[DB_LIST];
    unsigned char *list = nullptr;
    unsigned count = 0;
    size_t got = 0;
    Record0 r0;
    bool mobi = read_header(&r0, head, &got, &list, &count);
    free(list);
    // Every text is made UTF-8 here: the database name is Windows-1251, the
    // header's texts are in the header's code page.
    lx_books.encoding = ENC_UTF8;
    if (mobi && r0.title && r0.title[0]) {
        replace(&bi.title, r0.title);
        r0.title = nullptr;
    } else if (size_t name_len = strnlen((const char *)head, DB_NAME);
               got >= DB_NAMED && name_len > 0) {
        char *name = copy_text(head, name_len, ENC_WIN1251);
        for (char *p = name; *p; p++)
            if (*p == '_')
                *p = ' ';
        replace(&bi.title, name);
    }
    if (mobi && r0.author) {
        replace(&bi.author, r0.author);
        r0.author = nullptr;
    }
}

unsigned char *lx_prc_cover(size_t *size) {
    unsigned char head[DB_LIST];
    unsigned char *list = nullptr;
    unsigned count = 0;
    size_t got = 0;
    Record0 r0;
    unsigned char *image = nullptr;
    do {
        if (!read_header(&r0, head, &got, &list, &count) ||
            memcmp(head + DB_CREATOR, "MOBI", 4) != 0)
            break;
        uint32_t offset = r0.cover != NO_RECORD ? r0.cover : r0.thumb;
        if (r0.first_image == NO_RECORD || offset == NO_RECORD)
            break;
        uint64_t k = (uint64_t)r0.first_image + offset;
        // Record 0 and the text records are never a picture.
        if (k <= r0.text_records || k >= count)
            break;
        long long start, end;
        if (!record_span(list, count, (unsigned)k, false, &start, &end) || end - start < 1 ||
            (uint64_t)(end - start) > IMAGE_MAX)
            break;
        size_t n = 0;
        image = read_record(list, count, (unsigned)k, false, IMAGE_MAX, &n);
        // GIF, PNG and BMP records are pictures too, but not ones the
        // decoder reads: no cover, and no decoder message.
        if (!image || n != (size_t)(end - start) || !is_jpeg(image, n)) {
            free(image);
            image = nullptr;
            break;
        }
        *size = n;
    } while (false);
    free(list);
    return image;
}
