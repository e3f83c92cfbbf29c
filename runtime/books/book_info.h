// book_info.h: what the files of the book information module share: its
// state, the book reader over plain files and zip archives, the text helpers
// and the encodings.
#ifndef BOOK_INFO_H
#define BOOK_INFO_H

#include "lx_internal.h"
#include "books/books_internal.h"

#include <stddef.h>

// The readers' helpers keep their names in the source; their link symbols
// carry the runtime's prefix, so that a program's own stristr or read_tag
// cannot clash with them.
#define int_fopen       lx_int_fopen
#define int_fread       lx_int_fread
#define int_fskip       lx_int_fskip
#define int_ftell       lx_int_ftell
#define int_fsize       lx_int_fsize
#define int_fclose      lx_int_fclose
#define read_upto       lx_read_upto
#define stristr         lx_stristr
#define read_tag        lx_read_tag
#define get_option      lx_get_option
#define html_unescape   lx_html_unescape
#define parse_encoding  lx_parse_encoding
#define change_encoding lx_change_encoding
#define handle_prc      lx_handle_prc

// Encoding codes of the texts found in books.
enum {
    ENC_NONE = 0, // none found
    ENC_UTF8 = 1,
    ENC_WIN1251 = 2,
    ENC_WIN1252 = 3,
    ENC_KOI8 = 4,
    ENC_ISO8859_1 = 5,
    ENC_ISO8859_5 = 6,
    ENC_ISO8859_15 = 7,
    ENC_CP866 = 8,
};

// Bytes of a book's start that the text readers look at (a NUL follows).
const size_t BOOK_TEXT_MAX = 9999, READ_PIECE = 1024, LINK_MAX = 1024;
// A zip entry is inflated no further than this: real books hold a cover
// well within it, and an entry that inflates to gigabytes from a small
// archive (an inflation bomb) costs at most this much work.
const long long ZIP_ENTRY_MAX = 64LL << 20;

struct BookInfoState {
    BookDetails bi;    // the one record GetBookInfo returns
    int encoding;      // of the texts found, ENC_*
    bool use_zip;      // the book is read from a zip archive
    FILE *F;           // the open plain file
    void *ZF;          // the open zip archive (unzFile), its current file open
    long long zpos;    // bytes read from the zip's current file
    long long size;    // bytes of the open book (plain file or zip entry)
    char arcname[512]; // arc_filename's result
};

extern BookInfoState lx_books;

// The book reader: the plain file at path, or, when use_zip is set, the
// entry inner of the zip archive at path (letter case ignored). 1 when open.
int int_fopen(const char *path, const char *inner);
// Bytes read (0 at the end or on failure).
size_t int_fread(void *buf, size_t n);
// Skips n bytes forward; 1 when the book had them.
int int_fskip(long long n);
long long int_ftell(void);
// Bytes of the open book.
long long int_fsize(void);
void int_fclose(void);

// Reads pieces of at most READ_PIECE bytes into buf (room for limit + 1)
// until limit bytes are in or marker (letter case ignored) is among them;
// the bytes are followed by a NUL. Returns the bytes read.
size_t read_upto(char *buf, size_t limit, const char *marker);

// Case-insensitive search of an ASCII pattern in a NUL-terminated text.
char *stristr(const char *text, const char *pattern);
// The same for a tag given with its ">" ("<author>"): the tag's name
// followed by ">", a blank or "/", so that attributes do not hide it.
const char *lx_find_tag(const char *text, const char *tag);
// The same in len bytes that may hold NULs.
const char *lx_memcasemem(const char *text, size_t len, const char *pattern);
// The text of the element opened by tag: after the next ">", blanks
// skipped, up to the next "<", its markup stripped (entities stay), trailing
// blanks dropped. A tag given with its ">" ("<title>") also matches the tag
// with blanks and attributes ("<TITLE >", "<title lang=en>"). Null when
// the tag is absent, at or after limit (when given) or has no "<" after it,
// or when the text is empty. *after (when given) receives the position of
// the "<" that ends the text.
char *read_tag(const char *text, const char *limit, const char *tag, const char **after = nullptr);
// The value of attribute name of the tag starting at tag (markup stripped,
// entities kept), or null.
char *get_option(const char *tag, const char *name);
// In place: tags become a blank, CR goes, LF becomes a blank, entities
// become their text in UTF-8 (unknown ones are dropped).
void html_unescape(char *s);
// Its two halves: the markup alone, and the entities alone (character
// references and names, run after a text has been made UTF-8).
void lx_strip_markup(char *s);
void lx_decode_entities(char *s);

// The encoding code of a name ("windows-1251", "utf-8", ...), ENC_NONE when
// it names none that is known.
int parse_encoding(const char *name);
// Replaces *s (malloc'ed) with its UTF-8 form for lx_books.encoding.
void change_encoding(char **s);
// UTF-8 of len bytes in encoding, into a new string of at most about 4 KB.
char *lx_book_to_utf8(const char *s, int encoding);

// PalmDB books: the extensions they come under (".prc", ".mobi", ".azw",
// ".azw3"), the title and the author (handle_prc), the cover image.
bool lx_palm_extension(const char *dot);
void handle_prc(void);
unsigned char *lx_prc_cover(size_t *size);

#endif
