// bmp_test.cpp: reading BMP files into 2-bit bitmaps (palette greys, the
// transparent colour, refused and malformed files) and writing them back.
#include "lx_test.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Pixel rows and mask sit in the same block as the Bitmap header, so a single free releases all
// three. The memory has to come from the malloc family, as the calloc further down does.
struct FreeBitmap {
    void operator()(Bitmap *b) const { free(b); }
};
using BitmapPtr = std::unique_ptr<Bitmap, FreeBitmap>;

struct Rgb {
    int r, g, b;
};
// The palette colour that is expected to clear mask bits. The match is exact: {128, 128, 65} is
// tested below as an ordinary colour of level 1.
const Rgb kTransparent = {128, 128, 64};

// What goes into a test BMP file; the defaults make a valid 16-colour one.
struct BmpSpec {
    int bpp = 4;
    int width = 1, height = 1;
    std::vector<Rgb> palette;           // the rest of the 16 or 256 entries black
    std::vector<std::vector<int>> rows; // palette indices, top row first
    uint32_t compression = 0;
    uint32_t info_size = 40;
    uint32_t colours_used = 0;
    int palette_entries = -1; // entries written; -1: 16 or 256
};

// Stores v little-endian, lowest byte first, over bytes that already exist. The string must reach
// at least at + 4, since nothing here grows it.
void put32(std::string &s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++)
        s[at + i] = char(v >> (8 * i));
}

std::string build_bmp(const BmpSpec &k) {
    // Zero counts as a real entry count. Only a negative value selects the default of 256 or 16.
    int entries = k.palette_entries >= 0 ? k.palette_entries : (k.bpp == 8 ? 256 : 16);
    // Bits are rounded up to whole bytes, then to a multiple of four. Five pixels at 4 bits are 20
    // bits, so 3 bytes, stored as 4.
    size_t stride = ((size_t(k.bpp) * k.width + 7) / 8 + 3) & ~size_t(3);
    size_t offset = 14 + k.info_size + 4 * size_t(entries);
    // The magnitude sizes the file while the header keeps the sign, so a height of -2 still gets
    // two full rows and can only be refused for its direction.
    int rows = k.height < 0 ? -k.height : k.height;
    std::string s(offset + stride * rows, '\0');
    s[0] = 'B';
    s[1] = 'M';
    put32(s, 2, uint32_t(s.size()));
    put32(s, 10, uint32_t(offset));
    put32(s, 14, k.info_size);
    put32(s, 18, uint32_t(k.width));
    put32(s, 22, uint32_t(k.height));
    s[26] = 1;
    s[28] = char(k.bpp);
    put32(s, 30, k.compression);
    put32(s, 46, k.colours_used);
    // Entries are stored blue, green, red and a zero byte. Colours beyond the entry count are
    // dropped, because writing them would run into the pixel rows.
    for (size_t i = 0; i < k.palette.size() && int(i) < entries; i++) {
        size_t at = 14 + k.info_size + 4 * i;
        s[at] = char(k.palette[i].b);
        s[at + 1] = char(k.palette[i].g);
        s[at + 2] = char(k.palette[i].r);
    }
    for (size_t r = 0; r < k.rows.size(); r++) {
        size_t at = offset + (rows - 1 - r) * stride; // stored bottom-up
        for (size_t x = 0; x < k.rows[r].size(); x++) {
            int v = k.rows[r][x];
            // At 4 bits the even column takes the high half of the byte. The OR relies on the
            // string starting as zeros: the row 0 1 2 3 5 becomes 01 23 50 00.
            if (k.bpp == 8)
                s[at + x] = char(v);
            else
                s[at + x / 2] = char(s[at + x / 2] | (x % 2 ? v : v << 4));
        }
    }
    return s;
}

