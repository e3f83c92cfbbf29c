// jpeg.cpp: LoadJPEG of a 3000 x 4000 photograph-like picture into a
// 150 x 200 cover box, against libjpeg-turbo's own djpeg decoding the same
// file at 1/8 scale.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "hw.h"
#include "lx_inside.h"

// Both benchmarks get their input from picture(), whose first call builds the JPEG and sets the
// device root; later calls reuse it, so either benchmark can run alone. They call it ahead of
// their timing loops, which keeps the encoding out of the figures. LoadJPEG is given the device
// path, while djpeg, a separate process, needs the host path. The picture's destructor deletes the
// files at normal exit.
extern char **environ;

namespace {

const int W = 3000, H = 4000;

// A device root of its own holding the picture, made once.
struct Picture {
    std::string root, host;
    Picture() {
        char templ[] = "/tmp/lorvex-bench-jpeg-XXXXXX";
        if (!mkdtemp(templ))
            abort();
        root = templ;
        std::string tmp = root + "/tmp";
        mkdir(tmp.c_str(), 0777);
        host = tmp + "/photo.jpg";
        hw_set_device_root(root.c_str());
        write();
    }
    ~Picture() {
        // rmdir removes only empty directories, so the order is file, tmp, then root.
        unlink(host.c_str());
        rmdir((root + "/tmp").c_str());
        rmdir(root.c_str());
    }
    // Smooth colour gradients with fine texture, at a camera's quality.
    void write() {
        FILE *f = fopen(host.c_str(), "wb");
        jpeg_compress_struct c;
        jpeg_error_mgr err;
        // Set before jpeg_create_compress, which already reports its errors through this handler.
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        jpeg_stdio_dest(&c, f);
        c.image_width = W;
        c.image_height = H;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        // The defaults depend on in_color_space, so that comes first; they also reset the quality,
        // so jpeg_set_quality comes after.
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 90, TRUE);
        jpeg_start_compress(&c, TRUE);
        std::vector<unsigned char> row(size_t(W) * 3);
        unsigned seed = 12345;
        // jpeg_write_scanlines advances next_scanline, which ends this loop.
        while (c.next_scanline < c.image_height) {
            int y = int(c.next_scanline);
            for (int x = 0; x < W; x++) {
                // Unsigned wraparound and a fixed seed give the same texture on every run.
                seed = seed * 1103515245u + 12345u;
                // Five bits, 0 to 31, become -16 to 15. At x = 2999 red is 254 + noise, up to 269,
                // hence the clamp to 255.
                int noise = int((seed >> 16) & 31) - 16;
                row[3 * x] = (unsigned char)std::min(255, std::max(0, x * 255 / W + noise));
                row[3 * x + 1] = (unsigned char)std::min(255, std::max(0, y * 255 / H + noise));
                row[3 * x + 2] = (unsigned char)std::min(
                    255, std::max(0, ((x ^ y) & 255) / 2 + 64 + noise));
            }
            JSAMPROW r = row.data();
            jpeg_write_scanlines(&c, &r, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        fclose(f);
    }
};

Picture &picture() {
    static Picture p;
    return p;
}

void BM_LoadJPEG(benchmark::State &state) {
    picture();
    for (auto _ : state) {
        Bitmap *b = LoadJPEG("/tmp/photo.jpg", 150, 200, 96, 105, 1);
        if (!b) {
            state.SkipWithError("LoadJPEG failed");
            break;
        }
        benchmark::DoNotOptimize(b->data[0]);
        // The caller owns the bitmap; freeing it is part of the timed work.
        free(b);
    }
}

// djpeg decodes and writes the picture to /dev/null in a process of its own.
void BM_DjpegScale8(benchmark::State &state) {
    Picture &p = picture();
    // argv points into this string, so it must outlive the loop.
    std::string host = p.host;
    char *argv[] = {(char *)"djpeg",     (char *)"-scale", (char *)"1/8", (char *)"-outfile",
                    (char *)"/dev/null", host.data(),      nullptr};
    for (auto _ : state) {
        pid_t pid;
        if (posix_spawnp(&pid, "djpeg", nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("djpeg not found (libjpeg-turbo-progs)");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // WEXITSTATUS has meaning only after a normal exit, so WIFEXITED is tested first.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("djpeg failed");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_LoadJPEG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DjpegScale8)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
