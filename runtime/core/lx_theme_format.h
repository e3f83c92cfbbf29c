// lx_theme_format.h: reading and writing the theme file format, shared by
// the runtime's theme loader and the theme packer tool.
#ifndef LX_THEME_FORMAT_H
#define LX_THEME_FORMAT_H

#include <stddef.h>
#include <stdint.h>

// The theme file format.
#define theme_header_ok      lx_theme_header_ok
#define theme_index_entry    lx_theme_index_entry
#define theme_span_ok        lx_theme_span_ok
#define theme_unpack         lx_theme_unpack
#define theme_walk           lx_theme_walk
#define theme_builder_new    lx_theme_builder_new
#define theme_builder_add    lx_theme_builder_add
#define theme_builder_finish lx_theme_builder_finish
#define theme_bitmap_size    lx_theme_bitmap_size

#ifdef __cplusplus
extern "C" {
#endif

// The theme file format ("SolvarinthTheme", version 1; little-endian): a
// 32-byte header, the resource index up to headersize, zlib streams.
typedef struct ThemeEntry {
    uint32_t ulen, offset, clen; // unpacked length, stream offset and length
    const char *name;            // inside the index; null for the settings
    uint32_t next;               // offset of the following index entry
} ThemeEntry;
typedef struct ThemeHeader {
    uint32_t headersize;
    ThemeEntry settings;
} ThemeHeader;
// 1 when the first 32 bytes are a theme header whose size fits the file.
int theme_header_ok(const unsigned char *head, uint64_t filesize, ThemeHeader *h);
// Reads the index entry at pos; 0 at the end of the index or at an entry
// that does not fit it whole (name terminator included).
int theme_index_entry(const unsigned char *header, uint32_t headersize, uint32_t pos,
                      ThemeEntry *e);
// 1 when the entry's stream lies in the file and its unpacked length is
// one that zlib can produce from it (bounded).
int theme_span_ok(const ThemeEntry *e, uint64_t filesize);
// The unpacked data followed by four zero bytes (free() it), or null when
// the stream is damaged or does not unpack to exactly ulen bytes.
unsigned char *theme_unpack(const unsigned char *packed, uint32_t clen, uint32_t ulen);
// Visits the settings (name null) and every resource of a theme file held
// in memory, with the unpacked data or null; non-zero from visit stops.
// Returns 0 when the bytes are not a theme file.
typedef int (*ThemeVisit)(const ThemeEntry *e, const unsigned char *unpacked, void *data);
int theme_walk(const unsigned char *file, size_t size, ThemeVisit visit, void *data);
// Writing a theme file: the settings text, then resources by name; finish
// frees the builder and returns the file's bytes (free() them).
typedef struct ThemeBuilder ThemeBuilder;
ThemeBuilder *theme_builder_new(const char *settings, size_t len);
int theme_builder_add(ThemeBuilder *b, const char *name, const void *data, size_t len);
unsigned char *theme_builder_finish(ThemeBuilder *b, size_t *size);
// The bytes a Bitmap occupies (header, rows, mask), or 0 when its header
// does not describe a drawable picture within len bytes.
size_t theme_bitmap_size(const void *data, size_t len);

#ifdef __cplusplus
}
#endif

#endif
