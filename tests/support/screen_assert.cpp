// screen_assert.cpp: area comparisons for screen tests, with PGM pictures of
// the actual and the expected area written when they differ.
#include "screen_assert.h"

#include <filesystem>
#include <fstream>

#include "hw.h"

namespace lxtest {

namespace {

void write_pgm(const std::string &path, int w, int h, const std::vector<int> &grey) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << w << " " << h << "\n255\n";
    for (int v : grey)
        out.put(static_cast<char>(v < 0 ? 0 : v > 255 ? 255 : v));
}

} // namespace

int GreyAt(int x, int y, const Canvas *c) {
    if (!c)
        c = hw_getframebuffer();
    const unsigned char *p = c->pixels + y * c->scanline + x * (c->depth / 8);
    if (c->depth == 24)
        return (p[0] * 77 + p[1] * 151 + p[2] * 28) >> 8;
    return p[0];
}

::testing::AssertionResult AreaMatches(const std::string &name, int x, int y, int w, int h,
                                       const PixelRule &rule, const Canvas *c) {
    if (!c)
        c = hw_getframebuffer();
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
            int a = GreyAt(col, row, c), e = rule(col, row);
            actual.push_back(a);
            expected.push_back(e);
            if (a != e && differing++ == 0) {
                bad_x = col;
                bad_y = row;
            }
        }
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    namespace fs = std::filesystem;
    fs::path dir = fs::path(VANTREL_BINARY_DIR) / "screen-failures";
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::string base = (dir / name).string();
    write_pgm(base + "-actual.pgm", w, h, actual);
    write_pgm(base + "-expected.pgm", w, h, expected);
    return ::testing::AssertionFailure()
           << name << ": " << differing << " pixel(s) differ; first at (" << bad_x << ", " << bad_y
           << "): actual " << GreyAt(bad_x, bad_y, c) << ", expected " << rule(bad_x, bad_y)
           << "; pictures in " << base << "-{actual,expected}.pgm";
}

::testing::AssertionResult AreaEquals(const std::string &name, int x, int y, int w, int h,
                                      const std::vector<int> &expected, const Canvas *c) {
    if (expected.size() != size_t(w) * size_t(h))
        return ::testing::AssertionFailure() << name << ": " << expected.size()
                                             << " expected values for an area of " << w << " x " << h;
    return AreaMatches(
        name, x, y, w, h, [&](int px, int py) { return expected[size_t(py - y) * w + (px - x)]; }, c);
}

::testing::AssertionResult AreaIs(const std::string &name, int x, int y, int w, int h, int grey,
                                  const Canvas *c) {
    return AreaMatches(name, x, y, w, h, [grey](int, int) { return grey; }, c);
}

} // namespace lxtest
