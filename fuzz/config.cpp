// config.cpp: fuzzes the configuration file reader and writer; what is read
// must read back the same after saving.
#include "fuzz_root.h"
#include "lx_inside.h"

#include <map>
#include <string>

namespace {

// Each input becomes a configuration file that is opened, copied into a map, saved and opened
// again, and the run traps if the save fails or the two maps differ.
const char kPath[] = "/mnt/ext1/system/config/fuzz.cfg";

int collect(const char *key, void *value, void *data) {
    (*(std::map<std::string, std::string> *)data)[key] = (const char *)value;
    return 0;
}

// The copies outlive CloseConfig, and the map's sorting makes the comparison independent of the
// table's enumeration order.
std::map<std::string, std::string> entries(Config *cfg) {
    std::map<std::string, std::string> out;
    hash_enumerate(cfg->entries, nullptr, collect, &out);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzroot::put(kPath, data, size);
    Config *cfg = OpenConfig(kPath, nullptr);
    ReadInt(cfg, "orientation", 0);
    ReadString(cfg, "language", "en");
    std::map<std::string, std::string> before = entries(cfg);
    // Set by hand, since no key is written here before the save.
    cfg->changed = 1;
    if (!SaveConfig(cfg))
        __builtin_trap();
    CloseConfig(cfg);
    cfg = OpenConfig(kPath, nullptr);
    if (entries(cfg) != before)
        __builtin_trap();
    CloseConfig(cfg);
    return 0;
}
