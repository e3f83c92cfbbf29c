// settings_internal.h: what the settings module (device settings, configuration
// templates, themes and languages) offers the other modules.
#ifndef LX_SETTINGS_INTERNAL_H
#define LX_SETTINGS_INTERNAL_H

#include "lx_internal.h"
#include "lx_theme_format.h"

// Device settings, configuration templates and theme parameters.
#define cfg_read_string  lx_cfg_read_string
#define cfg_read_int     lx_cfg_read_int
#define check_ce_version lx_check_ce_version
#define preload_config   lx_preload_config
#define init_parameters  lx_init_parameters
#define title_font       lx_title_font
#define window_font      lx_window_font
#define header_font      lx_header_font
#define menu_n_font      lx_menu_n_font
#define menu_s_font      lx_menu_s_font
#define butt_n_font      lx_butt_n_font
#define butt_s_font      lx_butt_s_font
#define window_color     lx_window_color
#define header_color     lx_header_color
#define menu_n_color     lx_menu_n_color
#define menu_s_color     lx_menu_s_color
#define menu_d_color     lx_menu_d_color
#define title_height     lx_title_height
#define button_normal    lx_button_normal
#define button_selected  lx_button_selected

#ifdef __cplusplus
extern "C" {
#endif

/* ======================================================================
 * Configuration files, device settings, themes and languages
 * ====================================================================== */

// Read-only device settings of "/etc/device.cfg" (keys case-insensitive).
const char *cfg_read_string(const char *key, const char *deflt);
int cfg_read_int(const char *key, int deflt);
// A list in the current layout as it is, or a converted copy of a legacy
// list (valid until the next call).
const ConfigEditorItem *check_ce_version(const ConfigEditorItem *list);
// Stores the defaults of a template (nested pages depth first) in cfg.
void preload_config(Config *cfg, const ConfigEditorItem *list, const ConfigEditorItem *from);
// Recomputes the theme parameters below from the current theme.
void init_parameters(void);

// Theme parameters, read directly by the widgets.
extern Font *title_font, *window_font, *header_font, *menu_n_font, *menu_s_font;
extern Font *butt_n_font, *butt_s_font;
extern int window_color, header_color, menu_n_color, menu_s_color, menu_d_color;
extern int title_height;
extern Bitmap *button_normal, *button_selected;

void lx_settings_reset(void); // configuration, themes, languages

#ifdef __cplusplus
}
#endif

#endif
