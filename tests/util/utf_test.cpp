// utf_test.cpp: UTF-8 conversion, case-insensitive comparison and search,
// and in-place case change.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "lorvex.h"

namespace {

std::vector<unsigned> decode16(const std::string &s, int capacity, int *result) {
    std::vector<unsigned short> out(capacity + 4, 0xEEEE);
    *result = utf2ucs(s.c_str(), out.data(), capacity);
    // Everything up to the terminator, plus one code past it to catch
    // writes beyond the capacity.
    return std::vector<unsigned>(out.begin(), out.begin() + capacity + 1);
}

std::vector<unsigned> decode32(const std::string &s, int capacity, int *result) {
    std::vector<unsigned> out(capacity + 4, 0xEEEE);
    *result = utf2ucs4(s.c_str(), out.data(), capacity);
    return std::vector<unsigned>(out.begin(), out.begin() + capacity + 1);
}

TEST(Utf2Ucs, DecodesAndRespectsCapacity) {
    struct Case {
        std::string in;
        int capacity;
        int result;
        std::vector<unsigned> out; // the codes written and the first untouched one
    } cases[] = {
        {"\x41\xD0\x96\xE2\x80\xA2", 10, 3, {0x41, 0x416, 0x2022, 0, 0xEEEE}},
        {"\x41\xD0\x96\xE2\x80\xA2", 2, 1, {0x41, 0, 0xEEEE}},
        {"\x41\xD0\x96", 1, 0, {0, 0xEEEE}},
        {"\x80\x41", 5, 2, {0x3F, 0x41, 0, 0xEEEE}},                     // stray continuation
        {"\xF8\x9F\x98\x80", 6, 4, {0x3F, 0x3F, 0x3F, 0x3F, 0, 0xEEEE}}, // no lead byte
        {"\xF0\x8F\x98\x80",
         6,
         4,
         {0x3F, 0x3F, 0x3F, 0x3F, 0, 0xEEEE}},    // four bytes, below U+10000
        {"\xC0\x80x", 4, 2, {0, 'x', 0, 0xEEEE}}, // over-long forms decode as they are
        {"", 3, 0, {0, 0xEEEE}},
    };
    for (const Case &c : cases) {
        int r16, r32;
        std::vector<unsigned> got16 = decode16(c.in, c.capacity, &r16);
        std::vector<unsigned> got32 = decode32(c.in, c.capacity, &r32);
        got16.resize(c.out.size());
        got32.resize(c.out.size());
        EXPECT_EQ(r16, c.result) << c.in;
        EXPECT_EQ(r32, c.result) << c.in;
        EXPECT_EQ(got16, c.out) << c.in;
        EXPECT_EQ(got32, c.out) << c.in;
    }
}

// A character beyond U+FFFF: a surrogate pair in 16-bit codes, whole or not
// at all, one code in 32-bit ones, and four bytes again on the way back.
TEST(Utf2Ucs, CharactersBeyondTheSixteenBitPlaneArePairs) {
    const std::string emoji = "a\xF0\x9F\x98\x80z"; // a, U+1F600, z
    int r = 0;
    std::vector<unsigned> expected = {'a', 0xD83D, 0xDE00, 'z', 0};
    expected.resize(11, 0xEEEE);
    EXPECT_EQ(decode16(emoji, 10, &r), expected);
    EXPECT_EQ(r, 4);
    EXPECT_EQ(decode16(emoji, 3, &r), (std::vector<unsigned>{'a', 0, 0xEEEE, 0xEEEE}));
    EXPECT_EQ(r, 1) << "half a pair is never written";
    EXPECT_EQ(decode32(emoji, 10, &r)[1], 0x1F600u);
    EXPECT_EQ(r, 3);
    const unsigned short codes[] = {'a', 0xD83D, 0xDE00, 'z', 0};
    char out[16];
    EXPECT_EQ(ucs2utf(codes, out, sizeof out), 6);
    EXPECT_EQ(std::string(out), emoji);
    EXPECT_EQ(ucs2utf(codes, out, 5), 1) << "four bytes and the 0 do not fit in 5 after a";
    EXPECT_STREQ(out, "a");
    const unsigned short lone[] = {0xDE00, 'x', 0}; // a lone half stays three bytes
    EXPECT_EQ(ucs2utf(lone, out, sizeof out), 4);
}

// A lead byte cut short by the terminator: the decoder stops at the 0 and
// yields one '?' per byte. Each string lies at the end of its own heap block,
// so that reading past the terminator trips the address sanitizer.
TEST(Utf2Ucs, CutShortSequenceNeverReadsPastTheEnd) {
    struct Case {
        std::string in;
        std::vector<unsigned> out;
    } cases[] = {
        {"a\xD0", {'a', 0x3F}},
        {"a\xE2", {'a', 0x3F}},
        {"a\xE2\x80", {'a', 0x3F, 0x3F}},
    };
    for (const Case &c : cases) {
        std::vector<char> block(c.in.begin(), c.in.end());
        block.push_back(0);
        std::vector<unsigned short> out16(16);
        std::vector<unsigned> out32(16);
        int n = utf2ucs(block.data(), out16.data(), 16);
        ASSERT_EQ(n, int(c.out.size()));
        EXPECT_EQ(utf2ucs4(block.data(), out32.data(), 16), n);
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(out16[i], c.out[i]) << i;
            EXPECT_EQ(out32[i], c.out[i]) << i;
        }
        EXPECT_EQ(out16[n], 0);
    }
}

