// device_root.cpp: maps the emulated reader's device paths ("/mnt/ext1/...",
// "/ebrmain/...", "/etc/...", "/tmp/...", and every other absolute path)
// into the host folder of its root.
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

// The root a program gets without choosing one: LORVEX_DEVICE_ROOT from the
// environment; else share/lorvex/device-root beside the program's own bin/
// folder (a program installed with the SDK, wherever the prefix was moved);
// else the root the library was built or installed with.
std::string default_root() {
    const char *env = getenv("LORVEX_DEVICE_ROOT");
    if (env && *env)
        return env;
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
    bool chosen = false; // hw_set_device_root named a folder
    std::string root;    // host folder, no trailing '/'
};
DeviceRootState state;

const std::string &current_root() {
    if (!state.chosen && state.root.empty())
        state.root = trimmed(default_root());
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
    state.root = state.chosen ? trimmed(host_folder) : trimmed(default_root());
}

extern "C" const char *hw_get_device_root(void) { return current_root().c_str(); }
