// term_lines.cpp: the packed store of completed output lines, its memory
// bound, and the lines read back from the log.
#include "term_lines.h"

#include "term_log.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <new>

namespace {

// Size of a shared text block when there is no bound. A line longer than a
// block gets a block of its own, so offsets inside a block always fit 32 bits.
const size_t BLOCK_BYTES = 1 << 20;
// With a bound, blocks are a sixteenth of it (within these sizes), so that
// what leaves memory at a time is a small part of what stays.
const size_t MIN_BLOCK_BYTES = 4096;

const char *const UNREADABLE = "--- this line could not be read back from the log ---";
const char *const LOST = "--- this line was lost: the log could not be written ---";

// The checksum of a block as the log holds it, its line feeds read as 0
// bytes, and of where its lines start: eight bytes at a time, so that it
// costs little beside the copy it checks.
uint64_t block_checksum(const char *p, size_t n) {
    const uint64_t K1 = 0xff51afd7ed558ccdull, K2 = 0xc4ceb9fe1a85ec53ull;
    // Four lanes of 8 bytes, each its own chain of multiplications.
    uint64_t h[4] = {0x9e3779b97f4a7c15ull ^ n, K1, K2, 0x2545f4914f6cdd1dull};
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; k++) {
            uint64_t w;
            memcpy(&w, p + i + 8 * k, 8);
            h[k] = (h[k] ^ w) * K1;
            h[k] ^= h[k] >> 32;
        }
    uint64_t sum = h[0];
    for (int k = 1; k < 4; k++)
        sum = (sum ^ h[k]) * K2;
    for (; i < n; i += 8) {
        uint64_t w = 0;
        memcpy(&w, p + i, std::min<size_t>(8, n - i));
        sum = (sum ^ w) * K1;
        sum ^= sum >> 32;
    }
    sum *= K2;
    return sum ^ (sum >> 29);
}

uint64_t add_start(uint64_t h, uint64_t start) {
    h = (h ^ start) * 0x9e3779b97f4a7c15ull;
    return h ^ (h >> 31);
}

} // namespace

LineStore::~LineStore() { clear(); }

void LineStore::clear() {
    for (Block &b : blocks_)
        free(b.data);
    blocks_.clear();
    free(spare_);
    spare_ = nullptr;
    spare_capacity_ = 0;
    refs_.clear();
    first_block_ = 0;
    text_bytes_ = 0;
    spilled_.clear();
    base_ = dropped_ = removed_ = 0;
    cache_block_ = SIZE_MAX;
    cache_text_.clear();
    cache_starts_.clear();
    note_.clear();
}

void LineStore::set_limit(size_t bytes) {
    limit_ = bytes;
    block_bytes_ = bytes ? std::min(BLOCK_BYTES, std::max(MIN_BLOCK_BYTES, bytes / 16))
                         : BLOCK_BYTES;
}

void LineStore::set_backing(LogWriter *log) { backing_ = log; }

size_t LineStore::memory_bytes() const { return text_bytes_ + refs_.size() * sizeof(Ref); }

void LineStore::start_block(size_t need, uint64_t log_at) {
    // The block being left gives back its unused tail (under a bound, only a
    // tail worth it: a block of the full size is taken again once it has
    // left memory); lines in it keep their offsets, which is all that refers
    // to them.
    if (!blocks_.empty()) {
        Block &old = blocks_.back();
        size_t keep = limit_ ? old.capacity / 64 : 0;
        if (old.capacity - old.used > keep) {
            if (char *shrunk = static_cast<char *>(realloc(old.data, old.used ? old.used : 1))) {
                text_bytes_ -= old.capacity - old.used;
                old.data = shrunk;
                old.capacity = old.used;
            }
        }
    }
    size_t capacity = need > block_bytes_ ? need : block_bytes_;
    char *data = nullptr;
    // The block that left memory last is taken again when it is large
    // enough: a flood then touches no new pages.
    if (spare_ && spare_capacity_ >= capacity) {
        data = spare_;
        capacity = spare_capacity_;
        spare_ = nullptr;
        text_bytes_ -= spare_capacity_;
    } else {
        data = static_cast<char *>(malloc(capacity));
    }
    if (!data)
        throw std::bad_alloc();
    blocks_.push_back(Block{data, 0, capacity, log_at});
    text_bytes_ += capacity;
}

void LineStore::push_back(const char *text, size_t length, uint64_t log_at) {
    size_t need = length + 1;
    bool fits = !blocks_.empty() && blocks_.back().capacity - blocks_.back().used >= need;
    // With a backing log the lines of a block must lie end to end in it.
    if (fits && backing_) {
        const Block &b = blocks_.back();
        fits = b.log_at != NO_LOG && log_at == b.log_at + b.used;
    }
    if (!fits)
        start_block(need, log_at);
    Block &b = blocks_.back();
    if (length)
        memcpy(b.data + b.used, text, length);
    b.data[b.used + length] = 0;
    refs_.push_back(Ref{static_cast<uint32_t>(first_block_ + blocks_.size() - 1),
                        static_cast<uint32_t>(b.used)});
    b.used += need;
    while (limit_ && memory_bytes() > limit_ && blocks_.size() > 1)
        evict_front();
}

