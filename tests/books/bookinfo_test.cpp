// bookinfo_test.cpp: book information: titles from file names, zip archives,
// link files and folders, the HTML, FB2, EPUB and PalmDB readers, the text
// helpers and the encodings.
#include "book_fixture.h"
#include "../../runtime/books/book_info.h"
#include "lx_test.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Fields of BookDetails may be null, and a std::string must not be built from a null pointer;
// "(null)" stands for one, so the expected columns of the tables below can name a missing author
// or series.
std::string str(const char *s) { return s ? s : "(null)"; }

// The file types the tests' books are of.
const char kExtensions[] = "txt:Text file:1:reader.app:ICON_TXT\n"
                           "fb2:FB2 book:1:reader.app:ICON_FB2\n"
                           "html:Web page:1:reader.app:ICON_HTML\n"
                           "htm:Web page:1:reader.app:ICON_HTML\n"
                           "epub:EPUB book:1:reader.app:ICON_EPUB\n"
                           "prc:Palm book:1:reader.app:ICON_PRC\n"
                           "mobi:Mobipocket book:1:reader.app:ICON_MOBI\n"
                           "azw3:Kindle book:1:reader.app:ICON_MOBI\n";

// Gives every test here a device tree with the file types of kExtensions in it, and two ways to
// put a book there: info() writes plain bytes and asks about them at once, zip() only builds the
// archive. The BookDetails pointers are read before the next question is asked and are not freed
// by the tests.
class BookInfoTest : public lxtest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        // The type names and known types the tests expect come from this table; a file whose
        // extension it lacks, like data.bin, gets type 0 and only its name as title.
        root().write("/ebrmain/config/extensions.cfg", kExtensions);
    }
    BookDetails *info(const std::string &device_path, const std::string &content) {
        root().write(device_path, content);
        return GetBookInfo(device_path.c_str());
    }
    void zip(const std::string &device_path,
             const std::vector<std::pair<std::string, std::string>> &entries) {
        // minizip works on host paths, so the file is first made under its device path through
        // root() and then replaced at the place root().path() gives for it.
        root().write(device_path, "");
        lxtest::write_zip(root().path(device_path), entries);
    }
};

// Only the last extension goes, so "a.b.c" gives "a.b", except behind .zip, where the book's own
// extension goes too. A name that starts with its only dot has no extension to lose.
TEST_F(BookInfoTest, TitlesFromFileNames) {
    AddTranslation("@Sample_key", "Translated");
    struct Case {
        const char *path;
        int folder;
        const char *title;
    } cases[] = {
        {"/mnt/ext1/books/a.fb2", 0, "a"},
        {"/mnt/ext1/x.fb2.zip", 0, "x"}, // the archive's extension and the book's
        {"/mnt/ext1/x.ZIP", 0, "x"},
        {"/mnt/ext1/a.b.c", 0, "a.b"},
        {"/mnt/ext1/plain", 0, "plain"},
        {"/mnt/ext1/.hidden", 0, ".hidden"},
        {"/mnt/ext1/my.books", 1, "my.books"}, // folders keep their dots
        {"name.txt", 0, "name"},
        {"/mnt/ext1/@Sample_key.txt", 0, "Translated"},
    };
    for (const auto &c : cases) {
        char *t = title_from_filename(c.path, c.folder);
        EXPECT_STREQ(t, c.title) << c.path;
        free(t);
    }
}

// arc_filename is asked for the name in the archive's first entry, whatever follows it, and
// answers null when it can't give one: for a name too long or cut short, a file that is no
// archive, a missing file, or a real archive whose own name does not end in .zip.
TEST_F(BookInfoTest, FirstNameOfZipArchives) {
    zip("/mnt/ext1/x.fb2.zip", {{"inner.fb2", "<FictionBook/>"}, {"second.txt", "b"}});
    EXPECT_EQ(str(arc_filename("/mnt/ext1/x.fb2.zip")), "inner.fb2");

    // A spanned archive's marker comes before the first header.
    std::string zipped = root().read("/mnt/ext1/x.fb2.zip");
    root().write("/mnt/ext1/span.zip", "PK00" + zipped);
    EXPECT_EQ(str(arc_filename("/mnt/ext1/span.zip")), "inner.fb2");

    // A local header keeps the name's length in bytes 26 and 27, low byte first: E0 01 is 0x01E0,
    // or 480. The name itself and all else stay as they were.
    std::string long_name = zipped.substr(0, 26) + std::string("\xE0\x01", 2) + zipped.substr(28);
    root().write("/mnt/ext1/long.zip", long_name);             // a name of 480 bytes does not fit
    // The fixed part of the header is 30 bytes, so 34 leave only "inne" of "inner.fb2".
    root().write("/mnt/ext1/short.zip", zipped.substr(0, 34)); // cut inside the name
    root().write("/mnt/ext1/notzip.zip", "just text, no archive");
    root().write("/mnt/ext1/inner.fb2", zipped);
    for (const char *p : {"/mnt/ext1/long.zip", "/mnt/ext1/short.zip", "/mnt/ext1/notzip.zip",
                          "/mnt/ext1/inner.fb2", "/mnt/ext1/missing.zip"})
        EXPECT_EQ(arc_filename(p), nullptr) << p;
}