int level_at(const Bitmap *b, int x, int y) {
    // The low byte of depth is the bits per pixel; the mask flag in bit 15 has to be cut off
    // before dividing. The leftmost pixel is in the highest bits, so at depth 2 pixel 1 is shifted
    // down by (4 - 1 - 1) * 2 = 4.
    int depth = b->depth & 0xFF, per = 8 / depth;
    return (b->data[y * b->scanline + x / per] >> ((per - 1 - x % per) * depth)) &
           ((1 << depth) - 1);
}

// The mask follows the last pixel row and has its own row length, one bit per pixel rounded up to
// bytes. Call this only for a bitmap whose depth has bit 15 set, as otherwise there is no mask
// behind the pixels to read.
int mask_at(const Bitmap *b, int x, int y) {
    const unsigned char *mask = b->data + size_t(b->height) * b->scanline;
    return (mask[y * ((b->width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
}

class BmpTest : public lxtest::RuntimeTest {
protected:
    const char *path = "/mnt/ext1/pictures/test.bmp";

    // Each call overwrites the same file, and the result may be null, so callers assert on it
    // before use.
    BitmapPtr load(const std::string &file) {
        root().write(path, file);
        return BitmapPtr(LoadBitmap(path));
    }
    // Loads the file and returns what was printed.
    std::string refused(const std::string &file, const char *at = nullptr) {
        // With a path in at, nothing is written and the file argument is ignored; this is how a
        // missing file is tested.
        if (!at)
            root().write(path, file);
        // Only the load runs between the start and end of the capture, so callers can compare the
        // whole message exactly.
        testing::internal::CaptureStderr();
        BitmapPtr b(LoadBitmap(at ? at : path));
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(b, nullptr);
        return said;
    }
};

// Palette colour 5 is the transparent one: its pixels are cleared from the
// mask and stay 0; an odd width checks the nibble order and row padding.
TEST_F(BmpTest, FourBitFileWithTransparentColour) {
    BmpSpec k;
    k.width = 5;
    k.height = 3;
    // Indices 3 and 4 are both white, so both must come out as level 3. This shows that pixels are
    // converted by colour and not by index.
    k.palette = std::vector<Rgb>{{0, 0, 0},       {85, 85, 85},    {170, 170, 170},
                                 {255, 255, 255}, {255, 255, 255}, kTransparent};
    k.rows = {{0, 1, 2, 3, 5}, {5, 3, 2, 1, 0}, {4, 4, 5, 4, 4}};
    BitmapPtr b = load(build_bmp(k));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->width, 5);
    EXPECT_EQ(b->height, 3);
    // Bit 15 is the sign bit of a short, so a masked depth is negative. Without the cast the
    // expected value would be the int 32770 and never match.
    EXPECT_EQ(b->depth, short(2 | 0x8000));
    EXPECT_EQ(b->scanline, 2);
    const int expected[3][5] = {{0, 1, 2, 3, 0}, {0, 3, 2, 1, 0}, {3, 3, 0, 3, 3}};
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++) {
            bool transparent = k.rows[y][x] == 5;
            EXPECT_EQ(level_at(b.get(), x, y), expected[y][x]) << x << "," << y;
            EXPECT_EQ(mask_at(b.get(), x, y), transparent ? 0 : 1) << x << "," << y;
        }
}

// Palette colours become the nearest of four levels by the weights 3, 6, 1.
TEST_F(BmpTest, EightBitFilePaletteLevels) {
    struct Case {
        Rgb colour;
        int level;
    };
    // The weighted grey is (3 r + 6 g + b) / 10, and the levels stand for 0, 85, 170 and 255. For
    // {210, 220, 230} that is 218, nearer to 255 than to 170, so level 3; 200 is nearer to 170, so
    // level 2.
    const Case cases[] = {
        {{0, 0, 0}, 0},       {{255, 255, 255}, 3}, {{200, 200, 200}, 2}, {{210, 220, 230}, 3},
        {{100, 100, 100}, 1}, {{255, 0, 0}, 1},     {{0, 255, 0}, 2},     {{0, 0, 255}, 0},
        {{128, 128, 65}, 1}, // next to the transparent colour: an ordinary one
    };
    BmpSpec k;
    k.bpp = 8;
    k.width = int(std::size(cases));
    k.height = 2;
    std::vector<int> indices, reversed;
    for (size_t i = 0; i < std::size(cases); i++) {
        // Far into the palette, to see the 8-bit indices used whole.
        k.palette.resize(200 + i + 1);
        k.palette[200 + i] = cases[i].colour;
        indices.push_back(int(200 + i));
    }
    // The second row is the first one mirrored, so colour i is expected at column 8 - i there.
    reversed.assign(indices.rbegin(), indices.rend());
    k.rows = {indices, reversed};
    BitmapPtr b = load(build_bmp(k));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->depth, 2); // no transparent colour: bit 15 clear
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(level_at(b.get(), int(i), 0), cases[i].level);
        EXPECT_EQ(level_at(b.get(), int(std::size(cases) - 1 - i), 1), cases[i].level);
    }

    // The transparent colour works in 256-colour files too.
    k.palette[3] = kTransparent;
    // Just this pixel uses the transparent entry, so its right-hand neighbour must keep its mask
    // bit.
    k.rows[1][0] = 3;
    BitmapPtr t = load(build_bmp(k));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->depth, short(2 | 0x8000));
    EXPECT_EQ(mask_at(t.get(), 0, 1), 0);
    EXPECT_EQ(level_at(t.get(), 0, 1), 0);
    EXPECT_EQ(mask_at(t.get(), 1, 1), 1);
}

