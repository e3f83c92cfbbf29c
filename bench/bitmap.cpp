// bitmap.cpp: what drawing pictures costs on a 600 x 800 grey canvas: the
// blitter with and without a mask, scaled and turned drawing, dithering,
// each against a plain memcpy of the screen's bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "lx_inside.h"

namespace {

const int W = 600, H = 800;

struct Screen {
    Screen() : memory(size_t(W) * H, 0xff) {
        canvas = Canvas{W, H, W, 8, 0, W - 1, 0, H - 1, memory.data()};
        SetCanvas(&canvas);
    }
    ~Screen() { SetCanvas(nullptr); }
    std::vector<unsigned char> memory;
    Canvas canvas;
};

// A 2-bit bitmap of w x h with a pattern of all four levels and, when asked,
// a mask that hides every seventh pixel.
Bitmap *pattern(int w, int h, bool masked) {
    int scan = (w + 3) / 4, mscan = (w + 7) / 8;
    size_t pixels = size_t(scan) * h;
    Bitmap *b = (Bitmap *)malloc(sizeof(Bitmap) + pixels + (masked ? size_t(mscan) * h : 0));
    b->width = w;
    b->height = h;
    b->depth = short(2 | (masked ? 0x8000 : 0));
    b->scanline = scan;
    for (size_t i = 0; i < pixels; i++)
        b->data[i] = (unsigned char)(i * 37);
    if (masked)
        for (size_t i = 0; i < size_t(mscan) * h; i++)
            b->data[pixels + i] = (unsigned char)~(1u << (i % 7));
    return b;
}

void BM_DrawBitmap(benchmark::State &state) {
    Screen screen;
    Bitmap *b = pattern(W, H, state.range(0) != 0);
    for (auto _ : state) {
        DrawBitmap(0, 0, b);
        benchmark::ClobberMemory();
    }
    free(b);
}

// flags 0 at the same size copies; a half-size source is scaled up
// bilinearly; a landscape source turned a quarter fills the portrait box.
void BM_StretchBitmap(benchmark::State &state) {
    Screen screen;
    int kind = int(state.range(0));
    Bitmap *b = kind == 0   ? pattern(W, H, false)
                : kind == 1 ? pattern(W / 2, H / 2, false)
                            : pattern(H, W, false);
    for (auto _ : state) {
        StretchBitmap(0, 0, W, H, b, kind == 2 ? ROTATE_CW : 0);
        benchmark::ClobberMemory();
    }
    free(b);
}

void BM_DitherArea(benchmark::State &state) {
    Screen screen;
    Bitmap *b = pattern(W, H, false);
    for (auto _ : state) {
        state.PauseTiming();
        StretchBitmap(0, 0, W, H, b, 0);
        state.ResumeTiming();
        DitherArea(0, 0, W, H, 4, int(state.range(0)));
        benchmark::ClobberMemory();
    }
    free(b);
}

// The reference: the screen's 480,000 bytes copied by memcpy.
void BM_MemcpyScreen(benchmark::State &state) {
    std::vector<unsigned char> from(size_t(W) * H, 0x55), to(size_t(W) * H);
    for (auto _ : state) {
        memcpy(to.data(), from.data(), to.size());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_DrawBitmap)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StretchBitmap)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DitherArea)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyScreen)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
