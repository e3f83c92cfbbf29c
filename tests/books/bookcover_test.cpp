// bookcover_test.cpp: covers of FB2 and MOBI books (plain and zipped, through
// link files), JPEG pictures as their own cover, and books without one.
#include "book_fixture.h"
#include "../../runtime/books/book_info.h"
#include "jpeg_fixture.h"
#include "lx_test.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

struct FreeBitmap {
    void operator()(Bitmap *b) const { free(b); }
};
using BitmapPtr = std::unique_ptr<Bitmap, FreeBitmap>;

int level_at(const Bitmap *b, int x, int y) {
    return (b->data[y * b->scanline + x / 4] >> (6 - 2 * (x % 4))) & 3;
}

// A cover picture: black on the left half, white on the right.
std::string cover_jpeg(int w = 120, int h = 160) {
    lxtest::JpegSpec s;
    s.width = w;
    s.height = h;
    s.pixel = [w](int x, int) { return x < w / 2 ? 0 : 255; };
    return lxtest::make_jpeg(s);
}

class BookCoverTest : public lxtest::RuntimeTest {
protected:
    BitmapPtr cover(const std::string &device_path, int w = 60, int h = 80) {
        return BitmapPtr(GetBookCover(device_path.c_str(), w, h));
    }
    // The half-black, half-white cover, stretched to the whole box.
    static void expect_cover(const Bitmap *b, int w, int h) {
        ASSERT_TRUE(b);
        EXPECT_EQ(b->width, w);
        EXPECT_EQ(b->height, h);
        EXPECT_EQ(level_at(b, 2, h / 2), 0);
        EXPECT_EQ(level_at(b, w - 3, h / 2), 3);
        EXPECT_EQ(level_at(b, 2, 0), 0); // no white bands: stretched
    }
};

TEST_F(BookCoverTest, Fb2CoverIsDecodedFromTheBook) {
    root().write("/mnt/ext1/c.fb2", lxtest::make_fb2("<book-title>C</book-title>", cover_jpeg()));
    // Nothing goes through a fixed file: one standing in its way stays as it is.
    root().write("/tmp/book_cover.jpg", "someone else's");
    BitmapPtr b = cover("/mnt/ext1/c.fb2");
    expect_cover(b.get(), 60, 80);
    EXPECT_EQ(root().read("/tmp/book_cover.jpg"), "someone else's");

    // Zipped and behind a link file alike.
    root().write("/mnt/ext1/z.fb2.zip", "");
    lxtest::write_zip(root().path("/mnt/ext1/z.fb2.zip"),
                      {{"z.fb2", lxtest::make_fb2("<book-title>Z</book-title>", cover_jpeg())}});
    expect_cover(cover("/mnt/ext1/z.fb2.zip", 30, 40).get(), 30, 40);
    root().write("/mnt/ext1/z.flk", "/mnt/ext1/z.fb2.zip\n");
    expect_cover(cover("/mnt/ext1/z.flk", 30, 40).get(), 30, 40);
}

TEST_F(BookCoverTest, Fb2CoverFarFromItsReference) {
    // The image comes after a long body: the search reads on in pieces.
    std::string body(50000, 'x');
    std::string fb2 = lxtest::make_fb2("<book-title>Far</book-title>", cover_jpeg());
    fb2.insert(fb2.find("<body>") + 6, body);
    root().write("/mnt/ext1/far.fb2", fb2);
    expect_cover(cover("/mnt/ext1/far.fb2").get(), 60, 80);
}

TEST_F(BookCoverTest, LargeFb2CoverIsDecodedWhole) {
    // A cover of more than 200,000 bytes of Base64: noise above, black in
    // its lowest quarter, which comes out only when the whole picture is read.
    lxtest::JpegSpec big;
    big.width = 600;
    big.height = 800;
    big.pixel = [](int x, int y) { return y >= 600 ? 0 : (x * 7919 + y * 104729) % 251; };
    std::string jpeg = lxtest::make_jpeg(big);
    std::string fb2 = lxtest::make_fb2("<book-title>Big</book-title>", jpeg);
    ASSERT_GT(lxtest::base64(jpeg).size(), 400000u);
    root().write("/mnt/ext1/big.fb2", fb2);
    BitmapPtr b = cover("/mnt/ext1/big.fb2", 60, 80);
    ASSERT_TRUE(b);
    int black = 0;
    for (int y = 64; y < 80; y++)
        for (int x = 0; x < 60; x++)
            black += level_at(b.get(), x, y) == 0;
    EXPECT_EQ(black, 16 * 60);
}

