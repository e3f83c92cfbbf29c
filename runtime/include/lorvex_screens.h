/* lorvex_screens.h: screen pictures for tests of reader programs. */
// Grey pictures in the binary PGM format (P5, 255 levels), as the headless
// runner writes the panel's screenshots, and their comparison with a
// reference picture, which gives a difference picture. The runtime's own
// golden-screen tests use the same calls. Linked with lorvex.
#ifndef LORVEX_SCREENS_H
#define LORVEX_SCREENS_H

#ifdef __cplusplus
extern "C" {
#endif

// A grey picture: width x height bytes, row by row, 0 black to 255 white.
typedef struct LxPicture {
    int width;           // pixels across
    int height;          // rows
    unsigned char *grey; // width * height greys, row by row
} LxPicture;

// Reads a binary PGM file with 255 levels into a picture whose grey the
// caller releases with lx_picture_free; 0 when the file is missing or not
// such a picture (the picture is then empty).
int lx_picture_read(const char *path, LxPicture *picture);
// Writes the picture as a binary PGM file; 0 on failure (errno tells why).
int lx_picture_write(const char *path, const LxPicture *picture);
// Releases what lx_picture_read or lx_picture_compare allocated.
void lx_picture_free(LxPicture *picture);

// Compares two pictures of one size pixel by pixel: the number of differing
// pixels, or -1 when the sizes differ. first (may be null) gets the index
// of the first differing pixel (row * width + column), or -1. diff (may be
// null) gets a picture of the size, black where the pixels differ and
// white elsewhere, released with lx_picture_free.
long lx_picture_compare(const LxPicture *actual, const LxPicture *expected, long *first,
                        LxPicture *diff);

#ifdef __cplusplus
}
#endif

#endif
