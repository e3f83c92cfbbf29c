// term_lines.cpp: the packed store of completed output lines.
#include "term_lines.h"

#include <stdlib.h>
#include <string.h>

#include <new>

namespace {

// Size of a shared text block. A line longer than this gets a block of its
// own, so offsets inside a block always fit 32 bits.
const size_t BLOCK_BYTES = 1 << 20;

} // namespace

LineStore::~LineStore() {
    clear();
}

void LineStore::clear() {
    for (Block &b : blocks_)
        free(b.data);
    blocks_.clear();
    refs_.clear();
}

void LineStore::start_block(size_t need) {
    // The block being left gives back its unused tail; lines in it keep their
    // offsets, which is all that refers to them.
    if (!blocks_.empty()) {
        Block &old = blocks_.back();
        if (old.used < old.capacity) {
            if (char *shrunk = static_cast<char *>(realloc(old.data, old.used ? old.used : 1))) {
                old.data = shrunk;
                old.capacity = old.used;
            }
        }
    }
    size_t capacity = need > BLOCK_BYTES ? need : BLOCK_BYTES;
    char *data = static_cast<char *>(malloc(capacity));
    if (!data)
        throw std::bad_alloc();
    blocks_.push_back(Block{data, 0, capacity});
}

void LineStore::push_back(const char *text, size_t length) {
    size_t need = length + 1;
    if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < need)
        start_block(need);
    Block &b = blocks_.back();
    if (length)
        memcpy(b.data + b.used, text, length);
    b.data[b.used + length] = 0;
    refs_.push_back(Ref{static_cast<uint32_t>(blocks_.size() - 1), static_cast<uint32_t>(b.used)});
    b.used += need;
}

const char *LineStore::c_str(size_t i) const {
    const Ref &r = refs_[i];
    return blocks_[r.block].data + r.offset;
}

size_t LineStore::length(size_t i) const {
    const Ref &r = refs_[i];
    size_t end = blocks_[r.block].used;
    if (i + 1 < refs_.size() && refs_[i + 1].block == r.block)
        end = refs_[i + 1].offset;
    return end - r.offset - 1;
}

size_t LineStore::reserved_text_bytes() const {
    size_t total = 0;
    for (const Block &b : blocks_)
        total += b.capacity;
    return total;
}
