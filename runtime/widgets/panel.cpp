// panel.cpp: the status panel in its first form; the panel itself is still to
// come, until then a redraw request does nothing.
#include "lx_internal.h"

extern "C" {

void lx_update_panel(int flag) { (void)flag; }

} // extern "C"
