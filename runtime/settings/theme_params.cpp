// theme_params.cpp: the theme parameters that widgets read directly.
#include "lx_internal.h"

Font *title_font, *window_font, *header_font, *menu_n_font, *menu_s_font;
Font *butt_n_font, *butt_s_font;
int window_color = 0xFFFFFF, header_color = 0x555555, menu_n_color = 0xFFFFFF, menu_s_color = 0,
    menu_d_color = 0x555555;
int title_height;
Bitmap *button_normal, *button_selected;

extern "C" void init_parameters(void) {}
extern "C" void lx_settings_reset(void) {}
