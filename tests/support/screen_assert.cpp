// screen_assert.cpp: area comparisons for screen tests, with PGM pictures of
// the actual and the expected area written when they differ.
#include "screen_assert.h"

#include <filesystem>
#include <fstream>

#include "hw.h"

namespace lxtest {

namespace {

// The header comes from w and h alone, so grey must hold w * h values, row by row from the top.
// Values outside 0..255 are clamped for the picture only: a rule that returns -1 is drawn black,
// although the comparison used -1.
void write_pgm(const std::string &path, int w, int h, const std::vector<int> &grey) {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << w << " " << h << "\n255\n";
    for (int v : grey)
        out.put(static_cast<char>(v < 0 ? 0 : v > 255 ? 255 : v));
}

// Reads a binary greymap (P5, maxval 255); false when the file is missing
// or not one.
bool read_pgm(const std::string &path, int *w, int *h, std::vector<int> *grey) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    // Both sizes must be positive before their product sizes the buffer below.
    if (!(in >> magic >> *w >> *h >> maxval) || magic != "P5" || maxval != 255 || *w <= 0 ||
        *h <= 0)
        return false;
    // The extraction of maxval stops in front of this blank. Left unread, it would become the
    // first pixel and shift the whole picture by one.
    in.get(); // the one blank after the header
    std::vector<char> bytes(size_t(*w) * size_t(*h));
    if (!in.read(bytes.data(), std::streamsize(bytes.size())))
        return false;
    grey->assign(bytes.begin(), bytes.end());
    // Where char is signed, bytes from 128 up arrive as negative numbers; the mask turns -1 back
    // into 255, so that they compare equal to what GreyAt returns.
    for (int &v : *grey)
        v &= 0xff;
    return true;
}

std::string failure_base(const std::string &name) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(VANTREL_BINARY_DIR) / "screen-failures";
    // With an error code the call does not throw, so a folder that cannot be made costs the
    // pictures but not the report of the differing pixel.
    std::error_code ec;
    fs::create_directories(dir, ec);
    return (dir / name).string();
}

} // namespace

// Does no range check of its own: (x, y) must lie on the canvas, which the area assertions check
// before they call it.
int GreyAt(int x, int y, const Canvas *c) {
    if (!c)
        c = hw_getframebuffer();
    const unsigned char *p = c->pixels + y * c->scanline + x * (c->depth / 8);
    // The weights add up to 256, so the shift by 8 keeps the result in 0..255: white gives 255 *
    // 256 >> 8 = 255. At other depths the first byte of the pixel is the grey.
    if (c->depth == 24)
        return (p[0] * 77 + p[1] * 151 + p[2] * 28) >> 8;
    return p[0];
}

::testing::AssertionResult AreaMatches(const std::string &name, int x, int y, int w, int h,
                                       const PixelRule &rule, const Canvas *c) {
    if (!c)
        c = hw_getframebuffer();
    // This must come before the first GreyAt. An empty area fails too, so that an assertion cannot
    // pass without comparing a pixel.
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
            // The count is still 0 only at the first difference, so in row order the topmost one
            // is kept, and the leftmost within its row.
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
    // The rule is asked again for the first bad pixel, so it has to give the same answer for the
    // same coordinates each time.
    return ::testing::AssertionFailure()
           << name << ": " << differing << " pixel(s) differ; first at (" << bad_x << ", " << bad_y
           << "): actual " << GreyAt(bad_x, bad_y, c) << ", expected " << rule(bad_x, bad_y)
           << "; pictures in " << base << "-{actual,expected}.pgm";
}

::testing::AssertionResult AreaEquals(const std::string &name, int x, int y, int w, int h,
                                      const std::vector<int> &expected, const Canvas *c) {
    // The lambda below indexes without a check, so the number of values has to fit the area first.
    if (expected.size() != size_t(w) * size_t(h))
        return ::testing::AssertionFailure()
               << name << ": " << expected.size() << " expected values for an area of " << w
               << " x " << h;
    // The rule receives canvas coordinates, while expected starts at the corner of the area. For
    // an area at (10, 20) with w = 5, pixel (12, 21) is value 1 * 5 + 2 = 7.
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
    int gw = 0, gh = 0;
    std::vector<int> expected;
    // A file that read_pgm cannot read as a P5 greymap takes this path as well, and is then
    // written anew from this run.
    if (!read_pgm(golden, &gw, &gh, &expected)) {
        write_pgm(golden, w, h, actual);
        return ::testing::AssertionFailure() << name << ": no golden picture; wrote " << golden
                                             << " from this run: look at it and commit it";
    }
    std::string base = failure_base(name);
    // The sizes must agree before the loop below, which uses one index for both pictures.
    if (gw != w || gh != h) {
        write_pgm(base + "-actual.pgm", w, h, actual);
        return ::testing::AssertionFailure()
               << name << ": the golden picture is " << gw << " x " << gh << ", the area " << w
               << " x " << h << "; this run in " << base << "-actual.pgm";
    }
    int differing = 0, first = -1;
    std::vector<int> diff(actual.size(), 255);
    for (size_t i = 0; i < actual.size(); i++)
        if (actual[i] != expected[i]) {
            diff[i] = 0;
            if (differing++ == 0)
                first = int(i);
        }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    write_pgm(base + "-actual.pgm", w, h, actual);
    write_pgm(base + "-expected.pgm", w, h, expected);
    write_pgm(base + "-diff.pgm", w, h, diff);
    // The index of the first difference is turned back into canvas coordinates: with w = 5, index
    // 7 is column 2 of row 1, that is (x + 2, y + 1).
    return ::testing::AssertionFailure()
           << name << ": " << differing << " pixel(s) differ from " << golden << "; first at ("
           << x + first % w << ", " << y + first / w << "): actual " << actual[size_t(first)]
           << ", golden " << expected[size_t(first)] << "; pictures in " << base
           << "-{actual,expected,diff}.pgm";
}

} // namespace lxtest
