// text_layout_test.cpp: text blocks: line breaking, the last line, ellipsis,
// alignment, justification, vertical text and the end position.
#include "text_test_util.h"

#include <climits>
#include <cstring>

using texttest::Box;
using texttest::TextTest;

namespace {

// Layout tests use the fixed-pitch font, so that widths are counts of
// characters.
class LayoutTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        mono = open("LiberationMono", 20);
        ASSERT_NE(mono, nullptr);
        SetFont(mono, 0);
        cw = CharWidth('a');
        lh = mono->line_height;
        ASSERT_GT(cw, 0);
        ASSERT_EQ(CharWidth('W'), cw);
    }
    // What DrawTextRect lays into a one-line box of n characters.
    std::string first_line(const char *s, int n, int flags = 0) {
        const char *rest = DrawTextRect(0, 0, n * cw, lh, s, flags);
        return std::string(s, rest - s);
    }
    Font *mono = nullptr;
    int cw = 0, lh = 0;
};

} // namespace

TEST_F(LayoutTest, LinesBreakAtTheBreakCandidates) {
    struct Case {
        const char *text;
        int width; // characters
        std::vector<const char *> lines;
    } cases[] = {
        {"hello world", 8, {"hello", "world"}},
        {"well-known", 7, {"well-", "known"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}}, // no candidate: inside the word
        {"aaaa/bbbb", 6, {"aaaa/", "bbbb"}},
        {"aaaa(bbbb", 6, {"aaaa(", "bbbb"}},
        {"aaaa_bbbb", 6, {"aaaa_", "bbbb"}},
        {"aaaa[bbbb", 6, {"aaaa[", "bbbb"}},
        {"aaaa:bbbb", 6, {"aaaa:b", "bbb"}}, // never after ':' ...
        {"aaaa@bbbb", 6, {"aaaa@b", "bbb"}}, // ... '@' ...
        {"aaaa1bbbb", 6, {"aaaa1b", "bbb"}}, // ... or a digit
        {"one two three", 9, {"one two", "three"}},
        {"ab   cd", 3, {"ab", "cd"}},     // spaces after a wrap are skipped
        {"ab\n  cd", 10, {"ab", "  cd"}}, // but not after a newline
        {"a\n\nb", 10, {"a", "", "b"}},
        {"WW", 0, {"W", "W"}}, // the first code always fits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        clear();
        const char *rest = DrawTextRect(0, 0, c.width * cw, 10 * lh, c.text, 0);
        EXPECT_EQ(rest, c.text + strlen(c.text));
        std::vector<unsigned char> drawn = snapshot();
        clear();
        for (size_t i = 0; i < c.lines.size(); i++)
            DrawString(0, static_cast<int>(i) * lh, c.lines[i]);
        EXPECT_TRUE(drawn == snapshot());
        EXPECT_EQ(TextRectHeight(c.width * cw, c.text, 0), static_cast<int>(c.lines.size()) * lh);
    }
}

