// screen_assert.h: assertions that compare an area of a canvas (the frame
// buffer by default) with an expectation, and on failure name the first
// differing pixel and write both pictures as PGM files into the build folder.
#ifndef LX_SCREEN_ASSERT_H
#define LX_SCREEN_ASSERT_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lorvex.h"

namespace lxtest {

// The expected grey of pixel (x, y), in canvas coordinates.
using PixelRule = std::function<int(int x, int y)>;

// Compares the w x h area at (x, y) of canvas c (null: the frame buffer)
// with rule. name labels the pictures written on failure:
// <build>/screen-failures/<name>-actual.pgm and -expected.pgm. At depth 24
// the grey of each pixel is compared.
::testing::AssertionResult AreaMatches(const std::string &name, int x, int y, int w, int h,
                                       const PixelRule &rule, const Canvas *c = nullptr);
// The same with the expected greys given row by row (w * h values).
::testing::AssertionResult AreaEquals(const std::string &name, int x, int y, int w, int h,
                                      const std::vector<int> &expected, const Canvas *c = nullptr);
// The whole area holds one grey.
::testing::AssertionResult AreaIs(const std::string &name, int x, int y, int w, int h, int grey,
                                  const Canvas *c = nullptr);

// Compares the w x h area at (x, y) of canvas c (null: the frame buffer)
// with the golden picture tests/golden/<name>.pgm. Without a reference the
// area is written there, to be looked at and committed, and the assertion
// fails; on a difference it writes <build>/screen-failures/<name>-actual.pgm,
// -expected.pgm and -diff.pgm (black where pixels differ, white elsewhere)
// and names the first differing pixel.
::testing::AssertionResult MatchesGolden(const std::string &name, int x, int y, int w, int h,
                                         const Canvas *c = nullptr);

// Grey of one pixel of a canvas (null: the frame buffer).
int GreyAt(int x, int y, const Canvas *c = nullptr);

} // namespace lxtest

#endif
