// term_log.cpp: the log file's writer: large writes, failures kept or given
// up, and the map from the stream's positions to the file's.
#include "term_log.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>

LogWriter::~LogWriter() { close(); }

void LogWriter::attach(int fd) {
    close();
    fd_ = fd;
    pending_.clear();
    pending_.reserve(PIECE);
    logical_ = written_ = lost_ = 0;
    retry_at_ = 0;
    failing_ = false;
    unreported_ = 0;
    segments_.clear();
}

void LogWriter::append(const char *data, size_t n) {
    if (fd_ < 0 || n == 0)
        return;
    pending_.append(data, n);
    logical_ += n;
    if (pending_.size() >= PIECE && pending_.size() >= retry_at_)
        flush();
}

void LogWriter::failed(int err) {
    if (!failing_)
        unreported_ = err ? err : EIO;
    failing_ = true;
    if (pending_.size() >= MAX_PENDING) {
        // The file takes nothing for now: what waits is given up, and the
        // stream goes on from here.
        lost_ += pending_.size();
        written_ += pending_.size();
        pending_.clear();
        lost_unmarked_ = true;
    }
    retry_at_ = pending_.size() + PIECE;
}

void LogWriter::flush() {
    if (fd_ >= 0 && lost_unmarked_ && !pending_.empty()) {
        // Only in the file: the stream's positions do not count it.
        static const char mark[] = "--- output lost here: the log could not be written ---\n";
        ssize_t n = write(fd_, mark, sizeof mark - 1);
        if (n != static_cast<ssize_t>(sizeof mark - 1)) {
            failed(n < 0 ? errno : ENOSPC);
            return;
        }
        lost_unmarked_ = false;
    }
    size_t done = 0;
    while (fd_ >= 0 && done < pending_.size()) {
        ssize_t n = write(fd_, pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            int err = n == 0 ? ENOSPC : errno;
            written_ += done;
            pending_.erase(0, done);
            failed(err);
            return;
        }
        // Appended: the bytes end where the file's offset now stands.
        off_t end = lseek(fd_, 0, SEEK_CUR);
        uint64_t at = written_ + done;
        if (end >= n) {
            uint64_t file = static_cast<uint64_t>(end) - static_cast<uint64_t>(n);
            Segment *last = segments_.empty() ? nullptr : &segments_.back();
            if (last && last->logical + last->length == at && last->file + last->length == file)
                last->length += static_cast<uint64_t>(n);
            else
                segments_.push_back(Segment{at, file, static_cast<uint64_t>(n)});
        }
        done += static_cast<size_t>(n);
        failing_ = false;
        retry_at_ = 0;
    }
    written_ += done;
    pending_.erase(0, done);
}

void LogWriter::close() {
    if (fd_ < 0)
        return;
    flush();
    ::close(fd_);
    fd_ = -1;
}

int64_t LogWriter::file_offset(uint64_t at, uint64_t n) {
    if (at + n > written_)
        flush();
    if (at + n > written_)
        return -1;
    // The last segment starting at or before at.
    auto it = std::upper_bound(segments_.begin(), segments_.end(), at,
                               [](uint64_t a, const Segment &s) { return a < s.logical; });
    if (it == segments_.begin())
        return -1;
    const Segment &s = *(it - 1);
    if (at + n > s.logical + s.length)
        return -1;
    return static_cast<int64_t>(s.file + (at - s.logical));
}

int LogWriter::take_failure() {
    int err = unreported_;
    unreported_ = 0;
    return err;
}
