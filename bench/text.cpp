// text.cpp: what measuring and drawing one 80-character line costs with the
// runtime's warm caches, against cairo (cairo_show_text into an 8-bit image
// surface) and against FreeType loading and rendering every glyph each time,
// all with the same font file at the same pixel size.
#include <benchmark/benchmark.h>

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>
#include <vector>

#include "hw.h"
#include "lx_inside.h"
#include "offscreen.h"

namespace {

const char LINE[] =
    "The quick brown fox jumps over the lazy dog; 0123456789 (Lorvex text bench!)...!";
static_assert(sizeof LINE - 1 == 80, "the benchmark line has 80 characters");
const int SIZE = 16;
const int CANVAS_W = 1024, CANVAS_H = 32;

std::string font_path() {
    return std::string(VANTREL_DEVICE_ROOT) + "/ebrmain/fonts/LiberationSans.ttf";
}

// The runtime on the offscreen device, drawing into a canvas of its own so
// that the whole line is inside it, as it is in cairo's surface.
struct RuntimeText {
    std::vector<unsigned char> pixels;
    Canvas canvas;
    Font *font = nullptr;
    RuntimeText() : pixels(CANVAS_W * CANVAS_H, 255) {
        winsys_select(&winsys_offscreen);
        offscreen_reset();
        emulator_reset();
        lx_reset_runtime();
        hw_set_device_root(VANTREL_DEVICE_ROOT);
        OpenScreen();
        canvas = {CANVAS_W, CANVAS_H, CANVAS_W, 8, 0, CANVAS_W - 1, 0, CANVAS_H - 1, pixels.data()};
        SetCanvas(&canvas);
        font = OpenFont("LiberationSans", SIZE, 1);
        SetFont(font, 0);
        // Warm the caches: widths, kerning pairs and glyph images.
        StringWidth(LINE);
        DrawString(0, 0, LINE);
    }
    ~RuntimeText() {
        SetFont(nullptr, 0);
        CloseFont(font);
        lx_reset_runtime();
    }
};

void BM_StringWidth(benchmark::State &state) {
    RuntimeText rt;
    for (auto _ : state)
        benchmark::DoNotOptimize(StringWidth(LINE));
}

void BM_DrawString(benchmark::State &state) {
    RuntimeText rt;
    for (auto _ : state) {
        DrawString(0, 4, LINE);
        benchmark::ClobberMemory();
    }
}

// 80 characters the font lacks, each drawn from a face of the fallback
// chain (Hebrew, CJK, symbols), with warm caches.
std::string fallback_line() {
    const char *const pieces[] = {"\xD7\x90", "\xE4\xB8\xAD", "\xE2\x9C\x93", "\xE2\xAD\x90"};
    std::string s;
    for (int i = 0; i < 80; i++)
        s += pieces[i % 4];
    return s;
}

void BM_DrawStringFallback(benchmark::State &state) {
    RuntimeText rt;
    std::string line = fallback_line();
    DrawString(0, 4, line.c_str());
    for (auto _ : state) {
        DrawString(0, 4, line.c_str());
        benchmark::ClobberMemory();
    }
}

// cairo with the same face and size, its own glyph caches warm. Made once
// and kept for the process: cairo's font caches may hold the face after
// the context is gone.
struct CairoText {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    cairo_font_face_t *cface = nullptr;
    cairo_surface_t *surface = nullptr;
    cairo_t *cr = nullptr;
    CairoText() {
        FT_Init_FreeType(&lib);
        FT_New_Face(lib, font_path().c_str(), 0, &face);
        cface = cairo_ft_font_face_create_for_ft_face(face, 0);
        surface = cairo_image_surface_create(CAIRO_FORMAT_A8, CANVAS_W, CANVAS_H);
        cr = cairo_create(surface);
        cairo_set_font_face(cr, cface);
        cairo_set_font_size(cr, SIZE);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, LINE, &ext);
        cairo_move_to(cr, 0, 20);
        cairo_show_text(cr, LINE);
    }
};

