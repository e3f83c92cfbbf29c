// screen_assert.cpp: area comparisons for screen tests, with PGM pictures of
// the actual and the expected area written when they differ.
#include "screen_assert.h"

#include <filesystem>

#include "hw.h"
#include "lorvex_screens.h"

namespace lxtest {

namespace {

// Compares a rectangle of a canvas, reduced to grey values, with a rule, a list, a single grey or
// a stored golden picture. The list and single-grey forms turn their expectation into a rule and
// share one comparison, while the golden form reads the area itself and leaves the comparing to
// the picture library. Areas are checked against the canvas before pixels are read, because the
// pixel reader has no bounds check. When pixels differ, the pictures are written first and the
// returned failure names their path and the first difference in row order.
void write_pgm(const std::string &path, int w, int h, const std::vector<int> &grey) {
    std::vector<unsigned char> bytes(grey.size());
    // Rules may return values outside 0 to 255; clamping keeps them from wrapping when narrowed,
    // so 300 is written as 255 and not 44.
    for (size_t i = 0; i < grey.size(); i++)
        bytes[i] = static_cast<unsigned char>(grey[i] < 0 ? 0 : grey[i] > 255 ? 255 : grey[i]);
    // The picture only points at bytes, which must stay alive until the write returns.
    LxPicture picture = {w, h, bytes.data()};
    lx_picture_write(path.c_str(), &picture);
}

std::string failure_base(const std::string &name) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(VANTREL_BINARY_DIR) / "screen-failures";
    std::error_code ec;
    // The error_code overload does not throw for a folder that cannot be made, so the test still
    // reports its pixel difference.
    fs::create_directories(dir, ec);
    return (dir / name).string();
}

} // namespace

int GreyAt(int x, int y, const Canvas *c) {
    if (!c)
        c = hw_getframebuffer();
    // depth / 8 is the number of bytes per pixel: 1 at depth 8, 3 at depth 24.
    const unsigned char *p = c->pixels + y * c->scanline + x * (c->depth / 8);
    // The weights add up to 256, so the shift brings the sum back to 0..255: bytes 200, 100, 50
    // give 31900 >> 8 = 124. At other depths the first byte is taken as the grey.
    if (c->depth == 24)
        return (p[0] * 77 + p[1] * 151 + p[2] * 28) >> 8;
    return p[0];
}

