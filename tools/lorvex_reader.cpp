// lorvex_reader.cpp: a small reader program on the runtime, the one the
// emulated reader starts for its books: a title page with the book's cover,
// title and author, then the text of plain text, HTML and FictionBook files
// page by page with the reader keys; back closes it.
//   lorvex_reader <book path> [extra]
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include <minizip/unzip.h>

#include "lorvex.h"
#include "reader/reader_text.h"

namespace {

const size_t TEXT_LIMIT = 8 << 20; // bytes of a book's text held at most
const size_t PAGE_CHUNK = 16384;   // bytes laid out at once: more than a page holds
const int MARGIN = 30;
const int FULL_EVERY = 8; // a full refresh after this many page turns

size_t lay_out_page(size_t start, bool draw);

struct Reader {
    std::string book; // the book's device path
    std::string title, author;
    Bitmap *cover = nullptr;
    bool picture = false; // a picture file: shown whole, no text
    std::string text;     // the text to page, "" when the format has none
    reading::Pager pages{text, [](size_t start) { return lay_out_page(start, false); }};
    int page = -1;         // index into pages; -1: the title page
    size_t remembered = 0; // where the last reading ended
    int turns = 0;
    Font *title_font = nullptr, *author_font = nullptr, *text_font = nullptr, *small_font = nullptr;
};
Reader reader;

bool ends_with(const std::string &s, const char *suffix) {
    size_t n = strlen(suffix);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

// The extensions that extensions.cfg gives this program as web pages, all
// read as HTML, as the runtime's book information reads them.
bool is_web_page(const std::string &s) {
    for (const char *ext : {".html", ".htm", ".php", ".cgi", ".asp", ".jsp", ".pl"})
        if (ends_with(s, ext))
            return true;
    return false;
}

// A book's path is a device path: the host's file of it, mapped as the
// runtime maps every path, so that no path leaves the device root.
std::string host_path(const std::string &device_path) {
    std::vector<char> out(device_path.size() + strlen(GetDeviceRoot()) + 2);
    return DevicePathToHost(device_path.c_str(), out.data(), out.size());
}

std::string read_file(const std::string &device_path) {
    std::string s;
    FILE *f = fopen(host_path(device_path).c_str(), "rb");
    if (!f)
        return s;
    char buf[65536];
    size_t n;
    while (s.size() < TEXT_LIMIT && (n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n < TEXT_LIMIT - s.size() ? n : TEXT_LIMIT - s.size());
    fclose(f);
    return s;
}

// The first file of a zip archive, and its name.
std::string read_first_in_zip(const std::string &device_path, std::string *name) {
    std::string s;
    unzFile z = unzOpen(host_path(device_path).c_str());
    if (!z)
        return s;
    char inner[1024];
    unz_file_info info;
    if (unzGoToFirstFile(z) == UNZ_OK &&
        unzGetCurrentFileInfo(z, &info, inner, sizeof inner, nullptr, 0, nullptr, 0) == UNZ_OK &&
        unzOpenCurrentFile(z) == UNZ_OK) {
        *name = inner;
        char buf[65536];
        int n;
        while (s.size() < TEXT_LIMIT && (n = unzReadCurrentFile(z, buf, sizeof buf)) > 0)
            s.append(buf, (size_t)n < TEXT_LIMIT - s.size() ? (size_t)n : TEXT_LIMIT - s.size());
        unzCloseCurrentFile(z);
    }
    unzClose(z);
    return s;
}

void load_book(void) {
    BookDetails *bd = GetBookInfo(reader.book.c_str());
    if (bd) {
        reader.title = bd->title ? bd->title : "";
        reader.author = bd->author ? bd->author : "";
    }
    const std::string &b = reader.book;
    reader.picture = ends_with(b, ".jpg") || ends_with(b, ".jpeg");
    std::string name = b, data;
    if (ends_with(b, ".zip"))
        data = read_first_in_zip(b, &name);
    else if (ends_with(b, ".txt") || is_web_page(b) || ends_with(b, ".fb2"))
        data = read_file(b);
    reader.text = reading::book_text(data, name);
    if (reader.text.find_first_not_of(" \n") == std::string::npos)
        reader.text.clear();
}

// The reading position is kept in the book's state file, which also tells
// the runtime that the book has been opened.
Config *open_state(void) {
    char *path = GetAssociatedFile(reader.book.c_str(), 0);
    Config *c = OpenConfig(path, nullptr);
    free(path);
    return c;
}

// The text area of a page, below a header line and above a footer line.
void text_box(int *x, int *y, int *w, int *h) {
    *x = MARGIN;
    *y = MARGIN + 30;
    *w = ScreenWidth() - 2 * MARGIN;
    *h = ScreenHeight() - *y - MARGIN - 30;
}

// Lays out the text from offset start into the text box, drawing it when
// draw is set (otherwise on a scratch canvas); returns where the next
// page starts.
size_t lay_out_page(size_t start, bool draw) {
    std::string chunk = reader.text.substr(start, PAGE_CHUNK);
    // Never cut a character in two.
    while (chunk.size() < reader.text.size() - start && !chunk.empty() &&
           ((unsigned char)chunk.back() & 0xC0) == 0x80)
        chunk.pop_back();
    if (!chunk.empty() && ((unsigned char)chunk.back() & 0xC0) == 0xC0)
        chunk.pop_back();
    int x, y, w, h;
    text_box(&x, &y, &w, &h);
    Canvas *screen = GetCanvas();
    std::vector<unsigned char> pixels;
    Canvas scratch = *screen;
    if (!draw) {
        pixels.assign((size_t)scratch.scanline * scratch.height, 0xFF);
        scratch.pixels = pixels.data();
        SetCanvas(&scratch);
    }
    SetFont(reader.text_font, 0x000000);
    char *end = DrawTextRect(x, y, w, h, chunk.c_str(), PLACE_LEFT | PLACE_JUSTIFY);
    if (!draw)
        SetCanvas(screen);
    size_t used = end ? (size_t)(end - chunk.c_str()) : chunk.size();
    if (used == 0 && !chunk.empty())
        used = 1; // a line too wide for the box must not stop the reader
    return start + used;
}

void draw_title_page(void) {
    int w = ScreenWidth(), h = ScreenHeight();
    ClearScreen();
    int cover_h = 0;
    if (reader.cover) {
        cover_h = reader.cover->height;
        DrawBitmap((w - reader.cover->width) / 2, MARGIN + 20, reader.cover);
    }
    int y = reader.cover ? MARGIN + 40 + cover_h : h / 3;
    SetFont(reader.title_font, 0x000000);
    const char *title = reader.title.empty() ? reader.book.c_str() : reader.title.c_str();
    int th = TextRectHeight(w - 2 * MARGIN, title, PLACE_CENTRE);
    if (th > 3 * reader.title_font->height)
        th = 3 * reader.title_font->height;
    DrawTextRect(MARGIN, y, w - 2 * MARGIN, th, title, PLACE_CENTRE | PLACE_ELLIPSIS);
    y += th + 12;
    if (!reader.author.empty()) {
        SetFont(reader.author_font, 0x333333);
        DrawTextRect(MARGIN, y, w - 2 * MARGIN, 2 * reader.author_font->height,
                     reader.author.c_str(), PLACE_CENTRE | PLACE_ELLIPSIS);
    }
    SetFont(reader.small_font, 0x555555);
    const char *hint = reader.text.empty() ? (reader.picture ? "" : "@Reader_no_text")
                                           : "@Reader_keys";
    if (*hint)
        DrawTextRect(MARGIN, h - MARGIN - 2 * reader.small_font->height, w - 2 * MARGIN,
                     2 * reader.small_font->height, GetLangText(hint), PLACE_CENTRE | PLACE_BOTTOM);
    FullUpdate();
}

void draw_picture(void) {
    ClearScreen();
    if (reader.cover)
        DrawBitmap((ScreenWidth() - reader.cover->width) / 2,
                   (ScreenHeight() - reader.cover->height) / 2, reader.cover);
    FullUpdate();
}

void draw_text_page(void) {
    int w = ScreenWidth(), h = ScreenHeight();
    ClearScreen();
    SetFont(reader.small_font, 0x555555);
    DrawTextRect(MARGIN, MARGIN / 2, w - 2 * MARGIN - 120, 24, reader.title.c_str(),
                 PLACE_LEFT | PLACE_ELLIPSIS);
    size_t start = reader.pages.start((size_t)reader.page);
    size_t next = lay_out_page(start, true);
    SetFont(reader.small_font, 0x555555);
    // A page's number is known when the pages were counted from the start;
    // resumed further on, the place in the book says enough.
    char footer[64];
    int percent = (int)((next < reader.text.size() ? next : reader.text.size()) * 100 /
                        reader.text.size());
    if (reader.pages.from_start())
        snprintf(footer, sizeof footer, "%s %d   %d%%", GetLangText("@Page"), reader.page + 1,
                 percent);
    else
        snprintf(footer, sizeof footer, "%d%%", percent);
    DrawTextRect(MARGIN, h - MARGIN, w - 2 * MARGIN, 24, footer, PLACE_RIGHT);
    DrawLine(MARGIN, MARGIN / 2 + 26, w - MARGIN, MARGIN / 2 + 26, 0xAAAAAA);
    if (++reader.turns % FULL_EVERY == 0)
        FullUpdate();
    else
        PartialUpdate(0, 0, w, h);
}

void show(void) {
    if (reader.picture)
        draw_picture();
    else if (reader.page < 0)
        draw_title_page();
    else
        draw_text_page();
}

// Moves by count pages (negative: back); from the title page the first
// move forward goes to where the last reading ended, laying out that page
// alone.
void turn(int count) {
    if (reader.picture || reader.text.empty())
        return;
    // Pages found before a resumed place shift the indexes: a move is told
    // by the page's start.
    const size_t TITLE = (size_t)-1;
    size_t was = reader.page < 0 ? TITLE : reader.pages.start((size_t)reader.page);
    int to = reader.page;
    if (reader.page < 0 && count > 0) {
        reader.pages.open_at(reader.remembered);
        to = 0;
    } else {
        for (; count > 0; count--)
            to = (int)reader.pages.next((size_t)to);
        // Back from the text's first page is the title page.
        for (; count < 0 && to >= 0; count++)
            to = to == 0 && reader.pages.from_start() ? -1 : (int)reader.pages.previous((size_t)to);
    }
    size_t now = to < 0 ? TITLE : reader.pages.start((size_t)to);
    reader.page = to;
    if (now != was)
        show();
}

// What the configured key actions and the plain arrows do: pages to turn.
int pages_for(int key, int repeat) {
    char *act0[32] = {nullptr}, *act1[32] = {nullptr};
    GetKeyMapping(act0, act1);
    const char *action = key >= 0 && key < 32 ? (repeat ? act1[key] : act0[key]) : nullptr;
    struct {
        const char *action;
        int pages;
    } const ACTIONS[] = {{"@KA_next", 1}, {"@KA_prev", -1}, {"@KA_nx10", 10}, {"@KA_pr10", -10}};
    if (action)
        for (const auto &a : ACTIONS)
            if (strcmp(action, a.action) == 0)
                return a.pages;
    if (repeat)
        return 0;
    switch (key) {
    case KC_DOWN:
    case KC_RIGHT:
    case KC_NEXT:
    case KC_NEXT_ALT:
    case KC_OK: return 1;
    case KC_UP:
    case KC_LEFT:
    case KC_PREV:
    case KC_PREV_ALT: return -1;
    default: return 0;
    }
}

void start(void) {
    reader.title_font = OpenFont("defaultb", 30, 1);
    reader.author_font = OpenFont("defaulti", 24, 1);
    reader.text_font = OpenFont("default", 22, 1);
    reader.small_font = OpenFont("default", 16, 1);
    load_book();
    int w = ScreenWidth(), h = ScreenHeight();
    // Covers keep their proportions, within half the screen's height.
    reader.cover = reader.picture ? GetBookCover(reader.book.c_str(), w, h)
                                  : GetBookCoverFit(reader.book.c_str(), w - 2 * MARGIN, h / 2);
    reader.pages.open_at(0);
    Config *state = open_state();
    int at = ReadInt(state, "offset", 0);
    reader.remembered = at > 0 && (size_t)at < reader.text.size() ? (size_t)at : 0;
    CloseConfig(state);
    BookReady(reader.book.c_str());
}

void finish(void) {
    if (!reader.text.empty()) {
        Config *state = open_state();
        WriteInt(state, "offset",
                 reader.page >= 0 ? (int)reader.pages.start((size_t)reader.page)
                                  : (int)reader.remembered);
        CloseConfig(state);
    }
    free(reader.cover);
    reader.cover = nullptr;
    for (Font **f :
         {&reader.title_font, &reader.author_font, &reader.text_font, &reader.small_font}) {
        CloseFont(*f);
        *f = nullptr;
    }
}

int reader_handler(int type, int par1, int par2) {
    switch (type) {
    case EVT_INIT: start(); return 1;
    case EVT_SHOW: show(); return 1;
    case EVT_EXIT: finish(); return 1;
    case EVT_KEYPRESS:
        if (par1 == KC_BACK) {
            CloseApp();
            return 1;
        }
        if (int n = pages_for(par1, 0)) {
            turn(n);
            return 1;
        }
        return 0;
    case EVT_KEYREPEAT:
        if (par2 == 1)
            if (int n = pages_for(par1, 1)) {
                turn(n);
                return 1;
            }
        return 0;
    default: return 0;
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2 || !argv[1][0]) {
        fprintf(stderr, "usage: %s <book path> [extra]\n", argc > 0 ? argv[0] : "lorvex_reader");
        return 2;
    }
    reader.book = argv[1];
    LorvexMain(reader_handler);
    return 0;
}
