// utility_utf.cpp: UTF-8 to 16/32-bit code conversion, case-insensitive
// comparison and search, and in-place case change.
#include "lorvex.h"
#include "lx_internal.h"
#include "util/util_internal.h"

#include <string.h>

namespace {

const unsigned int BAD_CODE = 0x3F; // '?' for bytes that start no sequence

// Decodes the character at p for the converters and returns the bytes it
// takes. Continuation bytes are taken as they come (their top bits are not
// checked), but a lead byte never looks past the terminating 0: a sequence
// cut short by it is one bad character of one byte.
int decode_char(const unsigned char *p, unsigned int *code) {
    unsigned int b0 = p[0];
    if (b0 < 0x80) {
        *code = b0;
        return 1;
    }
    if (b0 >= 0xC0 && b0 <= 0xDF && p[1] != 0) {
        *code = ((b0 & 0x1F) << 6) | (p[1] & 0x3F);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF && p[1] != 0 && p[2] != 0) {
        *code = ((b0 & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        return 3;
    }
    // A four-byte form beyond the 16-bit plane (emoji, rare CJK); one that
    // gives no such code is bad byte by byte, as before.
    if (b0 >= 0xF0 && b0 <= 0xF4 && p[1] != 0 && p[2] != 0 && p[3] != 0) {
        unsigned int c = ((b0 & 0x07) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) |
                         (p[3] & 0x3Fu);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            *code = c;
            return 4;
        }
    }
    *code = BAD_CODE;
    return 1;
}

bool is_high_surrogate(unsigned int c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(unsigned int c) { return c >= 0xDC00 && c <= 0xDFFF; }

template <typename Code> int decode_string(const char *s, Code *out, int capacity) {
    if (!out || capacity <= 0)
        return 0;
    int n = 0;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s ? s : "");
    while (*p && n < capacity - 1) {
        if (*p < 0x80) { // the common case, kept in the loop
            out[n++] = static_cast<Code>(*p++);
            continue;
        }
        unsigned int code;
        int len = decode_char(p, &code);
        if (sizeof(Code) == 2 && __builtin_expect(code > 0xFFFF, 0)) {
            // 16-bit codes hold it as a UTF-16 surrogate pair, whole or not at all.
            if (n + 2 > capacity - 1)
                break;
            out[n++] = static_cast<Code>(0xD800 + ((code - 0x10000) >> 10));
            out[n++] = static_cast<Code>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out[n++] = static_cast<Code>(code);
        }
        p += len;
    }
    out[n] = 0;
    return n;
}

int encoded_length(unsigned int c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }

// Writes c (below 0x10000) at out in one to three bytes; returns the length.
int encode_char(unsigned int c, unsigned char *out) {
    if (c < 0x80) {
        out[0] = static_cast<unsigned char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = static_cast<unsigned char>(0xE0 | ((c >> 12) & 0x0F));
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 3;
}

// One unit of the comparison: a two-byte sequence decoded, anything else a
// single byte (so three-byte characters compare byte by byte).
int compare_unit(const unsigned char *p, unsigned int *value) {
    if (p[0] >= 0xC0 && p[0] <= 0xDF && p[1] != 0) {
        *value = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
        return 2;
    }
    *value = p[0];
    return 1;
}

// Folding of comparison units to one case, applied row by row.
struct FoldRow {
    unsigned int lo, hi;
    int delta;
};
// clang-format off
const FoldRow COMPARE_FOLD[] = {
    {0x61, 0x7A, -0x20},   // a..z
    {0xE0, 0xFE, -0x20},   // Latin-1 small letters (and the division sign)
    {0x430, 0x44F, -0x20}, // Cyrillic а..я
    {0x451, 0x45F, -0x50}, // Cyrillic ё..џ
};
// clang-format on

unsigned int fold_unit(unsigned int v) {
    for (const FoldRow &r : COMPARE_FOLD)
        if (v >= r.lo && v <= r.hi)
            v = static_cast<unsigned int>(static_cast<int>(v) + r.delta);
    return v;
}

// Case rules: a range, which values of it change (by parity) and by how much.
enum Parity { ANY, EVEN, ODD };
struct CaseRule {
    unsigned int lo, hi;
    Parity parity;
    int delta;
};
// clang-format off
const CaseRule UPPER_RULES[] = {
    {0x0061, 0x007A, ANY, -0x20},  // ASCII
    {0x00E0, 0x00FE, ANY, -0x20},  // Latin-1 (÷ becomes ×)
    {0x0100, 0x0137, ODD, -1},     // Latin Extended-A pairs
    {0x0139, 0x0148, EVEN, -1},
    {0x014A, 0x0177, ODD, -1},
    {0x0179, 0x017E, EVEN, -1},
    {0x0430, 0x044F, ANY, -0x20},  // Cyrillic а..я
    {0x0451, 0x045F, ANY, -0x50},  // Cyrillic ё..џ
    {0x0490, 0x04E9, ODD, -1},     // Cyrillic Supplement pairs
};
const CaseRule LOWER_RULES[] = {
    {0x0041, 0x005A, ANY, +0x20},
    {0x00C0, 0x00DE, ANY, +0x20},
    {0x0100, 0x0137, EVEN, +1},
    {0x0139, 0x0148, ODD, +1},
    {0x014A, 0x0177, EVEN, +1},
    {0x0179, 0x017E, ODD, +1},
    {0x0410, 0x042F, ANY, +0x20},
    {0x0401, 0x040F, ANY, +0x50},
    {0x0490, 0x04E9, EVEN, +1},
};
// clang-format on

template <size_t N> unsigned int apply_rules(const CaseRule (&rules)[N], unsigned int c) {
    for (const CaseRule &r : rules) {
        if (c < r.lo || c > r.hi)
            continue;
        if ((r.parity == EVEN && (c & 1)) || (r.parity == ODD && !(c & 1)))
            continue;
        c = static_cast<unsigned int>(static_cast<int>(c) + r.delta);
    }
    return c;
}

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Reads one complete, well-formed character for the case change; 0 when the
// byte at p starts none (stray, four-byte or cut-short sequences), which the
// case change then leaves as it is.
int case_char(const unsigned char *p, unsigned int *code) {
    if (p[0] < 0x80) {
        *code = p[0];
        return 1;
    }
    if (p[0] >= 0xC0 && p[0] <= 0xDF && is_continuation(p[1])) {
        *code = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
        return 2;
    }
    if (p[0] >= 0xE0 && p[0] <= 0xEF && is_continuation(p[1]) && is_continuation(p[2])) {
        *code = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        return 3;
    }
    return 0;
}

template <size_t N> int change_case(char *s, const CaseRule (&rules)[N]) {
    if (!s)
        return 0;
    unsigned char *p = reinterpret_cast<unsigned char *>(s);
    while (*p) {
        unsigned int code;
        int len = case_char(p, &code);
        if (len == 0) {
            p++;
            continue;
        }
        unsigned int changed = apply_rules(rules, code);
        // Only a changed code is written back, and only in the length it was
        // read in, so over-long forms stay as they are and the string never
        // changes length.
        if (changed != code && encoded_length(changed) == len)
            encode_char(changed, p);
        p += len;
    }
    return 0;
}

} // namespace

extern "C" int lx_utf8_encode(unsigned int c, char *out) {
    return encode_char(c, reinterpret_cast<unsigned char *>(out));
}

extern "C" int utf2ucs(const char *s, unsigned short *out, int capacity) {
    return decode_string(s, out, capacity);
}

extern "C" int utf2ucs4(const char *s, unsigned int *out, int capacity) {
    return decode_string(s, out, capacity);
}

extern "C" int ucs2utf(const unsigned short *codes, char *out, int capacity) {
    if (!out || capacity <= 0)
        return 0;
    unsigned char *o = reinterpret_cast<unsigned char *>(out);
    int n = 0;
    for (const unsigned short *c = codes; c && *c && n < capacity - 2; c++) {
        if (is_high_surrogate(c[0]) && is_low_surrogate(c[1])) {
            // A surrogate pair is one character of four bytes.
            unsigned int cp = 0x10000 + ((c[0] - 0xD800u) << 10) + (c[1] - 0xDC00u);
            if (n + 4 > capacity - 1)
                break;
            o[n++] = static_cast<unsigned char>(0xF0 | (cp >> 18));
            o[n++] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            o[n++] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            o[n++] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
            c++;
            continue;
        }
        int len = encoded_length(*c);
        if (n + len > capacity - 1)
            break;
        n += encode_char(*c, o + n);
    }
    o[n] = 0;
    return n;
}

extern "C" int utfncasecmp(const char *a, const char *b, int n) {
    if (!a || !b)
        return a ? -1 : b ? 1 : 0;
    if (n <= 0)
        return 0;
    const unsigned char *pa = reinterpret_cast<const unsigned char *>(a);
    const unsigned char *pb = reinterpret_cast<const unsigned char *>(b);
    long consumed = 0;
    for (;;) {
        if (!*pa && !*pb)
            return 0;
        if (!*pa)
            return 1;
        if (!*pb)
            return -1;
        unsigned int ua, ub;
        int la = compare_unit(pa, &ua);
        pb += compare_unit(pb, &ub);
        pa += la;
        ua = fold_unit(ua);
        ub = fold_unit(ub);
        if (ua != ub)
            return ua > ub ? 1 : -1;
        consumed += la;
        if (consumed >= n)
            return 0;
    }
}

extern "C" int utfcasecmp(const char *a, const char *b) { return utfncasecmp(a, b, 0x7FFFFFFF); }

extern "C" char *utfcasestr(const char *haystack, const char *needle) {
    if (!haystack || !needle)
        return nullptr;
    size_t lh = strlen(haystack), ln = strlen(needle);
    if (ln > lh)
        return nullptr;
    if (ln == 0)
        return const_cast<char *>(haystack);
    // Needles past 2 GB cannot be limited by an int; none exist in practice.
    int limit = ln > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(ln);
    for (size_t i = 0; i <= lh - ln; i++)
        if (utfncasecmp(haystack + i, needle, limit) == 0)
            return const_cast<char *>(haystack + i);
    return nullptr;
}

extern "C" int utf_toupper(char *s) { return change_case(s, UPPER_RULES); }

extern "C" int utf_tolower(char *s) { return change_case(s, LOWER_RULES); }