TEST_F(BookInfoTest, FoldersLinksAndMissingFiles) {
    root().write("/mnt/ext1/Stories/keep", "");
    BookDetails *bi = GetBookInfo("/mnt/ext1/Stories");
    EXPECT_EQ(bi->type, 255);
    EXPECT_EQ(str(bi->title), "Stories");
    EXPECT_EQ(bi->size, 0);
    EXPECT_GT(bi->time, 0);
    EXPECT_EQ(bi->reserved, nullptr);

    // A link file describes its target, a folder as well as a book.
    root().write("/mnt/ext1/stories.flk", "/mnt/ext1/Stories \r\n");
    bi = GetBookInfo("/mnt/ext1/stories.flk");
    EXPECT_EQ(bi->type, 255);
    EXPECT_EQ(str(bi->path), "/mnt/ext1/Stories");
    EXPECT_EQ(str(bi->title), "Stories");
    root().write("/mnt/ext1/b.fb2", lxtest::make_fb2("<book-title>Linked</book-title>"));
    root().write("/mnt/ext1/b.flk", "/mnt/ext1/b.fb2\n");
    bi = GetBookInfo("/mnt/ext1/b.flk");
    EXPECT_EQ(str(bi->path), "/mnt/ext1/b.fb2");
    EXPECT_EQ(str(bi->title), "Linked");
    EXPECT_EQ(bi->type, 1);
    EXPECT_EQ(bi->size, int(root().read("/mnt/ext1/b.fb2").size()));

    // The path of the last answer may be asked about again.
    bi = GetBookInfo(GetBookInfo("/mnt/ext1/b.flk")->path);
    // The argument was the path inside the previous answer, so GetBookInfo has to take what it
    // needs from it before it clears or refills that answer.
    EXPECT_EQ(str(bi->title), "Linked");

    // "ANY:" paths are folders; a missing file keeps its file name title.
    bi = GetBookInfo("ANY:/mnt/ext1");
    EXPECT_EQ(bi->type, 255);
    bi = GetBookInfo("/mnt/ext1/gone.fb2");
    EXPECT_EQ(bi->type, 0);
    EXPECT_EQ(str(bi->title), "gone");
    EXPECT_EQ(bi->author, nullptr);
    // A file of no known type is described from its name alone.
    bi = info("/mnt/ext1/data.bin", "<title>Not read</title>");
    EXPECT_EQ(bi->type, 0);
    EXPECT_EQ(str(bi->title), "data");
}

// Each page is written to the same page.html, so a title of "page" means that the markup gave no
// usable one and the file name stood in. Blanks at both ends go, and a CR LF pair counts as one
// blank, so that pair and two blanks make three. References to code point 0, to a surrogate such
// as D800 or beyond 10FFFF, and those without valid digits, leave nothing behind.
TEST_F(BookInfoTest, HtmlPagesGiveTheirTitle) {
    struct Case {
        const char *content, *title;
    } cases[] = {
        {"<html><head><title>  A &amp; B\r\n  page </title></head><body>x</body>", "A & B   page"},
        {"<HTML><TITLE>Upper</TITLE><BODY>", "Upper"},
        // Without charset= a title beyond ASCII gives way to the file name.
        {"<title>Caf\xe9</title><body>", "page"},
        {"<meta charset=\"windows-1251\"><title>\xcf\xf0\xe8\xe2\xe5\xf2</title><body>", "Привет"},
        {"<meta content=\"text/html; charset=utf-8\"><title>Café</title><body>", "Café"},
        {"<title></title><body>", "page"},
        {"<title>never closed", "page"},
        // Tags with blanks, attributes and any letter case.
        {"<TITLE >Blank</TITLE ><body>", "Blank"},
        {"<head><title lang=\"en\" dir='ltr'>Attributes</title>", "Attributes"},
        {"<Title\n>Split</Title>", "Split"},
        {"<titlebar>No</titlebar><title>Yes</title>", "Yes"},
        // Character references and named entities, after the page's code
        // page has been converted: an ASCII title keeps its decoded dash.
        {"<title>One &#8212; two &#x2014; Ansel&#39;s</title>", "One — two — Ansel's"},
        {"<title>Wait&hellip; &mdash;&ndash; &apos;q&apos; &Eacute;t&eacute;</title>",
         "Wait… —– 'q' Été"},
        {"<meta charset=windows-1251><title>\xcf\xf0 &mdash; &#1055;</title>", "Пр — П"},
        {"<meta charset=koi8r><title>\xf0\xd2\xc9</title>", "При"},
        {"<title>&#0;&#xD800;&#x110000;&#xZZ;&#;ok</title>", "ok"},
    };
    for (const auto &c : cases) {
        BookDetails *bi = info("/mnt/ext1/page.html", c.content);
        EXPECT_EQ(str(bi->title), c.title) << c.content;
        EXPECT_EQ(str(bi->filetitle), "page");
        EXPECT_EQ(str(bi->type_name), "Web page");
    }
}

