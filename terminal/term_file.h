// term_file.h: the terminal's own files written safely: the user's own
// symbolic links followed to their file, and a file replaced whole through a
// temporary file and a rename.
#ifndef VANTREL_TERM_FILE_H
#define VANTREL_TERM_FILE_H

#include <sys/types.h>

#include <string>

// The file a path stands for: the path itself, or, when it is a symbolic
// link of the user's own (or a chain of them), the file the last one leads
// to, which may not exist yet. False, with the reason in error, for a link
// of another user, which could lead a write over any of the user's files,
// and for a chain too long to follow.
bool own_link_target(const std::string &path, std::string &file, std::string &error);

// Replaces file with data whole (ReplaceFile): a failed write or a power cut
// leaves the old file whole. The new file keeps the old one's permissions;
// a new one gets new_mode. False, with the reason in error, when it could
// not be written (the old file stays).
bool replace_file(const std::string &file, const std::string &data, mode_t new_mode,
                  std::string &error);

#endif
