// book_text.cpp: the markup helpers of the book readers: case-insensitive
// search, element texts, attribute values and entity unescaping.
#include "book_info.h"
#include "util/util_internal.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

// The entities whose text is fixed here, without their "&", compared
// ignoring letter case: the markup's own, the quotes (as plain quotes) and
// the punctuation titles carry.
// clang-format off
const struct {
    const char *name;
    const char *text;
} ENTITIES[] = {
    {"nbsp;", " "},   {"quot;", "\""},  {"amp;", "&"},    {"lt;", "<"},     {"gt;", ">"},
    {"circ;", "^"},   {"tilde;", "~"},  {"lsquo;", "`"},  {"rsquo;", "'"},  {"ldquo;", "\""},
    {"rdquo;", "\""}, {"laquo;", "\""}, {"raquo;", "\""}, {"bdquo;", "\""}, {"copy;", "(c)"},
    {"apos;", "'"},   {"mdash;", "—"},  {"ndash;", "–"},  {"hellip;", "…"}, {"minus;", "−"},
    {"bull;", "•"},   {"euro;", "€"},   {"trade;", "™"},  {"prime;", "′"},  {"sbquo;", "‚"},
    {"shy;", ""},     {"thinsp;", " "}, {"ensp;", " "},   {"emsp;", " "},
};
// The names of the Latin-1 characters U+00A0 to U+00FF, in order (their
// letters' case matters: "Eacute" is É, "eacute" é).
const char *const LATIN1[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
    "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
    "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
    "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};
// clang-format on

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Copies the bytes from "from" up to but not including "to" and adds a NUL. "to" must not lie
// before "from", or the length wraps; the caller owns the copy.
char *copy_span(const char *from, const char *to) {
    size_t n = (size_t)(to - from);
    char *s = (char *)lx_malloc(n + 1);
    memcpy(s, from, n);
    s[n] = 0;
    return s;
}

// Strips a copied value of its markup (its entities stay for after the
// conversion to UTF-8); null (and freed) when nothing but blanks is left.
char *finish(char *s) {
    lx_strip_markup(s);
    size_t n = strlen(s);
    while (n > 0 && blank(s[n - 1]))
        s[--n] = 0;
    if (n == 0) {
        free(s);
        return nullptr;
    }
    return s;
}

} // namespace

// Only A to Z change, whatever the locale, so bytes from 0x80 up match only themselves.
static inline unsigned char ascii_lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}
static inline unsigned char ascii_upper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}

const char *lx_memcasemem(const char *text, size_t len, const char *pattern) {
    size_t m = strlen(pattern);
    if (m == 0)
        return text;
    // Keeps len - m + 1 below from wrapping around.
    if (m > len)
        return nullptr;
    // The candidates are the places of the first character in either case,
    // found with memchr; each is then compared over the rest of the pattern.
    const unsigned char *p = (const unsigned char *)text, *end = p + (len - m + 1);
    const unsigned char *pat = (const unsigned char *)pattern;
    unsigned char lo = ascii_lower(pat[0]), up = ascii_upper(pat[0]);
    // "end" is one past the last place where a whole match fits: with len 10 and m 3 the starts
    // are 0 to 7, so comparing c[i] never reads past the text.
    auto find = [&end](const unsigned char *from, unsigned char c) {
        return from < end ? (const unsigned char *)memchr(from, c, (size_t)(end - from)) : nullptr;
    };
    // A first character without case, such as "<", needs only one of the two searches.
    const unsigned char *next_lo = find(p, lo), *next_up = lo == up ? nullptr : find(p, up);
    for (;;) {
        // Taking the nearer candidate makes the first match in the text the one returned.
        const unsigned char *c = next_lo && (!next_up || next_lo < next_up) ? next_lo : next_up;
        if (!c)
            return nullptr;
        size_t i = 1;
        while (i < m && ascii_lower(c[i]) == ascii_lower(pat[i]))
            i++;
        if (i == m)
            return (const char *)c;
        // Only the candidate just rejected moves on; the other is still ahead and stays valid.
        if (c == next_lo)
            next_lo = find(c + 1, lo);
        else
            next_up = find(c + 1, up);
    }
}

char *stristr(const char *text, const char *pattern) {
    if (!text || !pattern)
        return nullptr;
    return (char *)lx_memcasemem(text, strlen(text), pattern);
}

const char *lx_find_tag(const char *text, const char *tag) {
    if (!text || !tag)
        return nullptr;
    size_t n = strlen(tag);
    if (n < 2 || tag[n - 1] != '>')
        return stristr(text, tag);
    // The name without its ">", then what may follow a tag's name.
    char name[64];
    if (n - 1 >= sizeof name)
        return nullptr;
    memcpy(name, tag, n - 1);
    name[n - 1] = 0;
    for (const char *p = text; (p = stristr(p, name)); p++) {
        char c = p[n - 1];
        if (c == '>' || c == '/' || blank(c))
            return p;
    }
    return nullptr;
}

