// make_icons.cpp: draws the emulated reader's dialog icons (information,
// question, warning, error) as 8-bit grey BMP files, for the theme packer to
// put into the device's default theme. Each is a black shape with a white
// sign cut out of it: a disc with "i", a disc with "?", a triangle with "!"
// and an octagon with a cross; edges are smoothed by supersampling the shape
// and by the font's own anti-aliasing.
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

const int S = 48; // icon size in pixels

// Ink coverage 0..1 of each pixel, row by row.
using Coverage = std::vector<float>;

// The share of each pixel that lies inside the shape, from 4 x 4 samples per
// pixel; inside(x, y) takes coordinates relative to the icon's centre.
Coverage shape(const std::function<bool(double x, double y)> &inside) {
    Coverage c(S * S, 0.0f);
    for (int y = 0; y < S; y++)
        for (int x = 0; x < S; x++) {
            int n = 0;
            for (int sy = 0; sy < 4; sy++)
                for (int sx = 0; sx < 4; sx++)
                    n += inside(x + (sx + 0.5) / 4 - S / 2.0, y + (sy + 0.5) / 4 - S / 2.0);
            c[y * S + x] = n / 16.0f;
        }
    return c;
}

// The coverage of one character of the font at this pixel size, centred on
// (cx, cy) by its ink's bounding box; empty when it cannot be rendered.
Coverage sign(FT_Face face, unsigned long code, int pixels, double cx, double cy) {
    Coverage c(S * S, 0.0f);
    if (FT_Set_Pixel_Sizes(face, 0, pixels) || FT_Load_Char(face, code, FT_LOAD_RENDER))
        return c;
    const FT_Bitmap &b = face->glyph->bitmap;
    int left = (int)std::lround(cx - b.width / 2.0);
    int top = (int)std::lround(cy - b.rows / 2.0);
    for (unsigned r = 0; r < b.rows; r++)
        for (unsigned col = 0; col < b.width; col++) {
            int x = left + (int)col, y = top + (int)r;
            if (x >= 0 && x < S && y >= 0 && y < S)
                c[y * S + x] = b.buffer[r * b.pitch + col] / 255.0f;
        }
    return c;
}

// Writes grey = white where there is no shape, black on the shape, white
// again where the sign covers the shape, as an 8-bit BMP with a grey palette.
bool write_icon(const std::string &path, const Coverage &body, const Coverage &cut) {
    const int row = (S + 3) & ~3;
    const unsigned palette = 256 * 4, offset = 14 + 40 + palette;
    const unsigned size = offset + row * S;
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
    put32(18, S);
    put32(22, S); // bottom-up rows
    put16(26, 1);
    put16(28, 8);
    put32(34, row * S);
    put32(46, 256);
    for (unsigned i = 0; i < 256; i++)
        f[54 + 4 * i] = f[54 + 4 * i + 1] = f[54 + 4 * i + 2] = (unsigned char)i;
    for (int y = 0; y < S; y++)
        for (int x = 0; x < S; x++) {
            float ink = body[y * S + x] * (1.0f - cut[y * S + x]);
            f[offset + (S - 1 - y) * row + x] = (unsigned char)std::lround(255.0f * (1.0f - ink));
        }
    FILE *out = fopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool ok = fwrite(f.data(), 1, f.size(), out) == f.size();
    return fclose(out) == 0 && ok;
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
        if (!write_icon(path, shape(i.body), sign(face, i.code, i.pixels, c, i.cy))) {
            fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
            status = 1;
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(ft);
    return status;
}
