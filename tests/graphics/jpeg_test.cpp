// jpeg_test.cpp: JPEG pictures into 2-bit bitmaps: the decoding scale, both
// placement modes, brightness and contrast, the error diffusion, narrow and
// one-pixel boxes, and the refused files with their messages.
#include "jpeg_fixture.h"
#include "lx_test.h"

#include <chrono>
#include <iterator>
#include <fstream>
#include <cstdlib>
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

// Counts of the four levels in rows y0..y1 and columns x0..x1 (inclusive).
struct Levels {
    int n[4] = {0, 0, 0, 0};
};
Levels count(const Bitmap *b, int x0, int y0, int x1, int y1) {
    Levels l;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            l.n[level_at(b, x, y)]++;
    return l;
}

class JpegTest : public lxtest::RuntimeTest {
protected:
    // Writes the picture to a device path and loads it.
    BitmapPtr load(const lxtest::JpegSpec &want, int w, int h, int brightness, int contrast,
                   int prop) {
        root().write("/tmp/p.jpg", lxtest::make_jpeg(want));
        return BitmapPtr(LoadJPEG("/tmp/p.jpg", w, h, brightness, contrast, prop));
    }
    static lxtest::JpegSpec uniform(int w, int h, int grey) {
        lxtest::JpegSpec s;
        s.width = w;
        s.height = h;
        s.pixel = [grey](int, int) { return grey; };
        return s;
    }
};

TEST_F(JpegTest, DecodingScaleFollowsTheBoxRatio) {
    struct Case {
        unsigned iw, ih;
        int w, h, prop, scale;
    } cases[] = {
        {1600, 1200, 200, 300, 1, 8}, // rw 8, rh 4: the larger when proportional
        {1600, 1200, 200, 300, 0, 4}, // the smaller when stretched
        {100, 100, 200, 300, 1, 1},   // smaller than the box: full size
        {600, 600, 200, 200, 0, 2},   // 3 decodes at half size
        {1200, 1200, 200, 200, 0, 4}, // 6 at a quarter
        {1400, 1400, 200, 200, 0, 4}, // 7 at a quarter
        {1000, 1000, 200, 200, 0, 4}, // 5 at a quarter
        {4000, 4000, 100, 100, 1, 8}, // above 8: 8
        {3000, 4000, 150, 200, 1, 8}, {800, 800, 200, 200, 1, 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lx_jpeg_scale(c.iw, c.ih, c.w, c.h, c.prop), c.scale) << c.iw << "x" << c.ih;
}

TEST_F(JpegTest, ProportionalPictureIsCentredOnWhiteBands) {
    // 1600 x 1200 black into 200 x 300: decoded 200 x 150, drawn at y0 = 75.
    BitmapPtr b = load(uniform(1600, 1200, 0), 200, 300, 96, 105, 1);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->width, 200);
    EXPECT_EQ(b->height, 300);
    EXPECT_EQ((b->depth & 0xFF), 2);
    EXPECT_EQ(count(b.get(), 0, 0, 199, 74).n[3], 200 * 75);
    EXPECT_EQ(count(b.get(), 0, 75, 199, 224).n[0], 200 * 150);
    EXPECT_EQ(count(b.get(), 0, 225, 199, 299).n[3], 200 * 75);

    // A tall picture leaves bands left and right.
    b = load(uniform(100, 400, 0), 200, 200, 96, 105, 1);
    ASSERT_TRUE(b);
    EXPECT_EQ(count(b.get(), 0, 0, 74, 199).n[3], 75 * 200);
    EXPECT_EQ(count(b.get(), 75, 0, 124, 199).n[0], 50 * 200);
    EXPECT_EQ(count(b.get(), 125, 0, 199, 199).n[3], 75 * 200);
}

TEST_F(JpegTest, StretchedPictureFillsTheBoxAndSmallOnesAreEnlarged) {
    // 20 x 10, left half black, right half white, into 200 x 300 stretched.
    lxtest::JpegSpec s;
    s.width = 20;
    s.height = 10;
    s.pixel = [](int x, int) { return x < 10 ? 0 : 255; };
    BitmapPtr b = load(s, 200, 300, 100, 125, 0);
    ASSERT_TRUE(b);
    EXPECT_EQ(count(b.get(), 0, 0, 89, 299).n[0], 90 * 300);
    EXPECT_EQ(count(b.get(), 110, 0, 199, 299).n[3], 90 * 300);
}

