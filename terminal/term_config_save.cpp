// term_config_save.cpp: the view the user chose (orientation and text font
// size) written back into the settings file: only those keys' values are
// rewritten, every other line stays as it was, and the file is replaced
// whole, so that a failed write leaves the old one.
#include "term.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "term_file.h"

namespace {

// The settings file's text; false when it is there but cannot be read or is
// not a regular file (a missing file is empty).
bool read_text(const std::string &file, std::string &text, std::string &error) {
    text.clear();
    int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return true;
        error = strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error = "not a regular file";
        return false;
    }
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

bool space(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

// Where the value of a settings line lies, with its key; false for a
// blank line, a comment and a line without ":", which readConfig skips too.
bool value_span(const std::string &line, std::string &key, size_t &from, size_t &to) {
    size_t start = 0;
    while (start < line.size() && space(line[start]))
        start++;
    if (start == line.size() || line[start] == '#')
        return false;
    size_t colon = line.find(':', start);
    if (colon == std::string::npos)
        return false;
    size_t key_end = colon;
    while (key_end > start && space(line[key_end - 1]))
        key_end--;
    key = line.substr(start, key_end - start);
    from = colon + 1;
    while (from < line.size() && space(line[from]))
        from++;
    to = line.size();
    while (to > from && space(line[to - 1]))
        to--;
    return true;
}

// The text with each key's value set: every line of a key gets the new
// value in place of its old one (the file's last line of a key is the one
// that counts, and the others must not say otherwise); a key the text lacks
// is added at its end.
std::string with_values(const std::string &text,
                        const std::vector<std::pair<std::string, std::string>> &values) {
    std::string out;
    std::vector<bool> found(values.size(), false);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        size_t next = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, (end == std::string::npos ? text.size() : end) - at);
        std::string key;
        size_t from, to;
        if (value_span(line, key, from, to))
            for (size_t i = 0; i < values.size(); i++)
                if (values[i].first == key) {
                    line = line.substr(0, from) + values[i].second + line.substr(to);
                    found[i] = true;
                }
        out += line;
        if (end != std::string::npos)
            out += '\n';
        at = next;
    }
    for (size_t i = 0; i < values.size(); i++)
        if (!found[i]) {
            if (!out.empty() && out.back() != '\n')
                out += '\n';
            out += values[i].first + ": " + values[i].second + "\n";
        }
    return out;
}

} // namespace

bool Term::save_settings(const std::vector<std::pair<std::string, std::string>> &values,
                         std::string &error) {
    for (const auto &v : values)
        config[v.first] = v.second;
    std::string file, text;
    if (!own_link_target(SETTINGS_FILE, file, error) || !read_text(file, text, error))
        return false;
    std::string changed = with_values(text, values);
    return changed == text || replace_file(file, changed, 0644, error);
}

void Term::save_view() {
    if (!ok)
        return;
    const std::vector<std::pair<std::string, std::string>> values = {
        {"Orientation", std::to_string(orientations[orient_index])},
        {"FontSize", std::to_string(font_size)},
    };
    std::string error;
    bool saved = save_settings(values, error);
    if (!saved && !view_unsaved)
        log("---ERROR: Can't save the orientation and font size in \"%s\": %s\n", SETTINGS_FILE,
            error.c_str());
    view_unsaved = !saved;
}
