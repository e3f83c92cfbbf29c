// touchpanel.cpp: the touch panel's calibration record: loading it from
// "tsc.dat" into the runtime state, and telling whether a panel is present.
#include "lx_internal.h"

#include "hw.h"

#include <stdio.h>
#include <string.h>

namespace {

enum { TS_NONE = 0, TS_DEFAULT = 1, TS_LOADED = 2 };
enum { RECORD_BYTES = 36 };

// Calibration files, the second copy in /tmp first.
const char *const kCalibrationFiles[] = {"/tmp/tsc.dat", "/mnt/ext1/system/config/tsc.dat"};

struct TouchState {
    int tsstate;
};

TouchState ts;

int32_t le32(const unsigned char *p) {
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
                     (uint32_t)p[3] << 24);
}

// Reads a whole 36-byte record; 0 when the file is missing or short.
int read_record(const char *path, TouchCalibration *out) {
    FILE *f = lx_fopen(path, "rb");
    if (!f)
        return 0;
    unsigned char buf[RECORD_BYTES];
    size_t n = lx_fread(buf, 1, sizeof buf, f);
    lx_fclose(f);
    if (n != sizeof buf)
        return 0;
    out->raw = le32(buf);
    for (int i = 0; i < 6; i++)
        out->c[i] = le32(buf + 4 + 4 * i);
    out->reserved[0] = le32(buf + 28);
    out->reserved[1] = le32(buf + 32);
    return 1;
}

// The identity transform.
void default_record(TouchCalibration *out) {
    memset(out, 0, sizeof *out);
    out->c[1] = 10000;
    out->c[5] = 10000;
}

} // namespace

extern "C" int lx_setup_touchpanel(void) {
    ts.tsstate = TS_NONE;
    if (!hw_touchpanel_ready())
        return ts.tsstate;
    if (!hw_safemode()) {
        for (const char *path : kCalibrationFiles) {
            TouchCalibration rec;
            if (read_record(path, &rec)) {
                lxstate.calibration = rec;
                ts.tsstate = TS_LOADED;
                return ts.tsstate;
            }
        }
    }
    fputs("ts: loading default calibration values\n", stderr);
    default_record(&lxstate.calibration);
    ts.tsstate = TS_DEFAULT;
    return ts.tsstate;
}

// The panel may come and go while a program runs (the emulated reader's
// menu switches it), so the answer follows the device, loading the
// calibration again when the panel returns.
extern "C" int QueryTouchpanel(void) {
    if (lxstate.opened && (ts.tsstate != TS_NONE) != (hw_touchpanel_ready() != 0))
        lx_setup_touchpanel();
    return ts.tsstate;
}

extern "C" void lx_touch_reset(void) { ts = TouchState{}; }
