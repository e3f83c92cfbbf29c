/* library.c: the books on the reader's storage, each with its cover, title and author. */
/* OK on a book shows what the book says of itself; the menu key opens the
 * program's menu (book information, settings, a summary, quit); the
 * settings editor chooses the order and whether authors are shown; back
 * ends. It writes what happens on standard output, for its tests. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "lorvex.h"

#define BOOKS_FOLDER "/mnt/ext1/books"
#define SETTINGS     "/mnt/ext1/system/config/library.cfg"
/* The size of the fixed books array; collect passes over files found once it is full. */
#define MAX_BOOKS    64
/* The 110 rows of the cover plus a margin of 10 above and 10 below. */
#define CELL_HEIGHT  130
#define COVER_W      80
#define COVER_H      110

/* The strings are heap copies made by collect. They and the cover belong to the entry until
   main_handler frees them at EVT_EXIT. */
typedef struct Book {
    char *path;
    char *title;
    char *author; /* null when the book names none */
    char *type;
    int size;
    Bitmap *cover; /* null when it has none */
} Book;

static Book books[MAX_BOOKS];
static int book_count;
/* An index into books in its sorted order, not a book's identity; open_library hands it to the
   list as the place to start from. */
static int current;
static Font *title_font, *text_font;
static Config *settings;

/* sort_books compares the stored setting with the text "File name", so a change of wording here
   must be made there too. */
static const char *const order_variants[] = {"Title", "File name", NULL};
static const char *const author_variants[] = {"Hidden", "Shown", NULL};
/* The order is kept as its text (default "Title"), the authors setting as a position in its
   variants: the default "1" means "Shown" and 0 "Hidden". */
static const ConfigEditorItem settings_items[] = {
    {CFG_CHOICE, NULL, "Order", "How the books are sorted", "order", "Title", order_variants, NULL},
    {CFG_INDEX, NULL, "Authors", "Whether the list names the authors", "authors", "1",
     author_variants, NULL},
    {CFG_END, NULL, NULL, NULL, NULL, NULL, NULL, NULL},
};

enum { MENU_INFO = 1, MENU_SETTINGS, MENU_SUMMARY, MENU_QUIT };
static const MenuItem menu_items[] = {
    {ITEM_HEADER, 0, "Library", NULL},
    {ITEM_ACTIVE, MENU_INFO, "Book information", NULL},
    {ITEM_ACTIVE, MENU_SETTINGS, "Settings", NULL},
    {ITEM_ACTIVE, MENU_SUMMARY, "Summary", NULL},
    {ITEM_SEPARATOR, 0, NULL, NULL},
    {ITEM_ACTIVE, MENU_QUIT, "Quit", NULL},
    {ITEM_END, 0, NULL, NULL},
};

static void open_library(void);

/* The caller frees the result, which is null when memory runs out. s must not be null, as strlen
   reads it at once; collect therefore tests the author first. */
static char *copy(const char *s) {
    char *c = malloc(strlen(s) + 1);
    if (c)
        strcpy(c, s);
    return c;
}

/* Each file of the folder becomes a book, with what GetBookInfo finds. */
static int collect(const char *path, int isdir, void *data) {
    BookDetails *info;
    (void)data;
    if (isdir || book_count == MAX_BOOKS)
        return 0;
    info = GetBookInfo(path);
    books[book_count].path = copy(path);
    books[book_count].title = copy(info->title);
    books[book_count].author = info->author ? copy(info->author) : NULL;
    books[book_count].type = copy(info->type_name);
    books[book_count].size = info->size;
    books[book_count].cover = GetBookCover(path, COVER_W, COVER_H);
    /* Raised last, so the count covers just the entries whose fields are all set. */
    book_count++;
    return 0;
}

/* strcmp goes by byte values, so capitals sort before small letters: "Zebra" comes before "apple". */
static int by_title(const void *a, const void *b) {
    return strcmp(((const Book *)a)->title, ((const Book *)b)->title);
}

static int by_path(const void *a, const void *b) {
    return strcmp(((const Book *)a)->path, ((const Book *)b)->path);
}

/* Sorts in place by the current setting; a value other than "File name" gives title order. Needs
   settings to be open. */
static void sort_books(void) {
    int by_name = strcmp(ReadString(settings, "order", "Title"), "File name") == 0;
    qsort(books, (size_t)book_count, sizeof books[0], by_name ? by_path : by_title);
}

static void draw_cell(int x, int y, int index, int selected) {
    const Book *b = &books[index];
    /* On a screen 600 wide with x 0, the text starts at 100 and is 490 wide, which leaves 10 free
       at the right edge. */
    int text_x = x + COVER_W + 20, text_w = ScreenWidth() - text_x - 10;
    if (b->cover)
        DrawBitmap(x + 10, y + 10, b->cover);
    else
        DrawRect(x + 10, y + 10, COVER_W, COVER_H, 0x000000);
    SetFont(title_font, 0x000000);
    DrawTextRect(text_x, y + 15, text_w, 60, b->title, PLACE_LEFT | PLACE_ELLIPSIS);
    SetFont(text_font, 0x555555);
    if (b->author && ReadInt(settings, "authors", 1))
        DrawTextRect(text_x, y + 75, text_w, 25, b->author, PLACE_LEFT | PLACE_ELLIPSIS);
    DrawTextRect(text_x, y + 100, text_w, 25, b->type, PLACE_LEFT | PLACE_ELLIPSIS);
    if (selected)
        DrawSelection(x + 2, y + 2, ScreenWidth() - 4, CELL_HEIGHT - 4, 0x000000);
}