// A title of "book" is the file name's, taken when the description has none or only blanks. The
// author is joined from first, middle and last name with single blanks, and a nickname alone gives
// none. The series number is set two wide: 3 gives "Saga -  3" and 12 gives "Saga - 12"; without a
// number the name stands alone.
TEST_F(BookInfoTest, Fb2Descriptions) {
    struct Case {
        const char *description, *title, *author, *series;
    } cases[] = {
        {"<title-info><book-title>The Book</book-title><author><first-name>Anna</first-name>"
         "<last-name>Berg</last-name></author><sequence name=\"Saga\" number=\"3\"/></title-info>",
         "The Book", "Anna Berg", "Saga -  3"},
        {"<author><last-name>Only</last-name></author><book-title>T</book-title>", "T", "Only",
         "(null)"},
        {"<author> "
         "<first-name>A</first-name><middle-name>B.</middle-name><last-name>C</last-name></author>",
         "book", "A B. C", "(null)"},
        {"<author><nickname>x</nickname></author><sequence name='Cycle'/>", "book", "(null)",
         "Cycle"},
        {"<sequence number=\"12\" name=\"Saga\"/><sequence name=\"Other\"/>", "book", "(null)",
         "Saga - 12"},
        // The first author is the book's; the document's author comes later.
        {"<author><first-name>Real</first-name></author><document-info><author><first-name>Maker"
         "</first-name></author></document-info>",
         "book", "Real", "(null)"},
        {"<book-title>  </book-title>", "book", "(null)", "(null)"},
        // Tags with attributes; entities in every text.
        {"<author id=\"a1\"><first-name lang=\"en\">Se&#225;n</first-name><last-name>O&#39;Brien"
         "</last-name></author><book-title lang=\"en\">Ansel&apos;s &mdash; Clock</book-title>"
         "<sequence name=\"Tom &amp; Jerry\"/>",
         "Ansel's — Clock", "Seán O'Brien", "Tom & Jerry"},
    };
    for (const auto &c : cases) {
        BookDetails *bi = info("/mnt/ext1/book.fb2", lxtest::make_fb2(c.description));
        EXPECT_EQ(str(bi->title), c.title) << c.description;
        EXPECT_EQ(str(bi->author), c.author) << c.description;
        EXPECT_EQ(str(bi->series), c.series) << c.description;
    }

    std::string genres;
    for (int i = 0; i < 12; i++)
        genres += "<genre>g" + std::to_string(i) + "</genre>";
    BookDetails *bi = info("/mnt/ext1/book.fb2", lxtest::make_fb2(genres + "<genre></genre>"));
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(str(bi->genres[i]), "g" + std::to_string(i));

    // Texts in a code page become UTF-8.
    bi = info("/mnt/ext1/book.fb2",
              lxtest::make_fb2(
                  "<book-title>\xc0\xe1\xe2</book-title><author><last-name>\xc3\xee\xe3\xee\xeb\xfc"
                  "</last-name></author><genre>\xea\xe8</genre>",
                  "", "windows-1251"));
    EXPECT_EQ(str(bi->title), "Абв");
    EXPECT_EQ(str(bi->author), "Гоголь");
    EXPECT_EQ(str(bi->genres[0]), "ки");
}

