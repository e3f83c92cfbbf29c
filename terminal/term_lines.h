// term_lines.h: the terminal's store of completed output lines, packed into
// large blocks so that a million short lines cost little more than their text.
#ifndef VANTREL_TERM_LINES_H
#define VANTREL_TERM_LINES_H

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <vector>

// An append-only list of byte strings indexed from 0. Each line is kept with
// a terminating 0 byte right after its text, so that c_str() can be handed to
// the drawing functions as it is. A block that is left behind gives back
// its unused tail and may move, so c_str() holds until the next push_back.
class LineStore {
public:
    LineStore() = default;
    ~LineStore();
    LineStore(const LineStore &) = delete;
    LineStore &operator=(const LineStore &) = delete;

    size_t size() const { return refs_.size(); }
    bool empty() const { return refs_.empty(); }
    void push_back(const char *text, size_t length);
    // The text of line i (0-terminated) and its length in bytes; the length
    // counts every stored byte, 0 bytes inside the line included.
    const char *c_str(size_t i) const;
    size_t length(size_t i) const;
    void clear();

    // Bytes of the blocks reserved for text (the index itself not included).
    size_t reserved_text_bytes() const;

private:
    // A block of text; the last one is the one being filled.
    struct Block {
        char *data;
        size_t used;
        size_t capacity;
    };
    // Where a line starts. Lines of one block follow each other without gaps,
    // so a line ends where the next one starts, or at the block's end.
    struct Ref {
        uint32_t block;
        uint32_t offset;
    };
    void start_block(size_t need);

    std::vector<Block> blocks_;
    std::deque<Ref> refs_;
};

#endif
