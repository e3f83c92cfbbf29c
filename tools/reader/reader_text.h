// reader_text.h: what the sample reader program makes of a book's bytes
// (its text in UTF-8, ready to lay out) and the pages it turns through,
// apart from the screen so that tests can drive them.
#ifndef READER_TEXT_H
#define READER_TEXT_H

#include <stddef.h>

#include <functional>
#include <string>
#include <vector>

namespace reading {

// The text to page of a book file's bytes, by the name's extension (".txt",
// a web page, ".fb2"): made UTF-8 with the encoding the book declares (an
// FB2's or XHTML page's XML declaration, an HTML page's charset), markup
// reduced to paragraphs, line ends made LF. "" for other names.
std::string book_text(const std::string &data, const std::string &name);

// The encoding a markup book declares ("windows-1251"), "" when none.
std::string declared_encoding(const std::string &data);

// Plain text as the layout wants it: no byte-order mark, LF line ends, no
// NUL or other control bytes but LF.
std::string clean_text(const std::string &in);
// The text of an HTML or FictionBook file: tags dropped, blocks on lines of
// their own with a blank line between paragraphs, entities decoded, runs of
// blanks made one.
std::string markup_text(const std::string &in);

// The pages of a text: each page's start, found by laying out from the
// start before it. Opened at a remembered place, the pages start there and
// nothing before it is laid out until the reader turns back past it; then
// a stretch before is laid out (from a line's start), so that a resumed
// book never lays out all that precedes it.
class Pager {
public:
    // lay_out(start) gives where the page from start ends (the next page's
    // start, beyond start).
    Pager(const std::string &text, std::function<size_t(size_t)> lay_out);
    // Starts the pages at offset (0 or a page start remembered earlier).
    void open_at(size_t offset);
    size_t pages_known() const { return starts_.size(); }
    size_t start(size_t index) const { return starts_[index]; }
    // The page after index (index itself at the text's end).
    size_t next(size_t index);
    // The page before index (0 stays 0 at the text's start); pages found
    // before the first known one shift the indexes: the result counts that.
    size_t previous(size_t index);
    // Whether the known pages begin at the text's start, so that a page's
    // index is its number.
    bool from_start() const { return starts_.empty() || starts_[0] == 0; }
    // How much text is laid out to find the pages before a resumed place.
    static const size_t BACK = 16384;

private:
    const std::string &text_;
    std::function<size_t(size_t)> lay_out_;
    std::vector<size_t> starts_;
};

} // namespace reading

#endif