char *read_tag(const char *text, const char *limit, const char *tag, const char **after) {
    const char *p = lx_find_tag(text, tag);
    if (!p || (limit && p >= limit))
        return nullptr;
    const char *gt = strchr(p, '>');
    const char *start = gt ? gt + 1 : p + strlen(tag);
    while (blank(*start))
        start++;
    const char *end = strchr(start, '<');
    if (!end)
        return nullptr;
    if (after)
        *after = end;
    return finish(copy_span(start, end));
}

char *get_option(const char *tag, const char *name) {
    if (!tag || !name || !*name)
        return nullptr;
    // Bounds the search to this tag, so attributes of later elements cannot match.
    const char *tag_end = strchr(tag, '>');
    if (!tag_end)
        tag_end = tag + strlen(tag);
    size_t n = strlen(name);
    for (const char *p = tag; (p = (const char *)lx_memcasemem(p, (size_t)(tag_end - p), name));
         p++) {
        const char *q = p + n;
        while (q < tag_end && (*q == ' ' || *q == '\t'))
            q++;
        // The name turned up without "=" after it, for instance inside a value; look further on.
        if (q >= tag_end || *q != '=')
            continue;
        q++;
        while (q < tag_end && (*q == ' ' || *q == '\t'))
            q++;
        const char *end;
        if (q < tag_end && (*q == '"' || *q == '\'')) {
            // The value ends at the same kind of quote that opened it, so id="it's" keeps its
            // apostrophe.
            char quote = *q++;
            end = q;
            while (end < tag_end && *end != quote)
                end++;
        } else {
            end = q;
            while (end < tag_end && *end != ' ' && *end != '\t')
                end++;
        }
        return finish(copy_span(q, end));
    }
    return nullptr;
}

namespace {

// The UTF-8 text of the entity name[0..len) (without "&" and ";") into out
// (room for 4 bytes); its length, or -1 for no entity known.
int entity_text(const char *name, size_t len, char *out) {
    if (len >= 2 && name[0] == '#') {
        bool hex = name[1] == 'x' || name[1] == 'X';
        size_t i = hex ? 2 : 1;
        if (i == len)
            return -1;
        unsigned long c = 0;
        for (; i < len; i++) {
            int d = name[i] >= '0' && name[i] <= '9'          ? name[i] - '0'
                    : hex && name[i] >= 'a' && name[i] <= 'f' ? name[i] - 'a' + 10
                    : hex && name[i] >= 'A' && name[i] <= 'F' ? name[i] - 'A' + 10
                                                              : -1;
            if (d < 0)
                return -1;
            c = c * (hex ? 16 : 10) + (unsigned long)d;
            if (c > 0x10FFFF)
                return -1;
        }
        // No NUL, no surrogate halves: neither is a character of a text.
        if (c == 0 || (c >= 0xD800 && c <= 0xDFFF))
            return -1;
        return lx_utf8_encode((unsigned)c, out);
    }
    for (const auto &e : ENTITIES) {
        size_t n = strlen(e.name) - 1; // without its ";"
        if (len == n && strncasecmp(name, e.name, n) == 0) {
            memcpy(out, e.text, strlen(e.text));
            return (int)strlen(e.text);
        }
    }
    // The letters by their exact name first, then ignoring case.
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < 96; i++)
            if (strlen(LATIN1[i]) == len && (pass == 0 ? strncmp(name, LATIN1[i], len)
                                                       : strncasecmp(name, LATIN1[i], len)) == 0)
                return lx_utf8_encode(0xA0u + (unsigned)i, out);
    return -1;
}

} // namespace

void lx_strip_markup(char *s) {
    if (!s)
        return;
    char *out = s;
    for (char *p = s; *p;) {
        if (*p == '<') {
            char *gt = strchr(p, '>');
            *out++ = ' ';
            p = gt ? gt + 1 : p + strlen(p);
        } else if (*p == '\r') {
            p++;
        } else if (*p == '\n') {
            *out++ = ' ';
            p++;
        } else {
            *out++ = *p++;
        }
    }
    *out = 0;
}

void lx_decode_entities(char *s) {
    if (!s)
        return;
    char *out = s;
    for (char *p = s; *p;) {
        if (*p != '&') {
            *out++ = *p++;
            continue;
        }
        char *name = p + 1;
        char *semi = strchr(name, ';');
        p = semi ? semi + 1 : name + strlen(name);
        // An unknown entity, or a "&" without its ";", goes with what follows
        // up to the ";". Every text is shorter than its entity, so out stays
        // behind p.
        char text[8];
        int n = semi ? entity_text(name, (size_t)(semi - name), text) : -1;
        if (n > 0) {
            memcpy(out, text, (size_t)n);
            out += n;
        }
    }
    *out = 0;
}

void html_unescape(char *s) {
    lx_strip_markup(s);
    lx_decode_entities(s);
}
