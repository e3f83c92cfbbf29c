// winsys_select.cpp: which window-system backend the emulator runs on.
#include "hw_emulator.h"

namespace {
struct Selection {
    const Winsys *chosen; // null: hw_init takes GTK
};
Selection selection;
} // namespace

extern "C" void winsys_select(const Winsys *ws) { selection.chosen = ws; }

extern "C" const Winsys *winsys_current(void) { return selection.chosen; }
