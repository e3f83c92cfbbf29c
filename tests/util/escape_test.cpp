// escape_test.cpp: backslash escaping and its inverse, and Base64 decoding.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "lorvex.h"

namespace {

// The capacity counts the terminating 0, so at most capacity - 1 bytes of text come out: "plain"
// with capacity 3 gives "pl", and "x" with capacity 1 gives the empty string.
struct EscapeCase {
    std::string in;
    int capacity;
    std::string out; // may hold 0 bytes
};

// Runs one conversion into a buffer guarded past its capacity.
std::string run(int (*convert)(const char *, char *, int), const EscapeCase &c, int *n) {
    // out[c.capacity] is read back as the guard byte, so a case's capacity has to stay below 64.
    char out[64];
    memset(out, 'Z', sizeof out);
    *n = convert(c.in.c_str(), out, c.capacity);
    EXPECT_EQ(out[*n], 0) << "not terminated: " << c.in;
    EXPECT_EQ(out[c.capacity], 'Z') << "wrote past the capacity: " << c.in;
    // The length comes from the returned count, because "\400" decodes to a single 0 byte that
    // would end a C string at once.
    return std::string(out, size_t(*n));
}

TEST(Escape, EscapesControlsWithoutSplittingPairs) {
    const EscapeCase cases[] = {
        {"a\t\\", 10, "a\\t\\\\"},
        {"a\t\\", 4, "a\\t"},
        {"a\t\\", 3, "a"},
        {"line\nnext\r", 20, "line\\nnext\\r"},
        {"plain", 3, "pl"},
        {"", 5, ""},
        {"x", 1, ""},
    };
    for (const EscapeCase &c : cases) {
        int n;
        EXPECT_EQ(run(escape, c, &n), c.out) << c.in << " / " << c.capacity;
        EXPECT_EQ(n, int(c.out.size()));
    }
}

// In "\0777" all four digits count: 0777 is 511, stored as 255. Stopping after three would give
// '?' and a '7'. With capacity 4, "ab\n" fits since its pair shrinks to one byte.
TEST(Unescape, DecodesPairsAndOctal) {
    const EscapeCase cases[] = {
        {"\\101x", 10, "Ax"},   {"\\400", 10, std::string(1, '\0')}, // 256 modulo 256
        {"\\q", 10, "\\q"},     {"a\\\\b\\nc\\rd\\te", 20, "a\\b\nc\rd\te"},
        {"end\\", 10, "end\\"}, {"\\7\\0777", 10, "\x07\xFF"}, // digits taken as far as they go
        {"ab\\q", 4, "ab"},                                    // the unchanged pair would not fit
        {"ab\\n", 4, "ab\n"},   {"abcdef", 4, "abc"},
    };
    for (const EscapeCase &c : cases) {
        int n;
        EXPECT_EQ(run(unescape, c, &n), c.out) << c.in << " / " << c.capacity;
        EXPECT_EQ(n, int(c.out.size()));
    }
}

// The four escaped characters turn 22 bytes into 26, well within both buffers, so no cut can hide
// a mismatch.
TEST(Unescape, InvertsEscape) {
    const std::string text = "tab\there\\ and\nnew\rline";
    char escaped[64], back[64];
    escape(text.c_str(), escaped, sizeof escaped);
    EXPECT_EQ(strchr(escaped, '\n'), nullptr);
    EXPECT_EQ(unescape(escaped, back, sizeof back), int(text.size()));
    EXPECT_EQ(std::string(back), text);
}

TEST(Base64, DecodesExactlyNBytes) {
    struct Case {
        const char *text;
        // This is the exact number of bytes to write, not a limit: "TWFu" holds three, so n = 5
        // adds two zeros and n = 2 drops the last.
        int n;
        std::string out;
    } cases[] = {
        {"TWFu", 3, "Man"},          {"TWFu", 5, std::string("Man\0\0", 5)},
        {"TW\nFu", 3, "Man"},        {"TWFu", 2, "Ma"},
        {"TWE=", 2, "Ma"},           {"SGVs bG8s IHdv cmxk IQ==", 13, "Hello, world!"},
        {"+/+/", 3, "\xFB\xFF\xBF"}, {"", 2, std::string("\0\0", 2)},
    };
    for (const Case &c : cases) {
        unsigned char out[32];
        memset(out, 'Z', sizeof out);
        EXPECT_EQ(base64_decode(c.text, out, c.n), c.n) << c.text;
        EXPECT_EQ(std::string(reinterpret_cast<char *>(out), size_t(c.n)), c.out) << c.text;
        // No terminator follows the data; the byte after the n requested ones must stay as it was.
        EXPECT_EQ(out[c.n], 'Z') << c.text;
    }
    // A count of zero or less returns 0 and leaves the output alone.
    unsigned char untouched = 'Z';
    EXPECT_EQ(base64_decode("TWFu", &untouched, 0), 0);
    EXPECT_EQ(base64_decode("TWFu", &untouched, -3), 0);
    EXPECT_EQ(untouched, 'Z');
}

} // namespace