TEST_F(BookCoverTest, Fb2WithoutAUsableCover) {
    std::string good = lxtest::make_fb2("<book-title>B</book-title>", cover_jpeg());
    auto replaced = [&](const std::string &from, const std::string &to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        const char *what;
        std::string content;
    } cases[] = {
        {"no cover page", lxtest::make_fb2("<book-title>B</book-title>")},
        {"no binary of that name", replaced("id=\"cover.jpg\"", "id=\"other.jpg\"")},
        {"a name too long", replaced("#cover.jpg\"", "#" + std::string(70, 'n') + "\"")},
        {"no href", replaced("l:href=\"#cover.jpg\"", "src=\"x\"")},
        {"an empty binary", replaced(good.substr(good.find("image/jpeg\">") + 12, 40), "")},
        {"not a picture",
         replaced("content-type=\"image/jpeg\">", "content-type=\"image/jpeg\">QUJD")},
        {"cut in the binary", good.substr(0, good.size() - 400)},
    };
    for (const auto &c : cases) {
        root().write("/mnt/ext1/b.fb2", c.content);
        testing::internal::CaptureStderr();
        BitmapPtr b = cover("/mnt/ext1/b.fb2");
        testing::internal::GetCapturedStderr();
        if (std::string(c.what) == "cut in the binary")
            EXPECT_TRUE(b) << c.what; // a picture cut short still decodes
        else
            EXPECT_FALSE(b) << c.what;
    }
}