// The book's texts come from the entry inside, while filetitle and path stay those of the archive.
// The entry is called "Inner.FB2", so its extension has to be matched without regard to case.
TEST_F(BookInfoTest, BooksInsideZipArchives) {
    zip("/mnt/ext1/x.fb2.zip",
        {{"Inner.FB2",
          lxtest::make_fb2(
              "<book-title>Zipped</book-title><author><last-name>Z</last-name></author>")}});
    BookDetails *bi = GetBookInfo("/mnt/ext1/x.fb2.zip");
    EXPECT_EQ(str(bi->filetitle), "x");
    EXPECT_EQ(str(bi->title), "Zipped");
    EXPECT_EQ(str(bi->author), "Z");
    EXPECT_EQ(str(bi->path), "/mnt/ext1/x.fb2.zip");

    // A damaged archive still has its name's title.
    std::string bytes = root().read("/mnt/ext1/x.fb2.zip");
    root().write("/mnt/ext1/cut.fb2.zip", bytes.substr(0, bytes.size() / 2));
    bi = GetBookInfo("/mnt/ext1/cut.fb2.zip");
    EXPECT_EQ(str(bi->title), "cut");

    // EPUB books give the title page's texts.
    zip("/mnt/ext1/novel.epub",
        {{"mimetype", "application/epub+zip"},
         {"OPS/title.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html><body>"
          "<div class=\"texttitle\">Long Road</div><div class=\"textauthor\">J. Doe</div>"
          "</body></html>"}});
    bi = GetBookInfo("/mnt/ext1/novel.epub");
    EXPECT_EQ(str(bi->title), "Long Road");
    EXPECT_EQ(str(bi->author), "J. Doe");
    // Without a title page, the package document's title and creator.
    zip("/mnt/ext1/package.epub",
        {{"mimetype", "application/epub+zip"},
         {"META-INF/container.xml",
          "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"OEBPS/content.opf\" "
          "media-type=\"application/oebps-package+xml\"/></rootfiles></container>"},
         {"OEBPS/content.opf",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package><metadata xmlns:dc=\"x\">"
          "<dc:title id=\"t\">Deep &amp; Wide</dc:title><dc:creator>Ann Lee</dc:creator>"
          "<dc:creator>Second</dc:creator></metadata></package>"}});
    bi = GetBookInfo("/mnt/ext1/package.epub");
    // Reading goes from META-INF/container.xml to the package document its full-path names. Of
    // several creators the first is the book's, where a MOBI book takes its last author record.
    EXPECT_EQ(str(bi->title), "Deep & Wide");
    EXPECT_EQ(str(bi->author), "Ann Lee");
    zip("/mnt/ext1/lost.epub",
        {{"META-INF/container.xml", "<rootfiles><rootfile full-path=\"gone.opf\"/></rootfiles>"}});
    EXPECT_EQ(str(GetBookInfo("/mnt/ext1/lost.epub")->title), "lost");
    zip("/mnt/ext1/plain.epub", {{"mimetype", "application/epub+zip"}});
    bi = GetBookInfo("/mnt/ext1/plain.epub");
    EXPECT_EQ(str(bi->title), "plain");
}

// Counts the reads and seeks that reach a host file opened through the
// wrappers: a stand-in for the system calls behind them.
struct HostCalls {
    // Static, because the open hook is a plain function with no object to count in; the test sets
    // both to zero before it starts counting.
    static inline long reads, seeks;
    // Opens the real file and returns a second stream on top of it with that file as its cookie.
    // The outer stream's buffer answers small reads by itself, so only what gets past it is
    // counted.
    static FILE *open(const char *host, const char *mode) {
        FILE *f = fopen(host, mode);
        if (!f)
            return nullptr;
        cookie_io_functions_t io = {};
        io.read = [](void *c, char *buf, size_t n) -> ssize_t {
            reads++;
            return (ssize_t)fread(buf, 1, n, (FILE *)c);
        };
        // A cookie's seek answers 0 or -1 and must store the new absolute position in *at, which
        // after SEEK_CUR or SEEK_END can differ from the offset passed in.
        io.seek = [](void *c, off64_t *at, int whence) -> int {
            seeks++;
            if (fseeko((FILE *)c, *at, whence) != 0)
                return -1;
            *at = ftello((FILE *)c);
            return 0;
        };
        io.close = [](void *c) { return fclose((FILE *)c); };
        return fopencookie(f, mode, io);
    }
};

