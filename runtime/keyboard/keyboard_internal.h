// keyboard_internal.h: what the keyboard module offers the other modules.
#ifndef LX_KEYBOARD_INTERNAL_H
#define LX_KEYBOARD_INTERNAL_H

#include "lx_internal.h"
#include <stdio.h>

// Keyboard layouts.
#define load_kbd_from_file lx_load_kbd_from_file
#define load_default_kbd   lx_load_default_kbd

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * On-screen keyboard (internal)
 * ====================================================================== */

// Fills the layout tables from an open keyboard file (the built-in layout
// when it has no usable first header); the caller closes the file.
void load_kbd_from_file(FILE *f);
// Fills the layout tables with the built-in English layout.
void load_default_kbd(void);

void lx_keyboard_reset(void);
void lx_docked_keyboard_reset(void);

#ifdef __cplusplus
}
#endif

#endif
