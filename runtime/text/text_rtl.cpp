// text_rtl.cpp: the base direction of a line and its conversion from
// logical to visual order for right-to-left scripts.
#include "text_cache.h"
#include "text/text_internal.h"

#include <stdio.h>

namespace {

struct CodeRange {
    unsigned short first, last;
};

// Hebrew and Arabic, and their presentation forms.
const CodeRange RTL_CODES[] = {{0x0591, 0x06FF}, {0xFB1D, 0xFDFF}};
// Latin, Latin-1 and extended letters, Greek, Cyrillic and Armenian.
const CodeRange LTR_LETTERS[] = {
    {0x0041, 0x005A}, {0x0061, 0x007A}, {0x00C0, 0x02B8}, {0x0386, 0x0587}};
// Spaces and punctuation that take the direction of their surroundings.
const CodeRange NEUTRALS[] = {
    {0x0020, 0x002F}, {0x003A, 0x003F}, {0x00A1, 0x00BF}, {0x2010, 0x2046}};
// Characters drawn as their partner inside a reversed run.
const unsigned short MIRRORS[][2] = {{'(', ')'}, {')', '('}, {'<', '>'}, {'>', '<'},
                                     {'[', ']'}, {']', '['}, {'{', '}'}, {'}', '{'}};

template <size_t N> bool in_ranges(unsigned short c, const CodeRange (&ranges)[N]) {
    for (const CodeRange &r : ranges)
        if (c >= r.first && c <= r.last)
            return true;
    return false;
}

bool is_rtl(unsigned short c) { return in_ranges(c, RTL_CODES); }
bool is_ltr_letter(unsigned short c) { return in_ranges(c, LTR_LETTERS); }
// Digits and the per cent sign; '%' counts as a number, not a neutral.
bool is_number(unsigned short c) { return (c >= '0' && c <= '9') || c == '%'; }
bool is_neutral(unsigned short c) { return !is_number(c) && in_ranges(c, NEUTRALS); }
unsigned short mirrored(unsigned short c) {
    for (const auto &m : MIRRORS)
        if (m[0] == c)
            return m[1];
    return c;
}

unsigned short *new_output(int count) {
    size_t n = static_cast<size_t>(count > 0 ? count : 0) + 1;
    unsigned short *out = static_cast<unsigned short *>(lx_malloc(n * sizeof(unsigned short)));
    out[n - 1] = 0;
    return out;
}

} // namespace

extern "C" int check_rtlbase(const unsigned short *text) {
    bool ltr_seen = false;
    for (const unsigned short *p = text; p && *p; p++) {
        if (is_rtl(*p))
            return ltr_seen ? 1 : 2;
        if (is_ltr_letter(*p))
            ltr_seen = true;
    }
    return 0;
}

extern "C" unsigned short *rtl_convert_l(const unsigned short *text, int count,
                                         const unsigned short **pos, int *idx) {
    if (count < 0 || !text)
        count = 0;
    unsigned short *out = new_output(count);
    const unsigned short *src_pos = pos ? *pos : nullptr;
    const unsigned short *new_pos = out + count;
    int want = idx ? *idx : -1, new_idx = count;
    int o = 0, i = 0;
    // Later rules overwrite earlier ones for a shared place: a copied code
    // right after a run keeps its own position.
    while (i < count) {
        unsigned short c = text[i];
        if (!is_rtl(c)) {
            if (src_pos == text + i)
                new_pos = out + o;
            if (want == o)
                new_idx = i;
            out[o++] = c;
            i++;
            continue;
        }
        int j = i + 1;
        while (j < count && (is_rtl(text[j]) || is_neutral(text[j])))
            j++;
        if (is_neutral(text[j - 1]))
            j--;
        int run_start = o;
        for (int k = j - 1; k >= i; k--) {
            if (src_pos == text + k)
                new_pos = out + o + 1;
            if (want == o + 1)
                new_idx = k;
            out[o++] = mirrored(text[k]);
        }
        if (src_pos == text + j)
            new_pos = out + run_start;
        if (want == run_start)
            new_idx = j;
        i = j;
    }
    if (o != count)
        fprintf(stderr, "rtl_l conversion mismatch\n");
    out[count] = 0;
    if (pos)
        *pos = new_pos;
    if (idx)
        *idx = new_idx;
    return out;
}

extern "C" unsigned short *rtl_convert_r(const unsigned short *text, int count) {
    if (count < 0 || !text)
        count = 0;
    unsigned short *out = new_output(count);
    int o = count, i = 0;
    // Each item goes to the left of the one before it.
    while (i < count) {
        unsigned short c = text[i];
        int j = i + 1;
        if (is_ltr_letter(c)) {
            while (j < count && !is_rtl(text[j]))
                j++;
            if (j - 1 > i && is_neutral(text[j - 1]))
                j--;
        } else if (is_number(c)) {
            while (j < count && is_number(text[j]))
                j++;
        } else if (c >= 0xD800 && c <= 0xDBFF && j < count && text[j] >= 0xDC00 &&
                   text[j] <= 0xDFFF) {
            j++; // a surrogate pair: one character, its halves kept in order
        } else {
            out[--o] = mirrored(c);
            i = j;
            continue;
        }
        o -= j - i;
        for (int k = i; k < j; k++)
            out[o + k - i] = text[k];
        i = j;
    }
    if (o != 0)
        fprintf(stderr, "rtl_r conversion mismatch\n");
    out[count] = 0;
    return out;
}
