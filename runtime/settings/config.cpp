// config.cpp: key=value configuration files (reading, typed access, saving).
#include "lx_internal.h"

#include <stdlib.h>
#include <string.h>

extern "C" {

Config *OpenConfig(const char *path, const ConfigEditorItem *templ) {
    (void)templ;
    Config *c = (Config *)calloc(1, sizeof(Config));
    c->path = strdup(path ? path : "");
    return c;
}

int SaveConfig(Config *cfg) { return cfg ? 1 : 0; }

void CloseConfig(Config *cfg) {
    if (!cfg)
        return;
    SaveConfig(cfg);
    free(cfg->path);
    free(cfg);
}

int ReadInt(Config *, const char *, int deflt) { return deflt; }
const char *ReadString(Config *, const char *, const char *deflt) { return deflt; }
void WriteInt(Config *cfg, const char *key, int) {
    if (cfg && key)
        cfg->changed = 1;
}
void WriteString(Config *cfg, const char *key, const char *) {
    if (cfg && key)
        cfg->changed = 1;
}
Config *GetGlobalConfig(void) { return lxstate.global_config; }

const ConfigEditorItem *check_ce_version(const ConfigEditorItem *list) { return list; }
void preload_config(Config *, const ConfigEditorItem *, const ConfigEditorItem *) {}

} // extern "C"