// A palette shorter than 256 entries, as the info header's colour count
// says, followed straight by the pixels.
TEST_F(BmpTest, ShortPaletteByColourCount) {
    BmpSpec k;
    k.bpp = 8;
    k.width = 3;
    k.height = 1;
    k.palette = std::vector<Rgb>{{255, 255, 255}, {0, 0, 0}};
    // The pixels start at 14 + 40 + 2 * 4 = 62 and the file is 66 bytes long. A reader that
    // assumed 256 entries would look for them far past the end.
    k.palette_entries = 2;
    k.colours_used = 2;
    k.rows = {{1, 0, 1}};
    BitmapPtr b = load(build_bmp(k));
    ASSERT_TRUE(b);
    // White is entry 0 and black entry 1, the reverse of the level order, so using the index as
    // the level would fail here.
    EXPECT_EQ(level_at(b.get(), 0, 0), 0);
    EXPECT_EQ(level_at(b.get(), 1, 0), 3);
    EXPECT_EQ(level_at(b.get(), 2, 0), 0);
}

// Files this reader does not take say why, with the path, and give null;
// none of them is read past its end.
TEST_F(BmpTest, RefusedFilesSayWhy) {
    const std::string p = path;
    const std::string not_bmp = p + " is not a bmp file\n";
    const std::string wrong = p + ": wrong format (should be 16 or 256 color BMP)\n";
    const std::string compressed = p + ": compressed bmp files are not supported\n";
    // The base file is 4 x 2 at 4 bits with no rows given, so its pixels are all index 0. Its size
    // is 118 + 2 * 4 = 126 bytes, which the cut cases below are measured against.
    auto with = [](void (*change)(BmpSpec &)) {
        BmpSpec k;
        k.width = 4;
        k.height = 2;
        change(k);
        return build_bmp(k);
    };
    std::string valid = with([](BmpSpec &) {});
    // The file is taken by value, so the patch changes a copy and valid stays intact for the other
    // cases.
    auto patched = [](std::string file, size_t at, uint32_t v) {
        put32(file, at, v);
        return file;
    };
    struct Case {
        const char *what;
        std::string file;
        std::string message;
    };
    // The depths other than 4 and 8 work in build_bmp only because these specs have no rows; its
    // pixel loop packs everything but 8 bits as two pixels a byte.
    const Case cases[] = {
        {"1 bit", with([](BmpSpec &k) { k.bpp = 1; }), wrong},
        {"16 bits", with([](BmpSpec &k) { k.bpp = 16; }), wrong},
        {"24 bits", with([](BmpSpec &k) { k.bpp = 24; }), wrong},
        {"32 bits", with([](BmpSpec &k) { k.bpp = 32; }), wrong},
        {"rle8", with([](BmpSpec &k) {
             k.bpp = 8;
             k.compression = 1;
         }),
         compressed},
        {"rle4", with([](BmpSpec &k) { k.compression = 2; }), compressed},
        {"not BM", "XM" + valid.substr(2), not_bmp},
        {"empty", "", not_bmp},
        {"one byte", "B", not_bmp},
        {"header cut", valid.substr(0, 30), not_bmp},
        {"palette cut", valid.substr(0, 60), not_bmp},
        {"rows cut", valid.substr(0, valid.size() - 1), not_bmp},
        {"palette far away", patched(valid, 14, 0xFFFFFFF0u), not_bmp},
        {"rows far away", patched(valid, 10, 0xFFFFFFF0u), not_bmp},
        {"top-down", with([](BmpSpec &k) { k.height = -2; }), not_bmp},
        {"no width", with([](BmpSpec &k) { k.width = 0; }), not_bmp},
        {"no height", with([](BmpSpec &k) { k.height = 0; }), not_bmp},
        {"too wide", with([](BmpSpec &k) {
             // The file is 35118 bytes, well below the size limit tested further down, so the
             // width itself must cause the refusal.
             k.width = 70000;
             k.height = 1;
         }),
         not_bmp},
        {"too high", with([](BmpSpec &k) {
             // One pixel still takes a 4-byte row, which makes 280118 bytes, again below the size
             // limit.
             k.width = 1;
             k.height = 70000;
         }),
         not_bmp},
        {"negative width", patched(valid, 18, uint32_t(-4)), not_bmp},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(refused(k.file), k.message);
    }

    EXPECT_EQ(refused("", "/mnt/ext1/pictures/missing.bmp"),
              "Cannot open bitmap: /mnt/ext1/pictures/missing.bmp\n");
    // Growing the string only appends zeros; the header still describes 126 bytes. The load at the
    // limit therefore also shows that extra bytes after the rows are accepted.
    std::string huge = valid;
    huge.resize(1500001);
    EXPECT_EQ(refused(huge), "Bitmap is too large: " + p + "\n");
    huge.resize(1500000); // the limit itself is taken
    root().write(path, huge);
    BitmapPtr ok(LoadBitmap(path));
    EXPECT_TRUE(ok);
    EXPECT_EQ(LoadBitmap(nullptr), nullptr);
}

