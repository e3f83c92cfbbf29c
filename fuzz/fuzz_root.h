// fuzz_root.h: a temporary device root shared by the settings fuzz targets.
#ifndef FUZZ_ROOT_H
#define FUZZ_ROOT_H

#include "hw.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace fuzzroot {

// Makes a fresh device root (with the built root's fonts linked in, so that
// theme fonts open quickly) and selects it; returns its host folder.
inline const std::string &make() {
    static std::string root;
    if (!root.empty())
        return root;
    char templ[] = "/tmp/lorvex-fuzz-XXXXXX";
    if (!mkdtemp(templ))
        abort();
    root = templ;
    for (const char *dir : {"/ebrmain", "/ebrmain/language", "/ebrmain/themes", "/etc", "/tmp",
                            "/mnt", "/mnt/ext1", "/mnt/ext1/system", "/mnt/ext1/system/config"})
        mkdir((root + dir).c_str(), 0777);
    if (symlink(VANTREL_DEVICE_ROOT "/ebrmain/fonts", (root + "/ebrmain/fonts").c_str()) != 0)
        mkdir((root + "/ebrmain/fonts").c_str(), 0777);
    hw_set_device_root(root.c_str());
    return root;
}

// Writes the input as a file at a device path.
inline void put(const char *device_path, const uint8_t *data, size_t size) {
    std::string path = make() + device_path;
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        abort();
    if (size && fwrite(data, 1, size, f) != size)
        abort();
    fclose(f);
}

} // namespace fuzzroot

#endif
