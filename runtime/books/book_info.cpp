// book_info.cpp: what a file browser shows of a book: the record filled
// from HTML, FB2, EPUB and PalmDB books or from the file name, link files.
#include "book_info.h"
#include "books/books_internal.h"
#include "files/files_internal.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

BookInfoState lx_books;

namespace {

void clear_details(BookDetails &bi) {
    free(bi.type_name);
    free(bi.path);
    free(bi.filetitle);
    free(bi.title);
    free(bi.author);
    free(bi.series);
    for (char *&g : bi.genres)
        free(g);
    bi = BookDetails();
}

void replace(char **field, char *value) {
    free(*field);
    *field = value;
}

// The file types whose books are read as HTML pages.
const char *const HTML_EXTENSIONS[] = {".html", ".htm", ".php", ".cgi", ".asp", ".jsp", ".pl"};

// The encoding named after marker ("charset=", "encoding="), past a quote.
int encoding_after(const char *text, const char *marker, int none) {
    const char *p = stristr(text, marker);
    if (!p)
        return none;
    p += strlen(marker);
    if (*p == '"' || *p == '\'')
        p++;
    return parse_encoding(p);
}

void handle_html(char *buf) {
    read_upto(buf, BOOK_TEXT_MAX, "<body>");
    lx_books.encoding = encoding_after(buf, "charset=", ENC_NONE);
    if (char *title = read_tag(buf, nullptr, "<title>"))
        replace(&lx_books.bi.title, title);
}

// "first middle last" of the parts that exist, or null.
char *author_name(const char *text) {
    const char *start = lx_find_tag(text, "<author>");
    if (!start)
        return nullptr;
    const char *end = lx_find_tag(start, "</author>");
    char *parts[3] = {read_tag(start, end, "<first-name>"), read_tag(start, end, "<middle-name>"),
                      read_tag(start, end, "<last-name>")};
    size_t len = 0;
    for (char *p : parts)
        len += p ? strlen(p) + 1 : 0;
    char *name = nullptr;
    if (len > 0) {
        name = (char *)lx_malloc(len);
        name[0] = 0;
        for (char *p : parts) {
            if (!p)
                continue;
            if (name[0])
                strcat(name, " ");
            strcat(name, p);
        }
    }
    for (char *p : parts)
        free(p);
    return name;
}

void handle_fb2(char *buf) {
    BookDetails &bi = lx_books.bi;
    read_upto(buf, BOOK_TEXT_MAX, "</description>");
    lx_books.encoding = encoding_after(buf, "encoding=", lx_books.encoding);
    if (char *title = read_tag(buf, nullptr, "<book-title>"))
        replace(&bi.title, title);
    const char *from = buf;
    for (int i = 0; i < 10; i++) {
        const char *after = nullptr;
        char *genre = read_tag(from, nullptr, "<genre>", &after);
        if (!after)
            break;
        bi.genres[i] = genre;
        from = after;
        if (!genre)
            i--; // an empty genre takes no place
    }
    if (const char *seq = stristr(buf, "<sequence")) {
        char *name = get_option(seq, "name");
        char *number = get_option(seq, "number");
        if (name) {
            if (number) {
                size_t n = strlen(name) + 16;
                bi.series = (char *)lx_malloc(n);
                snprintf(bi.series, n, "%s - %2i", name, atoi(number));
                free(name);
            } else {
                bi.series = name;
            }
        }
        free(number);
    }
    bi.author = author_name(buf);
}

void handle_epub(char *buf) {
    BookDetails &bi = lx_books.bi;
    read_upto(buf, BOOK_TEXT_MAX, "</body>");
    lx_books.encoding = encoding_after(buf, "encoding=", lx_books.encoding);
    if (char *title = read_tag(buf, nullptr, "<div class=\"texttitle\""))
        replace(&bi.title, title);
    bi.author = read_tag(buf, nullptr, "<div class=\"textauthor\"");
}

// An EPUB book without the title page: the title and first creator of the
// package document that META-INF/container.xml names; true when that was
// read (into buf).
bool open_epub_package(const char *path, char *buf) {
    if (!int_fopen(path, "META-INF/container.xml"))
        return false;
    read_upto(buf, BOOK_TEXT_MAX, "</rootfiles>");
    const char *rootfile = stristr(buf, "<rootfile ");
    char *opf = rootfile ? get_option(rootfile, "full-path") : nullptr;
    lx_decode_entities(opf);
    bool open = opf && int_fopen(path, opf);
    free(opf);
    if (!open)
        return false;
    BookDetails &bi = lx_books.bi;
    read_upto(buf, BOOK_TEXT_MAX, "</metadata>");
    lx_books.encoding = encoding_after(buf, "encoding=", ENC_UTF8);
    if (char *title = read_tag(buf, nullptr, "<dc:title"))
        replace(&bi.title, title);
    bi.author = read_tag(buf, nullptr, "<dc:creator");
    return true;
}

bool has_high_byte(const char *s) {
    for (; *s; s++)
        if ((unsigned char)*s >= 0x80)
            return true;
    return false;
}

// Every text found is made UTF-8; a title of unknown encoding with bytes
// outside ASCII would show as garbage and gives way to the file name. The
// entities of markup texts are decoded then, into UTF-8 that no conversion
// may touch again.
void convert_texts(BookDetails &bi, bool markup) {
    bool own_title = bi.title && strcmp(bi.title, bi.filetitle) != 0;
    if (own_title && has_high_byte(bi.title)) {
        if (lx_books.encoding == ENC_NONE) {
            replace(&bi.title, lx_strdup(bi.filetitle));
            own_title = false;
        } else {
            change_encoding(&bi.title);
        }
    }
    change_encoding(&bi.author);
    change_encoding(&bi.series);
    for (char *&g : bi.genres)
        change_encoding(&g);
    if (!markup)
        return;
    if (own_title)
        lx_decode_entities(bi.title);
    lx_decode_entities(bi.author);
    lx_decode_entities(bi.series);
    for (char *g : bi.genres)
        lx_decode_entities(g);
}

void read_book(const char *path, const char *name) {
    const char *dot = strrchr(name, '.');
    if (!dot || strchr(dot, '/'))
        return;
    bool epub = strcasecmp(dot, ".epub") == 0;
    if (epub)
        lx_books.use_zip = true;
    char *buf = (char *)lx_malloc(BOOK_TEXT_MAX + 1);
    buf[0] = 0;
    if (!int_fopen(path, lx_books.use_zip ? (epub ? "OPS/title.xml" : name) : nullptr)) {
        if (epub && open_epub_package(path, buf))
            convert_texts(lx_books.bi, true);
        int_fclose();
        free(buf);
        return;
    }
    lx_books.encoding = ENC_UTF8;
    bool html = false;
    for (const char *ext : HTML_EXTENSIONS)
        html = html || strcasecmp(dot, ext) == 0;
    bool palm = lx_palm_extension(dot);
    if (html)
        handle_html(buf);
    else if (strcasecmp(dot, ".fb2") == 0)
        handle_fb2(buf);
    else if (palm)
        handle_prc();
    else if (epub)
        handle_epub(buf);
    free(buf);
    convert_texts(lx_books.bi, !palm);
    int_fclose();
}

} // namespace

