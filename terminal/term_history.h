// term_history.h: the commands sent to the shell most recently, newest
// first and each once, kept across starts in a file of one command a line.
#ifndef VANTREL_TERM_HISTORY_H
#define VANTREL_TERM_HISTORY_H

#include <stddef.h>

#include <string>
#include <vector>

class History {
public:
    // The most a history keeps whatever its setting says, so that its menu
    // stays a few pages long.
    static const int MAX_KEPT = 200;

    // Forgets everything and takes the file and the number kept (below 0
    // counts as 0, above MAX_KEPT as MAX_KEPT); nothing is read yet.
    void configure(const std::string &path, int kept, size_t longest);
    // Reads the file once: a missing, unreadable or empty file gives an
    // empty history; lines beyond the longest command are cut, empty ones and
    // repeats skipped, and reading stops once enough are kept (or at the
    // read bound, where a line cut short is dropped).
    void load();
    // Puts a command in front (taking it out where it stood before) of the
    // list as the file holds it now, other terminals' commands included, and
    // writes the file again; false when the file could not be written (the
    // history in memory has the command all the same), with the reason in
    // error. A symbolic link of the user's own is written through to its
    // file; one of another user is refused.
    bool add(const std::string &command);

    bool configured() const { return configured_; }
    const std::vector<std::string> &entries() const { return entries_; }
    const std::string &path() const { return path_; }
    const std::string &error() const { return error_; }

    // A command cut to at most n bytes, never inside a UTF-8 character.
    static std::string cut(const std::string &text, size_t n);

private:
    bool target(std::string &file);
    bool read_file(const std::string &file, std::vector<std::string> &entries);
    bool save(const std::string &file);
    bool keep(std::vector<std::string> &entries, const std::string &line) const;
    void put_first(std::vector<std::string> &entries, const std::string &command) const;

    bool configured_ = false;
    std::string path_;
    int kept_ = 0;
    size_t longest_ = 0;
    bool loaded_ = false;
    std::vector<std::string> entries_;
    std::string error_;
};

#endif
