// term_lines.h: the terminal's store of completed output lines, packed into
// large blocks so that a million short lines cost little more than their
// text, and held within a memory bound: older blocks are read back from the
// log when it is a file, or dropped with a line that counts them.
#ifndef VANTREL_TERM_LINES_H
#define VANTREL_TERM_LINES_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <deque>
#include <string>
#include <vector>

class LogWriter;

// An append-only list of byte strings indexed from 0. Each line is kept with
// a terminating 0 byte right after its text, so that c_str() can be handed to
// the drawing functions as it is. c_str() holds until the next push_back(),
// or the next c_str() or length() of another line.
class LineStore {
public:
    // A line's position in the log, for lines the log did not get.
    static const uint64_t NO_LOG = ~0ull;

    LineStore() = default;
    ~LineStore();
    LineStore(const LineStore &) = delete;
    LineStore &operator=(const LineStore &) = delete;

    size_t size() const { return base_ + (dropped_ ? 1 : 0) + refs_.size(); }
    bool empty() const { return size() == 0; }
    // Appends a line; log_at is where its copy starts in the log (each line
    // followed by a line feed), or NO_LOG.
    void push_back(const char *text, size_t length, uint64_t log_at = NO_LOG);
    // The text of line i (0-terminated) and its length in bytes; the length
    // counts every stored byte, 0 bytes inside the line included.
    const char *c_str(size_t i) const;
    size_t length(size_t i) const;
    void clear();

    // Bytes of text and index the store may hold in memory (0: no bound).
    // Past it the oldest block leaves memory: with a backing log its lines
    // are read from there when asked for, else they are dropped and line 0
    // says how many.
    void set_limit(size_t bytes);
    // The log that holds a copy of every line at the positions push_back is
    // given (positions of its stream); it must be a regular file that can be
    // read. A block read back is checked against a checksum kept when it
    // left memory; lines that never reached the file, or whose bytes there
    // changed, read as a note saying so, never as other lines.
    void set_backing(LogWriter *log);
    // Lines dropped from the front so far (without a backing log); a line's
    // index falls by the growth of this figure.
    uint64_t removed() const { return removed_; }
    uint64_t dropped() const { return dropped_; }

    // Bytes of the blocks reserved for text (the index itself not included).
    size_t reserved_text_bytes() const { return text_bytes_; }
    // What the bound counts: text blocks and the index of lines in memory.
    size_t memory_bytes() const;

private:
    // A block of text; the last one is the one being filled.
    struct Block {
        char *data;
        size_t used;
        size_t capacity;
        uint64_t log_at; // where its first line stands in the log, or NO_LOG
    };
    // Where a line starts. Lines of one block follow each other without gaps,
    // so a line ends where the next one starts, or at the block's end.
    struct Ref {
        uint32_t block; // block number (first_block_ is the oldest in memory)
        uint32_t offset;
    };
    // A block that left memory for the log: lines from first_line on, bytes
    // of the log's stream from log_at on (each line with its line feed), at
    // file_at in the file, with the checksum of those bytes and of where its
    // lines start. file_at is -1 while the file does not hold them whole
    // (a write failed): asked again at each read back.
    // A block the log never had (the terminal's own notes) keeps its text
    // here instead.
    struct Spilled {
        uint64_t first_line;
        uint64_t log_at;
        mutable int64_t file_at;
        uint64_t bytes;
        uint64_t checksum;
        std::string kept;
    };
    void start_block(size_t need, uint64_t log_at);
    void evict_front();
    const char *read_back(size_t i, size_t *length) const;

    std::deque<Block> blocks_;
    char *spare_ = nullptr; // the last block that left memory, for the next one
    size_t spare_capacity_ = 0;
    std::deque<Ref> refs_;
    uint32_t first_block_ = 0;
    size_t text_bytes_ = 0;
    size_t limit_ = 0;
    size_t block_bytes_ = 1 << 20;
    LogWriter *backing_ = nullptr;
    std::vector<Spilled> spilled_;
    uint64_t base_ = 0;    // lines spilled to the log (they come first)
    uint64_t dropped_ = 0; // lines dropped (line 0 then counts them)
    uint64_t removed_ = 0;

    // The spilled block read back last, its line feeds turned into 0 bytes.
    mutable size_t cache_block_ = SIZE_MAX;
    mutable std::vector<char> cache_text_;
    mutable std::vector<uint32_t> cache_starts_;
    mutable bool cache_lost_ = false;
    std::string note_; // line 0 while lines are dropped
};

#endif