TEST(Ucs2Utf, WritesWholeCharactersOnly) {
    const unsigned short bullet_a[] = {0x2022, 0x41, 0};
    const unsigned short mixed[] = {0x41, 0x416, 0x2022, 0};
    struct Case {
        const unsigned short *in;
        int capacity;
        std::string out;
    } cases[] = {
        {bullet_a, 3, ""},
        {bullet_a, 4, "\xE2\x80\xA2"},
        {bullet_a, 5, "\xE2\x80\xA2"},
        {bullet_a, 6, "\xE2\x80\xA2\x41"},
        {mixed, 3, "A"},
        {mixed, 4, "A\xD0\x96"},
        {mixed, 16, "A\xD0\x96\xE2\x80\xA2"},
        {mixed, 1, ""},
    };
    for (const Case &c : cases) {
        char out[32];
        memset(out, 'Z', sizeof out);
        int n = ucs2utf(c.in, out, c.capacity);
        EXPECT_EQ(n, int(c.out.size())) << c.capacity;
        EXPECT_EQ(std::string(out), c.out) << c.capacity;
        EXPECT_EQ(out[c.capacity], 'Z') << "wrote past the capacity " << c.capacity;
    }
}

TEST(Ucs2Utf, RoundTripsTheBasicPlane) {
    std::vector<unsigned short> codes;
    for (unsigned c = 1; c < 0x10000; c += 97)
        codes.push_back(static_cast<unsigned short>(c));
    codes.push_back(0);
    std::vector<char> utf(codes.size() * 3 + 1);
    int bytes = ucs2utf(codes.data(), utf.data(), int(utf.size()));
    std::vector<unsigned short> back(codes.size());
    EXPECT_EQ(utf2ucs(utf.data(), back.data(), int(back.size())), int(codes.size()) - 1);
    EXPECT_EQ(back, codes);
    EXPECT_EQ(bytes, int(strlen(utf.data())));
}

TEST(UtfCaseCmp, FoldsLatinAndCyrillic) {
    struct Case {
        const char *a, *b;
        int result;
    } cases[] = {
        {"Ёлка", "ёЛКА", 0}, {"abc", "ABD", -1},
        {"ABD", "abc", 1},   {"ab", "abc", 1}, // a prefix sorts after the longer string
        {"abc", "ab", -1},   {"Ärger", "äRGER", 0},
        {"Џем", "џем", 0},   {"яблоко", "ЯБЛОКО", 0},
        {"", "", 0},         {"\xC3", "\xC3", 0}, // cut-short lead compared as a byte
    };
    for (const Case &c : cases)
        EXPECT_EQ(utfcasecmp(c.a, c.b), c.result) << c.a << " / " << c.b;
    EXPECT_EQ(utfcasecmp(nullptr, "x"), 1);
    EXPECT_EQ(utfcasecmp("x", nullptr), -1);
    EXPECT_EQ(utfcasecmp(nullptr, nullptr), 0);
}