TEST_F(JpegTest, BrightnessAndContrastThenFourLevels) {
    struct Case {
        int grey, brightness, contrast, level;
    } cases[] = {
        {205, 100, 125, 3},                    // 205 becomes 224, a level
        {20, 100, 125, 0},                     // 20 becomes 0
        {160, 100, 100, 2},                    // unchanged, on a level: nothing to diffuse
        {96, 100, 100, 1},  {255, 96, 105, 3}, // white stays white
        {0, 96, 105, 0},    {166, 30, 100, 1}, // darker by 70, to 96
    };
    for (const auto &c : cases) {
        BitmapPtr b = load(uniform(40, 30, c.grey), 40, 30, c.brightness, c.contrast, 0);
        ASSERT_TRUE(b);
        EXPECT_EQ(count(b.get(), 0, 0, 39, 29).n[c.level], 40 * 30)
            << "grey " << c.grey << " brightness " << c.brightness << " contrast " << c.contrast;
    }
}

TEST_F(JpegTest, MidGreyIsDiffusedOverTwoLevels) {
    // 128 lies halfway between the levels 96 and 160: about as many of each.
    BitmapPtr b = load(uniform(64, 64, 128), 64, 64, 100, 100, 0);
    ASSERT_TRUE(b);
    Levels l = count(b.get(), 0, 0, 63, 63);
    EXPECT_EQ(l.n[0] + l.n[3], 0);
    EXPECT_NEAR(l.n[1], l.n[2], 64 * 64 / 10);

    // A colour picture is decoded in grey: pure red is dark, pure white light.
    lxtest::JpegSpec red = uniform(32, 32, 0xFF0000);
    red.colour = true;
    b = load(red, 32, 32, 100, 100, 0);
    ASSERT_TRUE(b);
    l = count(b.get(), 0, 0, 31, 31);
    EXPECT_EQ(l.n[2] + l.n[3], 0);
    EXPECT_GT(l.n[1], l.n[0]); // the grey 76 is nearer 96 than 32
}

TEST_F(JpegTest, OnePixelBoxesAndNarrowPictures) {
    BitmapPtr b = load(uniform(300, 200, 0), 1, 1, 100, 100, 0);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->width, 1);
    EXPECT_EQ(b->height, 1);
    EXPECT_EQ(level_at(b.get(), 0, 0), 0);
    b = load(uniform(300, 200, 255), 1, 1, 100, 100, 1);
    ASSERT_TRUE(b);
    EXPECT_EQ(level_at(b.get(), 0, 0), 3);

    // 2000 x 4 decodes to 250 x 1: in a 100 x 100 box it is one row high.
    b = load(uniform(2000, 4, 0), 100, 100, 96, 105, 1);
    ASSERT_TRUE(b);
    EXPECT_EQ(count(b.get(), 0, 49, 99, 49).n[0], 100);
    EXPECT_EQ(count(b.get(), 0, 0, 99, 48).n[3], 100 * 49);
    EXPECT_EQ(count(b.get(), 0, 50, 99, 99).n[3], 100 * 50);
    // And a column for a picture as narrow the other way.
    b = load(uniform(4, 2000, 0), 100, 100, 96, 105, 1);
    ASSERT_TRUE(b);
    EXPECT_EQ(count(b.get(), 49, 0, 49, 99).n[0], 100);

    // Boxes no bitmap can have are refused.
    root().write("/tmp/q.jpg", lxtest::make_jpeg(uniform(8, 8, 0)));
    EXPECT_EQ(LoadJPEG("/tmp/q.jpg", 0, 10, 100, 100, 0), nullptr);
    EXPECT_EQ(LoadJPEG("/tmp/q.jpg", 10, 70000, 100, 100, 0), nullptr);
}

