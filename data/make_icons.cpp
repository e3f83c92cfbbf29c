// make_icons.cpp: draws the pictures of the emulated reader's default theme
// as 8-bit grey BMP files, for the theme packer to put into the theme: the
// dialog icons (information, question, warning, error), each a black shape
// with a white sign cut out of it (a disc with "i", a disc with "?", a
// triangle with "!", an octagon with a cross), and the computer link
// screen's picture (a computer and a reader joined by a cable). Edges are
// smoothed by supersampling the shapes and by the font's own anti-aliasing.
// Usage: make_icons FONT.ttf FOLDER
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

const int S = 48; // dialog icon size in pixels

// Ink coverage 0..1 of each pixel of a w x h picture, row by row.
struct Coverage {
    int w, h;
    std::vector<float> ink;
    Coverage(int w_, int h_) : w(w_), h(h_), ink(size_t(w_) * h_, 0.0f) {}
    float &at(int x, int y) { return ink[size_t(y) * w + x]; }
    float at(int x, int y) const { return ink[size_t(y) * w + x]; }
};

// The share of each pixel that lies inside the shape, from 4 x 4 samples per
// pixel; inside(x, y) takes coordinates relative to the picture's centre.
Coverage shape(int w, int h, const std::function<bool(double x, double y)> &inside) {
    Coverage c(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int n = 0;
            for (int sy = 0; sy < 4; sy++)
                for (int sx = 0; sx < 4; sx++)
                    n += inside(x + (sx + 0.5) / 4 - w / 2.0, y + (sy + 0.5) / 4 - h / 2.0);
            c.at(x, y) = n / 16.0f;
        }
    return c;
}

// The coverage of one character of the font at this pixel size, centred on
// (cx, cy) by its ink's bounding box; empty when it cannot be rendered.
Coverage sign(FT_Face face, unsigned long code, int pixels, double cx, double cy) {
    Coverage c(S, S);
    if (FT_Set_Pixel_Sizes(face, 0, pixels) || FT_Load_Char(face, code, FT_LOAD_RENDER))
        return c;
    const FT_Bitmap &b = face->glyph->bitmap;
    int left = (int)std::lround(cx - b.width / 2.0);
    int top = (int)std::lround(cy - b.rows / 2.0);
    for (unsigned r = 0; r < b.rows; r++)
        for (unsigned col = 0; col < b.width; col++) {
            int x = left + (int)col, y = top + (int)r;
            if (x >= 0 && x < S && y >= 0 && y < S)
                c.at(x, y) = b.buffer[r * b.pitch + col] / 255.0f;
        }
    return c;
}

// Writes grey = white where there is no shape, black on the shape, white
// again where the sign covers the shape, as an 8-bit BMP with a grey palette.
bool write_icon(const std::string &path, const Coverage &body, const Coverage &cut) {
    const int W = body.w, H = body.h;
    const int row = (W + 3) & ~3;
    const unsigned palette = 256 * 4, offset = 14 + 40 + palette;
    const unsigned size = offset + row * H;
    std::vector<unsigned char> f(size, 0);
    auto put16 = [&](size_t at, unsigned v) {
        f[at] = v & 0xff;
        f[at + 1] = v >> 8 & 0xff;
    };
    auto put32 = [&](size_t at, unsigned v) {
        put16(at, v & 0xffff);
        put16(at + 2, v >> 16);
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, size);
    put32(10, offset);
    put32(14, 40);
    put32(18, W);
    put32(22, H); // bottom-up rows
    put16(26, 1);
    put16(28, 8);
    put32(34, row * H);
    put32(46, 256);
    for (unsigned i = 0; i < 256; i++)
        f[54 + 4 * i] = f[54 + 4 * i + 1] = f[54 + 4 * i + 2] = (unsigned char)i;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            float ink = body.at(x, y) * (1.0f - cut.at(x, y));
            f[offset + (H - 1 - y) * row + x] = (unsigned char)std::lround(255.0f * (1.0f - ink));
        }
    FILE *out = fopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool ok = fwrite(f.data(), 1, f.size(), out) == f.size();
    return fclose(out) == 0 && ok;
}

// Whether (x, y) lies on the outline, 4 pixels thick, of the rectangle
// from (l, t) to (r, b).
bool frame(double x, double y, double l, double t, double r, double b) {
    bool outer = x >= l && x <= r && y >= t && y <= b;
    bool inner = x > l + 4 && x < r - 4 && y > t + 4 && y < b - 4;
    return outer && !inner;
}

// The computer link screen's picture, 240 x 120 around its centre: a
// computer's monitor on its stand at the left, a reader at the right with
// its screen and a key below it, and a cable between them.
bool usb_link(double x, double y) {
    bool monitor = frame(x, y, -116, -50, -26, 20);
    bool stand = (std::fabs(x + 71) <= 6 && y > 20 && y <= 36) ||
                 (std::fabs(x + 71) <= 26 && y > 36 && y <= 42);
    bool reader = frame(x, y, 50, -56, 112, 56);
    bool reader_screen = frame(x, y, 60, -44, 102, 22);
    bool key = std::pow(x - 81, 2) + std::pow(y - 40, 2) <= 36;
    // The cable leaves the monitor's foot and enters the reader's side.
    bool cable = (x >= -26 && x <= 50 && std::fabs(y - 10) <= 2);
    bool plugs = (std::fabs(x + 20) <= 6 || std::fabs(x - 44) <= 6) && std::fabs(y - 10) <= 6;
    return monitor || stand || reader || reader_screen || key || cable || plugs;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fputs("usage: make_icons FONT.ttf FOLDER\n", stderr);
        return 2;
    }
    FT_Library ft;
    FT_Face face;
    if (FT_Init_FreeType(&ft) || FT_New_Face(ft, argv[1], 0, &face)) {
        fprintf(stderr, "make_icons: cannot open the font %s\n", argv[1]);
        return 1;
    }
    const std::string folder = argv[2];
    const double r = S / 2.0 - 1;
    const double c = S / 2.0;
    auto disc = [r](double x, double y) { return x * x + y * y <= r * r; };
    // Point up, base at the bottom; the sign sits in its lower, wider part.
    auto triangle = [r](double x, double y) {
        double top = -r, bottom = r * 0.8;
        if (y < top || y > bottom)
            return false;
        double half = (y - top) / (bottom - top) * r;
        return std::fabs(x) <= half;
    };
    auto octagon = [r](double x, double y) {
        return std::fabs(x) <= r && std::fabs(y) <= r && std::fabs(x) + std::fabs(y) <= r * 1.41;
    };
    struct Icon {
        const char *name;
        std::function<bool(double, double)> body;
        unsigned long code;
        int pixels;
        double cy;
    } icons[] = {
        {"icon_information", disc, 'i', 34, c},
        {"icon_question", disc, '?', 34, c},
        {"icon_warning", triangle, '!', 28, c + 6},
        {"icon_error", octagon, 0xD7, 40, c}, // the multiplication sign
    };
    int status = 0;
    for (const Icon &i : icons) {
        std::string path = folder + "/" + i.name + ".bmp";
        if (!write_icon(path, shape(S, S, i.body), sign(face, i.code, i.pixels, c, i.cy))) {
            fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
            status = 1;
        }
    }
    const std::string link = folder + "/usb_exchange.bmp";
    if (!write_icon(link, shape(240, 120, usb_link), Coverage(240, 120))) {
        fprintf(stderr, "make_icons: cannot write %s\n", link.c_str());
        status = 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(ft);
    return status;
}
