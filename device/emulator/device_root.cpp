// device_root.cpp: maps the emulated reader's device paths ("/mnt/ext1/...",
// "/ebrmain/...", "/etc/...", "/tmp/...", and every other absolute path)
// into the host folder of its root.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "hw.h"

// Where the emulated reader's files are when nobody chose: the build's root
// in the build tree. Installing rewrites the text after the marker in the
// installed library and programs with the root under the install prefix
// (cmake/install.cmake), so that nothing installed names the build folder.
// Not const and not static, so that the compiler reads the bytes as they
// are in the file instead of folding the build's text into the code.
extern "C" {
char hw_root_slot[4096] = "LORVEX-DEVICE-ROOT:" VANTREL_DEVICE_ROOT;
}

namespace {

// The marker's length; the marker itself must stay the slot's alone.
constexpr size_t kMarkerLength = sizeof "LORVEX-DEVICE-ROOT:" - 1;

bool is_folder(const std::string &path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// Defined by lorvex.h in a program built with the SDK's CMake package or
// pkg-config file: the path lorvex.h was included from at its build.
extern "C" {
extern const char *lx_sdk_header __attribute__((weak));
}

namespace {

std::string normalise(const char *path);

// The root of the prefix whose lorvex.h the program was built with: the
// installed header and root keep their places within a prefix however it
// moves. Empty when the program was not built so, or the header's path was
// relative (to a folder of that build, not of this run).
std::string sdk_root() {
    if (!&lx_sdk_header || !lx_sdk_header || lx_sdk_header[0] != '/')
        return "";
    std::string header = lx_sdk_header;
    return normalise(
        (header.substr(0, header.find_last_of('/')) + "/" LORVEX_HEADER_TO_ROOT).c_str());
}

// The root a program gets without choosing one: LORVEX_DEVICE_ROOT from the
// environment; else the root of the SDK prefix the program was built
// against, wherever that prefix was moved before; else
// share/lorvex/device-root beside the program's own bin/ folder (a program
// installed with the SDK); else the root the library was built or
// installed with.
std::string default_root() {
    const char *env = getenv("LORVEX_DEVICE_ROOT");
    if (env && *env)
        return env;
    std::string sdk = sdk_root();
    if (!sdk.empty())
        return sdk;
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string dir(exe, size_t(n));
        dir = dir.substr(0, dir.find_last_of('/'));
        std::string beside = dir.substr(0, dir.find_last_of('/')) + "/share/lorvex/device-root";
        if (dir.size() > 4 && dir.compare(dir.size() - 4, 4, "/bin") == 0 && is_folder(beside))
            return beside;
    }
    return std::string(hw_root_slot + kMarkerLength);
}

std::string trimmed(std::string root) {
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    if (root == "/")
        root.clear();
    return root;
}

struct DeviceRootState {
    bool chosen = false;       // hw_set_device_root named a folder
    std::string root;          // host folder, no trailing '/'
    std::string reported_root; // the found root last said to be missing or incomplete
};
DeviceRootState state;

// What a root cannot go without: the reader's trees and the font every
// other font falls back to.
// clang-format off
const char *const kRequiredFolders[] = {"ebrmain", "mnt/ext1", "mnt/ext2", "etc", "tmp"};
const char *const kRequiredFiles[] = {"ebrmain/fonts/LiberationSans.ttf"};
// clang-format on

// A root the program did not choose is checked when it is found: one line
// on standard error names the folder and what it lacks, once for each
// root, instead of a blank screen and font errors that name no folder.
void check_found_root(const std::string &root) {
    if (root == state.reported_root)
        return;
    std::string shown = root.empty() ? "/" : root;
    std::string missing;
    if (!is_folder(shown)) {
        missing = "does not exist";
    } else {
        for (const char *folder : kRequiredFolders)
            if (!is_folder(root + "/" + folder))
                missing += std::string(missing.empty() ? "" : ", ") + folder + "/";
        for (const char *file : kRequiredFiles)
            if (!is_file(root + "/" + file))
                missing += std::string(missing.empty() ? "" : ", ") + file;
        if (missing.empty())
            return;
        missing = "is incomplete: it lacks " + missing;
    }
    state.reported_root = root;
    fprintf(stderr,
            "%s: the device root %s %s (LORVEX_DEVICE_ROOT or SetDeviceRoot chooses another)\n",
            program_invocation_short_name, shown.c_str(), missing.c_str());
}

std::string found_root() {
    std::string root = trimmed(default_root());
    check_found_root(root);
    return root;
}

const std::string &current_root() {
    if (!state.chosen && state.root.empty())
        state.root = found_root();
    return state.root;
}

std::string join(const std::vector<std::string> &parts) {
    std::string s;
    for (const std::string &p : parts)
        s += "/" + p;
    return s.empty() ? "/" : s;
}

// The absolute path with "." and ".." resolved as the reader would resolve
// them, ".." stopping at "/" (as inside a changed root), so that the result
// never leaves the root.
std::string normalise(const char *path) {
    std::vector<std::string> parts;
    const char *p = path;
    while (*p) {
        while (*p == '/')
            p++;
        const char *end = p;
        while (*end && *end != '/')
            end++;
        std::string part(p, size_t(end - p));
        p = end;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    return join(parts);
}

char *put(const std::string &s, char *out, size_t size) {
    // A path that does not fit is given as "" (no file), never truncated
    // into the name of another file.
    if (s.size() >= size)
        out[0] = 0;
    else
        memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

} // namespace

extern "C" char *hw_device_path(const char *device_path, char *out, size_t size) {
    if (!out || size == 0)
        return out;
    if (!device_path)
        return put("", out, size);
    if (device_path[0] != '/')
        return put(device_path, out, size);
    // Every absolute path is the reader's: one outside its trees
    // ("/usr/share/...", "/proc/self/root/...", "/mnt/ext3", "/MNT/EXT1")
    // names a file inside the root as well, so that no path a book, a
    // setting or a link carries reaches the host's files.
    std::string full = normalise(device_path);
    return put(current_root() + (full == "/" ? "" : full), out, size);
}

extern "C" void hw_set_device_root(const char *host_folder) {
    state.chosen = host_folder && *host_folder;
    state.root = state.chosen ? trimmed(host_folder) : found_root();
}

extern "C" const char *hw_get_device_root(void) { return current_root().c_str(); }
