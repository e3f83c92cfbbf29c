// book.cpp: opening books and the last-open list in their first form; the
// list is still to come, until then opening it only says so on standard error.
#include "lx_internal.h"

#include <stdio.h>

extern "C" {

void OpenLastBooks(void) { fputs("OpenLastBooks: the last books list is not available\n", stderr); }

} // extern "C"
