// book_text.cpp: the markup helpers of the book readers: case-insensitive
// search, element texts, attribute values and entity unescaping.
#include "book_info.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

// The entities books use in titles and names, without their "&".
const struct {
    const char *name;
    const char *text;
} ENTITIES[] = {
    {"nbsp;", " "},   {"quot;", "\""},  {"amp;", "&"},    {"lt;", "<"},     {"gt;", ">"},
    {"circ;", "^"},   {"tilde;", "~"},  {"lsquo;", "`"},  {"rsquo;", "'"},  {"ldquo;", "\""},
    {"rdquo;", "\""}, {"laquo;", "\""}, {"raquo;", "\""}, {"bdquo;", "\""}, {"copy;", "(c)"},
};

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

// Unescapes a copied value; null (and freed) when nothing but blanks is left.
char *finish(char *s) {
    html_unescape(s);
    size_t n = strlen(s);
    // Trimming comes after unescaping, so a blank left by a final "&nbsp;" or line feed goes too.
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

char *read_tag(const char *text, const char *limit, const char *tag, const char **after) {
    const char *p = stristr(text, tag);
    if (!p || (limit && p >= limit))
        return nullptr;
    // A tag may be passed without its ">", as "<dc:title" is, so that attributes are stepped over
    // here.
    const char *gt = strchr(p, '>');
    const char *start = gt ? gt + 1 : p + strlen(tag);
    while (blank(*start))
        start++;
    const char *end = strchr(start, '<');
    if (!end)
        return nullptr;
    // Set before the text is judged: an empty element returns null yet still moves the caller on,
    // which is how handle_fb2 tells an empty genre from no more genres.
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

// Works in one pass with "out" never ahead of p. Replaced text is not read again, so "&amp;lt;"
// becomes "&lt;" and not "<".
void html_unescape(char *s) {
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
        } else if (*p == '&') {
            char *name = p + 1;
            char *semi = strchr(name, ';');
            p = semi ? semi + 1 : name + strlen(name);
            for (const auto &e : ENTITIES) {
                size_t n = strlen(e.name);
                // Both lengths count the ";", so only a whole name matches: "&lt;" gives 3 on each
                // side. Without a match nothing is written.
                if ((size_t)(p - name) == n && strncasecmp(name, e.name, n) == 0) {
                    // Every text is shorter than its entity: out stays behind p.
                    memcpy(out, e.text, strlen(e.text));
                    out += strlen(e.text);
                    break;
                }
            }
        } else {
            *out++ = *p++;
        }
    }
    *out = 0;
}
