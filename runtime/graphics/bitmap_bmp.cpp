// bitmap_bmp.cpp: reading 16- and 256-colour BMP files into 2-bit bitmaps and
// writing 2- and 4-bit bitmaps as 16-colour BMP files.
#include "lx_internal.h"
#include "lx_pixels.h"
#include "graphics/graphics_internal.h"
#include "files/files_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

enum {
    BMP_MAX_FILE = 1500000, // larger files are refused before they are read
    BMP_SAVE_HEADER = 118,  // file header, info header and 16 palette entries
};

// The palette colour that marks transparent pixels (blue, green, red order
// as stored in the file).
const unsigned char transparent_bgr[3] = {64, 128, 128};

// Reads the whole file; prints the open and size messages itself.
unsigned char *read_file(const char *path, size_t *size) {
    FILE *f = lx_fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "Cannot open bitmap: %s\n", path);
        return nullptr;
    }
    long len = -1;
    if (lx_fseek(f, 0, SEEK_END) == 0)
        len = lx_ftell(f);
    if (len > BMP_MAX_FILE) {
        fprintf(stderr, "Bitmap is too large: %s\n", path);
        lx_fclose(f);
        return nullptr;
    }
    if (len < 0 || lx_fseek(f, 0, SEEK_SET) != 0) {
        fprintf(stderr, "Cannot open bitmap: %s\n", path);
        lx_fclose(f);
        return nullptr;
    }
    unsigned char *buf = (unsigned char *)lx_malloc((size_t)len);
    size_t got = len ? lx_fread(buf, 1, (size_t)len, f) : 0;
    lx_fclose(f);
    *size = got; // a file that shrank while read is judged by what arrived
    return buf;
}

// The 2-bit level of a palette colour, or -1 for the transparent colour.
int palette_level(const unsigned char *bgr) {
    if (memcmp(bgr, transparent_bgr, 3) == 0)
        return -1;
    int b = bgr[0], g = bgr[1], r = bgr[2];
    return ((3 * r + 6 * g + b) / 10 + 42) / 85;
}

// Decodes a file already checked to be a BMP; null with its message printed
// when the file is not one this reader takes.
Bitmap *decode(const char *path, const unsigned char *buf, size_t size) {
    if (size < 2 || buf[0] != 'B' || buf[1] != 'M' || size < 34) {
        fprintf(stderr, "%s is not a bmp file\n", path);
        return nullptr;
    }
    uint64_t data_offset = lx_get_le32(buf + 10), info_size = lx_get_le32(buf + 14);
    int32_t width = (int32_t)lx_get_le32(buf + 18), height = (int32_t)lx_get_le32(buf + 22);
    unsigned bpp = lx_get_le16(buf + 28);
    uint32_t compression = lx_get_le32(buf + 30);
    if (bpp != 4 && bpp != 8) {
        fprintf(stderr, "%s: wrong format (should be 16 or 256 color BMP)\n", path);
        return nullptr;
    }
    if (compression != 0) {
        fprintf(stderr, "%s: compressed bmp files are not supported\n", path);
        return nullptr;
    }

    // The palette holds 16 or 256 entries, fewer when the info header says
    // so; it and every pixel row must lie inside the file, and the sizes must
    // fit the bitmap record. Top-down files (negative height) are refused.
    uint64_t entries = bpp == 4 ? 16 : 256;
    uint64_t palette = 14 + info_size;
    if (info_size >= 36 && size >= 50) {
        uint32_t used = lx_get_le32(buf + 46);
        if (used > 0 && used < entries)
            entries = used;
    }
    uint64_t stride = ((bpp * (uint64_t)width + 7) / 8 + 3) & ~(uint64_t)3;
    if (width <= 0 || width > 0xFFFF || height <= 0 || height > 0xFFFF ||
        palette + entries * 4 > size || data_offset + stride * (uint64_t)height > size) {
        fprintf(stderr, "%s is not a bmp file\n", path);
        return nullptr;
    }

    int levels[256];
    for (int k = 0; k < 256; k++)
        levels[k] = 0; // indices past a short palette read as black
    for (uint64_t k = 0; k < entries; k++)
        levels[k] = palette_level(buf + palette + 4 * k);

    int w = width, h = height;
    int scan = (w + 3) / 4, mscan = (w + 7) / 8;
    size_t pixels = (size_t)scan * h;
    Bitmap *b = (Bitmap *)lx_malloc(sizeof(Bitmap) + pixels + (size_t)mscan * h);
    b->width = (unsigned short)w;
    b->height = (unsigned short)h;
    b->depth = 2;
    b->scanline = (unsigned short)scan;
    unsigned char *mask = b->data + pixels;
    memset(b->data, 0, pixels);
    memset(mask, 0xFF, (size_t)mscan * h);

    bool transparent = false;
    for (int r = 0; r < h; r++) {
        const unsigned char *frow = buf + data_offset + (size_t)r * stride;
        int row = h - 1 - r; // the file's rows run bottom-up
        unsigned char *brow = b->data + (size_t)row * scan, *mrow = mask + (size_t)row * mscan;
        for (int j = 0; j < w; j++) {
            int index = bpp == 8 ? frow[j] : (frow[j >> 1] >> ((j & 1) ? 0 : 4)) & 15;
            int level = levels[index];
            if (level < 0) {
                mrow[j >> 3] &= (unsigned char)~(0x80 >> (j & 7));
                transparent = true;
            } else {
                brow[j >> 2] |= (unsigned char)(level << (6 - 2 * (j & 3)));
            }
        }
    }
    if (transparent)
        b->depth = (short)(b->depth | 0x8000);
    return b;
}

} // namespace

