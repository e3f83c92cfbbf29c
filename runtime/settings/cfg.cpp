// cfg.cpp: the read-only device settings of "/etc/device.cfg".
#include "settings.h"
#include "settings/settings_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

enum { CFG_LINE = 255 };

// One line of the file; the newest line is the head of the list.
struct DeviceSetting {
    char *key;
    char *value;
    DeviceSetting *next;
};

static struct {
    DeviceSetting *prlist;
    int cfg_ready;
} cfg;

// Skips leading spaces and tabs and cuts trailing control bytes (the line
// break among them); trailing spaces stay.
static char *copy_trim(const char *s, size_t n) {
    while (n && (*s == ' ' || *s == '\t')) {
        s++;
        n--;
    }
    while (n && (unsigned char)s[n - 1] < 32)
        n--;
    char *out = (char *)lx_malloc(n + 1);
    memcpy(out, s, n);
    out[n] = 0;
    return out;
}

static void read_device_settings(void) {
    cfg.cfg_ready = 1;
    // The device's own file, read with plain file access: it lives on the
    // device's read-only storage, never on the user's.
    char host[1024];
    FILE *f = fopen(hw_device_path("/etc/device.cfg", host, sizeof host), "r");
    if (!f)
        return;
    char line[CFG_LINE];
    while (fgets(line, sizeof line, f)) {
        char *eq = strchr(line, '=');
        if (!eq)
            continue;
        DeviceSetting *s = (DeviceSetting *)lx_malloc(sizeof *s);
        s->key = copy_trim(line, (size_t)(eq - line));
        s->value = copy_trim(eq + 1, strlen(eq + 1));
        s->next = cfg.prlist;
        cfg.prlist = s;
    }
    fclose(f);
}

extern "C" {

const char *cfg_read_string(const char *key, const char *deflt) {
    if (!cfg.cfg_ready)
        read_device_settings();
    if (!key)
        return deflt;
    for (DeviceSetting *s = cfg.prlist; s; s = s->next)
        if (strcasecmp(s->key, key) == 0)
            return s->value;
    return deflt;
}

int cfg_read_int(const char *key, int deflt) {
    const char *v = cfg_read_string(key, nullptr);
    return v ? (int)strtol(v, nullptr, 0) : deflt;
}

void lx_cfg_reset(void) {
    while (cfg.prlist) {
        DeviceSetting *s = cfg.prlist;
        cfg.prlist = s->next;
        lx_free(s->key);
        lx_free(s->value);
        lx_free(s);
    }
    cfg.cfg_ready = 0;
}

} // extern "C"