// A 3 x 2 bitmap makes 118 header bytes and two rows of four.
TEST_F(BmpTest, SaveBitmapWritesSixteenColourFile) {
    BitmapPtr b(NewBitmap(3, 2));
    b->data[0] = 0x1B; // levels 0 1 2 (3 unused)
    b->data[1] = 0xE4; // levels 3 2 1
    ASSERT_EQ(SaveBitmap("/mnt/ext1/screens/new/scr0001.bmp", b.get()), 1);
    std::string f = root().read("/mnt/ext1/screens/new/scr0001.bmp");
    ASSERT_EQ(f.size(), 126u);
    // The casts stop a char of 0x80 or more from being sign-extended where char is signed, which
    // would fill the upper bits of the result.
    auto u32 = [&](size_t at) {
        return uint32_t((unsigned char)f[at]) | uint32_t((unsigned char)f[at + 1]) << 8 |
               uint32_t((unsigned char)f[at + 2]) << 16 | uint32_t((unsigned char)f[at + 3]) << 24;
    };
    EXPECT_EQ(f.substr(0, 2), "BM");
    EXPECT_EQ(u32(2), 126u);
    EXPECT_EQ(u32(6), 0u);
    EXPECT_EQ(u32(10), 118u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 3u);
    EXPECT_EQ(u32(22), 2u);
    EXPECT_EQ(f[26], 1);
    EXPECT_EQ(f[28], 4);
    // These are the compression, image size, resolution and colour count fields. A colour count of
    // zero means the full 16 entries, which matches the palette checked next.
    for (size_t at = 30; at < 54; at++)
        EXPECT_EQ(f[at], 0) << at;
    const unsigned char greys[4] = {0x00, 0x55, 0xAA, 0xFF};
    // The first four entries are the greys of the four levels, so a pixel's level can serve
    // directly as its palette index. The rest, and each fourth byte, are zero.
    for (int e = 0; e < 16; e++)
        for (int c = 0; c < 4; c++)
            EXPECT_EQ((unsigned char)f[54 + 4 * e + c], e < 4 && c < 3 ? greys[e] : 0) << e;
    // Bottom row first, two pixels a byte, the padding zero.
    const unsigned char rows[8] = {0x32, 0x10, 0, 0, 0x01, 0x20, 0, 0};
    // The top row's source byte 0x1B has a leftover 3 in its unused fourth pixel. The file must
    // hold 0x20 there and not 0x23.
    EXPECT_EQ(memcmp(f.data() + 118, rows, 8), 0);
}