TEST_F(BookInfoTest, HugeExtraFieldsAreReadWithoutACallPerField) {
    // Ten entries whose central directory records each carry 65,532 bytes of
    // empty extra subfields: minizip reads four bytes and seeks once per
    // subfield, which must not each reach the file.
    std::string extra;
    // An extra field's length is a 16-bit number. 16,383 subfields of four bytes make 65,532; one
    // more would make 65,536 and no longer fit.
    for (int i = 0; i < 16383; i++)
        extra += std::string("\x99\x99\x00\x00", 4);
    std::vector<std::pair<std::string, std::string>> entries;
    entries.push_back({"extra.fb2", lxtest::make_fb2("<book-title>Extra</book-title>")});
    for (int i = 1; i < 10; i++)
        entries.push_back({"more" + std::to_string(i) + ".fb2", "x"});
    root().write("/mnt/ext1/extra.fb2.zip", "");
    lxtest::write_zip(root().path("/mnt/ext1/extra.fb2.zip"), entries, extra);
    HostCalls::reads = HostCalls::seeks = 0;
    lx_files_set_open_proc(HostCalls::open);
    BookDetails *bi = GetBookInfo("/mnt/ext1/extra.fb2.zip");
    lx_files_set_open_proc(nullptr);
    EXPECT_EQ(str(bi->title), "Extra");
    // The archive is about 700 KB: a few hundred buffer fills at most.
    EXPECT_LT(HostCalls::reads + HostCalls::seeks, 1000)
        << HostCalls::reads << " reads, " << HostCalls::seeks << " seeks";
}

