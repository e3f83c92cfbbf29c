// touchpanel.cpp: the touch panel's calibration record: loading it from
// "tsc.dat" into the runtime state, telling whether a panel is present, and
// the five-cross calibration screen that computes and stores a new record.
#include "lx_internal.h"
#include "lx_pixels.h"
#include "touch/touch_internal.h"
#include "files/files_internal.h"

#include "hw.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

enum { TS_NONE = 0, TS_DEFAULT = 1, TS_LOADED = 2 };
enum { RECORD_BYTES = 36, POINTS = 5, ATTEMPTS = 5 };

// Calibration files, the second copy in /tmp first.
const char kKeptFile[] = "/mnt/ext1/system/config/tsc.dat";
const char kTmpFile[] = "/tmp/tsc.dat";
const char *const kCalibrationFiles[] = {kTmpFile, kKeptFile};

const char kPrompt[] = "Please tap the screen to calibrate your device";
const double kTolerance = 5; // pixels, in x and in y, at points 4 and 5
const int kMargin = 30;      // the corner crosses' distance from the edges

// One calibration point: where the cross is, and where it was tapped.
struct CalPoint {
    double tx, ty;
    double x, y;
};

// Screen X = a + x b + y c, Y = d + x e + y f for a raw point (x, y).
struct Affine {
    double a, b, c, d, e, f;
};

struct TouchState {
    int tsstate;
    // The calibration screen, while it runs.
    int calibrating;
    int ori; // orientation before calibrating
    EventHandler prevhandler;
    Font *font; // opened at the first calibration, kept
    int sw, sh;
    int stage;   // the point being asked for, 1..5
    int attempt; // 1..5
    CalPoint points[POINTS];
};

TouchState ts;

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
    out->raw = (int32_t)lx_get_le32(buf);
    for (int i = 0; i < 6; i++)
        out->c[i] = (int32_t)lx_get_le32(buf + 4 + 4 * i);
    out->reserved[0] = (int32_t)lx_get_le32(buf + 28);
    out->reserved[1] = (int32_t)lx_get_le32(buf + 32);
    return 1;
}

// The identity transform.
void default_record(TouchCalibration *out) {
    memset(out, 0, sizeof *out);
    out->c[1] = 10000;
    out->c[5] = 10000;
}

// Writes the current record; the old file stays whole if that fails.
void write_cal_data(const char *path) {
    const TouchCalibration &r = lxstate.touch.calibration;
    unsigned char buf[RECORD_BYTES];
    lx_put_le32(buf, (uint32_t)r.raw);
    for (int i = 0; i < 6; i++)
        lx_put_le32(buf + 4 + 4 * i, (uint32_t)r.c[i]);
    lx_put_le32(buf + 28, (uint32_t)r.reserved[0]);
    lx_put_le32(buf + 32, (uint32_t)r.reserved[1]);
    lx_buildpath(path);
    if (!lx_write_replacing(path, (const char *)buf, sizeof buf))
        fprintf(stderr, "ts: cannot write %s\n", path);
}

// The transform that takes the taps of points p, q and r to their crosses;
// 0 when the three taps lie on one line, which fixes no transform.
int solve(const CalPoint &p, const CalPoint &q, const CalPoint &r, Affine *out) {
    double w = (p.y - r.y) * (p.x - q.x) - (p.y - q.y) * (p.x - r.x);
    if (w == 0)
        return 0;
    out->b = ((p.tx - q.tx) * (p.y - r.y) - (p.y - q.y) * (p.tx - r.tx)) / w;
    out->c = ((p.tx - r.tx) * (p.x - q.x) - (p.tx - q.tx) * (p.x - r.x)) / w;
    out->a = p.tx - p.x * out->b - p.y * out->c;
    out->e = ((p.ty - q.ty) * (p.y - r.y) - (p.y - q.y) * (p.ty - r.ty)) / w;
    out->f = ((p.ty - r.ty) * (p.x - q.x) - (p.ty - q.ty) * (p.x - r.x)) / w;
    out->d = p.ty - p.x * out->e - p.y * out->f;
    printf("a=%f b=%f c=%f  d=%f e=%f f=%f\n", out->a, out->b, out->c, out->d, out->e, out->f);
    return 1;
}

// Predicts point n (4 or 5) with the transform; 1 when it lands within the
// tolerance of its cross (a prediction that is not a number never does).
int check_point(const Affine &t, int n) {
    const CalPoint &p = ts.points[n - 1];
    double px = t.a + p.x * t.b + p.y * t.c;
    double py = t.d + p.x * t.e + p.y * t.f;
    printf("xs%da=%f xs%db=%f ys%da=%f ys%db=%f\n", n, p.tx, n, px, n, p.ty, n, py);
    return fabs(px - p.tx) <= kTolerance && fabs(py - p.ty) <= kTolerance;
}

// A coefficient times 10000, truncated; 0 when that is no 32-bit integer.
int to_fixed(double v, int32_t *out) {
    double s = v * 10000;
    if (!(s > -2147483649.0 && s < 2147483648.0))
        return 0;
    *out = (int32_t)s;
    return 1;
}

