// keyboard.cpp: fuzzes the keyboard layout file reader and the use of its
// tables: every key set and touch key must stay inside the tables.
#include "fuzz_root.h"
#include "lx_inside.h"

#include "../runtime/keyboard/keyboard_state.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string dir = fuzzroot::make() + "/ebrmain/language/keyboard";
    mkdir(dir.c_str(), 0777);
    fuzzroot::put("/ebrmain/language/keyboard/fz.kbd", data, size);
    LoadKeyboard("fz");
    if (kbd.nlangs < 1 || kbd.nlangs > 3 || kbd.clang < 0 || kbd.clang >= kbd.nlangs)
        __builtin_trap();
    if (kbd.tsrows < 0 || kbd.tsrows > KBD_TS_MAX_ROWS || kbd.tscols < 0 ||
        kbd.tscols > KBD_TS_MAX_ROW_KEYS * 9)
        __builtin_trap();
    for (int l = 0; l < kbd.nlangs; l++)
        for (int shift = 0; shift < 2; shift++) {
            const TouchLayout &ts = kbd.tskeyboard[l];
            if (ts.count[shift] < 0 || ts.count[shift] > KBD_TS_MAX_KEYS)
                __builtin_trap();
            for (int i = 0; i < ts.count[shift]; i++) {
                const TouchKey &k = ts.keys[shift][i];
                if (k.y < 0 || k.y >= kbd.tsrows || k.w < 1 || k.w > 9 || k.x < 0 ||
                    k.x + k.w > kbd.tscols)
                    __builtin_trap();
            }
        }
    return 0;
}
