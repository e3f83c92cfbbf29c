// devicecfg.cpp: fuzzes the reader of the device settings "/etc/device.cfg".
#include "fuzz_root.h"
#include "lx_inside.h"

#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzroot::put("/etc/device.cfg", data, size);
    lx_settings_reset(); // the file is read once per run of the program
    cfg_read_string("language", "ru");
    cfg_read_string("keyboard", "EN-RU-UA");
    cfg_read_int("variant", 0);
    // A key taken from the input itself, so that found values are used too.
    char key[32];
    size_t n = size < sizeof key - 1 ? size : sizeof key - 1;
    memcpy(key, data, n);
    key[n] = 0;
    const char *v = cfg_read_string(key, nullptr);
    if (v && strlen(v) > 254)
        __builtin_trap();
    return 0;
}
