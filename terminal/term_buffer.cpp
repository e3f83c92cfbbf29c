// term_buffer.cpp: the output buffer: bytes from the shell become the
// unfinished line and the list of completed lines, each copied to the log.
#include "term.h"

#include <string.h>

namespace {

// Bytes that do more than append themselves to the unfinished line.
const unsigned char BS = 8, TAB = 9, LF = 10, CR = 13;

struct SpecialBytes {
    bool table[256];
    SpecialBytes() : table() {
        table[BS] = table[TAB] = table[LF] = table[CR] = true;
    }
};
const SpecialBytes special;

} // namespace

int Term::tab_width() {
    // The tab arithmetic divides by the width, so a width below 1 counts as 1.
    int tab = intSetting("Tab");
    return tab < 1 ? 1 : tab;
}

void Term::log_line(const char *text, size_t n) {
    // The whole line goes to the log, bytes after a 0 byte included.
    FILE *f = logfile ? logfile : stderr;
    fwrite(text, 1, n, f);
    fputc('\n', f);
}

void Term::output_line_end() {
    lines.push_back(line.data(), line.size());
    log_line(line.data(), line.size());
    line.clear();
    line_version++;
}

void Term::output(unsigned char c) {
    switch (c) {
    case TAB: {
        int tab = tab_width();
        size_t n = static_cast<size_t>(tab) - line.size() % static_cast<size_t>(tab);
        line.append(n, ' ');
        break;
    }
    case LF:
        output_line_end();
        return;
    case CR:
        // What came since the last line feed is replaced by what follows.
        line.clear();
        break;
    case BS:
        if (!line.empty())
            line.pop_back();
        break;
    default:
        line.push_back(static_cast<char>(c));
        break;
    }
    line_version++;
}

void Term::output(const char *bytes, size_t n) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(bytes);
    const unsigned char *end = p + n;
    while (p < end) {
        // Plain bytes are appended as one run.
        const unsigned char *run = p;
        while (p < end && !special.table[*p])
            p++;
        if (p > run) {
            line.append(reinterpret_cast<const char *>(run), static_cast<size_t>(p - run));
            line_version++;
        }
        if (p < end)
            output(*p++);
    }
}

const char *Term::prompt() {
    return line.empty() ? "Next command" : line.c_str();
}
