// lastopen.cpp: fuzzes the last-open list reader and the rewriting of the
// list: what is read obeys the list's limits and reads back the same.
#include "fuzz_root.h"
#include "lx_inside.h"

#include <string.h>

#include <string>
#include <vector>

namespace {

const char kList[] = "/mnt/ext1/system/state/lastopen.txt";

std::vector<std::string> list() {
    std::vector<std::string> out;
    for (char **p = GetLastOpen(); *p; p++)
        out.push_back(*p);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string root = fuzzroot::make();
    mkdir((root + "/mnt/ext1/system/state").c_str(), 0777);
    fuzzroot::put(kList, data, size);
    lx_lastopen_reset();
    std::vector<std::string> before = list();
    if (before.size() > 10)
        __builtin_trap();
    for (const std::string &p : before)
        if (p.empty() || p.size() > 1023 || p.find('\n') != std::string::npos)
            __builtin_trap();
    // Moving the last path to the front keeps the others in order.
    // (A path with a CR inside cannot be listed again.)
    if (!before.empty() && before.back().find('\r') == std::string::npos) {
        std::string last = before.back();
        AddLastOpen(last.c_str());
        std::vector<std::string> after = list();
        lx_lastopen_reset();
        std::vector<std::string> reread = list();
        if (after != reread || after.size() > before.size() || after.empty() ||
            utfcasecmp(after.front().c_str(), last.c_str()) != 0)
            __builtin_trap();
    }
    lx_lastopen_reset();
    return 0;
}
