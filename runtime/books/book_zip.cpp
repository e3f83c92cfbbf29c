// book_zip.cpp: reading a book from its plain file or from a file inside a
// zip archive (minizip over the runtime's file wrappers), and the name of an
// archive's first file.
#include "book_info.h"
#include "lx_pixels.h"
#include "books/books_internal.h"
#include "files/files_internal.h"

#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <minizip/unzip.h>

namespace {

// minizip's file callbacks: every access goes through the wrappers, so the
// storage wait and the retries hold for archives too. minizip reads its
// headers a byte or two at a time and seeks over every field it skips (a
// central directory of huge extra fields is a seek and a read per four
// bytes), so the archive is read through a buffer of its own: small reads
// and seeks within the buffer touch neither the file nor its error state.
const size_t ZIP_BUFFER = 16384;

struct ZipStream {
    FILE *f;
    long long pos;       // where minizip reads next
    long long file_pos;  // where the file stands, -1 when unknown
    long long buf_start; // the file offset of buf[0]
    size_t buf_len;
    long long size; // of the file
    unsigned char buf[ZIP_BUFFER];
};

voidpf zip_open(voidpf, const void *filename, int mode) {
    if (!filename || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    FILE *f = lx_fopen((const char *)filename, "rb");
    if (!f)
        return nullptr;
    ZipStream *z = (ZipStream *)lx_malloc(sizeof(ZipStream));
    z->f = f;
    z->pos = z->buf_start = 0;
    z->buf_len = 0;
    long size = lx_fseek(f, 0, SEEK_END) == 0 ? lx_ftell(f) : -1;
    z->size = size > 0 ? size : 0;
    z->file_pos = -1; // wherever the seek left it
    return z;
}

// Reads n bytes at the file offset at, straight from the file.
size_t read_at(ZipStream *z, long long at, void *buf, size_t n) {
    if (z->file_pos != at) {
        if (at > LONG_MAX || lx_fseek(z->f, (long)at, SEEK_SET) != 0) {
            z->file_pos = -1;
            return 0;
        }
    }
    size_t got = lx_fread(buf, 1, n, z->f);
    z->file_pos = at + (long long)got;
    return got;
}

uLong zip_read(voidpf, voidpf stream, void *buf, uLong size) {
    ZipStream *z = (ZipStream *)stream;
    unsigned char *out = (unsigned char *)buf;
    size_t done = 0;
    while (done < size) {
        if (z->pos >= z->buf_start && z->pos < z->buf_start + (long long)z->buf_len) {
            size_t off = (size_t)(z->pos - z->buf_start);
            size_t n = z->buf_len - off < size - done ? z->buf_len - off : size - done;
            memcpy(out + done, z->buf + off, n);
            done += n;
            z->pos += (long long)n;
            continue;
        }
        // A large read goes straight into the caller's buffer.
        if (size - done >= ZIP_BUFFER) {
            size_t got = read_at(z, z->pos, out + done, size - done);
            done += got;
            z->pos += (long long)got;
            break;
        }
        z->buf_start = z->pos;
        z->buf_len = read_at(z, z->pos, z->buf, ZIP_BUFFER);
        if (z->buf_len == 0)
            break;
    }
    return (uLong)done;
}

uLong zip_write(voidpf, voidpf, const void *, uLong) { return 0; }

ZPOS64_T zip_tell(voidpf, voidpf stream) { return (ZPOS64_T)((ZipStream *)stream)->pos; }

long zip_seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    ZipStream *z = (ZipStream *)stream;
    long long base;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = z->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = z->size; break;
    default: return -1;
    }
    // Moves stay within the file: past its end nothing can be read.
    if (offset > (ZPOS64_T)(LLONG_MAX / 2))
        return -1;
    long long to = base + (long long)offset;
    if (to < 0 || to > z->size)
        return -1;
    z->pos = to;
    return 0;
}

int zip_close(voidpf, voidpf stream) {
    ZipStream *z = (ZipStream *)stream;
    int r = lx_fclose(z->f);
    free(z);
    return r;
}

int zip_error(voidpf, voidpf stream) { return ferror(((ZipStream *)stream)->f); }

zlib_filefunc64_def zip_callbacks() {
    zlib_filefunc64_def f;
    f.zopen64_file = zip_open;
    f.zread_file = zip_read;
    f.zwrite_file = zip_write;
    f.ztell64_file = zip_tell;
    f.zseek64_file = zip_seek;
    f.zclose_file = zip_close;
    f.zerror_file = zip_error;
    // The callbacks ignore their first argument, so they need no context. The struct starts
    // uninitialised, so each field has to be set here.
    f.opaque = nullptr;
    return f;
}

// Where the first local header's name lies in the archive's first bytes.
enum { ARC_HEAD = 512, NAME_LEN_AT = 26, NAME_AT = 30, NAME_END_LIMIT = 481 };

} // namespace

