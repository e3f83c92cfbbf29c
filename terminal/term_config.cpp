// term_config.cpp: the terminal's settings ("./vantrel.ini" over built-in
// defaults), the conversion of settings to numbers, and the log.
#include "term.h"
#include "term_screen_mode.h"

#include <algorithm>

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

const char *const SETTINGS_FILE = "./vantrel.ini";

namespace {

// The settings every terminal starts with; the settings file overrides them.
const struct {
    const char *key;
    const char *value;
} defs[] = {
    {"BorderWidth", "2"},            // frame around the screen, pixels
    {"BorderColor", "0xaaaaaa"},     // its colour
    {"BFontName", "LiberationSans"}, // help line font
    {"BFontSize", "14"},
    {"FontName", "LiberationMono"},       // text font
    {"FontSize", "16"},                   // its size at start
    {"LineGap", "5"},                     // pixels between rows of text
    {"CheckInterval", "1000"},            // ms between polls of the shell
    {"ScrollBW", "1"},                    // separator lines beside the scroll bar
    {"ScrollW", "10"},                    // scroll bar width
    {"ScrollOutC", "0xaaaaaa"},           // track colour
    {"ScrollBC", "0x000000"},             // separator colour
    {"ScrollInC", "0x555555"},            // thumb colour
    {"Shell", "/bin/bash"},               // program started as the shell
    {"LogFile", "./vantrel.log"},         // copy of the output and the errors
    {"Tab", "8"},                         // tab width in characters
    {"Orientation", "1"},                 // orientation code at start
    {"BufferKB", BUFFER_KB_DEFAULT},      // output text kept in memory, KB
    {"HistoryFile", "./vantrel.history"}, // the recent commands, kept across starts
    {"HistorySize", "20"},                // how many of them
    {"Mode", "lines"},                    // "lines": the shell on pipes; "screen": on a pty
    {"FullRefreshEvery", FULL_REFRESH_EVERY_DEFAULT}, // screen mode: partial updates per flash
};

const std::string EMPTY;

} // namespace

void Term::trim(std::string &s) {
    size_t end = s.size();
    while (end > 0 && isspace(static_cast<unsigned char>(s[end - 1])))
        end--;
    size_t start = 0;
    while (start < end && isspace(static_cast<unsigned char>(s[start])))
        start++;
    s = s.substr(start, end - start);
}

void Term::readConfig() {
    for (const auto &d : defs)
        config[d.key] = d.value;

    // Opened without waiting, and read only when it is a file: a named pipe
    // without a writer would hold the start for ever.
    int fd = open(SETTINGS_FILE, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return; // no settings file: the defaults stay
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        log("---ERROR: \"%s\" is not a regular file and is ignored\n", SETTINGS_FILE);
        close(fd);
        return;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE *f = fdopen(fd, "r");
    if (!f) {
        close(fd);
        return;
    }
    char *buf = nullptr;
    size_t cap = 0;
    ssize_t n;
    int number = 0;
    while ((n = getline(&buf, &cap, f)) >= 0) {
        number++;
        std::string text(buf, static_cast<size_t>(n));
        trim(text);
        if (text.empty() || text[0] == '#')
            continue;
        size_t colon = text.find(':');
        if (colon == std::string::npos) {
            log("---ERROR: \"%s\" line %d has no \":\" and is ignored\n", SETTINGS_FILE, number);
            continue;
        }
        std::string key = text.substr(0, colon);
        std::string value = text.substr(colon + 1);
        trim(key);
        trim(value);
        config[key] = value;
    }
    free(buf);
    fclose(f);
}

const std::string &Term::setting(const char *key) const {
    auto it = config.find(key);
    return it == config.end() ? EMPTY : it->second;
}

int Term::toInt(const std::string &text, const char *key) {
    if (text.empty())
        return 0;
    const char *start = text.c_str();
    char *end = nullptr;
    errno = 0;
    long v = strtol(start, &end, 0);
    // A 0 byte inside the value also ends the conversion early.
    if (end != start + text.size()) {
        log("---ERROR: \"%s\" is invalid format for \"%s\". Should be interger.\n", text.c_str(),
            key);
        CloseApp();
    }
    if (v > INT_MAX)
        v = INT_MAX;
    if (v < INT_MIN)
        v = INT_MIN;
    return static_cast<int>(v);
}

int Term::intSetting(const char *key) { return toInt(setting(key), key); }

size_t Term::buffer_limit() {
    // At least 64 KB, so that a page of long lines always stays in memory.
    const long MIN_KB = 64;
    long kb = intSetting("BufferKB");
    return static_cast<size_t>(kb < MIN_KB ? MIN_KB : kb) * 1024;
}

int Term::checkInterval() { return intSetting("CheckInterval"); }

void Term::log(const char *format, va_list args) {
    // Without a log file (not yet open, or it could not be opened) messages
    // go to the standard error stream.
    if (!logfile.is_open()) {
        vfprintf(stderr, format, args);
        return;
    }
    char text[1024];
    int n = vsnprintf(text, sizeof text, format, args);
    if (n > 0)
        logfile.append(text, std::min(static_cast<size_t>(n), sizeof text - 1));
}

void Term::log(const char *format, ...) {
    va_list args;
    va_start(args, format);
    log(format, args);
    va_end(args);
}
