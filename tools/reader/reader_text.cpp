// reader_text.cpp: a book's bytes as the text the sample reader pages, and
// its pages.
#include "reader_text.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "lorvex.h"

namespace reading {

namespace {

// The size check comes first: it keeps the unsigned subtraction from wrapping when the name is
// shorter than the suffix. Case is ignored, so "BOOK.TXT" matches ".txt".
bool ends_with(const std::string &s, const char *suffix) {
    size_t n = strlen(suffix);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

bool is_web_page(const std::string &name) {
    for (const char *ext : {".html", ".htm", ".php", ".cgi", ".asp", ".jsp", ".pl"})
        if (ends_with(name, ext))
            return true;
    return false;
}

// Markup elements whose content is not text, and those that end a line.
const char *const SKIPPED[] = {"head", "binary", "script", "style", "description"};
// Opening and closing tags both count as a line's end; markup_text keeps the pair from doubling
// the gap.
const char *const BLOCKS[] = {"p",  "br", "div", "h1",     "h2",         "h3",
                              "h4", "h5", "h6",  "title",  "subtitle",   "section",
                              "li", "tr", "v",   "stanza", "empty-line", "epigraph"};
// Entities by name.
const struct {
    const char *name, *text;
} ENTITIES[] = {{"amp", "&"},   {"lt", "<"},   {"gt", ">"},
                {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};

// Appends nothing for 0 or a value past the Unicode range, which also covers what strtoul gives
// for a reference with no digits (0) or too many (its maximum). 0x2014 takes the three-byte branch
// and becomes E2 80 94.
void append_utf8(std::string &s, unsigned long c) {
    if (c == 0 || c > 0x10FFFF)
        return;
    if (c < 0x80) {
        s += (char)c;
    } else if (c < 0x800) {
        s += (char)(0xC0 | c >> 6);
        s += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += (char)(0xE0 | c >> 12);
        s += (char)(0x80 | (c >> 6 & 0x3F));
        s += (char)(0x80 | (c & 0x3F));
    } else {
        s += (char)(0xF0 | c >> 18);
        s += (char)(0x80 | (c >> 12 & 0x3F));
        s += (char)(0x80 | (c >> 6 & 0x3F));
        s += (char)(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string clean_text(const std::string &in) {
    std::string out;
    out.reserve(in.size());
    // On input shorter than three bytes compare just reports a difference, so empty text is fine
    // here.
    size_t i = in.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (; i < in.size(); i++) {
        unsigned char c = (unsigned char)in[i];
        if (c == '\r') {
            out += '\n';
            // CR LF counts as one line end, so the LF is stepped over; a lone CR still gives a
            // line end.
            if (i + 1 < in.size() && in[i + 1] == '\n')
                i++;
        } else if (c == '\t') {
            out += "    ";
        } else if (c >= 32 || c == '\n') {
            out += (char)c;
        }
    }
    return out;
}

std::string markup_text(const std::string &in) {
    std::string out;
    size_t i = 0, n = in.size();
    // Counts the line ends at the tail of out, up to 2; 0 means inside a line. Starting at 2 keeps
    // leading blocks from opening the text with blank lines.
    int newlines = 2; // at the start of a line, after a blank line
    // Tops the tail up to one blank line and no more: in "a</p><p>b" the closing tag adds both
    // line ends and the opening one adds none, giving "a", a blank line, "b".
    auto newline = [&] {
        while (newlines < 2) {
            out += '\n';
            newlines++;
        }
    };
    while (i < n) {
        char c = in[i];
        if (c == '<') {
            size_t end = in.find('>', i);
            if (end == std::string::npos)
                break;
            // Reading in[i + 1] is within bounds because a '>' was found after i. Declarations
            // such as "<?xml ...>" get an empty name, match no list and are just dropped.
            size_t a = i + 1 + (in[i + 1] == '/' ? 1 : 0), b = a;
            while (b < end && (isalnum((unsigned char)in[b]) || in[b] == '-'))
                b++;
            std::string name = in.substr(a, b - a);
            for (char &ch : name)
                ch = (char)tolower((unsigned char)ch);
            bool closing = in[i + 1] == '/', self = end > i && in[end - 1] == '/';
            i = end + 1;
            bool skipped = false;
            for (const char *s : SKIPPED)
                skipped = skipped || name == s;
            // A closing or self-closed tag has no content to jump over. Otherwise everything up to
            // the matching close goes, whatever its case; with no close, the rest of the input
            // goes.
            if (skipped && !closing && !self) {
                std::string close = "</" + name;
                size_t at = i;
                while ((at = in.find("</", at)) != std::string::npos &&
                       strncasecmp(in.c_str() + at, close.c_str(), close.size()) != 0)
                    at += 2;
                i = at == std::string::npos ? n : in.find('>', at);
                i = i == std::string::npos ? n : i + 1;
                continue;
            }
            for (const char *s : BLOCKS)
                if (name == s) {
                    if (name == "br" || name == "empty-line") {
                        // A break adds its line end even after a blank line, unlike the other
                        // blocks, so repeated breaks keep their height.
                        out += '\n';
                        newlines = newlines < 2 ? newlines + 1 : 2;
                    } else {
                        newline();
                    }
                }
            continue;
        }
        if (c == '&') {
            size_t semi = in.find(';', i);
            // A semicolon further off than this is taken as ordinary punctuation, and the '&'
            // falls through to be kept as text. "&#8212;" has its semicolon 7 bytes on and is
            // decoded.
            if (semi != std::string::npos && semi - i <= 10) {
                std::string name = in.substr(i + 1, semi - i - 1);
                std::string text;
                if (!name.empty() && name[0] == '#') {
                    bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
                    append_utf8(text,
                                strtoul(name.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10));
                } else {
                    for (const auto &e : ENTITIES)
                        if (name == e.name)
                            text = e.text;
                }
                out += text;
                newlines = 0;
                i = semi + 1;
                continue;
            }
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // Source line ends count as blanks too. One is written only inside a line and not
            // after another space, so "a \n  b" becomes "a b" and indentation after a tag
            // vanishes.
            if (newlines == 0 && !out.empty() && out.back() != ' ')
                out += ' ';
            i++;
            continue;
        }
        // The cast matters where char is signed: without it the bytes of multi-byte UTF-8
        // characters would be negative and be dropped with the control bytes.
        if ((unsigned char)c >= 32) {
            out += c;
            newlines = 0;
        }
        i++;
    }
    return out;
}

std::string declared_encoding(const std::string &data) {
    // The declaration, or the page's head: the first few kilobytes.
    std::string head = data.substr(0, 4096);
    for (char &c : head)
        c = (char)tolower((unsigned char)c);
    // The whole head is searched for the first marker before the second is tried, so an XML
    // declaration wins over a charset. The name comes back in lower case, without quotes.
    for (const char *marker : {"encoding=", "charset="}) {
        size_t at = head.find(marker);
        if (at == std::string::npos)
            continue;
        at += strlen(marker);
        if (at < head.size() && (head[at] == '"' || head[at] == '\''))
            at++;
        size_t end = at;
        while (end < head.size() && (isalnum((unsigned char)head[end]) || head[end] == '-' ||
                                     head[end] == '_' || head[end] == ':'))
            end++;
        if (end > at)
            return head.substr(at, end - at);
    }
    return "";
}

std::string book_text(const std::string &data, const std::string &name) {
    if (ends_with(name, ".txt"))
        return clean_text(data);
    if (!is_web_page(name) && !ends_with(name, ".fb2"))
        return "";
    // Conversion has to precede markup_text, which passes high bytes through unchanged and writes
    // entities as UTF-8. With no declaration the bytes are used as they stand.
    std::string encoding = declared_encoding(data);
    std::string utf8 = data;
    if (!encoding.empty()) {
        char *converted = ConvertToUTF8(data.data(), data.size(), encoding.c_str());
        utf8 = converted;
        free(converted);
    }
    return markup_text(utf8);
}

// Only a reference to text is kept, so the caller's string must outlive the pager and stay
// unchanged. No page is known until open_at, which must come before next or previous.
Pager::Pager(const std::string &text, std::function<size_t(size_t)> lay_out)
    : text_(text), lay_out_(std::move(lay_out)) {}

// Forgets the pages found so far, so indexes held from before no longer apply. An offset at or
// past the end goes back to 0.
void Pager::open_at(size_t offset) { starts_.assign(1, offset < text_.size() ? offset : 0); }

size_t Pager::next(size_t index) {
    // Only the last known page needs laying out; with starts 0 and 900, next(0) returns 1 at once
    // and next(1) lays out from 900.
    if (index + 1 == starts_.size()) {
        size_t end = lay_out_(starts_[index]);
        // An end that doesn't advance, or that reaches the text's end, is not stored: each start
        // stays inside the text and beyond the one before.
        if (end <= starts_[index] || end >= text_.size())
            return index;
        starts_.push_back(end);
    }
    return index + 1;
}

size_t Pager::previous(size_t index) {
    if (index > 0)
        return index - 1;
    size_t first = starts_[0];
    if (first == 0)
        return 0;
    // Lay out from a line's start at most BACK bytes earlier (a page holds
    // less), or from a character's start when no line starts there.
    size_t from = first > BACK ? first - BACK : 0;
    // With first at 50000, from is 33616; a line end at 33700 moves it to 33701. The line must
    // start before first, or there would be no earlier page to add. Bytes of the form 10xxxxxx
    // continue a UTF-8 character and are stepped over.
    if (from > 0) {
        size_t nl = text_.find('\n', from);
        if (nl != std::string::npos && nl + 1 < first)
            from = nl + 1;
        else
            while (from < first && ((unsigned char)text_[from] & 0xC0) == 0x80)
                from++;
    }
    std::vector<size_t> before(1, from);
    for (;;) {
        size_t end = lay_out_(before.back());
        // The page that reaches first is the last one added, and first stays the start after it,
        // so the resumed page keeps its place.
        if (end <= before.back() || end >= first)
            break;
        before.push_back(end);
    }
    // If three pages are added, the old page 0 becomes 3 and the result is 2; other indexes the
    // caller holds shift by three as well.
    starts_.insert(starts_.begin(), before.begin(), before.end());
    return before.size() - 1;
}

} // namespace reading