TEST_F(BookCoverTest, DamagedArchiveEntryReadsNoStaleBytes) {
    // Found by fuzzing: an entry whose deflate stream breaks part way had its
    // bytes decompressed into the buffer but not counted, and the cover
    // search ran past them.
    std::ifstream in(lxtest::fixture("books/zip-failed-check.fb2.zip"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    root().write("/mnt/ext1/broken.fb2.zip", bytes);
    EXPECT_FALSE(cover("/mnt/ext1/broken.fb2.zip"));
    BookDetails *bi = GetBookInfo("/mnt/ext1/broken.fb2.zip");
    ASSERT_NE(bi, nullptr);
    EXPECT_STREQ(bi->filetitle, "broken");
    EXPECT_STREQ(bi->title, "broken");
}

TEST_F(BookCoverTest, InflationBombsAreReadNoFurtherThanTheBound) {
    // The cover's binary lies behind zeros inside the zip entry: found
    // behind a megabyte of them, not behind more than the bound, where an
    // archive of a few kilobytes would otherwise inflate on and on.
    std::string fb2 = lxtest::make_fb2("<book-title>B</book-title>", cover_jpeg());
    size_t binary = fb2.find("<binary");
    std::string head = fb2.substr(0, binary), tail = fb2.substr(binary);
    root().write("/mnt/ext1/near.fb2.zip", "");
    lxtest::write_zip_entries(root().path("/mnt/ext1/near.fb2.zip"),
                              {{"near.fb2", head, size_t(1) << 20, tail}});
    EXPECT_TRUE(cover("/mnt/ext1/near.fb2.zip"));
    root().write("/mnt/ext1/bomb.fb2.zip", "");
    lxtest::write_zip_entries(root().path("/mnt/ext1/bomb.fb2.zip"),
                              {{"bomb.fb2", head, size_t(ZIP_ENTRY_MAX), tail}});
    EXPECT_FALSE(cover("/mnt/ext1/bomb.fb2.zip"));

    // A MOBI book whose record 0 lies past the bound is not skipped to.
    lxtest::MobiSpec want;
    want.image = cover_jpeg();
    std::string mobi = lxtest::make_mobi(want);
    lxtest::MobiLayout l = lxtest::mobi_layout(want);
    const unsigned far = unsigned(ZIP_ENTRY_MAX) + 4096;
    for (int k = 0; k < 4; k++) {
        size_t entry = l.record_list + 8 * size_t(k);
        unsigned at = unsigned((unsigned char)mobi[entry]) << 24 |
                      unsigned((unsigned char)mobi[entry + 1]) << 16 |
                      unsigned((unsigned char)mobi[entry + 2]) << 8 |
                      unsigned((unsigned char)mobi[entry + 3]);
        lxtest::put_be32(mobi, entry, at - unsigned(l.record0) + far);
    }
    std::string list = mobi.substr(0, l.record0), records = mobi.substr(l.record0);
    root().write("/mnt/ext1/far.mobi.zip", "");
    lxtest::write_zip_entries(root().path("/mnt/ext1/far.mobi.zip"),
                              {{"far.mobi", list, far - l.record0, records}});
    EXPECT_FALSE(cover("/mnt/ext1/far.mobi.zip"));
    root().write("/ebrmain/config/extensions.cfg", "mobi:Mobipocket book:1:reader.app:ICON_MOBI\n");
    EXPECT_STREQ(GetBookInfo("/mnt/ext1/far.mobi.zip")->title, "Sample Book");
}

TEST_F(BookCoverTest, MobiCoversAsCalibreWritesThem) {
    // The cover (black above, white below) is the first image record plus
    // the EXTH cover offset, in MOBI 6, joint and KF8 files alike; no text
    // or index record reaches the decoder.
    for (const char *name : {"calibre-old.mobi", "calibre-joint.mobi", "calibre-kf8.azw3"}) {
        std::ifstream in(lxtest::fixture(std::string("books/") + name), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << name;
        std::string path = std::string("/mnt/ext1/") + name;
        root().write(path, bytes);
        testing::internal::CaptureStderr();
        BitmapPtr b = cover(path, 30, 40);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << name;
        ASSERT_TRUE(b) << name;
        EXPECT_EQ(level_at(b.get(), 15, 5), 0) << name;
        EXPECT_EQ(level_at(b.get(), 15, 35), 3) << name;
    }
}

TEST_F(BookCoverTest, MobiCoverRecord) {
    lxtest::MobiSpec want;
    want.image = cover_jpeg();
    root().write("/mnt/ext1/m.mobi", lxtest::make_mobi(want));
    expect_cover(cover("/mnt/ext1/m.mobi").get(), 60, 80);
    root().write("/mnt/ext1/m.prc", lxtest::make_mobi(want));
    expect_cover(cover("/mnt/ext1/m.prc", 20, 20).get(), 20, 20);

    // Without a cover offset the thumbnail's is taken; with neither there
    // is no cover (the first image may be an illustration).
    want.cover_exth = false;
    want.exth = {{202, std::string(4, '\0')}};
    root().write("/mnt/ext1/t.mobi", lxtest::make_mobi(want));
    expect_cover(cover("/mnt/ext1/t.mobi").get(), 60, 80);
    want.exth.clear();
    root().write("/mnt/ext1/n.mobi", lxtest::make_mobi(want));
    EXPECT_FALSE(cover("/mnt/ext1/n.mobi"));
    want.cover_exth = true;

    lxtest::MobiLayout l = lxtest::mobi_layout(want);
    size_t image_entry = l.record_list + 8 * size_t(l.image_index);
    size_t cover_offset = l.exth + 12 + 8; // the data of the only EXTH record
    struct Case {
        const char *what;
        size_t at;
        unsigned value;
        bool word; // 16 bits, else 32
    } cases[] = {
        {"one record only", 76, 1, true},
        {"too many records", 76, 16385, true},
        {"record 0 past the file", l.record_list, 0x7FFF0000, false},
        {"record 0 inside the list", l.record_list, 40, false},
        {"no first image", l.record0 + 108, 0xFFFFFFFF, false},
        {"cover offset past the records", cover_offset, 2, false},
        {"cover offset wrapping round", cover_offset, 0xFFFFFFFE, false},
        {"the cover a text record", l.record0 + 108, 1, false},
        {"the cover record 0", l.record0 + 108, 0, false},
        {"image past the file", image_entry, 0x7FFF0000, false},
        {"image end past the file", image_entry + 8, 0x7FFF0000, false},
        {"image before record 0", image_entry, 100, false},
        {"image of no size", image_entry + 8, unsigned(l.image), false},
    };
    for (const auto &c : cases) {
        std::string bytes = lxtest::make_mobi(want);
        if (c.word)
            lxtest::put_be16(bytes, c.at, c.value);
        else
            lxtest::put_be32(bytes, c.at, c.value);
        root().write("/mnt/ext1/d.mobi", bytes);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(cover("/mnt/ext1/d.mobi")) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    }
    std::string no_mobi = lxtest::make_mobi(want);
    no_mobi.replace(64, 4, "REAd");
    root().write("/mnt/ext1/d.prc", no_mobi);
    EXPECT_FALSE(cover("/mnt/ext1/d.prc"));

    // Pictures the decoder does not read give no cover, quietly.
    for (const char *picture : {"GIF89a\x01\x00\x01\x00", "\x89PNG\r\n\x1a\n", "BM\x36\x00"}) {
        want.image = std::string(picture) + std::string(200, '\x01');
        root().write("/mnt/ext1/g.mobi", lxtest::make_mobi(want));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(cover("/mnt/ext1/g.mobi")) << picture;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << picture;
    }

    // A real cover of a few hundred kilobytes is a cover.
    lxtest::JpegSpec big;
    big.width = big.height = 600;
    big.pixel = [](int x, int y) { return (x * 31 + y * 17 + x * y) % 256; };
    want.image = lxtest::make_jpeg(big);
    ASSERT_GT(want.image.size(), 100000u);
    root().write("/mnt/ext1/big.mobi", lxtest::make_mobi(want));
    EXPECT_TRUE(cover("/mnt/ext1/big.mobi"));
}

TEST_F(BookCoverTest, FittedCoversKeepTheirProportions) {
    // A 3:4 cover in a 540 x 400 box is 300 x 400, black on its left half,
    // without white bands; a wide picture fills the box's width.
    root().write("/mnt/ext1/c.fb2", lxtest::make_fb2("<book-title>C</book-title>", cover_jpeg()));
    lxtest::MobiSpec want;
    want.image = cover_jpeg();
    root().write("/mnt/ext1/m.mobi", lxtest::make_mobi(want));
    root().write("/mnt/ext1/p.jpg", cover_jpeg());
    for (const char *path : {"/mnt/ext1/c.fb2", "/mnt/ext1/m.mobi", "/mnt/ext1/p.jpg"}) {
        BitmapPtr b(GetBookCoverFit(path, 540, 400));
        ASSERT_TRUE(b) << path;
        EXPECT_EQ(b->width, 300) << path;
        EXPECT_EQ(b->height, 400) << path;
        EXPECT_EQ(level_at(b.get(), 2, 0), 0) << path;
        EXPECT_EQ(level_at(b.get(), 297, 399), 3) << path;
    }
    root().write("/mnt/ext1/w.fb2",
                 lxtest::make_fb2("<book-title>W</book-title>", cover_jpeg(200, 100)));
    BitmapPtr wide(GetBookCoverFit("/mnt/ext1/w.fb2", 60, 80));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width, 60);
    EXPECT_EQ(wide->height, 30);
    EXPECT_FALSE(GetBookCoverFit("/mnt/ext1/none.fb2", 60, 80));
}

TEST_F(BookCoverTest, PicturesAndBooksWithoutCovers) {
    // A JPEG file is its own cover, proportional on white.
    root().write("/mnt/ext1/p.jpg", cover_jpeg(160, 80));
    BitmapPtr b = cover("/mnt/ext1/p.jpg", 60, 80);
    ASSERT_TRUE(b);
    EXPECT_EQ(level_at(b.get(), 5, 2), 3);  // the white band above
    EXPECT_EQ(level_at(b.get(), 5, 40), 0); // the black half
    root().write("/mnt/ext1/p.JPEG", cover_jpeg(160, 80));
    EXPECT_TRUE(cover("/mnt/ext1/p.JPEG"));

    root().write("/mnt/ext1/e.epub", "");
    lxtest::write_zip(root().path("/mnt/ext1/e.epub"), {{"cover.jpg", cover_jpeg()}});
    root().write("/mnt/ext1/j.zip", "");
    lxtest::write_zip(root().path("/mnt/ext1/j.zip"), {{"in.jpg", cover_jpeg()}});
    root().write("/mnt/ext1/t.txt", "text");
    root().write("/mnt/ext1/Folder.fb2/x", "");
    for (const char *p : {"/mnt/ext1/e.epub", "/mnt/ext1/j.zip", "/mnt/ext1/t.txt",
                          "/mnt/ext1/Folder.fb2", "/mnt/ext1/missing.fb2"})
        EXPECT_FALSE(cover(p)) << p;
}

} // namespace
