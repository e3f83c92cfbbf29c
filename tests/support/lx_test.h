// lx_test.h: what runtime tests share: a temporary device root, the offscreen
// window system with its clock, and a freshly opened screen.
#ifndef LX_TEST_H
#define LX_TEST_H

#include <gtest/gtest.h>

#include <string>

#include "hw.h"
#include "lorvex.h"
#include "lx_inside.h"
#include "offscreen.h"

namespace lxtest {

// A temporary folder laid out as the emulated reader's root and made the
// device layer's root for its lifetime. With fonts, the Liberation fonts of
// the built root are linked into its ebrmain/fonts.
class DeviceRoot {
public:
    explicit DeviceRoot(bool fonts = true);
    ~DeviceRoot();
    DeviceRoot(const DeviceRoot &) = delete;
    DeviceRoot &operator=(const DeviceRoot &) = delete;

    const std::string &host() const { return host_; }
    // Host path of a device path ("/mnt/ext1/x" -> <root>/mnt/ext1/x).
    std::string path(const std::string &device_path) const;
    // Writes a file at a device path, creating its folders.
    void write(const std::string &device_path, const std::string &content) const;
    std::string read(const std::string &device_path) const;
    bool exists(const std::string &device_path) const;

private:
    std::string host_;
};

// Selects the offscreen backend, resets its clock and record and every
// module of the runtime, and gives each test its own device root. Tests that
// need the screen call OpenScreen() themselves or derive from ScreenTest.
class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    DeviceRoot &root() { return *root_; }

private:
    DeviceRoot *root_ = nullptr;
};

// RuntimeTest with the screen opened.
class ScreenTest : public RuntimeTest {
protected:
    void SetUp() override;
    // Grey value of a frame-buffer pixel in the current orientation.
    int fb(int x, int y) const;
    // Blue byte of a window-image pixel (what the panel shows).
    int shown(int x, int y) const;
};

// Host path of a fixture under tests/fixtures.
std::string fixture(const std::string &name);

} // namespace lxtest

#endif
