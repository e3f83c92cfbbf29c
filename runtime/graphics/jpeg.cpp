// jpeg.cpp: JPEG pictures into 2-bit bitmaps of a requested size: grey
// decoding at a reduced DCT scale, scaling into the box, brightness and
// contrast, error diffusion over four grey levels.
#include "lx_internal.h"
#include "graphics/graphics_internal.h"
#include "files/files_internal.h"

#include <limits.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <jpeglib.h>

namespace {

// What the decoder may hold for one picture: the grey rows we keep plus, for
// a progressive file, libjpeg's coefficients of the whole picture. Beyond it
// a picture is refused as not fitting in memory, before anything is allocated.
const uint64_t DECODE_BUDGET = 192u << 20;
// Even a one-pass file costs time in proportion to the pixels it states.
const uint64_t MAX_PIXELS = 1u << 28;
// A progressive file may repeat scans without end, each one a pass over the
// whole picture; real encoders write about ten.
const int MAX_SCANS = 100;
// The decoding work is the blocks each scan covers, summed over the scans.
// Real pictures cost about one such block per byte of the file (a blank
// page's Huffman scans some tens); an arithmetic-coded file can state a
// huge picture and many scans in a few bytes. A file may cost a fixed
// allowance, above any real camera picture, plus an amount per byte.
const uint64_t WORK_BASE = 4u << 20, WORK_PER_BYTE = 64;
const int ROWS_PER_READ = 16;

// The decompressor with the jump-back point of its fatal-error exit.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf back;
};

void my_error_exit(j_common_ptr cinfo) { longjmp(((JpegError *)cinfo->err)->back, 1); }

// libjpeg's warnings and traces are not printed.
void no_message(j_common_ptr, int) {}
void no_output(j_common_ptr) {}

// The progress monitor, called at least once per scan as it starts: counts
// the scans and their blocks against the file's allowance.
struct JpegWork {
    jpeg_progress_mgr mgr; // first, so that the decoder's pointer is ours
    int scan;              // the scan last counted
    uint64_t blocks, budget;
};

void count_work(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor)
        return;
    j_decompress_ptr d = (j_decompress_ptr)cinfo;
    JpegWork *w = (JpegWork *)cinfo->progress;
    if (d->input_scan_number > MAX_SCANS)
        my_error_exit(cinfo);
    if (d->input_scan_number == w->scan)
        return;
    w->scan = d->input_scan_number;
    for (int i = 0; i < d->comps_in_scan; i++)
        if (const jpeg_component_info *c = d->cur_comp_info[i])
            w->blocks += (uint64_t)c->width_in_blocks * c->height_in_blocks;
    if (w->blocks > w->budget)
        my_error_exit(cinfo);
}

} // namespace

// The decoder's shrink factor: never below the box in the chosen direction.
extern "C" int lx_jpeg_scale(unsigned iw, unsigned ih, int w, int h, int proportional) {
    unsigned rw = iw / (unsigned)w, rh = ih / (unsigned)h;
    unsigned ratio = proportional ? (rw > rh ? rw : rh) : (rw < rh ? rw : rh);
    if (ratio < 1)
        return 1;
    if (ratio == 3)
        return 2;
    if (ratio >= 5 && ratio <= 7)
        return 4;
    if (ratio > 8)
        return 8;
    return (int)ratio;
}

