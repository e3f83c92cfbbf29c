// theme_file.cpp: the theme file format: bounded index walking, unpacking,
// writing theme files and walking them in memory (for the theme packer).
#include "lx_internal.h"
#include "lx_pixels.h"
#include "settings/settings_internal.h"

#include <stdlib.h>
#include <string.h>
#include <zlib.h>

enum {
    THEME_HEADER = 32,
    MAX_UNPACKED = 64 << 20, // no setting, picture or font of a theme is this large
    // zlib's stream cannot grow data more than about 1032 times; a larger
    // claimed length is a lie and would only make us allocate in vain.
    ZLIB_RATIO = 1032,
};

static const char MAGIC[] = "SolvarinthTheme";

extern "C" {

int theme_header_ok(const unsigned char *head, uint64_t filesize, ThemeHeader *h) {
    if (filesize < THEME_HEADER || memcmp(head, MAGIC, 15) != 0 || head[15] != 1)
        return 0;
    h->headersize = lx_get_le32(head + 16);
    h->settings.ulen = lx_get_le32(head + 20);
    h->settings.offset = lx_get_le32(head + 24);
    h->settings.clen = lx_get_le32(head + 28);
    h->settings.name = nullptr;
    h->settings.next = 0;
    return h->headersize >= THEME_HEADER && h->headersize <= filesize;
}

int theme_index_entry(const unsigned char *header, uint32_t headersize, uint32_t pos,
                      ThemeEntry *e) {
    if (pos < THEME_HEADER || pos >= headersize || headersize - pos < 13)
        return 0;
    const unsigned char *p = header + pos;
    const unsigned char *zero = (const unsigned char *)memchr(p + 12, 0, headersize - pos - 12);
    if (!zero)
        return 0; // a name without its terminator ends the index
    uint32_t namelen = (uint32_t)(zero - (p + 12));
    e->ulen = lx_get_le32(p);
    e->offset = lx_get_le32(p + 4);
    e->clen = lx_get_le32(p + 8);
    e->name = (const char *)(p + 12);
    e->next = pos + 12 + namelen / 4 * 4 + 4;
    return 1;
}

int theme_span_ok(const ThemeEntry *e, uint64_t filesize) {
    return (uint64_t)e->offset + e->clen <= filesize && e->ulen <= MAX_UNPACKED &&
           (uint64_t)e->ulen <= (uint64_t)e->clen * ZLIB_RATIO + 64;
}

unsigned char *theme_unpack(const unsigned char *packed, uint32_t clen, uint32_t ulen) {
    if (ulen > MAX_UNPACKED)
        return nullptr;
    // Four zero bytes follow the data, so a text resource is a string.
    unsigned char *out = (unsigned char *)calloc(1, (size_t)ulen + 4);
    if (!out)
        return nullptr;
    uLongf got = ulen;
    if (uncompress(out, &got, packed, clen) != Z_OK || got != ulen) {
        free(out);
        return nullptr;
    }
    return out;
}

int theme_walk(const unsigned char *file, size_t size, ThemeVisit visit, void *data) {
    ThemeHeader h;
    if (!file || size < THEME_HEADER || !theme_header_ok(file, size, &h))
        return 0;
    ThemeEntry e = h.settings;
    for (uint32_t pos = THEME_HEADER;; pos = e.next) {
        const unsigned char *unpacked = theme_span_ok(&e, size)
                                            ? theme_unpack(file + e.offset, e.clen, e.ulen)
                                            : nullptr;
        int stop = visit(&e, unpacked, data);
        free((void *)unpacked);
        if (stop || !theme_index_entry(file, h.headersize, pos, &e))
            break;
    }
    return 1;
}

// A theme file under construction: the settings and each resource packed.
struct ThemeBuilder {
    unsigned char *index; // entries, back to back
    size_t index_len;
    unsigned char *blobs; // the packed streams, in order
    size_t blobs_len;
    uint32_t settings_ulen, settings_clen;
    uint32_t *offsets; // each entry's stream within blobs
    size_t count;
};

static int pack(ThemeBuilder *b, const void *data, size_t len, uint32_t *clen) {
    uLongf cap = compressBound((uLong)len);
    unsigned char *grown = (unsigned char *)realloc(b->blobs, b->blobs_len + cap);
    if (!grown)
        return 0;
    b->blobs = grown;
    if (compress2(b->blobs + b->blobs_len, &cap, (const Bytef *)data, (uLong)len, 9) != Z_OK)
        return 0;
    b->blobs_len += cap;
    *clen = (uint32_t)cap;
    return 1;
}

ThemeBuilder *theme_builder_new(const char *settings, size_t len) {
    ThemeBuilder *b = (ThemeBuilder *)calloc(1, sizeof *b);
    if (!b)
        return nullptr;
    if (!pack(b, settings ? settings : "", settings ? len : 0, &b->settings_clen)) {
        free(b->blobs);
        free(b);
        return nullptr;
    }
    b->settings_ulen = (uint32_t)(settings ? len : 0);
    return b;
}

int theme_builder_add(ThemeBuilder *b, const char *name, const void *data, size_t len) {
    if (!b || !name || !*name || len > MAX_UNPACKED)
        return 0;
    size_t start = b->blobs_len;
    uint32_t clen;
    if (!pack(b, data, len, &clen))
        return 0;
    size_t namelen = strlen(name);
    size_t entry = 12 + namelen / 4 * 4 + 4;
    unsigned char *index = (unsigned char *)realloc(b->index, b->index_len + entry);
    uint32_t *offsets = (uint32_t *)realloc(b->offsets, (b->count + 1) * sizeof *offsets);
    if (index)
        b->index = index;
    if (offsets)
        b->offsets = offsets;
    if (!index || !offsets) {
        b->blobs_len = start;
        return 0;
    }
    unsigned char *p = b->index + b->index_len;
    memset(p, 0, entry);
    lx_put_le32(p, (uint32_t)len);
    lx_put_le32(p + 8, clen);
    memcpy(p + 12, name, namelen);
    b->offsets[b->count++] = (uint32_t)start;
    b->index_len += entry;
    return 1;
}

unsigned char *theme_builder_finish(ThemeBuilder *b, size_t *size) {
    if (!b)
        return nullptr;
    size_t headersize = THEME_HEADER + b->index_len;
    size_t total = headersize + b->blobs_len;
    unsigned char *file = (unsigned char *)malloc(total ? total : 1);
    if (file) {
        memcpy(file, MAGIC, 15);
        file[15] = 1;
        lx_put_le32(file + 16, (uint32_t)headersize);
        lx_put_le32(file + 20, b->settings_ulen);
        lx_put_le32(file + 24, (uint32_t)headersize);
        lx_put_le32(file + 28, b->settings_clen);
        if (b->index_len)
            memcpy(file + THEME_HEADER, b->index, b->index_len);
        // The settings stream comes first among the blobs; each resource's
        // offset is fixed now that the header's size is known.
        ThemeEntry e;
        uint32_t pos = THEME_HEADER;
        for (size_t i = 0; i < b->count && theme_index_entry(file, (uint32_t)headersize, pos, &e);
             i++) {
            lx_put_le32(file + pos + 4, (uint32_t)(headersize + b->offsets[i]));
            pos = e.next;
        }
        memcpy(file + headersize, b->blobs, b->blobs_len);
        *size = total;
    }
    free(b->index);
    free(b->blobs);
    free(b->offsets);
    free(b);
    return file;
}

} // extern "C"

extern "C" size_t theme_bitmap_size(const void *data, size_t len) {
    if (!data || len < sizeof(Bitmap))
        return 0;
    const unsigned char *p = (const unsigned char *)data;
    size_t w = (size_t)(p[0] | p[1] << 8), h = (size_t)(p[2] | p[3] << 8);
    unsigned depth = (unsigned)(p[4] | p[5] << 8), scanline = (unsigned)(p[6] | p[7] << 8);
    unsigned bpp = depth & 0xFF;
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 24)
        return 0;
    if ((size_t)scanline * 8 < w * bpp)
        return 0; // rows too short for their pixels
    size_t need = sizeof(Bitmap) + h * scanline + ((depth & 0x8000) ? h * ((w + 7) / 8) : 0);
    return need <= len ? need : 0;
}
