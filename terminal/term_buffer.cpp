// term_buffer.cpp: the output buffer: bytes from the shell become the
// unfinished line and the list of completed lines, each copied to the log.
#include "term.h"
#include "term_screen_mode.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace {

// Bytes that do more than append themselves to the unfinished line.
const unsigned char BS = 8, TAB = 9, LF = 10, CR = 13;

struct SpecialBytes {
    bool table[256];
    SpecialBytes() : table() { table[BS] = table[TAB] = table[LF] = table[CR] = true; }
};
const SpecialBytes special;

} // namespace

int Term::tab_width() {
    // The tab arithmetic divides by the width, so a width below 1 counts as
    // 1; a width beyond any screen would only fill memory with spaces.
    const int MAX_TAB = 1024;
    int tab = intSetting("Tab");
    return tab < 1 ? 1 : tab > MAX_TAB ? MAX_TAB : tab;
}

void Term::log_line(const char *text, size_t n) {
    // The whole line goes to the log, bytes after a 0 byte included. Without
    // a log there is no copy (the copy is not a message).
    if (!logfile.is_open())
        return;
    logfile.append(text, n);
    logfile.append("\n", 1);
}

uint64_t Term::log_position() const {
    return logfile.is_open() ? logfile.position() : LineStore::NO_LOG;
}

void Term::output_line_end() {
    // Into the log first: the store may send older lines there at once.
    uint64_t at = log_position();
    log_line(line.data(), line.size());
    lines.push_back(line.data(), line.size(), at);
    line.clear();
    line_rewrites++;
    lines_moved();
}

void Term::report_log_failure() {
    int err = logfile.take_failure();
    if (!err)
        return;
    // Once per spell of failures, on the screen (as a line of the buffer that
    // the log does not get), on the standard error stream and in the log,
    // where it lands once the file takes bytes again.
    std::string note = "--- the log \"" + setting("LogFile") + "\" cannot be written (" +
                       strerror(err) + "): lines it does not get are marked lost ---";
    fprintf(stderr, "%s\n", note.c_str());
    log("---ERROR: %s\n", note.c_str());
    lines.push_back(note.data(), note.size(), LineStore::NO_LOG);
    lines_moved();
}

void Term::keep_line(const char *text, size_t n) {
    uint64_t at = log_position();
    log_line(text, n);
    lines.push_back(text, n, at);
    lines_moved();
}

void Term::lines_moved() {
    // Lines dropped from the front move every index down; the page keeps
    // showing the same lines where they are still there.
    uint64_t removed = lines.removed();
    if (removed == seen_removed)
        return;
    long d = static_cast<long>(removed - seen_removed);
    seen_removed = removed;
    first = first > d ? first - d : 0;
    last = last > d ? last - d : 0;
    forget_wrapping();
}

// Output that never ends its line (a binary file, cat of a device) would
// hold ever more memory outside the bound: the line is ended at the bound,
// in the buffer and the log, and goes on in the next one.
bool Term::line_full() const { return line_cap && line.size() >= line_cap; }

void Term::output(unsigned char c) {
    switch (c) {
    case TAB: {
        int tab = tab_width();
        if (line_full())
            output_line_end();
        size_t n = static_cast<size_t>(tab) - line.size() % static_cast<size_t>(tab);
        line.append(n, ' ');
        break;
    }
    case LF: output_line_end(); return;
    case CR:
        // What came since the last line feed is replaced by what follows.
        line.clear();
        line_rewrites++;
        break;
    case BS:
        if (!line.empty()) {
            line.pop_back();
            line_rewrites++;
        }
        break;
    default:
        if (line_full())
            output_line_end();
        line.push_back(static_cast<char>(c));
        break;
    }
}

// The first byte in [p, end) that does more than append itself. Eight bytes
// are looked at a time: special bytes are all below 14, and a word holds a
// byte below 14 exactly when the borrow test below leaves a high bit.
static const unsigned char *find_special(const unsigned char *p, const unsigned char *end) {
    const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    for (;;) {
        for (; end - p >= 8; p += 8) {
            uint64_t x;
            memcpy(&x, p, 8);
            if ((x - ones * 14) & ~x & highs)
                break;
        }
        const unsigned char *stop = end - p >= 8 ? p + 8 : end;
        for (; p < stop; p++)
            if (special.table[*p])
                return p;
        if (p == end)
            return end;
    }
}

void Term::output(const char *bytes, size_t n) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes);
    const unsigned char *end = p + n;
    // Lines that lie whole in the input are stored straight from it, and
    // their log copy is the line and its line feed, exactly the input bytes.
    while (p < end) {
        const unsigned char *run = p;
        p = find_special(p, end);
        bool whole_line = p < end && *p == LF && line.empty();
        if (p > run && !whole_line) {
            if (line_full())
                output_line_end();
            line.append(reinterpret_cast<const char *>(run), static_cast<size_t>(p - run));
        }
        if (p == end)
            break;
        if (whole_line) {
            uint64_t at = log_position();
            if (logfile.is_open())
                logfile.append(reinterpret_cast<const char *>(run),
                               static_cast<size_t>(p - run) + 1);
            lines.push_back(reinterpret_cast<const char *>(run), static_cast<size_t>(p - run), at);
            p++;
            continue;
        }
        output(*p++);
    }
    lines_moved();
    report_log_failure();
}

const char *Term::prompt() {
    if (screen) {
        const std::string &row = screen->prompt_line();
        return row.empty() ? "Next command" : row.c_str();
    }
    return line.empty() ? "Next command" : line.c_str();
}
