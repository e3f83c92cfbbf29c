// hw_emulator_panel.cpp: the emulated e-ink panel: frame buffer, rotation,
// window image, the fade-in refresh and the right-button menu's entries.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "hw.h"
#include "hw_emulator.h"
#include "test_script.h"

namespace {

// Target grey levels of a refresh: four for ordinary and full updates
// (indexed by grey / 64), sixteen for refinement (grey / 16, entry i = 17 i).
constexpr unsigned char gray4[4] = {0, 85, 170, 255};
constexpr unsigned char gray16[16] = {0,   17,  34,  51,  68,  85,  102, 119,
                                      136, 153, 170, 187, 204, 221, 238, 255};

// At most this many grey steps per pass, and this pause between passes.
constexpr int kFadeStep = 20;
constexpr int kPassSleepMs = 10;
// The window shows the fade in frames of this many passes, computed at once:
// 20 frames a second look as smooth as the panel does, where one frame per
// pass would cost ten wake-ups for every tenth of a second of fading.
constexpr int kPassesPerFrame = 5;
// hw_refine16 waits this long before it re-renders.
constexpr int kRefineDelayMs = 100;
// The frame buffer's block: the portrait picture plus 16 spare rows.
constexpr size_t kBlockBytes = size_t(WIDTH) * (HEIGHT + 16);

// The right-button menu, top to bottom, with a separator before "Exit"; each command
// number is acted on by the input pump and the device state.
// clang-format off
WinMenuEntry subMenuBattery[] = {
    {"Level 5", EMU_CMD_BATTERY_0 + 5, nullptr, 0, 0}, {"Level 4", EMU_CMD_BATTERY_0 + 4, nullptr, 0, 0},
    {"Level 3", EMU_CMD_BATTERY_0 + 3, nullptr, 0, 0}, {"Level 2", EMU_CMD_BATTERY_0 + 2, nullptr, 0, 0},
    {"Level 1", EMU_CMD_BATTERY_0 + 1, nullptr, 0, 0}, {"Level 0", EMU_CMD_BATTERY_0, nullptr, 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
WinMenuEntry subMenuSD[] = {
    {"Inserted", EMU_CMD_SD_INSERTED, nullptr, 0, 0},
    {"Removed", EMU_CMD_SD_REMOVED, nullptr, 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
WinMenuEntry subMenuUSB[] = {
    {"Plugged", EMU_CMD_USB_PLUGGED, nullptr, 0, 0},
    {"Unplugged", EMU_CMD_USB_UNPLUGGED, nullptr, 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
WinMenuEntry subMenuGsensor[] = {
    {"Horizontal", EMU_CMD_POSITION_FLAT, nullptr, 0, 0},
    {"Portrait 0", EMU_CMD_POSITION_0 + ORIENTATION_PORTRAIT, nullptr, 0, 0},
    {"Landscape 90", EMU_CMD_POSITION_0 + ORIENTATION_LANDSCAPE_90, nullptr, 0, 0},
    {"Landscape 270", EMU_CMD_POSITION_0 + ORIENTATION_LANDSCAPE_270, nullptr, 0, 0},
    {"Portrait 180", EMU_CMD_POSITION_0 + ORIENTATION_PORTRAIT_180, nullptr, 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
WinMenuEntry subMenuTouch[] = {
    {"On", EMU_CMD_TOUCH_ON, nullptr, 0, 0},
    {"Off", EMU_CMD_TOUCH_OFF, nullptr, 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
WinMenuEntry subMenuView[] = {
    {"As the device holds it", EMU_CMD_VIEW_DEVICE, nullptr, 0, 0},
    {"Turned with the screen", EMU_CMD_VIEW_TURNED, nullptr, 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// "Position" carries no radio mark: the g-sensor has no one true state.
WinMenuEntry winMenu[] = {
    {"Battery", 0, subMenuBattery, 1, EMU_CMD_BATTERY_5},
    {"SD Card", 0, subMenuSD, 1, EMU_CMD_SD_INSERTED},
    {"USB cable", 0, subMenuUSB, 1, EMU_CMD_USB_UNPLUGGED},
    {"Position", 0, subMenuGsensor, 0, 0},
    {"Touch panel", 0, subMenuTouch, 1, EMU_CMD_TOUCH_ON},
    {"View", 0, subMenuView, 1, EMU_CMD_VIEW_DEVICE},
    {nullptr, WINMENU_SEPARATOR, nullptr, 0, 0},
    {"Exit", EMU_CMD_EXIT, nullptr, 0, 0},
    {nullptr, 0, nullptr, 0, 0},
};
// clang-format on

struct Panel {
    Canvas fb;        // the frame buffer the runtime draws into
    int orientation;  // the code last given to hw_rotate
    const Winsys *ws; // null until hw_init
    uint32_t *bmdata; // what the panel shows: 600 x 800, blue, green, red, 0
    int eink_closing; // 0 running, 1 asked to close, 2 passed on
    // The view turned with the screen: the window shows the frame buffer
    // upright, so bmdata is a picture of the panel of its own (kept for the
    // program's life once made) and the window's image is drawn from it.
    int turned;
    uint32_t *window_image; // the backend's image
    uint32_t *shown;        // the panel's own picture while turned
};
Panel panel;

uint32_t grey_pixel(int v) { return uint32_t(v) | uint32_t(v) << 8 | uint32_t(v) << 16; }

// The level a grey is driven to: gray4[g >> 6] or gray16[g >> 4]. Both
// tables repeat the grey's top bits (85 = 01010101b, 17 = 00010001b), which
// the pass computes with shifts; mask 0 drives everything to black.
struct Levels {
    int top;   // the grey's bits that choose the level
    int shift; // how far they repeat
    int mask;  // 0xff, or 0 for the black stage
};

inline int level(int g, Levels lv) {
    int h = g & lv.top;
    return (h | h >> lv.shift | h >> (2 * lv.shift) | h >> (3 * lv.shift)) & lv.mask;
}

// Vector instructions make a pass several times cheaper: GCC's -O2 only
// uses them for loops it considers very cheap, and wider ones (AVX2, chosen
// when the processor has them) halve the cost again.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define EMU_VECTORISE                                                                              \
    __attribute__((optimize("O2", "tree-vectorize", "vect-cost-model=dynamic"),                    \
                   target_clones("avx2", "default")))
#elif defined(__GNUC__) && !defined(__clang__)
#define EMU_VECTORISE __attribute__((optimize("O2", "tree-vectorize", "vect-cost-model=dynamic")))
#else
#define EMU_VECTORISE
#endif
// The rest of a pass is optimised even in debugging builds: every update
// runs it a dozen times or more over the whole screen.
#if defined(__GNUC__) && !defined(__clang__)
#define EMU_OPTIMISE __attribute__((optimize("O2")))
#else
#define EMU_OPTIMISE
#endif

// One run of n greys onto the consecutive window pixels from img, each
// moving at most step greys towards its level. Returns the largest move
// made, 0 when nothing moved. The loop has no branches and runs forwards,
// so that it can use vector instructions.
EMU_VECTORISE int pass_run(const unsigned char *grey, uint32_t *img, int n, Levels lv, int step) {
    int moved = 0;
    for (int i = 0; i < n; i++) {
        uint32_t old = img[i];
        int shown = int(old & 0xff);
        int d = level(grey[i], lv) - shown;
        d = d > step ? step : d;
        d = d < -step ? -step : d;
        img[i] = d ? grey_pixel(shown + d) : old;
        int size = d < 0 ? -d : d;
        moved = size > moved ? size : moved;
    }
    return moved;
}

// Grey of a frame-buffer pixel: the byte itself at 8 bits, else a weighted
// mix of the first three bytes.
inline int fb_grey(const unsigned char *p, int bpp) {
    return bpp == 1 ? p[0] : (3 * p[0] + 6 * p[1] + p[2]) / 10;
}

// Frame-buffer columns gathered at a time for a landscape stage: their bytes
// lie side by side in every row the gather reads.
constexpr int kColumnBlock = 16;

// Where frame-buffer pixel (c, r) lies on the panel in orientation o: the
// mapping every pass applies, given here point by point.
void panel_point(int o, int c, int r, int *X, int *Y) {
    switch (o) {
    case ORIENTATION_LANDSCAPE_90:
        *X = WIDTH - 1 - r;
        *Y = c;
        break;
    case ORIENTATION_LANDSCAPE_270:
        *X = r;
        *Y = HEIGHT - 1 - c;
        break;
    case ORIENTATION_PORTRAIT_180:
        *X = WIDTH - 1 - c;
        *Y = HEIGHT - 1 - r;
        break;
    default:
        *X = c;
        *Y = r;
        break;
    }
}

// The panel's rectangle [X0, X1) x [Y0, Y1) that the frame buffer's
// [x0, x1) x [y0, y1) covers in orientation o.
void panel_rect(int o, int x0, int y0, int x1, int y1, int *X0, int *Y0, int *X1, int *Y1) {
    int ax, ay, bx, by;
    panel_point(o, x0, y0, &ax, &ay);
    panel_point(o, x1 - 1, y1 - 1, &bx, &by);
    *X0 = ax < bx ? ax : bx;
    *Y0 = ay < by ? ay : by;
    *X1 = (ax < bx ? bx : ax) + 1;
    *Y1 = (ay < by ? by : ay) + 1;
}

#if defined(__SSE2__)
// Sixteen frame-buffer rows of sixteen bytes from src (rows sl apart) into
// sixteen panel rows from dst, a step apart: dst[k * step + j] is byte k of
// row j (of row 15 - j when reversed). A 16 x 16 byte transpose in four
// rounds of unpacking, each interleaving twice as many bytes as the last.
EMU_OPTIMISE void gather_block16(const unsigned char *src, long sl, bool reversed,
                                 unsigned char *dst, long step) {
    static_assert(kColumnBlock == 16, "a block is sixteen columns");
    __m128i a[16], b[16];
    for (int j = 0; j < 16; j++)
        a[j] = _mm_loadu_si128(
            reinterpret_cast<const __m128i *>(src + (reversed ? 15 - j : j) * sl));
    for (int i = 0; i < 8; i++) { // bytes of rows 2i and 2i+1
        b[2 * i] = _mm_unpacklo_epi8(a[2 * i], a[2 * i + 1]);
        b[2 * i + 1] = _mm_unpackhi_epi8(a[2 * i], a[2 * i + 1]);
    }
    for (int g = 0; g < 16; g += 4) { // pairs of rows, in groups of four
        a[g] = _mm_unpacklo_epi16(b[g], b[g + 2]);
        a[g + 1] = _mm_unpackhi_epi16(b[g], b[g + 2]);
        a[g + 2] = _mm_unpacklo_epi16(b[g + 1], b[g + 3]);
        a[g + 3] = _mm_unpackhi_epi16(b[g + 1], b[g + 3]);
    }
    for (int g = 0; g < 16; g += 8) // fours of rows, in groups of eight
        for (int i = 0; i < 4; i++) {
            b[g + 2 * i] = _mm_unpacklo_epi32(a[g + i], a[g + i + 4]);
            b[g + 2 * i + 1] = _mm_unpackhi_epi32(a[g + i], a[g + i + 4]);
        }
    for (int i = 0; i < 8; i++) { // eights of rows: column k is in a[k]
        a[2 * i] = _mm_unpacklo_epi64(b[i], b[i + 8]);
        a[2 * i + 1] = _mm_unpackhi_epi64(b[i], b[i + 8]);
    }
    for (int k = 0; k < 16; k++)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + k * step), a[k]);
}
#endif

// Where a refresh stage finds the grey each panel pixel is driven by: row
// Y of the panel starts at base + Y * stride, indexed by the panel's x.
struct GreyRows {
    const unsigned char *base;
    long stride;
};

// The frame buffer's greys as the panel shows them, gathered once for each
// stage of a refresh rather than for each of its frames.
unsigned char grey_plane[WIDTH * HEIGHT];

// The greys of the frame-buffer rectangle [x0, x1) x [y0, y1), laid out as
// the orientation's pixel mapping puts them on the panel:
//   0: (c, r) -> (c, r)                1: (c, r) -> (WIDTH-1-r, c)
//   2: (c, r) -> (r, HEIGHT-1-c)       3: (c, r) -> (WIDTH-1-c, HEIGHT-1-r)
// An upright 8-bit frame buffer is its own layout; the others are gathered
// into grey_plane, landscape ones in blocks of columns whose bytes lie side
// by side in every row the gather reads.
EMU_OPTIMISE GreyRows gather_greys(int x0, int y0, int x1, int y1) {
    const Canvas &fb = panel.fb;
    const int bpp = fb.depth / 8;
    const long sl = fb.scanline;
    const int o = panel.orientation;
    if (o == 0 && bpp == 1)
        return GreyRows{fb.pixels, sl};
    unsigned char *plane = grey_plane;
    if (o == 1 || o == 2) {
        // Panel row c (orientation 1) or HEIGHT-1-c (2) holds frame-buffer
        // column c: rows y0..y1 run right to left in 1, left to right in 2.
        const int n = y1 - y0;
        const long step = o == 1 ? WIDTH : -WIDTH;
        for (int c0 = x0; c0 < x1; c0 += kColumnBlock) {
            const int cols = x1 - c0 < kColumnBlock ? x1 - c0 : kColumnBlock;
            unsigned char *first = o == 1 ? plane + long(c0) * WIDTH + (WIDTH - y1)
                                          : plane + long(HEIGHT - 1 - c0) * WIDTH + y0;
            int r = 0;
#if defined(__SSE2__)
            if (bpp == 1 && cols == kColumnBlock)
                for (; r + 16 <= n; r += 16)
                    gather_block16(fb.pixels + (y0 + r) * sl + c0, sl, o == 1,
                                   first + (o == 1 ? n - 16 - r : r), step);
#endif
            for (; r < n; r++) {
                const unsigned char *src = fb.pixels + (y0 + r) * sl + long(c0) * bpp;
                unsigned char *dst = first + (o == 1 ? n - 1 - r : r);
                if (bpp == 1)
                    for (int k = 0; k < cols; k++)
                        dst[k * step] = src[k];
                else
                    for (int k = 0; k < cols; k++)
                        dst[k * step] = (unsigned char)fb_grey(src + k * bpp, bpp);
            }
        }
        return GreyRows{plane, WIDTH};
    }
    // Panel row r (or HEIGHT-1-r) holds frame-buffer row r, reversed in
    // orientation 3.
    const int n = x1 - x0;
    for (int r = y0; r < y1; r++) {
        const unsigned char *src = fb.pixels + r * sl + long(x0) * bpp;
        unsigned char *dst = o == 3 ? plane + long(HEIGHT - 1 - r) * WIDTH + (WIDTH - x1)
                                    : plane + long(r) * WIDTH + x0;
        for (int k = 0; k < n; k++)
            dst[o == 3 ? n - 1 - k : k] = (unsigned char)fb_grey(src + k * bpp, bpp);
    }
    return GreyRows{plane, WIDTH};
}

// One frame over the panel's rectangle [X0, X1) x [Y0, Y1), moving each
// pixel at most step greys towards the level of its grey; returns the
// largest move made (0: nothing moved). Every run goes forwards along a
// panel row.
EMU_OPTIMISE int waveform_frame(GreyRows g, int X0, int Y0, int X1, int Y1, Levels lv, int step) {
    uint32_t *img = panel.bmdata;
    int moved = 0;
    for (int Y = Y0; Y < Y1; Y++) {
        int m = pass_run(g.base + Y * g.stride + X0, img + long(Y) * WIDTH + X0, X1 - X0, lv, step);
        moved = m > moved ? m : moved;
    }
    return moved;
}

bool landscape(int o) { return o == ORIENTATION_LANDSCAPE_90 || o == ORIENTATION_LANDSCAPE_270; }

int panel_index(int o, int c, int r) {
    int X, Y;
    panel_point(o, c, r, &X, &Y);
    return Y * WIDTH + X;
}

// The turned view: the window's image holds frame-buffer pixel (c, r) at
// (c, r), taken from the panel's picture; here for the view's rectangle
// [c0, c1) x [r0, r1). Along a row of the view the panel's pixels lie a
// fixed step apart.
EMU_OPTIMISE void draw_view(int c0, int r0, int c1, int r1) {
    const int o = panel.orientation;
    const int w = landscape(o) ? HEIGHT : WIDTH;
    const int step = panel_index(o, 1, 0) - panel_index(o, 0, 0);
    for (int r = r0; r < r1; r++) {
        const uint32_t *src = panel.shown + panel_index(o, c0, r);
        uint32_t *dst = panel.window_image + long(r) * w;
        for (int c = c0; c < c1; c++)
            dst[c] = src[long(c - c0) * step];
    }
}

// The window's width and height: the panel's, or the view's while turned.
void window_size(int *w, int *h) {
    const bool wide = panel.turned && landscape(panel.orientation);
    *w = wide ? HEIGHT : WIDTH;
    *h = wide ? WIDTH : HEIGHT;
}

// Shows the frame-buffer rectangle [x0, x1) x [y0, y1) in the window,
// through the turned view when it is on: only the window pixels it covers
// are shown again.
void show_area(int x0, int y0, int x1, int y1) {
    if (panel.turned) {
        draw_view(x0, y0, x1, y1);
        panel.ws->present(x0, y0, x1 - x0, y1 - y0);
        return;
    }
    int X0, Y0, X1, Y1;
    panel_rect(panel.orientation, x0, y0, x1, y1, &X0, &Y0, &X1, &Y1);
    panel.ws->present(X0, Y0, X1 - X0, Y1 - Y0);
}

// Shows the whole window again.
void show_window(void) {
    int w, h;
    window_size(&w, &h);
    if (panel.turned)
        draw_view(0, 0, w, h);
    panel.ws->present(0, 0, w, h);
}

// The window's size for the view and the orientation.
void size_window(void) {
    int w, h;
    window_size(&w, &h);
    panel.ws->set_size(w, h);
}

} // namespace

// The refresh emulation: passes of at most 20 greys every 10 ms until
// nothing changes, shown in frames of kPassesPerFrame passes. Each frame
// pauses for the passes it stands for (its largest move in steps of 20),
// so a refresh takes as long as pass by pass and ends on the same picture.
void eink_waveform(int x, int y, int w, int h, int black, int fine) {
    if (!panel.ws || !panel.bmdata || !panel.fb.pixels || w <= 0 || h <= 0)
        return;
    const Canvas &fb = panel.fb;
    const int bpp = fb.depth / 8;
    if (bpp < 1 || (bpp == 2) || fb.scanline <= 0)
        return;
    // The part of the rectangle that lies on the frame buffer, on the
    // window (after the orientation's mapping) and inside the pixel block.
    int cols = fb.width, rows = fb.height;
    int map_cols = (panel.orientation == 1 || panel.orientation == 2) ? HEIGHT : WIDTH;
    int map_rows = (panel.orientation == 1 || panel.orientation == 2) ? WIDTH : HEIGHT;
    if (cols > map_cols)
        cols = map_cols;
    if (rows > map_rows)
        rows = map_rows;
    if (cols > fb.scanline / bpp)
        cols = fb.scanline / bpp;
    if (rows > int(kBlockBytes / size_t(fb.scanline)))
        rows = int(kBlockBytes / size_t(fb.scanline));
    int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    long x1 = long(x) + w, y1 = long(y) + h;
    if (x1 > cols)
        x1 = cols;
    if (y1 > rows)
        y1 = rows;
    if (x0 >= x1 || y0 >= y1)
        return;
    static_assert(gray4[1] == 0x55 && gray4[2] == 0xaa && gray16[1] == 0x11 && gray16[9] == 0x99,
                  "the levels repeat the grey's top bits");
    Levels lv = fine ? Levels{0xf0, 4, 0xff} : Levels{0xc0, 2, 0xff};
    if (black)
        lv.mask = 0;
    // A pixel short of its level moves the whole frame's reach, so a frame
    // whose largest move is shorter has brought every pixel there: no pass
    // is needed to find that out.
    const int reach = kFadeStep * kPassesPerFrame;
    // The black stage drives every pixel to 0 whatever the buffer holds.
    static const unsigned char black_row[WIDTH] = {};
    const GreyRows greys = black ? GreyRows{black_row, 0} : gather_greys(x0, y0, int(x1), int(y1));
    int X0, Y0, X1, Y1;
    panel_rect(panel.orientation, x0, y0, int(x1), int(y1), &X0, &Y0, &X1, &Y1);
    int moved;
    do {
        moved = waveform_frame(greys, X0, Y0, X1, Y1, lv, reach);
        if (!moved)
            break;
        show_area(x0, y0, int(x1), int(y1));
        panel.ws->sleep_ms(kPassSleepMs * ((moved + kFadeStep - 1) / kFadeStep));
    } while (moved == reach);
}

extern "C" void hw_init(void) {
    const Winsys *ws = winsys_current();
    if (!ws) {
        // A program started by the headless runner runs on the test clock.
        ws = test_script_from_environment() ? &winsys_offscreen : &winsys_gtk;
        winsys_select(ws);
    }
    if (!ws->probe()) {
        const char *display = getenv("DISPLAY");
        if (display && *display)
            fprintf(stderr, "%s: no display: cannot open the display \"%s\" named by DISPLAY\n",
                    program_invocation_short_name, display);
        else
            fprintf(stderr, "%s: no display: DISPLAY is not set; start the program on a desktop\n",
                    program_invocation_short_name);
        exit(1);
    }
    panel.eink_closing = 0;
    panel.fb.depth = 8;
    // The block stays for the program's life, also when tests open again.
    if (!panel.fb.pixels)
        panel.fb.pixels = static_cast<unsigned char *>(calloc(kBlockBytes, 1));
    if (!panel.fb.pixels) {
        fprintf(stderr, "%s: out of memory for the frame buffer\n", program_invocation_short_name);
        exit(1);
    }
    hw_rotate(0);

    uint32_t *image = nullptr;
    if (!ws->open(WIDTH, HEIGHT, " Solvarinth", &image) || !image) {
        fprintf(stderr, "%s: no display: cannot create the emulator window\n",
                program_invocation_short_name);
        exit(1);
    }
    panel.ws = ws;
    panel.bmdata = panel.window_image = image;
    emu_device_open();
    memset(panel.bmdata, 0xff, size_t(WIDTH) * HEIGHT * 4);
    // A view chosen before the window existed takes effect now.
    if (panel.turned) {
        panel.turned = 0;
        emu_set_view_turned(1);
    }
    printf("hwnd=%li\n", ws->window_id());
    fflush(stdout);
}

extern "C" void hw_close(void) {}

extern "C" Canvas *hw_getframebuffer(void) { return &panel.fb; }

extern "C" int hw_rotate(int orientation) {
    panel.orientation = orientation;
    if (orientation == 1 || orientation == 2) {
        panel.fb.width = HEIGHT;
        panel.fb.height = WIDTH;
    } else if (orientation == 0 || orientation == 3) {
        panel.fb.width = WIDTH;
        panel.fb.height = HEIGHT;
    }
    panel.fb.scanline = panel.fb.width * (panel.fb.depth / 8);
    // The turned view follows the screen at once; the panel itself shows
    // what it showed until the next update.
    if (panel.turned && panel.ws) {
        size_window();
        show_window();
    }
    return panel.fb.depth / 8;
}

extern "C" int hw_depth(void) { return 2; }

extern "C" int hw_capable16(void) { return 1; }

extern "C" void hw_update(int x, int y, int w, int h, int bw) {
    if (panel.ws)
        panel.ws->note_update(WINSYS_UPDATE_PARTIAL, x, y, w, h, bw);
    eink_waveform(x, y, w, h, 0, 0);
}

extern "C" void hw_fullupdate(void) {
    if (panel.ws)
        panel.ws->note_update(WINSYS_UPDATE_FULL, 0, 0, panel.fb.width, panel.fb.height, 0);
    eink_waveform(0, 0, panel.fb.width, panel.fb.height, 1, 0);
    eink_waveform(0, 0, panel.fb.width, panel.fb.height, 0, 0);
}

extern "C" void hw_refine16(void) {
    if (!panel.ws)
        return;
    panel.ws->note_update(WINSYS_UPDATE_REFINE16, 0, 0, panel.fb.width, panel.fb.height, 0);
    panel.ws->sleep_ms(kRefineDelayMs);
    eink_waveform(0, 0, panel.fb.width, panel.fb.height, 0, 1);
}

extern "C" const Winsys *emu_window(void) { return panel.ws; }
extern "C" int emu_closing(void) { return panel.eink_closing; }
extern "C" void emu_set_closing(int state) { panel.eink_closing = state; }
extern "C" WinMenuEntry *emu_menu(void) { return winMenu; }

extern "C" void emu_set_view_turned(int on) {
    on = on != 0;
    if (on == panel.turned)
        return;
    panel.turned = on;
    if (!panel.ws)
        return;
    const size_t bytes = size_t(WIDTH) * HEIGHT * 4;
    if (on) {
        if (!panel.shown)
            panel.shown = static_cast<uint32_t *>(malloc(bytes));
        if (!panel.shown) {
            panel.turned = 0;
            return;
        }
        memcpy(panel.shown, panel.window_image, bytes);
        panel.bmdata = panel.shown;
    } else {
        memcpy(panel.window_image, panel.shown, bytes);
        panel.bmdata = panel.window_image;
    }
    size_window();
    show_window();
}

extern "C" int emu_view_turned(void) { return panel.turned; }

extern "C" void emu_view_to_panel(int x, int y, int *px, int *py) {
    if (panel.turned)
        panel_point(panel.orientation, x, y, px, py);
    else {
        *px = x;
        *py = y;
    }
}

// A desktop arrow in the turned view moves the way it points on the screen
// shown: the reader key that points that way on the panel, which the
// runtime then turns with the screen.
extern "C" int emu_view_key(int key) {
    if (!panel.turned)
        return key;
    int dc = 0, dr = 0;
    switch (key) {
    case KC_UP: dr = -1; break;
    case KC_DOWN: dr = 1; break;
    case KC_LEFT: dc = -1; break;
    case KC_RIGHT: dc = 1; break;
    default: return key;
    }
    int X0, Y0, X1, Y1;
    panel_point(panel.orientation, 1, 1, &X0, &Y0);
    panel_point(panel.orientation, 1 + dc, 1 + dr, &X1, &Y1);
    const int dX = X1 - X0, dY = Y1 - Y0;
    return dY < 0 ? KC_UP : dY > 0 ? KC_DOWN : dX < 0 ? KC_LEFT : KC_RIGHT;
}

// The window procedure's part: a paint request shows the image again, a
// close request is remembered for the input pump to pass on.
extern "C" void WindowProc(const WinMsg *msg) {
    if (msg->kind == WM_PAINT && panel.ws)
        show_window();
    else if (msg->kind == WM_CLOSE_REQUEST)
        panel.eink_closing = 1;
}

extern "C" void emu_panel_reset(void) {
    // The pixel block is kept: the runtime may hold its address.
    panel.orientation = 0;
    panel.ws = nullptr;
    panel.bmdata = panel.window_image = nullptr;
    panel.turned = 0;
    panel.eink_closing = 0;
    winMenu[0].checked_command = EMU_CMD_BATTERY_5;
    winMenu[1].checked_command = EMU_CMD_SD_INSERTED;
    winMenu[2].checked_command = EMU_CMD_USB_UNPLUGGED;
    winMenu[4].checked_command = EMU_CMD_TOUCH_ON;
    winMenu[5].checked_command = EMU_CMD_VIEW_DEVICE;
}
