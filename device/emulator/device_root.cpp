// device_root.cpp: maps the emulated reader's device paths ("/mnt/ext1/...",
// "/ebrmain/...", "/etc/...", "/tmp/...") into the host folder of its root.
#include <cstring>
#include <string>
#include <vector>

#include "hw.h"

namespace {

// The trees of the reader's file system that live inside the root.
const char *const kDeviceTrees[] = {"/mnt/ext1", "/mnt/ext2", "/ebrmain", "/etc", "/tmp"};

struct DeviceRootState {
    std::string root = VANTREL_DEVICE_ROOT; // host folder, no trailing '/'
};
DeviceRootState state;

bool in_device_tree(const std::string &path) {
    for (const char *tree : kDeviceTrees) {
        size_t n = strlen(tree);
        if (path.compare(0, n, tree) == 0 && (path.size() == n || path[n] == '/'))
            return true;
    }
    return false;
}

std::string join(const std::vector<std::string> &parts) {
    std::string s;
    for (const std::string &p : parts)
        s += "/" + p;
    return s.empty() ? "/" : s;
}

// The absolute path with "." and ".." resolved as the reader would resolve
// them, ".." stopping at "/" (as inside a changed root), so that the result
// never leaves the root. lead is the path up to its first "..": where the
// path starts before it climbs.
std::string normalise(const char *path, std::string *lead) {
    std::vector<std::string> parts;
    bool climbed = false;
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
            if (!climbed)
                *lead = join(parts);
            climbed = true;
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string full = join(parts);
    if (!climbed)
        *lead = full;
    return full;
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
    std::string lead;
    std::string full = normalise(device_path, &lead);
    if (!in_device_tree(lead) && !in_device_tree(full))
        return put(device_path, out, size);
    return put(state.root + (full == "/" ? "" : full), out, size);
}

extern "C" void hw_set_device_root(const char *host_folder) {
    std::string root = host_folder && *host_folder ? host_folder : VANTREL_DEVICE_ROOT;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    if (root == "/")
        root.clear();
    state.root = root;
}

extern "C" const char *hw_get_device_root(void) { return state.root.c_str(); }
