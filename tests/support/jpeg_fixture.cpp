// jpeg_fixture.cpp: JPEG pictures made in memory with libjpeg's compressor.
#include "jpeg_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace lxtest {

// Compresses a described picture into JPEG bytes through libjpeg, and can afterwards patch the
// dimensions that finished bytes state. Pixels come from the spec's callback one row at a time, so
// no whole picture is held. The libjpeg calls depend on their order: destination and input format
// first, then defaults, then the settings that override them, then start, rows and finish.
// Patching leaves the compressed data as it was, so the stated size can disagree with what was
// encoded.
std::string make_jpeg(const JpegSpec &want) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = want.width;
    c.image_height = want.height;
    c.input_components = want.colour ? 3 : 1;
    c.in_color_space = want.colour ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, want.quality, TRUE);
    std::vector<jpeg_scan_info> script;
    if (!want.scans.empty()) {
        for (const auto &s : want.scans) {
            jpeg_scan_info info = {};
            info.comps_in_scan = 1;
            info.component_index[0] = 0;
            info.Ss = s[0];
            info.Se = s[1];
            info.Ah = s[2];
            info.Al = s[3];
            script.push_back(info);
        }
        // Taken after the loop, since push_back may move the elements. libjpeg keeps this pointer,
        // so script has to outlive jpeg_finish_compress.
        c.scan_info = script.data();
        c.num_scans = int(script.size());
    } else if (want.progressive) {
        jpeg_simple_progression(&c);
    }
    // Has to follow jpeg_set_defaults, which sets this field itself.
    c.arith_code = want.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&c, TRUE);
    int comps = c.input_components;
    std::vector<unsigned char> row(size_t(want.width) * comps);
    while (c.next_scanline < c.image_height) {
        int y = int(c.next_scanline);
        for (int x = 0; x < want.width; x++) {
            int v = want.pixel(x, y);
            if (want.colour) {
                // 0x123456 becomes the bytes 0x12, 0x34, 0x56.
                row[3 * x] = (unsigned char)(v >> 16);
                row[3 * x + 1] = (unsigned char)(v >> 8);
                row[3 * x + 2] = (unsigned char)v;
            } else {
                row[x] = (unsigned char)v;
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // jpeg_destroy_compress leaves the buffer from jpeg_mem_dest to the caller, so it is copied
    // and then freed here.
    std::string bytes(reinterpret_cast<char *>(out), size);
    free(out);
    return bytes;
}

void set_jpeg_size(std::string &jpeg, int width, int height) {
    // Walk the markers to the frame header (SOF0..SOF2, or SOF9..SOF10 of
    // arithmetic coding).
    size_t at = 2;
    // Starting at 2 skips the start-of-image marker; the bound keeps at + 8, the last byte written
    // below, inside the string.
    while (at + 9 < jpeg.size() && (unsigned char)jpeg[at] == 0xFF) {
        unsigned char marker = (unsigned char)jpeg[at + 1];
        size_t len = size_t((unsigned char)jpeg[at + 2]) << 8 | (unsigned char)jpeg[at + 3];
        if ((marker >= 0xC0 && marker <= 0xC2) || marker == 0xC9 || marker == 0xCA) {
            // Height comes before width, high byte first: 300 is stored as 0x01, 0x2C.
            jpeg[at + 5] = char(height >> 8);
            jpeg[at + 6] = char(height);
            jpeg[at + 7] = char(width >> 8);
            jpeg[at + 8] = char(width);
            return;
        }
        // The length counts its own two bytes but not the marker's two, so a length of 16 advances
        // by 18.
        at += 2 + len;
    }
    throw std::runtime_error("no frame header");
}

} // namespace lxtest