::testing::AssertionResult AreaMatches(const std::string &name, int x, int y, int w, int h,
                                       const PixelRule &rule, const Canvas *c) {
    if (!c)
        c = hw_getframebuffer();
    // An area may touch the right and bottom edges: x + w equal to the width passes. Empty areas
    // are refused, as they would otherwise match without comparing anything.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > c->width || y + h > c->height)
        return ::testing::AssertionFailure()
               << name << ": area (" << x << ", " << y << ", " << w << ", " << h
               << ") is not inside the canvas of " << c->width << " x " << c->height;
    std::vector<int> actual, expected;
    actual.reserve(size_t(w) * h);
    expected.reserve(size_t(w) * h);
    int bad_x = -1, bad_y = -1, differing = 0;
    for (int row = y; row < y + h; row++) {
        for (int col = x; col < x + w; col++) {
            // rule receives canvas coordinates, not offsets in the area. It is called again for
            // the failure message, so it must give the same answer for the same pixel.
            int a = GreyAt(col, row, c), e = rule(col, row);
            actual.push_back(a);
            expected.push_back(e);
            // The increment runs only for a differing pixel, and its old value of 0 singles out
            // the first one. Expected values are compared unclamped, so 300 differs from 255 even
            // though both look alike in the pictures.
            if (a != e && differing++ == 0) {
                bad_x = col;
                bad_y = row;
            }
        }
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    std::string base = failure_base(name);
    write_pgm(base + "-actual.pgm", w, h, actual);
    write_pgm(base + "-expected.pgm", w, h, expected);
    return ::testing::AssertionFailure()
           << name << ": " << differing << " pixel(s) differ; first at (" << bad_x << ", " << bad_y
           << "): actual " << GreyAt(bad_x, bad_y, c) << ", expected " << rule(bad_x, bad_y)
           << "; pictures in " << base << "-{actual,expected}.pgm";
}

::testing::AssertionResult AreaEquals(const std::string &name, int x, int y, int w, int h,
                                      const std::vector<int> &expected, const Canvas *c) {
    // Checked first because the lambda below indexes the list without a bound.
    if (expected.size() != size_t(w) * size_t(h))
        return ::testing::AssertionFailure()
               << name << ": " << expected.size() << " expected values for an area of " << w
               << " x " << h;
    // Turns canvas coordinates back into a list index: for an area at (10, 20) with w = 4, pixel
    // (12, 21) reads element 1 * 4 + 2 = 6. Capturing by reference is enough, since the rule is
    // used only during this call.
    return AreaMatches(
        name, x, y, w, h, [&](int px, int py) { return expected[size_t(py - y) * w + (px - x)]; },
        c);
}

::testing::AssertionResult AreaIs(const std::string &name, int x, int y, int w, int h, int grey,
                                  const Canvas *c) {
    return AreaMatches(
        name, x, y, w, h, [grey](int, int) { return grey; }, c);
}

::testing::AssertionResult MatchesGolden(const std::string &name, int x, int y, int w, int h,
                                         const Canvas *c) {
    if (!c)
        c = hw_getframebuffer();
    // Refused before the golden file is looked for, so a wrong area cannot be written as a new
    // reference.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > c->width || y + h > c->height)
        return ::testing::AssertionFailure()
               << name << ": area (" << x << ", " << y << ", " << w << ", " << h
               << ") is not inside the canvas of " << c->width << " x " << c->height;
    std::vector<int> actual;
    actual.reserve(size_t(w) * h);
    for (int row = y; row < y + h; row++)
        for (int col = x; col < x + w; col++)
            actual.push_back(GreyAt(col, row, c));

    std::string golden = std::string(VANTREL_SOURCE_DIR) + "/tests/golden/" + name + ".pgm";
    LxPicture expected;
    // Fails even after writing the picture, so a new reference does not pass unnoticed. Any failed
    // read leads here, not just an absent file.
    if (!lx_picture_read(golden.c_str(), &expected)) {
        write_pgm(golden, w, h, actual);
        return ::testing::AssertionFailure() << name << ": no golden picture; wrote " << golden
                                             << " from this run: look at it and commit it";
    }
    std::vector<unsigned char> bytes(actual.begin(), actual.end());
    LxPicture shown = {w, h, bytes.data()}, diff;
    long first = -1;
    long differing = lx_picture_compare(&shown, &expected, &first, &diff);
    std::string base = failure_base(name);
    // A negative result is handled as a size mismatch, so there is no pixel to name, and neither
    // first nor diff is used in this branch.
    if (differing < 0) {
        write_pgm(base + "-actual.pgm", w, h, actual);
        ::testing::AssertionResult failure = ::testing::AssertionFailure()
                                             << name << ": the golden picture is " << expected.width
                                             << " x " << expected.height << ", the area " << w
                                             << " x " << h << "; this run in " << base
                                             << "-actual.pgm";
        // Freed only now, because the message above still reads the golden picture's width and
        // height.
        lx_picture_free(&expected);
        return failure;
    }
    if (differing == 0) {
        lx_picture_free(&expected);
        lx_picture_free(&diff);
        return ::testing::AssertionSuccess();
    }
    // Saved before expected is freed, since the message is built afterwards.
    int golden_grey = expected.grey[first];
    write_pgm(base + "-actual.pgm", w, h, actual);
    lx_picture_write((base + "-expected.pgm").c_str(), &expected);
    lx_picture_write((base + "-diff.pgm").c_str(), &diff);
    lx_picture_free(&expected);
    lx_picture_free(&diff);
    // first is a row-by-row index within the area. With w = 10 and the area at (5, 7), index 23 is
    // column 3 of row 2, reported as (8, 9).
    return ::testing::AssertionFailure()
           << name << ": " << differing << " pixel(s) differ from " << golden << "; first at ("
           << x + first % w << ", " << y + first / w << "): actual " << actual[size_t(first)]
           << ", golden " << golden_grey << "; pictures in " << base
           << "-{actual,expected,diff}.pgm";
}

} // namespace lxtest
