// utility_escape.cpp: backslash escaping for one-line configuration entries,
// its inverse, and Base64 decoding.
#include "lorvex.h"

namespace {

// Control characters that cannot stand in a one-line entry, and their letter.
struct EscapePair {
    char byte;
    char letter;
};
// clang-format off
const EscapePair ESCAPES[] = {
    {'\t', 't'},
    {'\n', 'n'},
    {'\r', 'r'},
    {'\\', '\\'},
};
// clang-format on

int escape_letter(char byte) {
    for (const EscapePair &e : ESCAPES)
        if (e.byte == byte)
            return e.letter;
    // Zero can mean "needs no escape" because no letter in the table is 0.
    return 0;
}

// The byte is widened through unsigned char, so a match is never negative and cannot be confused
// with the -1 for an unknown letter.
int unescape_byte(char letter) {
    for (const EscapePair &e : ESCAPES)
        if (e.letter == letter)
            return static_cast<unsigned char>(e.byte);
    return -1;
}

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// The value of a Base64 symbol; "=" pads with zero bits; -1 for a character
// outside the alphabet, which is skipped.
int base64_value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    if (c == '=')
        return 0;
    return -1;
}

} // namespace

// Text that does not fit is cut off. The result is terminated whenever capacity is positive, and
// the returned length leaves out the terminator.
extern "C" int escape(const char *src, char *out, int capacity) {
    if (!out || capacity <= 0)
        return 0;
    int n = 0;
    for (const char *p = src ? src : ""; *p && n < capacity - 1; p++) {
        int letter = escape_letter(*p);
        if (!letter) {
            out[n++] = *p;
            continue;
        }
        // With capacity 4, "ab" and a newline stop at n = 2, since 2 + 2 exceeds 3, and give just
        // "ab".
        if (n + 2 > capacity - 1)
            break; // never split a pair
        out[n++] = '\\';
        out[n++] = static_cast<char>(letter);
    }
    out[n] = 0;
    return n;
}

extern "C" int unescape(const char *src, char *out, int capacity) {
    if (!out || capacity <= 0)
        return 0;
    int n = 0;
    const char *p = src ? src : "";
    while (*p && n < capacity - 1) {
        // A lone backslash at the end of the text is copied as it stands.
        if (p[0] != '\\' || p[1] == 0) {
            out[n++] = *p++;
            continue;
        }
        int byte = unescape_byte(p[1]);
        if (byte >= 0) {
            out[n++] = static_cast<char>(byte);
            p += 2;
        } else if (is_octal(p[1])) {
            unsigned int v = 0;
            // Takes the whole run of octal digits, however long, and keeps the low eight bits:
            // \101 gives 65, \1011 gives 521 & 0xFF = 9. \0 stores a zero byte, so only the
            // returned length then shows where the result ends.
            for (p++; is_octal(*p); p++)
                v = (v * 8 + static_cast<unsigned int>(*p - '0')) & 0xFF;
            out[n++] = static_cast<char>(v);
        } else {
            // An unknown pair keeps its backslash, and is written whole or not at all.
            if (n + 2 > capacity - 1)
                break;
            out[n++] = p[0];
            out[n++] = p[1];
            p += 2;
        }
    }
    out[n] = 0;
    return n;
}

// Fills exactly n bytes and adds no terminator. Once the text runs out, the groups stay 0 and the
// rest of out is zeroed.
extern "C" int base64_decode(const char *text, unsigned char *out, int n) {
    if (n <= 0 || !out)
        return 0;
    const char *p = text ? text : "";
    int written = 0;
    while (written < n) {
        unsigned long group = 0;
        for (int symbols = 0; symbols < 4 && *p; p++) {
            int v = base64_value(*p);
            if (v < 0)
                continue;
            // The first symbol lands in the top six of 24 bits: "TWFu" is 19, 22, 5, 46, giving
            // 0x4D616E, the bytes of "Man".
            group |= static_cast<unsigned long>(v) << (18 - 6 * symbols);
            symbols++;
        }
        for (int shift = 16; shift >= 0 && written < n; shift -= 8)
            out[written++] = static_cast<unsigned char>((group >> shift) & 0xFF);
    }
    return n;
}
