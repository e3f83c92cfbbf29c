// text_internal.h: what the text module (fonts, layout, right-to-left)
// offers the other modules.
#ifndef LX_TEXT_INTERNAL_H
#define LX_TEXT_INTERNAL_H

#include "lx_internal.h"

// Fonts and text.
#define char_index      lx_char_index
#define cmd_change_font lx_cmd_change_font
#define test_face       lx_test_face
#define lookup_kerning  lx_lookup_kerning
#define check_rtlbase   lx_check_rtlbase
#define rtl_convert_l   lx_rtl_convert_l
#define rtl_convert_r   lx_rtl_convert_r

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * Fonts and text (internal)
 * ====================================================================== */

// Font sizes OpenFont accepts.
enum { LX_FONT_MIN_SIZE = 1, LX_FONT_MAX_SIZE = 512 };

// The current face's glyph index of c (with the Windows-1251 retry for
// faces whose only character map is a symbol map), 0 if none.
unsigned int char_index(unsigned short c);
// Switches to registered font code - 1 (codes 1..9); 1 if switched.
int cmd_change_font(int code, int color);
// Opens face index of "%s/%s%s" (dir, name, ext) as a FreeType face
// (returned as FT_Face), or null.
void *test_face(const char *dir, const char *name, const char *ext, int index);
// Kerning between two character codes in the current font, in pixels.
int lookup_kerning(unsigned short left, unsigned short right);
// Width of the first count codes of text (stopping at a 0 code).
int lx_stringwidth(const unsigned short *text, int count);
// Draws one line of count codes at (x, y) in color; jw > 0 stretches its
// spaces to that width; rotation 0 or -90; base as check_rtlbase gives.
void lx_textblock(int x, int y, int jw, const unsigned short *text, int count, int color,
                  int rotation, int base);
// Lays out (and with draw draws) 0-terminated text into the box; stores the
// first code not laid out in *end (if given); returns the height used. With
// PLACE_ELLIPSIS the dots are written into text, which then needs three
// zeroed codes after its terminator.
int lx_textrect(int x, int y, int w, int h, unsigned short *text, int count, int flags, int draw,
                unsigned short **end);
// Base direction of a 0-terminated text: 0 no right-to-left code, 1 a
// left-to-right letter comes first, 2 a right-to-left code comes first.
int check_rtlbase(const unsigned short *text);
// Visual order of count codes for a left-to-right base (right-to-left runs
// reversed); pos (a source position) and idx (an output index) are mapped
// when given. A new 0-terminated array of count codes that the caller frees.
unsigned short *rtl_convert_l(const unsigned short *text, int count, const unsigned short **pos,
                              int *idx);
// Visual order of count codes for a right-to-left base; caller frees.
unsigned short *rtl_convert_r(const unsigned short *text, int count);

void lx_text_reset(void); // fonts, faces, caches

#ifdef __cplusplus
}
#endif

#endif