void LineStore::evict_front() {
    Block &b = blocks_.front();
    size_t lines = 0;
    while (lines < refs_.size() && refs_[lines].block == first_block_)
        lines++;
    if (backing_ && b.log_at != NO_LOG) {
        int64_t at = backing_->file_offset(b.log_at, b.used);
        uint64_t sum = block_checksum(b.data, b.used);
        for (size_t k = 0; k < lines; k++)
            sum = add_start(sum, refs_[k].offset);
        spilled_.push_back(Spilled{base_, b.log_at, at, b.used, sum, std::string()});
        base_ += lines;
    } else if (backing_) {
        spilled_.push_back(Spilled{base_, NO_LOG, -1, b.used, 0, std::string(b.data, b.used)});
        base_ += lines;
    } else {
        // The first drop puts the counting line in front, in place of one.
        removed_ += dropped_ ? lines : lines - 1;
        dropped_ += lines;
        // Made here, not when asked for, so that its text stays where it is
        // while its length is asked for too.
        note_ = "--- " + std::to_string(dropped_) +
                " earlier lines dropped: the log is not a file ---";
    }
    refs_.erase(refs_.begin(), refs_.begin() + static_cast<long>(lines));
    // Kept as the spare (still counted) when it is an ordinary block; the
    // spare before it goes.
    if (spare_) {
        free(spare_);
        text_bytes_ -= spare_capacity_;
        spare_ = nullptr;
    }
    if (b.capacity == block_bytes_) {
        spare_ = b.data;
        spare_capacity_ = b.capacity;
    } else {
        text_bytes_ -= b.capacity;
        free(b.data);
    }
    blocks_.pop_front();
    first_block_++;
}

const char *LineStore::read_back(size_t i, size_t *length) const {
    // The spilled block that holds line i: the last one starting at or before it.
    auto it = std::upper_bound(spilled_.begin(), spilled_.end(), static_cast<uint64_t>(i),
                               [](uint64_t line, const Spilled &s) { return line < s.first_line; });
    size_t k = static_cast<size_t>(it - spilled_.begin()) - 1;
    if (cache_block_ != k) {
        const Spilled &s = spilled_[k];
        uint64_t lines = (k + 1 < spilled_.size() ? spilled_[k + 1].first_line : base_) -
                         s.first_line;
        cache_block_ = k;
        cache_text_.clear();
        cache_starts_.clear();
        if (s.log_at == NO_LOG) {
            cache_text_.assign(s.kept.begin(), s.kept.end());
            cache_starts_.push_back(0);
            for (size_t p = 0; p < cache_text_.size(); p++)
                if (cache_text_[p] == 0)
                    cache_starts_.push_back(static_cast<uint32_t>(p + 1));
        } else if (s.file_at < 0) {
            s.file_at = backing_->file_offset(s.log_at, s.bytes);
        }
        cache_lost_ = s.log_at != NO_LOG && s.file_at < 0;
        if (s.log_at != NO_LOG && !cache_lost_) {
            cache_text_.assign(static_cast<size_t>(s.bytes), 0);
            size_t got = 0;
            while (got < cache_text_.size()) {
                ssize_t n = pread(backing_->fd(), cache_text_.data() + got,
                                  cache_text_.size() - got,
                                  static_cast<off_t>(s.file_at) + static_cast<off_t>(got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                got += static_cast<size_t>(n);
            }
            // The bytes must be the block's lines, each ended by its line
            // feed, with the checksum they left memory with; anything else
            // (the log changed under the terminal) reads as a note.
            bool whole = got == cache_text_.size() && got > 0 && cache_text_.back() == '\n';
            if (whole) {
                cache_starts_.push_back(0);
                for (size_t p = 0; p < got; p++)
                    if (cache_text_[p] == '\n') {
                        cache_text_[p] = 0;
                        cache_starts_.push_back(static_cast<uint32_t>(p + 1));
                    }
                whole = cache_starts_.size() == lines + 1;
            }
            if (whole) {
                uint64_t sum = block_checksum(cache_text_.data(), got);
                for (size_t j = 0; j < lines; j++)
                    sum = add_start(sum, cache_starts_[j]);
                whole = sum == s.checksum;
            }
            if (!whole) {
                cache_text_.clear();
                cache_starts_.clear();
            }
        }
    }
    size_t j = i - static_cast<size_t>(spilled_[k].first_line);
    if (cache_starts_.empty()) {
        const char *note = cache_lost_ ? LOST : UNREADABLE;
        *length = strlen(note);
        return note;
    }
    *length = cache_starts_[j + 1] - cache_starts_[j] - 1;
    return cache_text_.data() + cache_starts_[j];
}

const char *LineStore::c_str(size_t i) const {
    size_t n;
    if (i < base_)
        return read_back(i, &n);
    i -= static_cast<size_t>(base_);
    if (dropped_) {
        if (i == 0)
            return note_.c_str();
        i--;
    }
    const Ref &r = refs_[i];
    return blocks_[r.block - first_block_].data + r.offset;
}

size_t LineStore::length(size_t i) const {
    if (i < base_) {
        size_t n;
        read_back(i, &n);
        return n;
    }
    i -= static_cast<size_t>(base_);
    if (dropped_) {
        if (i == 0)
            return note_.size();
        i--;
    }
    const Ref &r = refs_[i];
    const Block &b = blocks_[r.block - first_block_];
    size_t end = b.used;
    if (i + 1 < refs_.size() && refs_[i + 1].block == r.block)
        end = refs_[i + 1].offset;
    return end - r.offset - 1;
}
