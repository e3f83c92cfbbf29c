// linkfile.cpp: fuzzes link files (".flk") and the type lookup through them.
#include "fuzz_root.h"
#include "lx_inside.h"

#include <string.h>

#include <string>

// Writes the input as a link file, checks that any target read from it is a non-empty, trimmed
// string, and passes that target on to the associated-file lookup.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string root = fuzzroot::make();
    mkdir((root + "/ebrmain/config").c_str(), 0777);
    // The root lasts for the whole process, so the type table and a.txt are written once; only the
    // link changes per input.
    static bool types_written = false;
    if (!types_written) {
        const char types[] = "txt:Text:1:reader:ICON_TXT\nfb2:FB2:1:reader:ICON_FB2\n";
        fuzzroot::put("/ebrmain/config/extensions.cfg", (const uint8_t *)types, sizeof types - 1);
        fuzzroot::put("/mnt/ext1/a.txt", nullptr, 0);
        types_written = true;
    }
    fuzzroot::put("/mnt/ext1/f.flk", data, size);
    char target[1024];
    if (lx_link_target("/mnt/ext1/f.flk", target, sizeof target)) {
        size_t n = strlen(target);
        if (n == 0 || n > 1023 || target[n - 1] == ' ' || target[n - 1] == '\n' ||
            target[n - 1] == '\r')
            __builtin_trap();
        lx_free(CheckAssociatedFile(target, 'z'));
    }
    // Runs even when the link gave no target.
    FileType("/mnt/ext1/f.flk");
    return 0;
}