static void show_info(int index) {
    char text[512];
    const Book *b = &books[index];
    /* A text beyond 511 characters is cut at its end, so a very long title pushes out the lines
       after it. */
    snprintf(text, sizeof text, "%s\nAuthor: %s\nType: %s\nSize: %d bytes", b->title,
             b->author ? b->author : "unknown", b->type, b->size);
    printf("info: %s\n", b->title);
    fflush(stdout);
    Message(ICON_INFORMATION, "Book information", text, 10000);
}

static void settings_closed(void) {
    printf("settings: order %s, authors %d\n", ReadString(settings, "order", "Title"),
           ReadInt(settings, "authors", 1));
    fflush(stdout);
    /* Sorting comes before the list is opened again, so its cells are painted in the newly chosen
       order. */
    sort_books();
    open_library();
}

/* A page of its own: how many books have a cover, on the status panel's bar. */
static int summary_handler(int type, int par1, int par2) {
    char line[128];
    int covers = 0, i;
    (void)par2;
    if (type == EVT_SHOW) {
        for (i = 0; i < book_count; i++)
            covers += books[i].cover != NULL;
        ClearScreen();
        SetFont(title_font, 0x000000);
        snprintf(line, sizeof line, "%d books, %d with a cover", book_count, covers);
        DrawTextRect(0, 0, ScreenWidth(), ScreenHeight() - PanelHeight(), line,
                     PLACE_CENTRE | PLACE_MIDDLE);
        /* Multiplying first keeps the percentage in whole numbers: 3 covers in 7 books give 300 /
           7 = 42. With no books the bar gets 0 instead of a division by zero. */
        DrawPanel(NULL, "Summary", "Books with a cover",
                  book_count ? covers * 100 / book_count : 0);
        FullUpdate();
        return 1;
    }
    if (type == EVT_KEYPRESS && par1 == KC_BACK) {
        open_library();
        return 1;
    }
    /* Other key presses count as handled though they do nothing here; other events are reported as
       not handled. */
    return type == EVT_KEYPRESS;
}

static void menu_chosen(int value) {
    printf("menu: %d\n", value);
    fflush(stdout);
    switch (value) {
    case MENU_INFO: show_info(current); break;
    case MENU_SETTINGS:
        OpenConfigEditor("Settings", settings, settings_items, settings_closed, NULL);
        break;
    case MENU_SUMMARY: SetEventHandler(summary_handler); break;
    case MENU_QUIT: CloseApp(); break;
    }
}

/* The meaning of the arguments depends on the action: for LIST_PAINT state tells whether the cell
   is selected, while for LIST_KEY index is the key code and state the event type. */
static int list_handler(int action, int x, int y, int index, int state) {
    switch (action) {
    case LIST_PAINT:
        draw_cell(x, y, index, state);
        /* Painting the selected cell is how current follows the selection, so "Book information"
           in the menu shows the book that is marked. */
        if (state)
            current = index;
        return 0;
    case LIST_CHOOSE:
        current = index;
        show_info(index);
        return 0;
    case LIST_KEY:
        if (index == KC_MENU) {
            /* The menu opens on the press alone, but the key's other events are claimed as well by
               the return of 1. */
            if (state == EVT_KEYPRESS)
                OpenMenu(menu_items, MENU_INFO, -1, -1, menu_chosen);
            return 1;
        }
        return 0;
    case LIST_LEAVE: CloseApp(); return 0;
    }
    return 0;
}

static void open_library(void) {
    if (book_count == 0)
        OpenDummyList("Library", NULL, "No books in " BOOKS_FOLDER, list_handler);
    else
        OpenList("Library", NULL, ScreenWidth(), CELL_HEIGHT, book_count, current, list_handler);
}

static int main_handler(int type, int par1, int par2) {
    int i;
    (void)par1;
    (void)par2;
    switch (type) {
    case EVT_INIT:
        title_font = OpenFont("LiberationSans-Bold", 24, 1);
        text_font = OpenFont("LiberationSans", 18, 1);
        /* Must come before sort_books, which reads the order from settings; collect must also have
           filled books by then. */
        settings = OpenConfig(SETTINGS, settings_items);
        recurse_action(BOOKS_FOLDER, collect, NULL, 1, 0);
        sort_books();
        printf("books: %d\n", book_count);
        fflush(stdout);
        return 1;
    case EVT_SHOW: open_library(); return 1;
    case EVT_EXIT:
        /* A missing author or cover is null, which free accepts. Entries past book_count were not
           filled and own nothing. */
        for (i = 0; i < book_count; i++) {
            free(books[i].path);
            free(books[i].title);
            free(books[i].author);
            free(books[i].type);
            free(books[i].cover);
        }
        CloseConfig(settings);
        CloseFont(title_font);
        CloseFont(text_font);
        return 1;
    }
    return 0;
}

int main(void) {
    LorvexMain(main_handler);
    return 0;
}