// Computes and checks the transform from the five taps; on success it is
// the new record, written to both files.
int finish_attempt(void) {
    const CalPoint *p = ts.points;
    Affine s1, s2;
    if (!solve(p[0], p[1], p[2], &s1) || !solve(p[3], p[1], p[2], &s2)) {
        fputs("ts: the taps lie on one line\n", stderr);
        return 0;
    }
    Affine avg = {(s1.a + s2.a) / 2, (s1.b + s2.b) / 2, (s1.c + s2.c) / 2,
                  (s1.d + s2.d) / 2, (s1.e + s2.e) / 2, (s1.f + s2.f) / 2};
    int ok4 = check_point(avg, 4);
    int ok5 = check_point(avg, 5);
    if (!ok4 || !ok5)
        return 0;
    TouchCalibration rec{};
    const double coef[6] = {avg.a, avg.b, avg.c, avg.d, avg.e, avg.f};
    for (int i = 0; i < 6; i++)
        if (!to_fixed(coef[i], &rec.c[i]))
            return 0;
    rec.raw = 0;
    lxstate.touch.calibration = rec;
    write_cal_data(kKeptFile);
    write_cal_data(kTmpFile);
    return 1;
}

// Back to the program: the stored record (new or old), its orientation and
// its handler.
void tsc_return(void) {
    ts.calibrating = 0;
    lx_setup_touchpanel();
    SetOrientation(ts.ori);
    SetEventHandler(ts.prevhandler);
}

void draw_screen(void) {
    ClearScreen();
    SetFont(ts.font, 0);
    DrawTextRect(50, 100, ts.sw - 100, 100, kPrompt, PLACE_CENTRE);
    if (ts.stage == 1)
        FullUpdate();
    const CalPoint &p = ts.points[ts.stage - 1];
    int tx = (int)p.tx, ty = (int)p.ty;
    InvertArea(tx - 10, ty - 1, 21, 3);
    InvertArea(tx - 1, ty - 10, 3, 21);
    SoftUpdate();
}

int tsc_handler(int type, int par1, int par2) {
    fprintf(stderr, "%i %i %i\n", type, par1, par2);
    if (!ts.calibrating)
        return 0; // an event queued before the screen ended
    switch (type) {
    case EVT_SHOW: draw_screen(); return 1;
    case EVT_KEYPRESS:
        if (par1 == KC_BACK)
            tsc_return();
        return 1; // no other key leaves the screen
    case EVT_KEYUP:
    case EVT_KEYREPEAT: return 1;
    case EVT_POINTERUP: {
        CalPoint &p = ts.points[ts.stage - 1];
        p.x = par1;
        p.y = par2;
        if (++ts.stage <= POINTS) {
            Repaint();
            return 1;
        }
        if (finish_attempt() || ts.attempt >= ATTEMPTS) {
            tsc_return();
        } else {
            ts.attempt++;
            ts.stage = 1;
            Repaint();
        }
        return 1;
    }
    default: return 0;
    }
}

} // namespace

extern "C" int lx_setup_touchpanel(void) {
    ts.tsstate = TS_NONE;
    if (!hw_touchpanel_ready()) {
        // No taps come without a panel, but the emulated reader can grow
        // one while the program runs: until the next query loads its
        // calibration, its points are taken one to one.
        default_record(&lxstate.touch.calibration);
        return ts.tsstate;
    }
    if (!hw_safemode()) {
        for (const char *path : kCalibrationFiles) {
            TouchCalibration rec;
            if (read_record(path, &rec)) {
                lxstate.touch.calibration = rec;
                ts.tsstate = TS_LOADED;
                return ts.tsstate;
            }
        }
    }
    fputs("ts: loading default calibration values\n", stderr);
    default_record(&lxstate.touch.calibration);
    ts.tsstate = TS_DEFAULT;
    return ts.tsstate;
}

// The panel may come and go while a program runs (the emulated reader's
// menu switches it), so the answer follows the device, loading the
// calibration again when the panel returns.
extern "C" int QueryTouchpanel(void) {
    if (lxstate.core.opened && (ts.tsstate != TS_NONE) != (hw_touchpanel_ready() != 0))
        lx_setup_touchpanel();
    return ts.tsstate;
}

extern "C" int CalibrateTouchpanel(void) {
    if (QueryTouchpanel() == TS_NONE)
        return 0;
    if (ts.calibrating)
        return 1;
    ts.ori = GetOrientation();
    SetOrientation(ORIENTATION_PORTRAIT);
    if (!ts.font)
        ts.font = OpenFont("LiberationSans", 20, 1);
    ts.sw = ScreenWidth();
    ts.sh = ScreenHeight();
    ts.attempt = 1;
    ts.stage = 1;
    const double targets[POINTS][2] = {
        {kMargin, kMargin},
        {(double)ts.sw - kMargin, kMargin},
        {kMargin, (double)ts.sh - kMargin},
        {(double)ts.sw - kMargin, (double)ts.sh - kMargin},
        {(double)(ts.sw / 2), (double)(ts.sh / 2)},
    };
    for (int i = 0; i < POINTS; i++)
        ts.points[i] = CalPoint{targets[i][0], targets[i][1], 0, 0};
    lxstate.touch.calibration.raw = 1; // taps arrive as the panel reports them
    ts.calibrating = 1;
    ts.prevhandler = GetEventHandler();
    SetEventHandler(tsc_handler);
    return 1;
}

extern "C" void lx_touch_reset(void) {
    CloseFont(ts.font);
    ts = TouchState{};
    lxstate.touch = LxTouchState{};
}