namespace {

// Bytes the decoder needs for the picture at its output size: our rows and,
// when the file has several scans, 64 two-byte coefficients per block of
// every component at full size.
uint64_t decode_bytes(const jpeg_decompress_struct &c) {
    uint64_t bytes = (uint64_t)c.output_width * c.output_height;
    if (jpeg_has_multiple_scans((j_decompress_ptr)&c)) {
        for (int i = 0; i < c.num_components; i++) {
            const jpeg_component_info &comp = c.comp_info[i];
            uint64_t bw = ((uint64_t)c.image_width * comp.h_samp_factor + 8 * c.max_h_samp_factor -
                           1) /
                          (8 * c.max_h_samp_factor);
            uint64_t bh = ((uint64_t)c.image_height * comp.v_samp_factor + 8 * c.max_v_samp_factor -
                           1) /
                          (8 * c.max_v_samp_factor);
            bytes += (bw + comp.h_samp_factor) * (bh + comp.v_samp_factor) * 128;
        }
    }
    return bytes;
}

struct Decoded {
    unsigned char *grey; // ow x oh, malloc'ed
    int ow, oh;
};

// Decodes to grey rows at the scale for the box; on failure prints the
// message and returns false. The source is attached by attach.
template <typename Attach>
bool decode(Attach attach, size_t file_bytes, int w, int h, int proportional, Decoded *out) {
    jpeg_decompress_struct cinfo;
    memset(&cinfo, 0, sizeof cinfo); // destroying after a failed creation finds no memory manager
    JpegError err;
    // Volatile: they change after setjmp and are read on the jump back.
    unsigned char *volatile grey = nullptr;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = my_error_exit;
    err.mgr.emit_message = no_message;
    err.mgr.output_message = no_output;
    JpegWork progress = {};
    progress.mgr.progress_monitor = count_work;
    progress.budget = WORK_BASE + (uint64_t)file_bytes * WORK_PER_BYTE;
    if (setjmp(err.back)) {
        fputs("error loading image\n", stderr);
        jpeg_destroy_decompress(&cinfo);
        free(grey);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress.mgr;
    cinfo.mem->max_memory_to_use = (long)DECODE_BUDGET;
    attach(&cinfo);
    jpeg_read_header(&cinfo, TRUE);

    cinfo.scale_num = 1;
    cinfo.scale_denom = (unsigned)lx_jpeg_scale(cinfo.image_width, cinfo.image_height, w, h,
                                                proportional);
    cinfo.out_color_space = JCS_GRAYSCALE;
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.quantize_colors = FALSE;
    cinfo.dither_mode = JDITHER_NONE;
    jpeg_calc_output_dimensions(&cinfo);
    if ((uint64_t)cinfo.image_width * cinfo.image_height > MAX_PIXELS ||
        decode_bytes(cinfo) > DECODE_BUDGET || cinfo.output_width == 0 ||
        cinfo.output_height == 0) {
        fputs("cannot allocate memory\n", stderr);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    size_t ow = cinfo.output_width, oh = cinfo.output_height;
    grey = (unsigned char *)malloc(ow * oh);
    if (!grey) {
        fputs("cannot allocate memory\n", stderr);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[ROWS_PER_READ];
        int n = 0;
        for (; n < ROWS_PER_READ && cinfo.output_scanline + n < cinfo.output_height; n++)
            rows[n] = grey + (cinfo.output_scanline + n) * ow;
        if (jpeg_read_scanlines(&cinfo, rows, (JDIMENSION)n) == 0)
            break; // a suspending source only; the standard sources never stop
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    out->grey = grey;
    out->ow = (int)ow;
    out->oh = (int)oh;
    return true;
}

// Scales the decoded picture into the target rectangle of the w x h grey
// buffer with the runtime's bilinear scaling, through a canvas of its own.
void scale_into(const Decoded &d, unsigned char *buf, int w, int h, int x0, int y0, int dw,
                int dh) {
    Canvas target = {w, h, w, 8, x0, x0 + dw - 1, y0, y0 + dh - 1, buf};
    Canvas *previous = GetCanvas();
    SetCanvas(&target);
    lx_stretch(d.grey, 8, d.ow, d.oh, d.ow, x0, y0, dw, dh, 0, nullptr, 1);
    SetCanvas(previous);
}

inline int clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

void brightness_contrast(unsigned char *buf, size_t n, int brightness, int contrast) {
    unsigned char table[256];
    for (int v = 0; v < 256; v++)
        table[v] = (unsigned char)clamp255((int)((int64_t)(v - 128) * contrast / 100) + brightness +
                                           28);
    for (size_t i = 0; i < n; i++)
        buf[i] = table[buf[i]];
}

// Error diffusion to the levels 32, 96, 160 and 224 over the target
// rectangle only. The below-left share is held back only in the buffer's
// first column, so a centred picture leaks a little error into the margin
// column left of it (the margins stay white at the levels' resolution).
void diffuse(unsigned char *buf, int w, int x0, int y0, int dw, int dh) {
    for (int y = y0; y < y0 + dh; y++) {
        unsigned char *row = buf + (size_t)y * w, *below = row + w;
        bool last_row = y == y0 + dh - 1;
        for (int x = x0; x < x0 + dw; x++) {
            int v = row[x];
            int q = (v / 64) * 64 + 32;
            int err = v - q;
            bool last_col = x == x0 + dw - 1;
            if (!last_col)
                row[x + 1] = (unsigned char)clamp255(row[x + 1] + (err * 7 >> 4));
            if (!last_row) {
                if (x > 0)
                    below[x - 1] = (unsigned char)clamp255(below[x - 1] + (err * 7 >> 4));
                below[x] = (unsigned char)clamp255(below[x] + (err * 5 >> 4));
                if (!last_col)
                    below[x + 1] = (unsigned char)clamp255(below[x + 1] + (err >> 4));
            }
            row[x] = (unsigned char)q;
        }
    }
}

template <typename Attach> Bitmap *load(Attach attach, size_t file_bytes, int w, int h,
                                        int brightness, int contrast, int proportional) {
    Decoded d;
    if (!decode(attach, file_bytes, w, h, proportional, &d))
        return nullptr;

    int x0 = 0, y0 = 0, dw = w, dh = h;
    if (proportional) {
        if ((int64_t)w * d.oh < (int64_t)h * d.ow)
            dh = (int)((int64_t)w * d.oh / d.ow);
        else
            dw = (int)((int64_t)h * d.ow / d.oh);
        // A very narrow picture still shows as one row or column.
        if (dw < 1)
            dw = 1;
        if (dh < 1)
            dh = 1;
        x0 = (w - dw) / 2;
        y0 = (h - dh) / 2;
    }
    // Fitted: the bitmap is the picture's own box, without the white bands.
    if (proportional == LX_JPEG_FIT) {
        w = dw;
        h = dh;
        x0 = y0 = 0;
    }
    size_t n = (size_t)w * h;
    unsigned char *buf = (unsigned char *)malloc(n);
    if (!buf) {
        fputs("cannot allocate memory\n", stderr);
        free(d.grey);
        return nullptr;
    }
    memset(buf, 255, n);
    scale_into(d, buf, w, h, x0, y0, dw, dh);
    free(d.grey);
    brightness_contrast(buf, n, brightness, contrast);
    diffuse(buf, w, x0, y0, dw, dh);

    Bitmap *bm = NewBitmap(w, h);
    for (int y = 0; y < h; y++) {
        const unsigned char *src = buf + (size_t)y * w;
        unsigned char *dst = bm->data + (size_t)y * bm->scanline;
        memset(dst, 0, bm->scanline);
        for (int x = 0; x < w; x++)
            dst[x >> 2] |= (unsigned char)((src[x] >> 6) << (6 - 2 * (x & 3)));
    }
    free(buf);
    return bm;
}

bool box_ok(int w, int h) { return w >= 1 && h >= 1 && w <= 0xFFFF && h <= 0xFFFF; }

} // namespace

extern "C" {

Bitmap *LoadJPEG(const char *path, int w, int h, int brightness, int contrast, int proportional) {
    return lx_loadjpeg_file(path, w, h, brightness, contrast, proportional ? 1 : 0);
}

Bitmap *lx_loadjpeg_file(const char *path, int w, int h, int brightness, int contrast,
                         int proportional) {
    if (!box_ok(w, h))
        return nullptr;
    FILE *f = lx_fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "can't open %s\n", path ? path : "(null)");
        return nullptr;
    }
    struct stat st;
    size_t bytes = fstat(fileno(f), &st) == 0 && st.st_size > 0 ? (size_t)st.st_size : 0;
    Bitmap *bm = load([f](j_decompress_ptr c) { jpeg_stdio_src(c, f); }, bytes, w, h, brightness,
                      contrast, proportional);
    lx_fclose(f);
    return bm;
}

Bitmap *lx_loadjpeg_mem(const unsigned char *data, size_t size, int w, int h, int brightness,
                        int contrast, int proportional) {
    if (!box_ok(w, h) || !data || size == 0 || size > ULONG_MAX)
        return nullptr;
    return load([data, size](j_decompress_ptr c) { jpeg_mem_src(c, data, (unsigned long)size); },
                size, w, h, brightness, contrast, proportional);
}

} // extern "C"
