// books_internal.h: what the books module (file types, link files, the last-open
// list, book information and the music player) offers the other modules.
#ifndef LX_BOOKS_INTERNAL_H
#define LX_BOOKS_INTERNAL_H

#include "lx_internal.h"

// Book information and covers.
#define def_getbookinfo     lx_def_getbookinfo
#define def_getbookcover    lx_def_getbookcover
#define arc_filename        lx_arc_filename
#define title_from_filename lx_title_from_filename

// Music player screen.
#define def_openplayer   lx_def_openplayer
#define update_player    lx_update_player
#define draw_progressbar lx_draw_progressbar

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * Music player screen
 * ====================================================================== */

// Makes open what OpenPlayer calls (null: OpenPlayer does nothing); the
// screen's opening installs def_openplayer.
void lx_set_openplayer(void (*open)(void));
// Opens the music player panel over the bottom of the screen.
void def_openplayer(void);
// Redraws the open panel; mode 1 then updates its box in black and white,
// 2 with a partial update, 0 not at all.
void update_player(int mode);
// Redraws the open panel's progress bar, without an update.
void draw_progressbar(void);
void lx_player_reset(void);

/* ======================================================================
 * Books: file types, link files, the last-open list (internal)
 * ====================================================================== */

// The target of a link file (a name ending in ".flk" whose content, trailing
// blanks, CR and LF removed, is a path): 1 with the target in out, 0 when the
// path is no link (other name, unreadable, empty, or 1024 bytes or more).
int lx_link_target(const char *path, char *out, size_t size);
// File-local state of the book files, reset by lx_reset_runtime.
void lx_filetypes_reset(void);
void lx_lastopen_reset(void);

// The default book functions that GetBookInfo and GetBookCover forward to,
// installed when the screen opens; lx_set_book_functions installs others
// (null for either puts its default back).
BookDetails *def_getbookinfo(const char *path);
Bitmap *def_getbookcover(const char *path, int width, int height);
// The cover as def_getbookcover gives it, or, with fit, fitted into the box
// with its proportions kept (GetBookCoverFit).
Bitmap *lx_book_cover(const char *path, int width, int height, bool fit);
typedef BookDetails *(*LxBookInfoProc)(const char *path);
typedef Bitmap *(*LxBookCoverProc)(const char *path, int width, int height);
void lx_set_book_functions(LxBookInfoProc info, LxBookCoverProc cover);
// For a path ending in ".zip", the name of the archive's first file (static
// buffer, valid until the next call), else null.
char *arc_filename(const char *path);
// The title made from a file name (without folders and extension; ".zip"
// and the extension before it both go), translated when it is a "@" key.
// A new string that the caller frees.
char *title_from_filename(const char *path, int folder);
// The book information module's state back to that of a fresh process.
void lx_bookinfo_reset(void);

#ifdef __cplusplus
}
#endif

#endif
