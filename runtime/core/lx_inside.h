// lx_inside.h: every module's header of the runtime at once, for the
// programs that work on it from the inside (tests, benchmarks, fuzz
// targets). The runtime's own files include only the headers they use.
#ifndef LX_INSIDE_H
#define LX_INSIDE_H

#include "lx_internal.h"

#include "books/books_internal.h"
#include "core/core_internal.h"
#include "files/files_internal.h"
#include "graphics/graphics_internal.h"
#include "keyboard/keyboard_internal.h"
#include "settings/settings_internal.h"
#include "text/text_internal.h"
#include "touch/touch_internal.h"
#include "util/util_internal.h"
#include "widgets/widgets_internal.h"

#endif