TEST(UtfCaseCmp, LimitCountsBytesOfTheFirstString) {
    EXPECT_EQ(utfncasecmp("ПРИВЕТ", "приказ", 6), 0);  // three letters of two bytes
    EXPECT_EQ(utfncasecmp("ПРИВЕТ", "приказ", 7), -1); // В before К
    EXPECT_EQ(utfncasecmp("abc", "xyz", 0), 0);
    EXPECT_EQ(utfncasecmp("abc", "xyz", -5), 0);
    EXPECT_EQ(utfncasecmp("abX", "ABy", 2), 0);
}

TEST(UtfCaseStr, FindsByteOffsets) {
    const char *hay = "Привет, МИР";
    EXPECT_EQ(utfcasestr(hay, "мир"), hay + 14);
    EXPECT_EQ(utfcasestr(hay, "ПРИВЕТ"), hay);
    EXPECT_EQ(utfcasestr(hay, ""), hay);
    EXPECT_EQ(utfcasestr(hay, "мирр"), nullptr);
    EXPECT_EQ(utfcasestr("ab", "abc"), nullptr);
    const char *latin = "Hello World";
    EXPECT_EQ(utfcasestr(latin, "WORLD"), latin + 6);
    EXPECT_EQ(utfcasestr(latin, "o w"), latin + 4);
    EXPECT_EQ(utfcasestr(nullptr, "a"), nullptr);
    EXPECT_EQ(utfcasestr(latin, nullptr), nullptr);
}

TEST(UtfCase, ChangesCaseInPlaceWithoutChangingLength) {
    struct Case {
        const char *in;
        const char *upper;
        const char *lower;
    } cases[] = {
        {"ёжик ÿ ß", "ЁЖИК ÿ ß", "ёжик ÿ ß"},
        {"ĄĆĘ", "ĄĆĘ", "ąćę"},
        {"Hello, Wörld", "HELLO, WÖRLD", "hello, wörld"},
        {"×÷", "××", "÷÷"},
        {"ЀѐЎў", "ЀѐЎЎ", "Ѐѐўў"}, // U+0400 and U+0450 stay
        {"ĹĺŁł", "ĹĹŁŁ", "ĺĺłł"}, // even/odd pairs of 0x139..0x148
        {"ҐґӨө", "ҐҐӨӨ", "ґґөө"}, // Cyrillic Supplement pairs
        {"ŹźŽž", "ŹŹŽŽ", "źźžž"},
        {"€ ok", "€ OK", "€ ok"}, // three-byte characters without a rule
    };
    for (const Case &c : cases) {
        std::string up = c.in, low = c.in;
        EXPECT_EQ(utf_toupper(&up[0]), 0);
        EXPECT_EQ(utf_tolower(&low[0]), 0);
        EXPECT_EQ(up, c.upper) << c.in;
        EXPECT_EQ(low, c.lower) << c.in;
    }
}

TEST(UtfCase, LeavesBrokenSequencesAlone) {
    // Stray continuations, a four-byte form, a lead without continuation and
    // an over-long 'a': none may change length or swallow a neighbour.
    const std::string in = "a\x80z\xF0\x9F\x98\x80q\xC3Zb\xC1\xA1";
    std::string up = in, low = in;
    utf_toupper(&up[0]);
    utf_tolower(&low[0]);
    EXPECT_EQ(up, "A\x80Z\xF0\x9F\x98\x80Q\xC3ZB\xC1\xA1");
    EXPECT_EQ(low, "a\x80z\xF0\x9F\x98\x80q\xC3zb\xC1\xA1");
    std::string cut = "ab\xD0";
    utf_toupper(&cut[0]);
    EXPECT_EQ(cut, "AB\xD0");
    EXPECT_EQ(utf_toupper(nullptr), 0);
}

} // namespace
