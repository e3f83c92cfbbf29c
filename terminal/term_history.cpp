// term_history.cpp: the recent commands and their file: read with every line
// bounded, merged with what other terminals wrote, written whole to a
// temporary file beside it and then renamed over it, so that a failed write
// or a power cut leaves the old list whole. A link of the user's own is
// followed to the file it leads to.
#include "term_history.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "term_file.h"

namespace {

// What load() reads at most: far more than MAX_KEPT commands take, so that
// a file that is not a history (a log, a disk image) costs little.
const size_t READ_LIMIT = 1 << 20;

bool blank(const std::string &s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

} // namespace

std::string History::cut(const std::string &text, size_t n) {
    if (text.size() <= n)
        return text;
    // Back to the first byte of the character that would be split.
    size_t end = n;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        end--;
    return text.substr(0, end);
}

void History::configure(const std::string &path, int kept, size_t longest) {
    configured_ = true;
    path_ = path;
    kept_ = kept < 0 ? 0 : kept > MAX_KEPT ? MAX_KEPT : kept;
    longest_ = longest;
    loaded_ = false;
    entries_.clear();
    error_.clear();
}

bool History::keep(std::vector<std::string> &entries, const std::string &line) const {
    std::string command = cut(line, longest_);
    if (command.empty() || blank(command))
        return true;
    if (std::find(entries.begin(), entries.end(), command) == entries.end())
        entries.push_back(command);
    return static_cast<int>(entries.size()) < kept_;
}

bool History::target(std::string &file) { return own_link_target(path_, file, error_); }

bool History::read_file(const std::string &file, std::vector<std::string> &entries) {
    // Only a plain file is read, and opening never waits (a named pipe
    // without a writer would hold the terminal at its start).
    int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    entries.clear();
    std::string line;
    bool cut_short = false; // the current line is past its bound: skip its rest
    char buffer[4096];
    size_t total = 0;
    bool more = true;
    bool whole = false; // read to the end of the file
    while (more) {
        size_t want = std::min(sizeof buffer, READ_LIMIT - total);
        if (want == 0) {
            whole = total >= static_cast<size_t>(st.st_size);
            break;
        }
        ssize_t n = read(fd, buffer, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            whole = n == 0;
            break;
        }
        total += static_cast<size_t>(n);
        for (ssize_t i = 0; i < n && more; i++) {
            char c = buffer[i];
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                more = keep(entries, line);
                line.clear();
                cut_short = false;
            } else if (!cut_short) {
                line.push_back(c);
                // One byte past the bound tells cut() where a character ends.
                if (line.size() > longest_ + 4)
                    cut_short = true;
            }
        }
    }
    // A last line without its line feed is a command only when the file
    // ends there, not when the read bound cut it.
    if (more && whole && !line.empty())
        keep(entries, line);
    close(fd);
    return true;
}

void History::load() {
    if (loaded_)
        return;
    loaded_ = true;
    entries_.clear();
    std::string file;
    if (kept_ == 0 || path_.empty() || !target(file))
        return;
    read_file(file, entries_);
}

bool History::add(const std::string &text) {
    load();
    std::string command = cut(text, longest_);
    if (kept_ == 0 || command.empty() || blank(command))
        return true;
    error_.clear();
    if (path_.empty()) {
        put_first(entries_, command);
        return true; // an empty "HistoryFile": the history lives in memory only
    }
    std::string file;
    if (!target(file)) {
        put_first(entries_, command);
        return false;
    }
    // Another terminal in the same folder may have written commands since
    // this one read the file: the list on disk is the one to add to.
    std::vector<std::string> on_disk;
    if (read_file(file, on_disk))
        entries_ = on_disk;
    put_first(entries_, command);
    return save(file);
}

void History::put_first(std::vector<std::string> &entries, const std::string &command) const {
    auto old = std::find(entries.begin(), entries.end(), command);
    if (old != entries.end())
        entries.erase(old);
    entries.insert(entries.begin(), command);
    if (static_cast<int>(entries.size()) > kept_)
        entries.resize(static_cast<size_t>(kept_));
}

bool History::save(const std::string &file) {
    std::string data;
    for (const std::string &e : entries_)
        data += e + "\n";
    // Commands may hold what only their owner should read: a new file is
    // the owner's alone.
    return replace_file(file, data, 0600, error_);
}
