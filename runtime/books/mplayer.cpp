// mplayer.cpp: the music player screen in its first form; the screen itself
// is still to come, until then opening it only says so on standard error.
#include "lx_internal.h"

#include <stdio.h>

extern "C" {

void OpenPlayer(void) { fputs("OpenPlayer: the music player screen is not available\n", stderr); }

} // extern "C"
