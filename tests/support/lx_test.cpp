// lx_test.cpp: the shared test fixtures (device root, offscreen runtime).
#include "lx_test.h"

#include <fstream>
#include <sstream>
#include <filesystem>

namespace fs = std::filesystem;

namespace lxtest {

// clang-format off
static const char *const kRootFolders[] = {
    "ebrmain/fonts", "ebrmain/themes", "ebrmain/language/keyboard", "ebrmain/config",
    "ebrmain/bin", "mnt/ext1/system/config", "mnt/ext1/system/fonts",
    "mnt/ext1/system/state", "mnt/ext1/system/themes",
    "mnt/ext1/system/language/keyboard", "mnt/ext1/system/bin", "mnt/ext2", "etc", "tmp",
};
// clang-format on

DeviceRoot::DeviceRoot(bool fonts) {
    // mkdtemp overwrites the X's in place, so it needs a writable buffer, which afterwards holds
    // the real name.
    std::string templ = (fs::temp_directory_path() / "lorvex-root-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    host_ = templ;
    for (const char *dir : kRootFolders)
        fs::create_directories(fs::path(host_) / dir);
    if (fonts) {
        fs::path built = fs::path(VANTREL_DEVICE_ROOT) / "ebrmain/fonts";
        std::error_code ec;
        // With the error code, a missing font folder simply yields no entries instead of an
        // exception. The fonts are linked, not copied.
        for (const auto &entry : fs::directory_iterator(built, ec))
            fs::create_symlink(entry.path(),
                               fs::path(host_) / "ebrmain/fonts" / entry.path().filename());
    }
    hw_set_device_root(host_.c_str());
}

DeviceRoot::~DeviceRoot() {
    std::error_code ec;
    // Removes the font links but not the files they point to. The error code keeps the destructor
    // from throwing.
    fs::remove_all(host_, ec);
}

std::string DeviceRoot::path(const std::string &device_path) const {
    std::string p = device_path;
    // Joining a path that starts with '/' would discard host_ and reach the real file system, so
    // "/tmp/a" must become "tmp/a" first.
    while (!p.empty() && p[0] == '/')
        p.erase(0, 1);
    return (fs::path(host_) / p).string();
}

void DeviceRoot::write(const std::string &device_path, const std::string &content) const {
    fs::path p = path(device_path);
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

std::string DeviceRoot::read(const std::string &device_path) const {
    std::ifstream in(path(device_path), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool DeviceRoot::exists(const std::string &device_path) const {
    return fs::exists(path(device_path));
}

void RuntimeTest::SetUp() {
    winsys_select(&winsys_offscreen);
    offscreen_reset();
    emulator_reset();
    lx_reset_runtime();
    root_ = new DeviceRoot();
}

void RuntimeTest::TearDown() {
    // The runtime is reset while its device root still exists; only then is the folder deleted.
    lx_reset_runtime();
    delete root_;
    root_ = nullptr;
}

void ScreenTest::SetUp() {
    RuntimeTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running without a screen.
    ASSERT_EQ(OpenScreen(), 1);
}

int ScreenTest::fb(int x, int y) const {
    Canvas *c = hw_getframebuffer();
    // Returns the pixel's first byte from the canvas that drawing goes to, with depth / 8 bytes to
    // a pixel.
    return c->pixels[y * c->scanline + x * (c->depth / 8)];
}

int ScreenTest::shown(int x, int y) const {
    // Reads the offscreen window's image instead of the canvas, so drawing may not show here until
    // an update has carried it over.
    return offscreen_image()[y * offscreen_image_width() + x] & 0xff;
}

std::string fixture(const std::string &name) { return std::string(VANTREL_FIXTURES) + "/" + name; }

} // namespace lxtest