// What SaveBitmap writes, LoadBitmap reads with the same levels; a 4-bit
// bitmap keeps the top two bits of each pixel.
TEST_F(BmpTest, SaveAndLoadRoundTrip) {
    for (int depth : {2, 4}) {
        for (int w : {1, 5, 8, 13}) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << " width " << w);
            const int h = 3, per = 8 / depth, scan = (w + per - 1) / per;
            // Built by hand because NewBitmap gives 2-bit bitmaps without a mask. The zeroed
            // memory is needed by the OR that packs the pixels below.
            Bitmap *raw = (Bitmap *)calloc(1, sizeof(Bitmap) + size_t(scan) * h +
                                                  size_t((w + 7) / 8) * h);
            raw->width = w;
            raw->height = h;
            // The mask bits all stay 0, so a save that honoured them would lose every pixel.
            raw->depth = short(depth | 0x8000); // the mask is not saved
            raw->scanline = scan;
            BitmapPtr b(raw);
            auto value = [&](int x, int y) { return (x * 7 + y * 3) % (1 << depth); };
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    raw->data[y * scan + x / per] |= value(x, y) << ((per - 1 - x % per) * depth);
            ASSERT_EQ(SaveBitmap("/mnt/ext1/round.bmp", b.get()), 1);
            BitmapPtr back(LoadBitmap("/mnt/ext1/round.bmp"));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->width, w);
            EXPECT_EQ(back->height, h);
            // Both depths come back as 2-bit without the mask flag. At depth 4, pixel (1, 0) holds
            // 7 and returns as 7 >> 2 = 1.
            EXPECT_EQ(back->depth, 2);
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    EXPECT_EQ(level_at(back.get(), x, y),
                              depth == 2 ? value(x, y) : value(x, y) >> 2)
                        << x << "," << y;
        }
    }
}

TEST_F(BmpTest, SaveBitmapFailures) {
    BitmapPtr b(NewBitmap(4, 4));
    // A plain file stands where the first path needs a folder, so that folder cannot be created.
    root().write("/mnt/ext1/file", "x");
    EXPECT_EQ(SaveBitmap("/mnt/ext1/file/under/a/file.bmp", b.get()), 0);
    EXPECT_EQ(SaveBitmap("/mnt/ext1", b.get()), 0); // a folder
    EXPECT_EQ(SaveBitmap("/mnt/ext1/x.bmp", nullptr), 0);
    // Only the label changes; the rows are still one byte for four pixels. The save has to refuse
    // before it reads any pixel as 8-bit.
    b->depth = 8; // other depths are not written
    EXPECT_EQ(SaveBitmap("/mnt/ext1/x.bmp", b.get()), 0);
    // Neither the null bitmap nor the refused depth may leave an empty file behind.
    EXPECT_FALSE(root().exists("/mnt/ext1/x.bmp"));
}

} // namespace
