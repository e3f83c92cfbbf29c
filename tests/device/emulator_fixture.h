// emulator_fixture.h: a runtime test with the emulated panel opened directly
// (no runtime screen), the frame buffer white and the record empty.
#ifndef EMULATOR_FIXTURE_H
#define EMULATOR_FIXTURE_H

#include <cstring>

#include "hw_emulator.h"
#include "lx_test.h"

class EmulatorTest : public lxtest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        hw_init();
        fb = hw_getframebuffer();
        memset(fb->pixels, 255, size_t(WIDTH) * HEIGHT);
        offscreen_reset();
    }
    // Blue byte of a window pixel, after checking that it is a clean grey.
    static int shown(int x, int y) {
        uint32_t p = offscreen_image()[y * WIDTH + x];
        int v = int(p & 0xff);
        // Written pixels are greys with a zero fourth byte; untouched ones
        // keep the image's start value, all bytes 255.
        if (p != 0xffffffffu) {
            EXPECT_EQ(p, uint32_t(v) * 0x010101u)
                << "window pixel (" << x << ", " << y << ") is no grey";
        }
        return v;
    }
    void set_fb(int x, int y, int grey) { fb->pixels[y * fb->scanline + x] = (unsigned char)grey; }

    Canvas *fb = nullptr;
};

#endif