TEST_F(BookInfoTest, PandocTitlesKeepTheirApostrophes) {
    // pandoc writes the apostrophe as "&#39;" and the page's dashes as
    // character references.
    const struct {
        const char *fixture, *title, *author;
    } cases[] = {
        {"pandoc-apostrophe.fb2", "Ansel's Clock — a story", "Seán O'Brien"},
        {"pandoc-apostrophe.epub", "Ansel's Clock — a story", "Seán O'Brien"},
        {"pandoc-ascii.html", "Ansel’s Clock — a story", "(null)"},
    };
    for (const auto &c : cases) {
        std::ifstream in(lxtest::fixture(std::string("books/") + c.fixture), std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being read as the
        // declaration of a function.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << c.fixture;
        BookDetails *bi = info(std::string("/mnt/ext1/") + c.fixture, bytes);
        EXPECT_EQ(str(bi->title), c.title) << c.fixture;
        EXPECT_EQ(str(bi->author), c.author) << c.fixture;
    }
}

TEST_F(BookInfoTest, PalmDbBooksAsCalibreWritesThem) {
    // MOBI 6, joint MOBI 6 and KF8 behind a BOUNDARY record, and KF8 alone:
    // each reads the title and the author from its first header's EXTH
    // block, in UTF-8, never the database name folded to ASCII.
    for (const char *name : {"calibre-old.mobi", "calibre-joint.mobi", "calibre-kf8.azw3"}) {
        std::ifstream in(lxtest::fixture(std::string("books/") + name), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << name;
        BookDetails *bi = info(std::string("/mnt/ext1/") + name, bytes);
        EXPECT_EQ(str(bi->title), "ライブシステムマニュアル") << name;
        EXPECT_EQ(str(bi->author), "山田太郎") << name;
        // Zipped, the same.
        std::string zipped = std::string("/mnt/ext1/") + name + ".zip";
        zip(zipped, {{name, bytes}});
        bi = GetBookInfo(zipped.c_str());
        EXPECT_EQ(str(bi->author), "山田太郎") << zipped;
    }
}

// One MobiSpec is changed from step to step, so each book carries what earlier steps left in it.
// The title is looked for in EXTH record 503, then in the full name, then in the database name;
// the author is the EXTH record of type 100, and 101, the publisher, must not be taken for it.
TEST_F(BookInfoTest, PalmDbTitlesAndAuthors) {
    lxtest::MobiSpec want;
    want.exth = {{101, "Publisher"}, {100, "First Author"}, {100, "Second Author"}};
    BookDetails *bi = info("/mnt/ext1/m.mobi", lxtest::make_mobi(want));
    EXPECT_EQ(str(bi->title), "The Full Title");
    EXPECT_EQ(str(bi->author), "Second Author"); // the last author record wins
    EXPECT_EQ(str(bi->type_name), "Mobipocket book");

    // The updated title outranks the full name; both are in the header's
    // code page: UTF-8 (65001) or Windows-1252.
    want.full_title = "Ünïcode";
    bi = info("/mnt/ext1/m.prc", lxtest::make_mobi(want));
    EXPECT_EQ(str(bi->title), "Ünïcode");
    want.exth.push_back({503, "Updated — Title"});
    bi = info("/mnt/ext1/m.prc", lxtest::make_mobi(want));
    EXPECT_EQ(str(bi->title), "Updated — Title");
    want.codepage = 1252;
    // This replaces the whole list, and with it record 503, which would otherwise win over "Café".
    // Byte 0x96 is the en dash in Windows-1252.
    want.exth = {{100, "Ren\xe9 \x96 Author"}};
    want.full_title = "Caf\xe9";
    bi = info("/mnt/ext1/m.prc", lxtest::make_mobi(want));
    EXPECT_EQ(str(bi->title), "Café");
    EXPECT_EQ(str(bi->author), "René – Author");
    // Only the code page goes back: the author's bytes stay Windows-1252, so they come out
    // unconverted in the loop below.
    want.codepage = 65001;

    // Whatever the unique id seed says: the EXTH block follows the MOBI
    // header by the header's length.
    want.full_title = "Seeded";
    std::string seeded = lxtest::make_mobi(want);
    for (unsigned seed : {0u, 1u, 7u, 0x10000000u}) {
        lxtest::put_be32(seeded, 68, seed);
        bi = info("/mnt/ext1/seed.mobi", seeded);
        EXPECT_EQ(str(bi->title), "Seeded") << seed;
        EXPECT_EQ(str(bi->author), "Ren\xe9 \x96 Author") << seed; // UTF-8 claimed: as it is
    }

    // Without a full title, the database name (Windows-1251) with blanks
    // for "_"; without the EXTH flag, no author.
    want.full_title = "";
    want.exth = {{100, "Hidden"}};
    std::string unflagged = lxtest::make_mobi(want);
    // Only the flag at byte 128 of record 0 is cleared. The EXTH block still stands in the file
    // with its author, which must not be read. mobi_layout has to get the same spec as make_mobi,
    // as the number of records moves record 0.
    lxtest::put_be32(unflagged, lxtest::mobi_layout(want).record0 + 128, 0);
    bi = info("/mnt/ext1/m.prc", unflagged);
    EXPECT_EQ(str(bi->title), "Sample Book");
    EXPECT_EQ(bi->author, nullptr);
    std::string palm = lxtest::make_mobi(want);
    // With another type and creator the file is no MOBI book, so its EXTH author, flagged as
    // present this time, must stay unread. Eight letters replace eight, which keeps all offsets.
    palm.replace(60, 8, "TEXtREAd");
    palm.replace(0, 5, "\xc8\xec\xff_1");
    bi = info("/mnt/ext1/p.prc", palm);
    EXPECT_EQ(str(bi->title), "Имя 1e Book");
    EXPECT_EQ(bi->author, nullptr);
}

TEST_F(BookInfoTest, DamagedPalmDbRecordsEndTheWalk) {
    lxtest::MobiSpec want;
    want.exth = {{100, "Kept"}, {100, "Next"}};
    lxtest::MobiLayout l = lxtest::mobi_layout(want);
    // The EXTH block opens with 12 bytes (mark, length, record count), and each record with 8
    // (type, length). With this spec the block is at 352, the first record at 364, and the second,
    // after the 4 bytes of "Kept", at 376.
    size_t first = l.exth + 12, second = first + 8 + 4;
    // The author tells how far the walk got: "Next" when both records were read, as the last one
    // wins, "Kept" when it stopped after the first, "(null)" when it read none. The title is
    // "Sample Book", from the database name, when the full name could not be taken.
    struct Case {
        const char *what;
        size_t at;
        unsigned value;
        const char *title, *author;
    } cases[] = {
        {"second record shorter than its header", second + 4, 7, "The Full Title", "Kept"},
        {"second record of length 0", second + 4, 0, "The Full Title", "Kept"},
        {"first record past the block", first + 4, 0x7FFFFFF0, "The Full Title", "(null)"},
        {"block length leaves no records", l.exth + 4, 12, "The Full Title", "(null)"},
        {"block length past record 0", l.exth + 4, 0x7FFFFFF0, "The Full Title", "Next"},
        {"more records than the block holds", l.exth + 8, 200, "The Full Title", "Next"},
        {"no EXTH mark", l.exth, 0x45585448 ^ 1, "The Full Title", "(null)"},
        {"MOBI header length past record 0", l.record0 + 20, 0x7FFFFFF0, "The Full Title",
         "(null)"},
        {"full name past record 0", l.record0 + 84, 0x7FFFFFF0, "Sample Book", "Next"},
        {"full name longer than record 0", l.record0 + 88, 0x7FFFFFF0, "Sample Book", "Next"},
        {"record 0 past the file", l.record_list, 0x7FFFFFF0, "Sample Book", "(null)"},
        {"record 0 before the list's end", l.record_list, 40, "Sample Book", "(null)"},
        {"no MOBI header", l.record0 + 16, 0x4D4F4243, "Sample Book", "(null)"},
    };
    for (const auto &c : cases) {
        std::string bytes = lxtest::make_mobi(want);
        lxtest::put_be32(bytes, c.at, c.value);
        BookDetails *bi = info("/mnt/ext1/d.mobi", bytes);
        EXPECT_EQ(str(bi->title), c.title) << c.what;
        EXPECT_EQ(str(bi->author), c.author) << c.what;
    }
    // Cut anywhere, the file gives what was found before the cut: the file's
    // name while the 72-byte header is incomplete, then the header's name
    // (a cut record 0 gives what it holds).
    std::string bytes = lxtest::make_mobi(want);
    // A cut at first + 12 falls right after the record "Kept", so the author is there but the full
    // name, which lies behind the EXTH block, is not. A cut at l.exth + 2 falls inside the mark,
    // so no record is found.
    const struct {
        size_t n;
        const char *title, *author;
    } cuts[] = {{0, "cut", "(null)"},
                {40, "cut", "(null)"},
                {71, "cut", "(null)"},
                {72, "Sample Book", "(null)"},
                {l.exth + 2, "Sample Book", "(null)"},
                {first + 12, "Sample Book", "Kept"}};
    for (const auto &c : cuts) {
        BookDetails *bi = info("/mnt/ext1/cut.mobi", bytes.substr(0, c.n));
        // Even an empty file, the cut at 0, must give an answer, and the checks below follow the
        // pointer.
        ASSERT_NE(bi, nullptr) << c.n;
        EXPECT_EQ(str(bi->title), c.title) << c.n;
        EXPECT_EQ(str(bi->author), c.author) << c.n;
    }
}

// The names vary in case, hyphens and an x- prefix, and each must be known to parse_encoding. A
// byte without a character becomes U+FFFD in the Windows-1251 case, but "_" in Windows-1252 and in
// the ISO 8859 sets. koi8-r takes the Ukrainian letters too: A4 gives є.
TEST_F(BookInfoTest, EncodingsToUtf8) {
    struct Case {
        const char *name;
        const char *bytes;
        const char *utf8;
    } cases[] = {
        {"utf-8", "Caf\xc3\xa9", "Café"},
        {"windows-1251", "\xcf\xf0\xe8 \x98 \xb9", "При \xEF\xBF\xBD №"},
        {"CP-1251", "\xe0", "а"},
        {"windows-1252", "\x80 \x81 \x8d \x8f \x90 \x9d \x9f", "€ _ _ _ _ _ Ÿ"},
        {"windows-1252", "\xe9\xe8 \xa0\xff \xdf\xc6", "éè \xC2\xA0ÿ ßÆ"},
        {"koi8-r", "\xf0\xd2\xc9 \xa4\xa6", "При єі"},
        {"koi8r", "\xf0\xd2\xc9", "При"},
        {"KOI8-U", "\xa4", "є"},
        {"iso-8859-1", "Caf\xe9 \xa9 \x85", "Café © _"},
        {"ISO8859-1", "\xfc", "ü"},
        {"iso-8859-5", "\xbf\xe0\xd8 \x90 \xf0", "При _ №"},
        {"iso-8859-15", "\xa4 \xa6 \xa8 \xb4 \xb8 \xbc \xbd \xbe \xe9 \x80", "€ Š š Ž ž Œ œ Ÿ é _"},
        {"iso8859-15", "\xa3\xa5", "£¥"},
        {"ibm866", "\x8f\xe0\xa8 \xf0\xfc", "При Ё№"},
        {"x-cp866", "\xb0", "░"},
    };
    for (const auto &c : cases) {
        int enc = parse_encoding(c.name);
        ASSERT_NE(enc, ENC_NONE) << c.name;
        char *s = lx_book_to_utf8(c.bytes, enc);
        EXPECT_STREQ(s, c.utf8) << c.name;
        free(s);
    }
    // "iso-8859-1" is the beginning of "iso-8859-15", so a match on the shorter name alone would
    // get this one wrong.
    EXPECT_EQ(parse_encoding("iso-8859-15"), ENC_ISO8859_15);
    EXPECT_EQ(parse_encoding("iso-8859-1"), ENC_ISO8859_1);
    EXPECT_EQ(parse_encoding("UTF8"), ENC_UTF8);
    EXPECT_EQ(parse_encoding("big5"), ENC_NONE);

    // Conversion ends after about 4 KB.
    std::string many(3000, '\xe9');
    char *s = lx_book_to_utf8(many.c_str(), ENC_WIN1252);
    // Each é takes two bytes in UTF-8, so 3,000 of them would need 6,000. The two bounds together
    // ask for output that stops in time and yet fills nearly all the room.
    EXPECT_LE(strlen(s), 4094u);
    EXPECT_GE(strlen(s), 4090u);
    free(s);
}

// html_unescape turns a tag into one blank and drops an unknown entity; an entity cut off at the
// end is dropped too, and so is an unfinished tag, though its blank stays. Case does not matter
// for &LT; but it does tell &eacute; from &Eacute;.
TEST_F(BookInfoTest, MarkupHelpers) {
    struct Unescape {
        const char *in, *out;
    } unescapes[] = {
        {"a&amp;b &LT;c&gt; &nbsp;&quot;", "a&b <c>  \""},
        {"&laquo;q&raquo; &ldquo;w&rdquo; &bdquo;e &lsquo;r&rsquo;", "\"q\" \"w\" \"e `r'"},
        {"&copy; 2026 &circ;&tilde;", "(c) 2026 ^~"},
        {"x&unknown;y &#233;z &#x41;&#X42;", "xy éz AB"},
        {"&eacute;&Eacute;&EACUTE; &mdash;&hellip;", "éÉÉ —…"},
        {"cut &amp", "cut "},
        {"a<b>b</b>c<d", "a b c "},
        {"line\r\nnext\n", "line next "},
    };
    for (const auto &u : unescapes) {
        std::string buf = u.in;
        html_unescape(buf.data());
        // Going through c_str() ends the text at its new terminator; buf itself still has its old
        // length.
        EXPECT_EQ(std::string(buf.c_str()), u.out) << u.in;
    }

    // get_option looks no further than the tag's closing bracket. A value may stand in either kind
    // of quotes or in none, with blanks around "=", and one whose quote is not closed runs to the
    // end of the text.
    struct Option {
        const char *tag, *name, *value;
    } options[] = {
        {"<sequence name=\"Saga\" number=\"3\"/>", "number", "3"},
        {"<sequence name = 'Saga Two' >", "name", "Saga Two"},
        {"<sequence name=Bare number=4>", "name", "Bare"},
        {"<sequence name=Bare number=4>", "number", "4"},
        {"<sequence number=\"5\">", "name", "(null)"},
        {"<sequence filename=\"f\" name=\"n\">", "name", "f"},
        {"<sequence> name=\"outside\"", "name", "(null)"},
        {"<sequence name=\"open", "name", "open"},
        // Entities wait for the conversion to UTF-8 (the series is decoded after it).
        {"<sequence name=\"a&amp;b\">", "name", "a&amp;b"},
    };
    for (const auto &o : options) {
        char *v = get_option(o.tag, o.name);
        EXPECT_EQ(str(v), o.value) << o.tag << " " << o.name;
        // Freeing null is allowed, so the cases without a value need no branch.
        free(v);
    }

    const char *text = "<a><title>\n\t One</title><title>Two</title>";
    // The second argument is the limit of the search, and null sets none. The tag is found in any
    // letter case, the first of two wins, and the blanks before its text go.
    char *t = read_tag(text, nullptr, "<TITLE>");
    EXPECT_STREQ(t, "One");
    free(t);
    EXPECT_EQ(read_tag(text, text + 3, "<title>"), nullptr); // the tag lies past the limit
    EXPECT_EQ(read_tag("<title>open", nullptr, "<title>"), nullptr);
    EXPECT_EQ(read_tag("<x>", nullptr, "<title>"), nullptr);
    EXPECT_EQ(stristr("Hello World", "WORLD") - "Hello World", 6);
}

TEST_F(BookInfoTest, OpeningInstallsTheDefaultBookFunctions) {
    // Static, so that the lambdas can count without capturing, which lets them be passed as plain
    // functions.
    static int calls;
    // Set here and not where it is declared, since a repeated run of the test would keep the old
    // value.
    calls = 0;
    lx_set_book_functions(
        [](const char *) -> BookDetails * {
            calls++;
            return nullptr;
        },
        [](const char *, int, int) -> Bitmap * {
            calls++;
            return nullptr;
        });
    EXPECT_EQ(GetBookInfo("/x"), nullptr);
    EXPECT_EQ(GetBookCover("/x", 10, 10), nullptr);
    EXPECT_EQ(calls, 2);
    OpenScreen();
    root().write("/mnt/ext1/t.fb2", lxtest::make_fb2("<book-title>Again</book-title>"));
    EXPECT_EQ(str(GetBookInfo("/mnt/ext1/t.fb2")->title), "Again");
    EXPECT_EQ(calls, 2);
}

} // namespace
