// cfg.cpp: the read-only device settings of "/etc/device.cfg".
#include "lx_internal.h"

extern "C" {

const char *cfg_read_string(const char *, const char *deflt) { return deflt; }
int cfg_read_int(const char *, int deflt) { return deflt; }

} // extern "C"
