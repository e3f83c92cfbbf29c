// text_rtl_test.cpp: the base direction of a text and its conversion to
// visual order, with the cursor position mappings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "lx_inside.h"

namespace {

// Hebrew letters alef, bet, gimel.
const unsigned short A = 0x5D0, B = 0x5D1, G = 0x5D2;

using Codes = std::vector<unsigned short>;

Codes terminated(Codes c) {
    c.push_back(0);
    return c;
}

Codes convert_l(const Codes &in) {
    unsigned short *out = rtl_convert_l(in.data(), static_cast<int>(in.size()), nullptr, nullptr);
    Codes r(out, out + in.size());
    EXPECT_EQ(out[in.size()], 0);
    free(out);
    return r;
}

Codes convert_r(const Codes &in) {
    unsigned short *out = rtl_convert_r(in.data(), static_cast<int>(in.size()));
    Codes r(out, out + in.size());
    EXPECT_EQ(out[in.size()], 0);
    free(out);
    return r;
}

} // namespace

TEST(RtlTest, BaseDirection) {
    struct Case {
        Codes text;
        int base;
    } cases[] = {
        {{'a', 'b', 'c'}, 0},       {{}, 0},
        {{A, B, ' ', 'x', 'y'}, 2}, {{'x', 'y', ' ', A, B}, 1},
        {{'1', '2', ' ', A}, 2},                     // digits are not letters
        {{' ', '(', 0xFB1D}, 2},    {{0x416, A}, 1}, // Cyrillic counts as left to right
    };
    for (const Case &c : cases) {
        Codes t = terminated(c.text);
        EXPECT_EQ(check_rtlbase(t.data()), c.base) << testing::PrintToString(c.text);
    }
}

TEST(RtlTest, LeftToRightBaseReversesRightToLeftRuns) {
    struct Case {
        Codes in, out;
    } cases[] = {
        {{'a', 'b', ' ', A, B, G}, {'a', 'b', ' ', G, B, A}},
        // The comma stays in the run, the trailing space is left out of it.
        {{A, B, ',', ' ', 'x'}, {',', B, A, ' ', 'x'}},
        {{A, '1', '2', B}, {A, '1', '2', B}},
        // Pairs inside a run are mirrored; a closing one at its end is a
        // trailing neutral and stays outside.
        {{'x', ' ', A, '(', B, ')'}, {'x', ' ', B, ')', A, ')'}},
        {{A, ' ', B, ' ', G}, {G, ' ', B, ' ', A}},
        {{'a', 'b'}, {'a', 'b'}},
        {{A}, {A}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(convert_l(c.in), c.out) << testing::PrintToString(c.in);
}

TEST(RtlTest, RightToLeftBasePlacesItemsFromTheRight) {
    struct Case {
        Codes in, out;
    } cases[] = {
        {{A, ' ', B}, {B, ' ', A}},
        {{A, ' ', '1', '2'}, {'1', '2', ' ', A}},
        {{A, '(', B}, {B, ')', A}},
        // A left-to-right run keeps its order and leaves its trailing
        // neutral out.
        {{A, ' ', 'a', 'b', ' ', B}, {B, ' ', 'a', 'b', ' ', A}},
        {{'a', ' ', 'b', ' ', A}, {A, ' ', 'a', ' ', 'b'}},
        {{'5', '0', '%', ' ', A}, {A, ' ', '5', '0', '%'}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(convert_r(c.in), c.out) << testing::PrintToString(c.in);
}

TEST(RtlTest, PositionMappingOfTheLeftToRightConverter) {
    // Source index -> output index of the same logical place.
    struct PosCase {
        Codes in;
        int src, out;
    } pos_cases[] = {
        {{A, B, G, ' ', 'x'}, 0, 3}, // just after the copy of the first letter
        {{A, B, G, ' ', 'x'}, 2, 1},
        {{A, B, G, ' ', 'x'}, 3, 3}, // the copied space keeps its place
        {{A, B, G, ' ', 'x'}, 4, 4},
        {{'x', ' ', A, B}, 1, 1},
        {{'x', ' ', A, B}, 4, 2}, // the end of a final run: where it begins
        {{'x', ' ', A, B}, 3, 3},
    };
    for (const PosCase &c : pos_cases) {
        SCOPED_TRACE(testing::PrintToString(c.in) + " at " + std::to_string(c.src));
        const unsigned short *pos = c.in.data() + c.src;
        unsigned short *out = rtl_convert_l(c.in.data(), static_cast<int>(c.in.size()), &pos,
                                            nullptr);
        EXPECT_EQ(pos - out, c.out);
        free(out);
    }
    // A source position that is not in the text gives the end of the output.
    Codes t = {'a', A};
    const unsigned short *elsewhere = nullptr;
    unsigned short *out = rtl_convert_l(t.data(), 2, &elsewhere, nullptr);
    EXPECT_EQ(elsewhere, out + 2);
    free(out);

    // Output index -> source index, the inverse rules.
    struct IdxCase {
        Codes in;
        int out, src;
    } idx_cases[] = {
        {{A, B, G, ' ', 'x'}, 0, 3},                              // where the run begins: its end
        {{A, B, G, ' ', 'x'}, 1, 2}, {{A, B, G, ' ', 'x'}, 3, 3}, // the copied space
        {{A, B, G, ' ', 'x'}, 5, 5},                              // not met: the count
        {{'x', ' ', A, B}, 4, 2},                                 // after the final run's last copy
        {{'x', ' ', A, B}, 2, 4},
    };
    for (const IdxCase &c : idx_cases) {
        SCOPED_TRACE(testing::PrintToString(c.in) + " at " + std::to_string(c.out));
        int idx = c.out;
        free(rtl_convert_l(c.in.data(), static_cast<int>(c.in.size()), nullptr, &idx));
        EXPECT_EQ(idx, c.src);
    }
}

TEST(RtlTest, ASurrogatePairStaysInOrderInEitherBase) {
    // U+1F600 as two codes: one character, whose halves are never swapped.
    const unsigned short H = 0xD83D, L = 0xDE00;
    EXPECT_EQ(convert_r({A, ' ', H, L}), (Codes{H, L, ' ', A}));
    EXPECT_EQ(convert_r({A, H, L, B}), (Codes{B, H, L, A}));
    EXPECT_EQ(convert_l({'a', ' ', A, H, L}), (Codes{'a', ' ', A, H, L}));
}
