// lx_reset.cpp: puts every module of the runtime back to the state of a fresh
// process, so that tests can open the screen again in the same process.
#include "lx_internal.h"
#include "core/core_internal.h"
#include "books/books_internal.h"
#include "touch/touch_internal.h"
#include "graphics/graphics_internal.h"
#include "settings/settings_internal.h"
#include "files/files_internal.h"
#include "keyboard/keyboard_internal.h"
#include "widgets/widgets_internal.h"
#include "text/text_internal.h"

extern "C" void lx_reset_runtime(void) {
    // Each module adds the call of its own reset function here, in the order
    // of the layout (core first, touch last).
    lx_core_reset();
    lx_graphics_reset();
    lx_files_reset();
    lx_settings_reset();
    lx_keyboard_reset();
    lx_docked_keyboard_reset();
    lx_widgets_reset();
    lx_panel_reset();
    lx_list_reset();
    lx_dialog_reset();
    lx_menu_reset();
    lx_fontselector_reset();
    lx_timeedit_reset();
    lx_configedit_reset();
    lx_player_reset();
    lx_filetypes_reset();
    lx_lastopen_reset();
    lx_touch_reset();
    lx_bookinfo_reset(); // book information: the record and the open book
    lx_text_reset();     // after the modules that close fonts they hold
}
