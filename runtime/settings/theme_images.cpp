// theme_images.cpp: the built-in pictures used when a theme lacks its own,
// drawn once at start from simple shapes into 2-bit bitmaps.
#include "lx_internal.h"
#include "graphics/graphics_internal.h"
#include "settings/settings_internal.h"

#include <initializer_list>
#include <math.h>
#include <string.h>

namespace {

// Grey levels of a 2-bit picture.
enum Level : unsigned char { BLACK = 0, DARK = 1, LIGHT = 2, WHITE = 3 };

// Storage of one built-in picture: the 8-byte header, the 2-bit rows and
// the mask rows. Unmasked pictures start white, masked ones transparent.
template <int W, int H, bool Masked> struct Picture {
    static constexpr int SCAN = (W + 3) / 4, MASKSCAN = (W + 7) / 8;
    alignas(2) unsigned char bytes[8 + H * SCAN + (Masked ? H * MASKSCAN : 0)];

    Picture() {
        memset(bytes, 0xff, sizeof bytes);
        if (Masked)
            memset(bytes + 8 + H * SCAN, 0, H * MASKSCAN);
        Bitmap *b = reinterpret_cast<Bitmap *>(bytes);
        b->width = W;
        b->height = H;
        b->depth = (short)(Masked ? (2 | 0x8000) : 2);
        b->scanline = SCAN;
    }
    const Bitmap *bitmap() const { return reinterpret_cast<const Bitmap *>(bytes); }

    void set(int x, int y, Level v) {
        if (x < 0 || y < 0 || x >= W || y >= H)
            return;
        unsigned char &px = bytes[8 + y * SCAN + x / 4];
        int shift = (3 - x % 4) * 2;
        px = (unsigned char)((px & ~(3 << shift)) | (v << shift));
        if (Masked)
            bytes[8 + H * SCAN + y * MASKSCAN + x / 8] |= (unsigned char)(0x80 >> (x % 8));
    }
    // Paints every pixel whose centre the shape covers.
    template <class Shape> void paint(Shape inside, Level v) {
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                if (inside(x + 0.5, y + 0.5))
                    set(x, y, v);
    }
    void rect(int x, int y, int w, int h, Level v) {
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++)
                set(i, j, v);
    }
    void frame(int x, int y, int w, int h, int t, Level v) {
        rect(x, y, w, t, v);
        rect(x, y + h - t, w, t, v);
        rect(x, y, t, h, v);
        rect(x + w - t, y, t, h, v);
    }
};

