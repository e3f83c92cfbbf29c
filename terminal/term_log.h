// term_log.h: the terminal's log file, written in large pieces, knowing
// which of its bytes really reached the file and where they stand in it.
#ifndef VANTREL_TERM_LOG_H
#define VANTREL_TERM_LOG_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// Bytes are appended to one stream whose positions never change (the
// logical positions the line store keeps); they reach the file when a piece
// fills, at flush() and before a read back. A write that fails keeps its
// bytes for the next try; past MAX_PENDING they are given up as lost, and
// the file goes on without them. The descriptor is opened with O_APPEND, so
// that each write's place in the file is known from the offset after it.
class LogWriter {
public:
    // Bytes gathered before one write, and kept at most while writes fail.
    static const size_t PIECE = 256 << 10;
    static const size_t MAX_PENDING = 1 << 20;

    LogWriter() = default;
    ~LogWriter();
    LogWriter(const LogWriter &) = delete;
    LogWriter &operator=(const LogWriter &) = delete;

    // Takes the descriptor (closed by close() or the destructor).
    void attach(int fd);
    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Appends n bytes; the logical position of the first is position() before.
    void append(const char *data, size_t n);
    uint64_t position() const { return logical_; }
    // Writes what waits, as far as the file takes it.
    void flush();
    // Flushes and closes the file.
    void close();

    // Where the bytes [at, at + n) of the stream stand in the file, all in one
    // piece, or -1 when they are not all there (not written, lost, or the
    // file cannot say where it stands).
    int64_t file_offset(uint64_t at, uint64_t n);
    // Bytes given up after failed writes.
    uint64_t lost_bytes() const { return lost_; }
    // The error of a write failure not yet taken (0 when none): each spell of
    // failures, up to the next write that succeeds, is reported once.
    int take_failure();

private:
    struct Segment {
        uint64_t logical, file, length;
    };
    void failed(int err);

    int fd_ = -1;
    std::string pending_;  // bytes from written_ on
    uint64_t logical_ = 0; // bytes appended
    uint64_t written_ = 0; // bytes written or given up
    uint64_t lost_ = 0;
    size_t retry_at_ = 0; // while failing: pending size of the next try
    bool failing_ = false;
    bool lost_unmarked_ = false; // bytes were given up: the file is told so next
    int unreported_ = 0;
    std::vector<Segment> segments_; // where written bytes stand, in order
};

#endif
