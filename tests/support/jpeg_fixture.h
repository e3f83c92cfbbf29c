// jpeg_fixture.h: JPEG pictures made in memory with libjpeg's compressor, for
// the tests of the JPEG reader and of book covers.
#ifndef JPEG_FIXTURE_H
#define JPEG_FIXTURE_H

#include <functional>
#include <string>
#include <vector>

namespace lxtest {

struct JpegSpec {
    int width = 16, height = 16;
    // The grey (or, with colour, 0xRRGGBB) of each pixel; uniform white by default.
    std::function<int(int x, int y)> pixel = [](int, int) { return 255; };
    bool colour = false;
    int quality = 100;
    bool progressive = false;
    bool arithmetic = false; // arithmetic coding in place of Huffman tables
    // A scan script of its own for progressive files: {Ss, Se, Ah, Al} per
    // scan of the single grey component.
    std::vector<std::vector<int>> scans;
};

// The JPEG file's bytes.
std::string make_jpeg(const JpegSpec &want);

// Sets the width and height that a JPEG's frame header states.
void set_jpeg_size(std::string &jpeg, int width, int height);

} // namespace lxtest

#endif
