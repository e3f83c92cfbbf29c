// text_test_util.h: what the text tests share: a screen fixture with a
// cleared white frame buffer, ink measurements and FreeType reference values.
#ifndef TEXT_TEST_UTIL_H
#define TEXT_TEST_UTIL_H

#include "lx_test.h"

#include <string>
#include <vector>

namespace texttest {

// The bounding box of pixels darker than a threshold (empty: w == 0).
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

class TextTest : public lxtest::ScreenTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Opens a font and remembers it for closing at the end of the test.
    Font *open(const char *name, int size, int antialias = 1);
    void clear(int grey = 255);
    // Ink of the frame buffer inside (or, with outside, around) an area.
    Box ink(int x, int y, int w, int h, int below = 255) const;
    // Number of pixels darker than below outside the rectangle.
    int ink_outside(int x, int y, int w, int h, int below = 255) const;
    // Runs of columns that hold ink in the rows y .. y + h - 1: each run as
    // its first and one-past-last column.
    std::vector<std::pair<int, int>> column_runs(int y, int h, int below = 255) const;
    std::vector<unsigned char> snapshot() const;

private:
    std::vector<Font *> fonts_;
};

// Advance in pixels of c in the font file at size, straight from FreeType.
int ft_advance(const std::string &host_path, int size, unsigned long c);

} // namespace texttest

#endif