CairoText &cairo_text() {
    static CairoText *ct = new CairoText;
    return *ct;
}

void BM_CairoTextExtents(benchmark::State &state) {
    CairoText &ct = cairo_text();
    cairo_text_extents_t ext = {};
    for (auto _ : state) {
        cairo_text_extents(ct.cr, LINE, &ext);
        benchmark::DoNotOptimize(ext.x_advance);
    }
}

void BM_CairoShowText(benchmark::State &state) {
    CairoText &ct = cairo_text();
    for (auto _ : state) {
        cairo_move_to(ct.cr, 0, 20);
        cairo_show_text(ct.cr, LINE);
        cairo_surface_flush(ct.surface);
        benchmark::ClobberMemory();
    }
}

// FreeType with nothing kept between lines: every glyph is looked up,
// loaded and (for drawing) rendered and blended each time.
struct FreeTypeText {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    std::vector<unsigned char> pixels;
    FreeTypeText() : pixels(CANVAS_W * CANVAS_H, 255) {
        FT_Init_FreeType(&lib);
        FT_New_Face(lib, font_path().c_str(), 0, &face);
        FT_Set_Pixel_Sizes(face, 0, SIZE);
    }
    ~FreeTypeText() {
        FT_Done_Face(face);
        FT_Done_FreeType(lib);
    }
    int width() {
        int w = 0;
        FT_UInt prev = 0;
        for (const char *p = LINE; *p; p++) {
            FT_UInt g = FT_Get_Char_Index(face, static_cast<unsigned char>(*p));
            if (FT_Load_Glyph(face, g, FT_LOAD_DEFAULT) == 0)
                w += static_cast<int>(face->glyph->advance.x >> 6);
            if (prev && g && FT_HAS_KERNING(face)) {
                FT_Vector k;
                FT_Get_Kerning(face, prev, g, FT_KERNING_DEFAULT, &k);
                w += static_cast<int>(k.x >> 6);
            }
            prev = g;
        }
        return w;
    }
    void draw(int y) {
        int pen = 0;
        int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
        for (const char *p = LINE; *p; p++) {
            FT_UInt g = FT_Get_Char_Index(face, static_cast<unsigned char>(*p));
            if (FT_Load_Glyph(face, g, FT_LOAD_DEFAULT) ||
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL))
                continue;
            const FT_Bitmap &bm = face->glyph->bitmap;
            int x0 = pen + face->glyph->bitmap_left, y0 = y + ascent - face->glyph->bitmap_top;
            for (unsigned j = 0; j < bm.rows; j++) {
                int row = y0 + static_cast<int>(j);
                if (row < 0 || row >= CANVAS_H)
                    continue;
                for (unsigned k = 0; k < bm.width; k++) {
                    int col = x0 + static_cast<int>(k);
                    unsigned cov = bm.buffer[j * bm.pitch + k];
                    if (cov && col >= 0 && col < CANVAS_W) {
                        unsigned char &px = pixels[row * CANVAS_W + col];
                        px = static_cast<unsigned char>(px - ((cov * px) >> 8));
                    }
                }
            }
            pen += static_cast<int>(face->glyph->advance.x >> 6);
        }
    }
};

void BM_FreeTypeAdvance(benchmark::State &state) {
    FreeTypeText ft;
    for (auto _ : state)
        benchmark::DoNotOptimize(ft.width());
}

void BM_FreeTypeRender(benchmark::State &state) {
    FreeTypeText ft;
    for (auto _ : state) {
        ft.draw(4);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_StringWidth);
BENCHMARK(BM_DrawStringFallback);
BENCHMARK(BM_CairoTextExtents);
BENCHMARK(BM_FreeTypeAdvance);
BENCHMARK(BM_DrawString);
BENCHMARK(BM_CairoShowText);
BENCHMARK(BM_FreeTypeRender);
BENCHMARK_MAIN();
