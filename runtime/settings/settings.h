// settings.h: what the files of the settings module share among themselves.
#ifndef LX_SETTINGS_H
#define LX_SETTINGS_H

#include "lx_internal.h"
#include "settings/settings_internal.h"
#include "hw.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Per-file parts of lx_settings_reset.
void lx_config_reset(void);
void lx_cfg_reset(void);
void lx_lang_reset(void);
void lx_theme_reset(void);
void lx_params_reset(void);

// 1 for a name that stands for one file in a folder (no "/", not "." or
// ".."): language, theme and extracted font names come from settings files.
int lx_plain_name(const char *name);

#ifdef __cplusplus
}
#endif

#endif