extern "C" char *arc_filename(const char *path) {
    if (!path || !lx_has_suffix(path, ".zip"))
        return nullptr;
    FILE *f = lx_fopen(path, "rb");
    if (!f)
        return nullptr;
    unsigned char head[ARC_HEAD];
    size_t got = lx_fread(head, 1, sizeof head, f);
    lx_fclose(f);
    if (got < 4 || head[0] != 'P' || head[1] != 'K')
        return nullptr;
    // A spanned archive starts with the marker "PK00" before the first header.
    size_t at = head[2] == '0' && head[3] == '0' ? 4 : 0;
    if (at + NAME_AT > got)
        return nullptr;
    size_t len = lx_get_le16(head + at + NAME_LEN_AT);
    if (at + len >= NAME_END_LIMIT || at + NAME_AT + len > got || len == 0)
        return nullptr;
    memcpy(lx_books.arcname, head + at + NAME_AT, len);
    lx_books.arcname[len] = 0;
    return lx_books.arcname;
}

int int_fopen(const char *path, const char *inner) {
    int_fclose();
    lx_books.zpos = 0;
    lx_books.size = 0;
    if (!lx_books.use_zip) {
        lx_books.F = lx_fopen(path, "rb");
        if (!lx_books.F)
            return 0;
        struct stat st;
        if (fstat(fileno(lx_books.F), &st) == 0)
            lx_books.size = st.st_size;
        return 1;
    }
    if (!inner)
        return 0;
    zlib_filefunc64_def callbacks = zip_callbacks();
    unzFile zf = unzOpen2_64(path, &callbacks);
    if (!zf)
        return 0;
    unz_file_info64 info;
    if (unzLocateFile(zf, inner, 2) != UNZ_OK ||
        unzGetCurrentFileInfo64(zf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zf) != UNZ_OK) {
        unzClose(zf);
        return 0;
    }
    lx_books.ZF = zf;
    lx_books.size = info.uncompressed_size > (ZPOS64_T)ZIP_ENTRY_MAX
                        ? ZIP_ENTRY_MAX
                        : (long long)info.uncompressed_size;
    return 1;
}

size_t int_fread(void *buf, size_t n) {
    if (lx_books.F)
        return lx_fread(buf, 1, n, lx_books.F);
    if (!lx_books.ZF)
        return 0;
    // The entry ends at the inflation bound, whatever its header says.
    if (lx_books.zpos >= ZIP_ENTRY_MAX)
        return 0;
    if (n > (size_t)(ZIP_ENTRY_MAX - lx_books.zpos))
        n = (size_t)(ZIP_ENTRY_MAX - lx_books.zpos);
    size_t total = 0;
    while (total < n) {
        unsigned piece = n - total > (1u << 30) ? 1u << 30 : (unsigned)(n - total);
        int got = unzReadCurrentFile(lx_books.ZF, (char *)buf + total, piece);
        if (got <= 0)
            break;
        total += (size_t)got;
    }
    lx_books.zpos += (long long)total;
    return total;
}

int int_fskip(long long n) {
    if (n < 0)
        return 0;
    // At position 90 of 100, a skip of 10 passes and 11 is refused. A plain file needs this too,
    // because seeking past its end would succeed.
    if (n > int_fsize() - int_ftell())
        return 0;
    if (lx_books.F)
        return lx_fseek(lx_books.F, (long)n, SEEK_CUR) == 0;
    // Compressed data cannot be seeked, so the bytes are read and dropped. If the entry ends
    // early, the position has still moved.
    char scratch[READ_PIECE * 4];
    while (n > 0) {
        size_t piece = n > (long long)sizeof scratch ? sizeof scratch : (size_t)n;
        size_t got = int_fread(scratch, piece);
        if (got == 0)
            return 0;
        n -= (long long)got;
    }
    return 1;
}

long long int_ftell(void) {
    if (lx_books.F)
        return lx_ftell(lx_books.F);
    return lx_books.ZF ? lx_books.zpos : 0;
}

long long int_fsize(void) { return lx_books.size; }

// A repeated call does nothing, as both handles are cleared. The size remains until the next
// int_fopen.
void int_fclose(void) {
    if (lx_books.F)
        lx_fclose(lx_books.F);
    if (lx_books.ZF) {
        unzCloseCurrentFile(lx_books.ZF);
        unzClose(lx_books.ZF);
    }
    lx_books.F = nullptr;
    lx_books.ZF = nullptr;
}

// The buffer needs limit + 1 bytes for the closing null. Reading stops after the piece that
// completes the marker, so text beyond it may be included.
size_t read_upto(char *buf, size_t limit, const char *marker) {
    size_t total = 0, mlen = marker ? strlen(marker) : 0;
    buf[0] = 0;
    while (total < limit) {
        size_t piece = limit - total < READ_PIECE ? limit - total : READ_PIECE;
        size_t got = int_fread(buf + total, piece);
        if (got == 0)
            break;
        // The marker may straddle the previous piece's end.
        size_t from = total >= mlen ? total - mlen + 1 : 0;
        total += got;
        buf[total] = 0;
        // With 100 bytes held and a 5-byte marker, the search starts at byte 96, not at 0. A null
        // or empty marker is not searched for.
        if (mlen && lx_memcasemem(buf + from, total - from, marker))
            break;
    }
    // A zip entry that fails its check may have written bytes it does not count.
    buf[total] = 0;
    return total;
}