TEST_F(JpegTest, ProgressiveFilesDecodeUpToABoundedNumberOfScans) {
    lxtest::JpegSpec s = uniform(64, 48, 0);
    s.progressive = true;
    BitmapPtr b = load(s, 32, 24, 100, 100, 0);
    ASSERT_TRUE(b);
    EXPECT_EQ(count(b.get(), 0, 0, 31, 23).n[0], 32 * 24);

    // 128 scans, each coefficient sent in two halves: a valid file that
    // costs a pass over the picture per scan.
    s.scans = {{0, 0, 0, 1}, {0, 0, 1, 0}};
    for (int k = 1; k < 64; k++) {
        s.scans.push_back({k, k, 0, 1});
        s.scans.push_back({k, k, 1, 0});
    }
    testing::internal::CaptureStderr();
    b = load(s, 32, 24, 100, 100, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error loading image\n");
    EXPECT_FALSE(b);
}

TEST_F(JpegTest, ProgressiveWorkIsBoundedByScansTimesBlocks) {
    // 1.9 KB made by cjpeg: a uniform 10240 x 8192 picture in 100
    // arithmetic-coded scans, each one a pass over 1.3 million blocks. Its
    // memory is within the bound; its work, scans times blocks, is not.
    std::ifstream in(lxtest::fixture("pictures/arith-100-scans.jpg"), std::ios::binary);
    std::string bomb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bomb.empty());
    root().write("/tmp/bomb.jpg", bomb);
    auto started = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    BitmapPtr b(LoadJPEG("/tmp/bomb.jpg", 60, 80, 100, 100, 1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error loading image\n");
    EXPECT_FALSE(b);
    // Refused as it starts: the time of a few scans of one row, far below
    // the seconds of the whole (generous under the sanitizers).
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
              0.5);

    // A real picture of as many blocks in its usual ten scans decodes.
    lxtest::JpegSpec photo;
    photo.width = 2048;
    photo.height = 1536;
    photo.progressive = true;
    photo.quality = 75;
    photo.pixel = [](int x, int y) { return (x / 7 * 13 + y / 5 * 29 + x * y / 97) % 256; };
    EXPECT_TRUE(load(photo, 60, 80, 100, 100, 1));
}

TEST_F(JpegTest, RefusedFilesPrintTheirMessage) {
    struct Case {
        const char *what;
        std::string content;
        const char *message;
    };
    std::string huge = lxtest::make_jpeg(uniform(16, 16, 0));
    lxtest::set_jpeg_size(huge, 60000, 60000);
    lxtest::JpegSpec prog = uniform(16, 16, 0);
    prog.progressive = true;
    std::string huge_progressive = lxtest::make_jpeg(prog);
    lxtest::set_jpeg_size(huge_progressive, 12000, 12000);
    lxtest::JpegSpec noisy;
    noisy.width = noisy.height = 256;
    noisy.pixel = [](int x, int y) { return (x * 7 + y * 13 + x * y) % 256; };
    std::string good = lxtest::make_jpeg(noisy);
    Case cases[] = {
        {"not a JPEG", "BM this is a bitmap, not a JPEG", "error loading image\n"},
        {"empty", "", "error loading image\n"},
        {"header only", good.substr(0, 20), "error loading image\n"},
        {"huge", huge, "cannot allocate memory\n"},
        {"huge progressive", huge_progressive, "cannot allocate memory\n"},
    };
    for (const auto &c : cases) {
        root().write("/tmp/bad.jpg", c.content);
        testing::internal::CaptureStderr();
        Bitmap *b = LoadJPEG("/tmp/bad.jpg", 50, 50, 100, 100, 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.what;
        EXPECT_EQ(b, nullptr) << c.what;
        free(b);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadJPEG("/mnt/ext1/none.jpg", 50, 50, 100, 100, 1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "can't open /mnt/ext1/none.jpg\n");

    // A file cut short in its picture data still gives a picture, quietly.
    root().write("/tmp/cut.jpg", good.substr(0, good.size() / 2));
    testing::internal::CaptureStderr();
    BitmapPtr b(LoadJPEG("/tmp/cut.jpg", 50, 50, 100, 100, 1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(b);
}

TEST_F(JpegTest, PicturesInMemoryDecodeAsFilesDo) {
    lxtest::JpegSpec s;
    s.width = 40;
    s.height = 20;
    s.pixel = [](int x, int y) { return (x * 7 + y * 3) % 256; };
    std::string bytes = lxtest::make_jpeg(s);
    root().write("/tmp/m.jpg", bytes);
    BitmapPtr from_file(LoadJPEG("/tmp/m.jpg", 30, 30, 100, 125, 0));
    BitmapPtr from_memory(lx_loadjpeg_mem(reinterpret_cast<const unsigned char *>(bytes.data()),
                                          bytes.size(), 30, 30, 100, 125, 0));
    ASSERT_TRUE(from_file && from_memory);
    EXPECT_EQ(0, memcmp(from_file->data, from_memory->data, size_t(from_file->scanline) * 30));
    EXPECT_EQ(lx_loadjpeg_mem(nullptr, 10, 30, 30, 100, 125, 0), nullptr);
}

} // namespace