extern "C" {

char *title_from_filename(const char *path, int folder) {
    const char *slash = path ? strrchr(path, '/') : nullptr;
    char *name = lx_strdup(slash ? slash + 1 : path ? path : "");
    if (!folder) {
        for (int pass = 0; pass < 2; pass++) {
            char *dot = strrchr(name, '.');
            if (!dot || dot == name)
                break;
            bool zip = strcasecmp(dot, ".zip") == 0;
            *dot = 0;
            if (!zip)
                break;
        }
    }
    char *title = lx_strdup(GetLangText(name));
    free(name);
    return title;
}

} // extern "C"

namespace {

void fill_details(const char *path) {
    BookDetails &bi = lx_books.bi;
    char target[LINK_MAX];
    struct stat st;
    int have = lx_stat(path, &st) == 0;
    if (lx_link_target(path, target, sizeof target))
        path = target;
    bi.path = lx_strdup(path);

    bool folder = false;
    if (strncmp(path, "ANY:", 4) == 0) {
        folder = true;
        bi.time = have ? (int)st.st_ctime : 0;
    } else if (lx_stat(path, &st) == 0) {
        folder = S_ISDIR(st.st_mode);
        if (!folder)
            bi.size = st.st_size > INT_MAX ? INT_MAX : (int)st.st_size;
        bi.time = (int)st.st_ctime;
    } else {
        // Even a book that is gone keeps a title to show.
        bi.filetitle = title_from_filename(path, 0);
        bi.title = lx_strdup(bi.filetitle);
        return;
    }
    bi.filetitle = title_from_filename(path, folder);
    bi.title = lx_strdup(bi.filetitle);

    const FileTypeEntry *ft = FileType(path);
    if (!ft)
        return;
    bi.type = ft->type;
    bi.type_name = lx_strdup(ft->name ? ft->name : "");
    bi.icon = ft->icon;
    if (bi.type == 255)
        return;

    const char *name = path;
    if (const char *inner = arc_filename(path)) {
        name = inner;
        lx_books.use_zip = true;
    }
    read_book(path, name);
}

} // namespace

extern "C" {

BookDetails *def_getbookinfo(const char *path) {
    // The path may be one of the record's own strings (a caller passing
    // the path of the last answer): keep it while the record is cleared.
    char *copy = lx_strdup(path ? path : "");
    clear_details(lx_books.bi);
    lx_books.use_zip = false;
    lx_books.encoding = ENC_NONE;
    fill_details(copy);
    free(copy);
    return &lx_books.bi;
}

void lx_bookinfo_reset(void) {
    lx_set_book_functions(nullptr, nullptr);
    int_fclose();
    clear_details(lx_books.bi);
    lx_books = BookInfoState();
}

} // extern "C"