// Shapes as predicates over a pixel centre (px, py).
struct Box {
    double x0, y0, x1, y1, r; // corners and corner radius
    bool operator()(double px, double py) const {
        if (px < x0 || px > x1 || py < y0 || py > y1)
            return false;
        double cx = px < x0 + r ? x0 + r : px > x1 - r ? x1 - r : px;
        double cy = py < y0 + r ? y0 + r : py > y1 - r ? y1 - r : py;
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
    }
};
struct Ellipse {
    double cx, cy, rx, ry;
    bool operator()(double px, double py) const {
        double dx = (px - cx) / rx, dy = (py - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    }
};
struct Ring {
    double cx, cy, r0, r1; // inner and outer radius
    bool operator()(double px, double py) const {
        double d = hypot(px - cx, py - cy);
        return d >= r0 && d <= r1;
    }
};
struct Triangle {
    double ax, ay, bx, by, cx, cy;
    static double side(double x1, double y1, double x2, double y2, double px, double py) {
        return (x2 - x1) * (py - y1) - (y2 - y1) * (px - x1);
    }
    bool operator()(double px, double py) const {
        double d1 = side(ax, ay, bx, by, px, py), d2 = side(bx, by, cx, cy, px, py),
               d3 = side(cx, cy, ax, ay, px, py);
        bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
        return !(neg && pos);
    }
};

Picture<32, 32, true> hourglass;
Picture<104, 68, true> lock;
Picture<29, 28, true> playing;
Picture<32, 12, false> battery[7];
Picture<64, 56, true> button_back, button_prev, button_next;
Picture<16, 20, false> fileicon;

// Two black bars with a glass between them: sand left in the upper bulb,
// a thin stream through the neck and a heap in the lower one.
void draw_hourglass() {
    auto &p = hourglass;
    auto glass = [](double px, double py) {
        if (py < 4 || py > 28)
            return false;
        double half = 1.5 + fabs(py - 16) * 0.92;
        return fabs(px - 16) <= half;
    };
    p.paint(glass, BLACK);
    p.paint(
        [&](double px, double py) {
            if (py < 5.5 || py > 26.5)
                return false;
            double half = 0.3 + fabs(py - 16) * 0.92 - 1.6;
            return fabs(px - 16) <= half;
        },
        WHITE);
    p.paint(
        [&](double px, double py) { // upper sand
            return py > 10 && py < 15 && fabs(px - 16) <= fabs(py - 16) * 0.92 - 1.6;
        },
        DARK);
    p.rect(15, 14, 2, 10, DARK); // the falling stream
    p.paint(Triangle{7, 26.5, 25, 26.5, 16, 19}, DARK);
    p.rect(4, 1, 24, 4, BLACK);
    p.rect(4, 27, 24, 4, BLACK);
}

// A padlock on a white badge with a dark border: the keys are locked.
void draw_lock() {
    auto &p = lock;
    p.paint(Box{0, 0, 104, 68, 10}, BLACK);
    p.paint(Box{3, 3, 101, 65, 8}, WHITE);
    // The shackle: half a ring over the body, with its two legs.
    p.paint([](double px, double py) { return py <= 27 && Ring{52, 27, 10, 16}(px, py); }, DARK);
    p.rect(36, 26, 6, 6, DARK);
    p.rect(62, 26, 6, 6, DARK);
    p.paint(Box{28, 30, 76, 63, 5}, BLACK);
    p.paint(Box{31, 33, 73, 60, 3}, DARK);
    // The keyhole.
    p.paint(Ellipse{52, 42, 5, 5}, WHITE);
    p.paint(Triangle{52, 42, 47.5, 55, 56.5, 55}, WHITE);
}

// Two beamed quavers: music is playing.
void draw_playing() {
    auto &p = playing;
    p.paint(Ellipse{7, 23, 5.5, 4}, BLACK);
    p.paint(Ellipse{22, 20, 5.5, 4}, BLACK);
    p.rect(10, 5, 3, 19, BLACK);
    p.rect(25, 2, 3, 19, BLACK);
    p.paint(Triangle{10, 5, 28, 1, 28, 6}, BLACK);
    p.paint(Triangle{10, 5, 10, 10, 28, 6}, BLACK);
}

// A battery lying down, its terminal on the right; level n fills n of the
// five cells, the charging one shows a lightning bolt.
void draw_batteries() {
    for (int n = 0; n < 7; n++) {
        auto &p = battery[n];
        p.frame(0, 0, 29, 12, 1, BLACK);
        p.rect(29, 3, 3, 6, BLACK);
        if (n < 6) {
            for (int cell = 0; cell < n; cell++)
                p.rect(3 + cell * 5, 3, 4, 6, BLACK);
        } else {
            p.paint(Triangle{17, 1, 8, 7, 15, 7}, BLACK);
            p.paint(Triangle{12, 5, 21, 5, 12, 11}, BLACK);
        }
    }
}

// A rounded button face with its sign: a return arrow for back, a
// triangle for the previous and the next page.
void draw_buttons() {
    for (auto *p : {&button_back, &button_prev, &button_next}) {
        p->paint(Box{0, 0, 64, 56, 9}, BLACK);
        p->paint(Box{2, 2, 62, 54, 7}, WHITE);
    }
    button_back.paint(Triangle{12, 34, 26, 22, 26, 46}, BLACK);
    button_back.rect(25, 31, 20, 6, BLACK);
    button_back.rect(41, 12, 6, 25, BLACK);
    button_prev.paint(Triangle{18, 28, 42, 13, 42, 43}, BLACK);
    button_next.paint(Triangle{46, 28, 22, 13, 22, 43}, BLACK);
}

// A sheet of paper with a folded corner and lines of text.
void draw_fileicon() {
    auto &p = fileicon;
    p.rect(1, 0, 10, 1, BLACK);
    p.rect(1, 0, 1, 20, BLACK);
    p.rect(1, 19, 14, 1, BLACK);
    p.rect(14, 5, 1, 15, BLACK);
    p.paint(Triangle{10.5, 0, 10.5, 5.5, 16, 5.5}, LIGHT);
    for (int i = 0; i < 6; i++)
        p.set(10 + i, i, BLACK);
    p.rect(10, 0, 1, 6, BLACK);
    p.rect(10, 5, 5, 1, BLACK);
    for (int y = 8; y <= 16; y += 2)
        p.rect(4, y, y == 16 ? 5 : 8, 1, DARK);
}

struct Painter {
    Painter() {
        draw_hourglass();
        draw_lock();
        draw_playing();
        draw_batteries();
        draw_buttons();
        draw_fileicon();
    }
} painter;

} // namespace

const Bitmap *const def_hourglass = hourglass.bitmap();
const Bitmap *const def_lock = lock.bitmap();
const Bitmap *const def_playing = playing.bitmap();
const Bitmap *const def_battery_0 = battery[0].bitmap();
const Bitmap *const def_battery_1 = battery[1].bitmap();
const Bitmap *const def_battery_2 = battery[2].bitmap();
const Bitmap *const def_battery_3 = battery[3].bitmap();
const Bitmap *const def_battery_4 = battery[4].bitmap();
const Bitmap *const def_battery_5 = battery[5].bitmap();
const Bitmap *const def_battery_c = battery[6].bitmap();
const Bitmap *const def_button_back = button_back.bitmap();
const Bitmap *const def_button_prev = button_prev.bitmap();
const Bitmap *const def_button_next = button_next.bitmap();
const Bitmap *const def_fileicon = fileicon.bitmap();
