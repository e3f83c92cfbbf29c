// reader_test.cpp: the sample reader program's text and pages: books in
// the encodings they declare, and a resumed place found without laying out
// the text before it.
#include "lx_test.h"
#include "reader/reader_text.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string fixture_bytes(const std::string &name) {
    std::ifstream in(lxtest::fixture(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ReaderText, BooksAreMadeUtf8WithTheEncodingTheyDeclare) {
    std::string fb2 = fixture_bytes("books/pandoc-cp1251.fb2");
    ASSERT_FALSE(fb2.empty());
    std::string text = reading::book_text(fb2, "/mnt/ext1/books/ru.fb2");
    EXPECT_NE(text.find("Привет, читатель. Это короткая книга."), std::string::npos) << text;
    EXPECT_NE(text.find("Глава первая"), std::string::npos) << text;

    struct Case {
        const char *what, *bytes, *name, *text;
    } cases[] = {
        {"koi8-r page", "<meta charset=koi8-r><body><p>\xf0\xd2\xc9\xd7\xc5\xd4</p>", "a.html",
         "Привет\n\n"},
        {"quoted charset", "<meta content=\"text/html; charset='windows-1252'\"><p>Caf\xe9</p>",
         "a.htm", "Café\n\n"},
        {"utf-8 declared", "<?xml version=\"1.0\" encoding=\"utf-8\"?><p>Café</p>", "a.fb2",
         "Café\n\n"},
        {"nothing declared", "<p>Café &#8212; ok</p>", "a.html", "Café — ok\n\n"},
        {"plain text as it is", "line\r\nnext", "a.txt", "line\nnext"},
        {"no text of other kinds", "<p>x</p>", "a.mobi", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reading::book_text(c.bytes, c.name), c.text) << c.what;
}

// Pages of a fixed number of bytes, counting how often one is laid out.
struct FixedPages {
    size_t bytes, calls = 0;
    size_t operator()(size_t start) {
        calls++;
        return start + bytes;
    }
};

TEST(ReaderText, AResumedPlaceIsFoundWithoutLayingOutWhatPrecedesIt) {
    // 8.3 MB of lines, resumed near its end.
    std::string text;
    while (text.size() < 8300000)
        text += "A line of the long book, long enough to wrap once or twice on a page.\n";
    FixedPages layout{1500};
    reading::Pager pages(text, [&layout](size_t start) { return layout(start); });
    const size_t resumed = 8200000;
    pages.open_at(resumed);
    EXPECT_EQ(pages.start(0), resumed);
    EXPECT_FALSE(pages.from_start());
    EXPECT_EQ(pages.next(0), 1u);
    EXPECT_EQ(pages.start(1), resumed + 1500);
    EXPECT_EQ(layout.calls, 1u);

    // Back past the resumed page: a stretch before it is laid out, from a
    // line's start, and the page before ends where the resumed one starts
    // or runs into it.
    layout.calls = 0;
    size_t before = pages.previous(0);
    EXPECT_LE(layout.calls, reading::Pager::BACK / 1500 + 2);
    size_t start = pages.start(before);
    EXPECT_LT(start, resumed);
    EXPECT_GE(start + 1500, resumed);
    EXPECT_EQ(pages.start(before + 1), resumed);
    EXPECT_EQ(text[pages.start(0) - 1], '\n');
    // Paging on backwards reaches the start of the text, page by page.
    size_t at = before;
    for (int i = 0; i < 100000 && !(at == 0 && pages.from_start()); i++)
        at = pages.previous(at);
    EXPECT_TRUE(pages.from_start());
    EXPECT_EQ(pages.start(0), 0u);

    // Opened at the start, or at a place past the end: the first page.
    pages.open_at(0);
    EXPECT_TRUE(pages.from_start());
    EXPECT_EQ(pages.previous(0), 0u);
    pages.open_at(text.size() + 10);
    EXPECT_EQ(pages.start(0), 0u);
    // The last page stays the last.
    pages.open_at(text.size() - 100);
    EXPECT_EQ(pages.next(0), 0u);
}

} // namespace
