// theme_params.cpp: the theme parameters that widgets read directly, and
// the reset of the whole settings module.
#include "settings.h"
#include "settings/settings_internal.h"

#include <stdlib.h>
#include <string.h>

Font *title_font, *window_font, *header_font, *menu_n_font, *menu_s_font;
Font *butt_n_font, *butt_s_font;
int window_color = 0xFFFFFF, header_color = 0x555555, menu_n_color = 0xFFFFFF, menu_s_color = 0,
    menu_d_color = 0x555555;
int title_height;
Bitmap *button_normal, *button_selected;

// The font parameters with their keys and defaults, in reading order.
static const struct {
    Font **font;
    const char *key;
    const char *deflt;
} FONT_PARAMS[] = {
    {&title_font, "title.font", "defaultb,26,0"},
    {&window_font, "window.font", "default,20,0"},
    {&header_font, "header.font", "#defaultb,16,0xffffff"},
    {&menu_n_font, "menu.font.normal", "#defaultb,18,0"},
    {&menu_s_font, "menu.font.active", "#defaultb,18,0xffffff"},
    {&butt_n_font, "button.font.normal", "#defaultb,18,0"},
    {&butt_s_font, "button.font.active", "#defaultb,18,0"},
};

// The colour parameters with their keys and defaults.
static const struct {
    int *color;
    const char *key;
    int deflt;
} COLOR_PARAMS[] = {
    {&window_color, "window.color", 0xFFFFFF},        {&header_color, "header.color", 0x555555},
    {&menu_n_color, "menu.color.normal", 0xFFFFFF},   {&menu_s_color, "menu.color.selected", 0},
    {&menu_d_color, "menu.color.disabled", 0x555555},
};

enum { BUTTON_W = 124, BUTTON_H = 32 };

static void release_parameters(void) {
    // Every font of the previous theme goes, not only the four that widgets
    // reopen, so that opening themes again does not leak fonts.
    for (const auto &p : FONT_PARAMS) {
        CloseFont(*p.font);
        *p.font = nullptr;
    }
    free(button_normal);
    free(button_selected);
    button_normal = button_selected = nullptr;
}

extern "C" {

void init_parameters(void) {
    release_parameters();
    for (const auto &p : FONT_PARAMS)
        *p.font = GetThemeFont(p.key, p.deflt);
    for (const auto &p : COLOR_PARAMS)
        *p.color = GetThemeInt(p.key, p.deflt);
    // Without a title font the default size's line gives the height.
    title_height = GetThemeInt("title.height",
                               title_font ? title_font->height * 5 / 3 : 26 * 5 / 3);
    button_normal = GetResource("button_normal", nullptr);
    button_selected = GetResource("button_selected", nullptr);
    if (!button_normal || !button_selected) {
        free(button_normal);
        free(button_selected);
        button_normal = NewBitmap(BUTTON_W, BUTTON_H);
        button_selected = NewBitmap(BUTTON_W, BUTTON_H);
        Bitmap *b = button_selected;
        memset(b->data, 0xAA, (size_t)b->height * b->scanline);
    }
}

void lx_params_reset(void) {
    release_parameters();
    window_color = 0xFFFFFF;
    header_color = 0x555555;
    menu_n_color = 0xFFFFFF;
    menu_s_color = 0;
    menu_d_color = 0x555555;
    title_height = 0;
}

void lx_settings_reset(void) {
    lx_params_reset();
    lx_theme_reset();
    lx_lang_reset();
    lx_config_reset();
    lx_cfg_reset();
}

} // extern "C"
