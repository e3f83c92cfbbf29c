// extensions.cpp: fuzzes the file-type table reader ("extensions.cfg") and
// the lookups over what it read.
#include "fuzz_root.h"
#include "lx_inside.h"

#include <string.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string root = fuzzroot::make();
    mkdir((root + "/ebrmain/config").c_str(), 0777);
    mkdir((root + "/mnt/ext1/books").c_str(), 0777);
    fuzzroot::put("/ebrmain/config/extensions.cfg", data, size);
    // The same lines as the user's file, read after the device's.
    fuzzroot::put("/mnt/ext1/system/config/extensions.cfg", data, size);
    FileTypeEntry *t = GetSupportedFileTypes();
    int n = 0;
    for (FileTypeEntry *e = t; e->extension; e++, n++) {
        if (!e->name || !e->program || !e->icon)
            __builtin_trap();
        size_t len = strlen(e->extension) + strlen(e->name) + strlen(e->program);
        if (len > 127 || strchr(e->extension, '\n') || strchr(e->program, '\n'))
            __builtin_trap();
    }
    if (n < 2 || n > 256)
        __builtin_trap();
    // Every entry with a usable extension is found again for a file of it.
    for (int i = 2; i < n && i < 8; i++) {
        const char *ext = t[i].extension;
        if (!*ext || strchr(ext, '/') || strlen(ext) > 40)
            continue;
        std::string path = std::string("/mnt/ext1/books/f.") + ext;
        fuzzroot::put(path.c_str(), nullptr, 0);
        if (!FileType(path.c_str()))
            __builtin_trap();
        unlink((root + path).c_str());
    }
    lx_filetypes_reset();
    return 0;
}
