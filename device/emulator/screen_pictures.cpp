// screen_pictures.cpp: the offscreen panel's pictures as PGM files and their
// comparison (lorvex_screens.h), for the headless runner and the tests.
#include "lorvex_screens.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// On any failure the caller gets 0 and the picture stays empty, as set here first, so passing it
// to lx_picture_free is harmless. On success the caller owns grey and releases it that way. The
// picture pointer itself must not be null.
extern "C" int lx_picture_read(const char *path, LxPicture *picture) {
    *picture = LxPicture{0, 0, nullptr};
    FILE *f = path ? fopen(path, "rb") : nullptr;
    if (!f)
        return 0;
    int w = 0, h = 0, maxval = 0;
    // The header: magic, width, height, maxval and the one blank after it.
    bool ok = fscanf(f, "P5 %d %d %d", &w, &h, &maxval) == 3 && maxval == 255 && w > 0 && h > 0 &&
              w <= 1 << 14 && h <= 1 << 14 && fgetc(f) != EOF;
    // The header check caps each side at 16384, so the product is at most 268435456 bytes. The
    // blank after maxval is taken by one fgetc and not by a space in the scan format, which would
    // also swallow leading pixels of value 10 or 32.
    unsigned char *grey = ok ? static_cast<unsigned char *>(malloc(size_t(w) * size_t(h)))
                             : nullptr;
    ok = grey && fread(grey, 1, size_t(w) * size_t(h), f) == size_t(w) * size_t(h);
    fclose(f);
    if (!ok) {
        free(grey);
        return 0;
    }
    *picture = LxPicture{w, h, grey};
    return 1;
}

extern "C" int lx_picture_write(const char *path, const LxPicture *picture) {
    // Setting errno here lets a caller print strerror(errno) after any refusal, as the screenshot
    // code does.
    if (!path || !picture || picture->width <= 0 || picture->height <= 0 || !picture->grey) {
        errno = EINVAL;
        return 0;
    }
    FILE *f = fopen(path, "wb");
    if (!f)
        return 0;
    size_t n = size_t(picture->width) * size_t(picture->height);
    bool ok = fprintf(f, "P5\n%d %d\n255\n", picture->width, picture->height) > 0 &&
              fwrite(picture->grey, 1, n, f) == n;
    // Buffered bytes may reach the disk only in fclose, so its result counts too. A failed write
    // leaves the partial file in place.
    if (fclose(f) != 0)
        ok = false;
    return ok ? 1 : 0;
}

extern "C" void lx_picture_free(LxPicture *picture) {
    if (!picture)
        return;
    free(picture->grey);
    *picture = LxPicture{0, 0, nullptr};
}

extern "C" long lx_picture_compare(const LxPicture *actual, const LxPicture *expected, long *first,
                                   LxPicture *diff) {
    if (first)
        *first = -1;
    if (diff)
        *diff = LxPicture{0, 0, nullptr};
    if (actual->width != expected->width || actual->height != expected->height)
        return -1;
    size_t n = size_t(actual->width) * size_t(actual->height);
    unsigned char *marks = nullptr;
    if (diff) {
        // malloc(0) may return null, so at least one byte is asked for. If the allocation fails,
        // diff stays empty but the count is still right.
        marks = static_cast<unsigned char *>(malloc(n ? n : 1));
        if (marks)
            memset(marks, 255, n);
    }
    long differing = 0;
    for (size_t i = 0; i < n; i++) {
        if (actual->grey[i] == expected->grey[i])
            continue;
        // The index runs row by row: in a picture 4 wide, 9 means row 2, column 1, counted from 0.
        if (differing++ == 0 && first)
            *first = long(i);
        if (marks)
            marks[i] = 0;
    }
    if (diff && marks)
        *diff = LxPicture{actual->width, actual->height, marks};
    return differing;
}
