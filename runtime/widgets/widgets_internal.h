// widgets_internal.h: what the widgets (window decorations, the panel, lists,
// dialogs, menus and editors) offer the other modules.
#ifndef LX_WIDGETS_INTERNAL_H
#define LX_WIDGETS_INTERNAL_H

#include "lx_internal.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * Window decorations (internal)
 * ====================================================================== */

// A filled arrow in the square (x, y, size, size): kind 1 left, 2 right,
// 3 up, 4 down; other kinds draw nothing.
void lx_drawsymbol(int x, int y, int size, int kind, int color);
// A window with background, outline, title bar, the translated title (or
// none) and, for closebox 1 or 2 (2 selected), a close box.
void lx_windowframe(int x, int y, int w, int h, int framecolor, int bgcolor, const char *title,
                    int closebox);
// A horizontal (w > h) or vertical scroll bar with the thumb at percent.
void lx_scrollbar(int x, int y, int w, int h, int percent);
// Where that bar draws its thumb: the first column (horizontal) or row
// (vertical) and how many it covers, for hit tests that match the drawing.
void lx_scrollbar_thumb(int x, int y, int w, int h, int percent, int *start, int *length);

/* ======================================================================
 * Status panel and lists (internal)
 * ====================================================================== */

// Draws the next list page the soft way: the frame is flashed with a full
// update first, the cells follow in a whole-screen partial update. Returns 1.
int lx_setsoftupdate(void);
// The panel's and the list's module state (images, fonts, texts).
void lx_panel_reset(void);
void lx_list_reset(void);

// 1 while the top dialog is a question whose answer goes to callback.
int lx_dialog_asks(DialogHandler callback);
// The dialogs' and the menus' own state (open windows, saved screens, icons).
void lx_dialog_reset(void);
void lx_menu_reset(void);

// The font selector's, the time editor's and the configuration editor's.
void lx_fontselector_reset(void);
void lx_timeedit_reset(void);
void lx_configedit_reset(void);

void lx_widgets_reset(void);

#ifdef __cplusplus
}
#endif

#endif