extern "C" {

Bitmap *LoadBitmap(const char *path) {
    if (!path)
        return nullptr;
    size_t size = 0;
    unsigned char *buf = read_file(path, &size);
    if (!buf)
        return nullptr;
    Bitmap *b = decode(path, buf, size);
    free(buf);
    return b;
}

int SaveBitmap(const char *path, const Bitmap *bm) {
    if (!path || !bm)
        return 0;
    int depth = bm->depth & 0xFF;
    if (depth != 2 && depth != 4)
        return 0;
    size_t row_size = ((size_t)(bm->width + 1) / 2 + 3) & ~(size_t)3;
    size_t size = BMP_SAVE_HEADER + row_size * bm->height;
    unsigned char *out = (unsigned char *)calloc(1, size);
    if (!out)
        return 0;
    out[0] = 'B';
    out[1] = 'M';
    lx_put_le32(out + 2, (uint32_t)size);
    lx_put_le32(out + 10, BMP_SAVE_HEADER);
    lx_put_le32(out + 14, 40);
    lx_put_le32(out + 18, bm->width);
    lx_put_le32(out + 22, bm->height);
    lx_put_le16(out + 26, 1);
    lx_put_le16(out + 28, 4);
    // Entries 0..3 are the four greys; the other twelve stay black.
    static const unsigned char greys[4] = {0x00, 0x55, 0xAA, 0xFF};
    for (int k = 0; k < 4; k++)
        memset(out + 54 + 4 * k, greys[k], 3);
    for (int r = 0; r < bm->height; r++) {
        const unsigned char *src = bm->data + (size_t)r * bm->scanline;
        unsigned char *dst = out + BMP_SAVE_HEADER + (size_t)(bm->height - 1 - r) * row_size;
        for (int j = 0; j < bm->width; j++) {
            int level = depth == 2 ? (src[j >> 2] >> (6 - 2 * (j & 3))) & 3
                                   : ((src[j >> 1] >> ((j & 1) ? 0 : 4)) & 15) >> 2;
            dst[j >> 1] |= (unsigned char)(level << ((j & 1) ? 0 : 4));
        }
    }
    lx_buildpath(path);
    FILE *f = lx_fopen(path, "wb");
    if (!f) {
        free(out);
        return 0;
    }
    size_t written = lx_fwrite(out, 1, size, f);
    int closed = lx_fclose(f);
    free(out);
    return written == size && closed == 0;
}

} // extern "C"
