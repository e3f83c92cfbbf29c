// book_types.h: what the file-type files share among themselves.
#ifndef LX_BOOK_TYPES_H
#define LX_BOOK_TYPES_H

#include "lx_internal.h"
#include "books/books_internal.h"

// A new copy of the built-in icon of a file-type icon name (free() it), or
// null when there is none.
Bitmap *lx_builtin_icon(const char *name);

#endif