TEST_F(LayoutTest, TheEndPositionFollowsTheDecodersCharacterWalk) {
    // Lead bytes cut short by the terminator count as one character each.
    struct Case {
        const char *text;
        int width;
        size_t first_bytes;
    } cases[] = {
        {"\xD0\x96\xD0\x96\xD0\x96", 2, 4},
        {"\xE2\x80\xA2\xE2\x80\xA2z", 1, 3},
        {"ab\xE2\x82", 2, 2},
        {"ab\xE2\x82", 3, 3},
        {"ab\xE2\x82", 9, 4},
        {"a\xC3", 9, 2},
        {"a\x80\x80q", 3, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(first_line(c.text, c.width).size(), c.first_bytes);
    }
}

TEST_F(LayoutTest, ACharacterBeyondTheSixteenBitPlaneIsOneThatNoLineCuts) {
    // Each emoji is two codes of the converted text; lines, the ellipsis
    // and the end position take them whole, at the width they are drawn.
    const std::string grin = "\xF0\x9F\x98\x80"; // U+1F600
    const int ew = StringWidth(grin.c_str());
    ASSERT_GT(ew, 0);
    const std::string four = grin + grin + grin + grin;
    const int w = 2 * ew + ew / 2;
    EXPECT_EQ(DrawTextRect(0, 0, w, lh, four.c_str(), 0) - four.c_str(), 8);
    EXPECT_EQ(TextRectHeight(w, four.c_str(), 0), 2 * lh);
    std::vector<unsigned char> wrapped = snapshot();
    clear();
    DrawString(0, 0, (grin + grin).c_str());
    EXPECT_TRUE(wrapped == snapshot());
    // The dots replace whole characters, never half of one.
    const std::string text = four + four;
    const int room = 3 * ew + StringWidth("..") / 2;
    clear();
    const char *rest = DrawTextRect(0, 0, room, lh, text.c_str(), PLACE_ELLIPSIS);
    EXPECT_EQ((rest - text.c_str()) % 4, 0);
    std::vector<unsigned char> dotted = snapshot();
    int kept = 3;
    while (kept > 0 && kept * ew + StringWidth("...") > room)
        kept--;
    std::string expected;
    for (int i = 0; i < kept; i++)
        expected += grin;
    expected += "...";
    clear();
    DrawString(0, 0, expected.c_str());
    EXPECT_TRUE(dotted == snapshot()) << expected;
}

TEST_F(LayoutTest, HeightsAreWholeLines) {
    struct Case {
        const char *text;
        int width;
        int lines;
    } cases[] = {
        {"", 10, 0},
        {"\n", 10, 1},
        {"a\n\nb", 10, 3},
        {"aaaa bbbb cccc", 10, 2},
        {"aaaa bbbb cccc", 4, 3},
        {"abcdefghijkl", 5, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextRectHeight(c.width * cw, c.text, 0), c.lines * lh);
        EXPECT_EQ(TextRectHeight(c.width * cw, c.text, PLACE_VERTICAL), c.lines * lh);
    }
}

TEST_F(LayoutTest, TheLastLineIsTheOneWhoseNextCannotFit) {
    const char *text = "aaaa bbbb cccc dddd";
    // 2.5 line heights hold two lines, the second being the last.
    const char *rest = DrawTextRect(0, 0, 5 * cw, lh * 5 / 2, text, 0);
    EXPECT_STREQ(rest, "cccc dddd");
    // The last line breaks before the overflowing code, not at a candidate.
    rest = DrawTextRect(0, 100, 7 * cw, lh, "aaaa bbbb", 0);
    EXPECT_STREQ(rest, "bb");
}

TEST_F(LayoutTest, EllipsisEndsTheLastLineThatFits) {
    const char *text = "aaaa bbbb cccc dddd eeee";
    const char *rest = DrawTextRect(10, 10, 10 * cw, lh * 5 / 2, text, PLACE_ELLIPSIS);
    EXPECT_STREQ(rest, "eeee");
    std::vector<unsigned char> drawn = snapshot();
    clear();
    DrawString(10, 10, "aaaa bbbb");
    DrawString(10, 10 + lh, "cccc d...");
    EXPECT_TRUE(drawn == snapshot());
    // A last line ended by a newline gets the dots too, and the rest
    // begins after that newline.
    clear();
    EXPECT_STREQ(DrawTextRect(10, 10, 10 * cw, lh, "ab\ncd", PLACE_ELLIPSIS), "cd");
    drawn = snapshot();
    clear();
    DrawString(10, 10, "ab...");
    EXPECT_TRUE(drawn == snapshot());
    // Text that fits gets no dots.
    clear();
    EXPECT_EQ(*DrawTextRect(10, 10, 10 * cw, lh * 5 / 2, "aaaa", PLACE_ELLIPSIS), 0);
    drawn = snapshot();
    clear();
    DrawString(10, 10, "aaaa");
    EXPECT_TRUE(drawn == snapshot());
}

TEST_F(LayoutTest, AlignmentPlacesEachLine) {
    const int W = 12 * cw;
    struct Case {
        int flags;
        int offset_ab, offset_abcd; // where "ab" and "abcd" start
    } cases[] = {
        {0, 0, 0},
        {PLACE_LEFT, 0, 0},
        {PLACE_CENTRE, 5 * cw, 4 * cw},
        {PLACE_RIGHT, 10 * cw, 8 * cw},
        {PLACE_RIGHT | PLACE_CENTRE, 10 * cw, 8 * cw},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        clear();
        DrawTextRect(20, 20, W, 10 * lh, "ab\nabcd", c.flags);
        std::vector<unsigned char> drawn = snapshot();
        clear();
        DrawString(20 + c.offset_ab, 20, "ab");
        DrawString(20 + c.offset_abcd, 20 + lh, "abcd");
        EXPECT_TRUE(drawn == snapshot());
    }
}

TEST_F(LayoutTest, VerticalAlignmentMovesTheBlock) {
    struct Case {
        int flags, dy;
    } cases[] = {
        {0, 0},
        {PLACE_BOTTOM, 100 - 2 * lh},
        {PLACE_MIDDLE, (100 - 2 * lh) / 2},
        {PLACE_MIDDLE | PLACE_BOTTOM, (100 - 2 * lh) / 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        clear();
        DrawTextRect(30, 40, 10 * cw, 100, "one\ntwo", c.flags);
        std::vector<unsigned char> drawn = snapshot();
        clear();
        DrawString(30, 40 + c.dy, "one");
        DrawString(30, 40 + c.dy + lh, "two");
        EXPECT_TRUE(drawn == snapshot());
    }
    // With an ellipsis the measured block is drawn with the dots once.
    clear();
    const char *rest = DrawTextRect(30, 40, 10 * cw, lh * 5 / 2, "aaaa bbbb cccc dddd eeee",
                                    PLACE_MIDDLE | PLACE_ELLIPSIS);
    EXPECT_STREQ(rest, "eeee");
    std::vector<unsigned char> drawn = snapshot();
    clear();
    int dy = (lh * 5 / 2 - 2 * lh) / 2;
    DrawString(30, 40 + dy, "aaaa bbbb");
    DrawString(30, 40 + dy + lh, "cccc d...");
    EXPECT_TRUE(drawn == snapshot());
}

TEST_F(LayoutTest, JustifyStretchesOnlyWrappedLines) {
    const int W = 7 * cw;
    DrawTextRect(0, 0, W, 10 * lh, "aa bb cc\nd e\nf g", PLACE_JUSTIFY);
    // Line 1 wraps after "aa bb " and is stretched to the full width.
    Box l1 = ink(0, 0, 600, lh);
    EXPECT_GE(l1.x + l1.w, W - cw);
    // Lines ending at a newline or the end of the text keep their width.
    std::vector<unsigned char> drawn = snapshot();
    clear();
    DrawString(0, lh, "cc");
    DrawString(0, 2 * lh, "d e");
    DrawString(0, 3 * lh, "f g");
    unsigned short line1[] = {'a', 'a', ' ', 'b', 'b'};
    lx_textblock(0, 0, W, line1, 5, 0, 0, 0);
    EXPECT_TRUE(drawn == snapshot());
}

TEST_F(LayoutTest, VerticalTextReadsUpwardsLineByLine) {
    DrawTextRect(100, 100, 200, 10 * cw, "ab\ncd", PLACE_VERTICAL);
    std::vector<unsigned char> drawn = snapshot();
    clear();
    DrawStringR(100, 100 + 10 * cw - 1, "ab");
    DrawStringR(100 + lh, 100 + 10 * cw - 1, "cd");
    EXPECT_TRUE(drawn == snapshot());
    // Right-aligned vertical text ends at the top of the box.
    clear();
    DrawTextRect(100, 100, 200, 10 * cw, "ab", PLACE_VERTICAL | PLACE_RIGHT);
    drawn = snapshot();
    clear();
    DrawStringR(100, 100 + 2 * cw - 1, "ab");
    EXPECT_TRUE(drawn == snapshot());
}

TEST_F(LayoutTest, MirroringFollowsTheLanguageDirection) {
    const int W = 10 * cw;
    auto draws_at = [&](int flags) {
        clear();
        DrawTextRect(0, 0, W, lh, "ab", flags);
        return ink(0, 0, 600, lh).x;
    };
    int left = draws_at(PLACE_LEFT), right = draws_at(PLACE_RIGHT);
    ASSERT_GT(right, left + 7 * cw);
    EXPECT_EQ(draws_at(PLACE_LEFT | PLACE_RTL_MIRROR), left);
    EXPECT_EQ(draws_at(PLACE_RIGHT | PLACE_RTL_MIRROR), right);

    root().write("/ebrmain/language/he.txt", "Hebrew\n%RTL\n");
    LoadLanguage("he");
    ASSERT_EQ(IsRTL(), 1);
    EXPECT_EQ(draws_at(PLACE_LEFT | PLACE_RTL_MIRROR), right);
    EXPECT_EQ(draws_at(PLACE_RIGHT | PLACE_RTL_MIRROR), left);
    EXPECT_EQ(draws_at(PLACE_RTL_MIRROR), left); // neither flag: nothing to swap
    EXPECT_EQ(draws_at(PLACE_LEFT), left);
}

TEST_F(LayoutTest, FontCodesInABlockAreUndoneAtItsEnd) {
    Font *big = open("LiberationMono", 40);
    Font *list[] = {big};
    RegisterFontList(list, 1);
    SetFont(mono, 0);
    DrawTextRect(0, 0, 30 * cw, 10 * lh,
                 "ab\x01"
                 "cd\nef",
                 0);
    EXPECT_EQ(lx_current_font(), mono);
    std::vector<unsigned char> drawn = snapshot();
    // The switching line is drawn from the font it started with; the font
    // switched to stays for the next line and sets the line advance.
    clear();
    SetFont(mono, 0);
    DrawString(0, 0,
               "ab\x01"
               "cd");
    SetFont(big, 0);
    DrawString(0, big->line_height, "ef");
    EXPECT_TRUE(drawn == snapshot());
    // A later code that selects nothing does not keep the switch made
    // before it: measuring, drawing a line and a block all end in the
    // font they began with.
    unsigned short line[] = {'a', 1, 'b', 5, 'c', 0};
    SetFont(mono, 0);
    lx_stringwidth(line, 5);
    EXPECT_EQ(lx_current_font(), mono);
    lx_textblock(0, 0, 0, line, 5, 0, 0, 0);
    EXPECT_EQ(lx_current_font(), mono);
    DrawTextRect(0, 0, 30 * cw, 10 * lh,
                 "a\x01"
                 "b\x05"
                 "c",
                 0);
    EXPECT_EQ(lx_current_font(), mono);
    RegisterFontList(nullptr, 0);
}

TEST_F(LayoutTest, CoordinatesAtTheEndsOfIntDrawOnlyWhatIsOnTheCanvas) {
    const int MAX = INT_MAX, MIN = INT_MIN;
    const int ALL = PLACE_RIGHT | PLACE_JUSTIFY | PLACE_BOTTOM | PLACE_ELLIPSIS;
    struct Case {
        int x, y, w, h, flags;
    } offside[] = {
        {MAX, 10, 100, 100, 0},
        {10, MAX, 100, 100, 0},
        {MIN, MIN, MAX, MAX, ALL},
        {MIN, MIN, MAX, MAX, ALL | PLACE_MIDDLE},
        {MIN, 0, MAX, MAX, ALL | PLACE_VERTICAL},
        {0, 0, MIN, 100, ALL},
        {0, 0, MIN, MIN, ALL | PLACE_VERTICAL},
        {MAX, MAX, MAX, MAX, ALL | PLACE_CENTRE},
    };
    for (const Case &c : offside) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        DrawTextRect(c.x, c.y, c.w, c.h, "ab cd ef\ngh\x11 ij", c.flags);
        TextRectHeight(c.w, "ab cd ef\ngh ij", c.flags);
        EXPECT_EQ(ink_outside(0, 0, 0, 0), 0);
    }
    for (int n = 1; n <= 8; n++)
        DrawSymbol(MAX, MIN, n);
    DrawString(MAX - 1, MAX - 1, "ab\x11");
    DrawStringR(MIN, MIN, "ab\x11");
    EXPECT_EQ(ink_outside(0, 0, 0, 0), 0);
    // A line justified to the whole int range keeps its first word on the
    // canvas and puts the next one far past its edge.
    unsigned short line[] = {'a', ' ', 'b'};
    lx_textblock(0, 0, MAX, line, 3, 0, 0, 0);
    std::vector<unsigned char> drawn = snapshot();
    clear();
    DrawString(0, 0, "a");
    EXPECT_TRUE(drawn == snapshot());
}
