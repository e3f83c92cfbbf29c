// device_root_test.cpp: device paths mapped into the emulated reader's root.
#include <stdio.h>

#include <filesystem>
#include <string>

#include "lx_test.h"

namespace {

// Checks how device paths become host paths below a chosen root, and how that root is picked. A
// path in a device tree such as /mnt/ext1 or /tmp is cleaned of doubled slashes, dots and climbs
// and gets the root in front; paths that have nothing to do with the trees stay as they are. The
// root is shared by the whole program, so the fixture sets it before a test and drops it
// afterwards, and the last two tests replace it midway.
class DeviceRootTest : public ::testing::Test {
protected:
    // The trailing slash is given on purpose: results must read /host/root/tmp, without a doubled
    // slash.
    void SetUp() override { hw_set_device_root("/host/root/"); }
    void TearDown() override { hw_set_device_root(nullptr); }
    static std::string map(const char *path) {
        char out[512];
        // The returned pointer can be out itself, so the text is copied into the string before the
        // buffer goes out of scope.
        return hw_device_path(path, out, sizeof out);
    }
};

TEST_F(DeviceRootTest, DeviceTreesMapIntoTheRoot) {
    struct Case {
        const char *device, *host;
    };
    const Case cases[] = {
        {"/mnt/ext1/system/config/global.cfg", "/host/root/mnt/ext1/system/config/global.cfg"},
        {"/mnt/ext2/book.fb2", "/host/root/mnt/ext2/book.fb2"},
        {"/ebrmain/fonts/LiberationSans.ttf", "/host/root/ebrmain/fonts/LiberationSans.ttf"},
        {"/etc/device.cfg", "/host/root/etc/device.cfg"},
        {"/tmp/.current", "/host/root/tmp/.current"},
        {"/tmp", "/host/root/tmp"},
        {"/mnt/ext1/", "/host/root/mnt/ext1"},
        {"//mnt//ext1/./system", "/host/root/mnt/ext1/system"},
        // Relative paths are host paths as they stand.
        {"./vantrel.ini", "./vantrel.ini"},
        {"vantrel.log", "vantrel.log"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(map(c.device), c.host) << c.device;
}

TEST_F(DeviceRootTest, ClimbingNeverLeavesTheRoot) {
    struct Case {
        const char *device, *host;
    };
    const Case cases[] = {
        {"/mnt/ext1/system/../books/a.txt", "/host/root/mnt/ext1/books/a.txt"},
        {"/mnt/ext1/../../../../etc/passwd", "/host/root/etc/passwd"},
        {"/tmp/../home/user/.ssh/id", "/host/root/home/user/.ssh/id"},
        {"/ebrmain/../../..", "/host/root"},
        {"/etc/..", "/host/root"},
        // A path that climbs into a device tree is a device path.
        {"/home/../etc/device.cfg", "/host/root/etc/device.cfg"},
        {"/../tmp/x", "/host/root/tmp/x"},
        // Names that merely begin with dots are ordinary names.
        {"/tmp/..hidden/...", "/host/root/tmp/..hidden/..."},
        {"/mnt/ext1/../../..", "/host/root"},
        {"/mnt/ext1/../../../etc/passwd", "/host/root/etc/passwd"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(map(c.device), c.host) << c.device;
}

TEST_F(DeviceRootTest, EveryAbsolutePathStaysInsideTheRoot) {
    // Paths outside the reader's trees, in other letter cases, through the
    // host's view of its own root: all inside the device root, none of them
    // the host's file.
    const char *const escaping[] = {
        "/proc/self/root/etc/passwd",
        "/proc/1/root/etc/shadow",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/home/user/.ssh/id_rsa",
        "/mnt",
        "/mnt/",
        "/mnt/ext3/x",
        "/mnt/ext10/x",
        "/MNT/EXT1/book.txt",
        "/Mnt/Ext1",
        "/EBRMAIN/bin/x",
        "/ETC/passwd",
        "/etcetera/x",
        "/tmpfile",
        "/",
        "//",
        "/.",
        "/..",
        "/../../etc/passwd",
        "/mnt/ext1/../../../../../proc/self/root/etc/passwd",
        "/tmp/./../../home/user",
    };
    for (const char *path : escaping) {
        std::string host = map(path);
        EXPECT_TRUE(host == "/host/root" || host.compare(0, 11, "/host/root/") == 0)
            << path << " gave " << host;
        EXPECT_EQ(host.find("/.."), std::string::npos) << path;
    }
    EXPECT_EQ(map("/proc/self/root/etc/passwd"), "/host/root/proc/self/root/etc/passwd");
    EXPECT_EQ(map("/MNT/EXT1/book.txt"), "/host/root/MNT/EXT1/book.txt");
    EXPECT_EQ(map("/mnt/ext3/x"), "/host/root/mnt/ext3/x");
    EXPECT_EQ(map("/home/user/file"), "/host/root/home/user/file");
}

TEST_F(DeviceRootTest, ShortBufferGivesNoPathAndInPlaceWorks) {
    // A result that does not fit gives an empty string, not a shortened path that could name
    // another file. This holds for unmapped paths too: the second one needs 23 bytes with its
    // terminator.
    char small[20];
    EXPECT_STREQ(hw_device_path("/mnt/ext1/system/config/global.cfg", small, sizeof small), "");
    EXPECT_STREQ(hw_device_path("/home/user/a/long/name", small, sizeof small), "");
    // sizeof counts the terminator, so these 17 bytes are the smallest buffer that works.
    char exact[sizeof "/host/root/tmp/x"];
    EXPECT_STREQ(hw_device_path("/tmp/x", exact, sizeof exact), "/host/root/tmp/x");
    // Input and output share the buffer while the path grows from 15 to 25 characters, so the
    // input must not be overwritten before it is read.
    char buf[128] = "/etc/device.cfg";
    EXPECT_EQ(hw_device_path(buf, buf, sizeof buf), buf);
    EXPECT_STREQ(buf, "/host/root/etc/device.cfg");
    EXPECT_STREQ(hw_device_path(nullptr, buf, sizeof buf), "");
}

TEST_F(DeviceRootTest, RootIsChosenAndRestored) {
    EXPECT_STREQ(hw_get_device_root(), "/host/root");
    hw_set_device_root(nullptr);
    // This expects LORVEX_DEVICE_ROOT to be unset, since the environment would name another
    // default.
    EXPECT_STREQ(hw_get_device_root(), VANTREL_DEVICE_ROOT);
    EXPECT_EQ(map("/etc/device.cfg"), std::string(VANTREL_DEVICE_ROOT) + "/etc/device.cfg");
    // The test fixture's root is where its files are written.
    lxtest::DeviceRoot root;
    EXPECT_EQ(map("/mnt/ext1/a"), root.path("/mnt/ext1/a"));
}

TEST_F(DeviceRootTest, EnvironmentAndTheRuntimeChooseTheDefault) {
    // The environment names the default; a chosen root still wins over it.
    setenv("LORVEX_DEVICE_ROOT", "/from/env/", 1);
    hw_set_device_root(nullptr);
    EXPECT_STREQ(hw_get_device_root(), "/from/env");
    SetDeviceRoot("/chosen");
    EXPECT_STREQ(GetDeviceRoot(), "/chosen");
    EXPECT_EQ(map("/tmp/x"), "/chosen/tmp/x");
    // The variable belongs to the whole process and would change the default for later tests if it
    // stayed set.
    unsetenv("LORVEX_DEVICE_ROOT");
    SetDeviceRoot(nullptr);
    EXPECT_STREQ(GetDeviceRoot(), VANTREL_DEVICE_ROOT);
}

TEST_F(DeviceRootTest, AFoundRootThatIsMissingOrIncompleteIsReportedOnce) {
    namespace fs = std::filesystem;
    std::string missing = fs::temp_directory_path() /
                          "lorvex-moved-prefix/share/lorvex/device-root";
    fs::remove_all(fs::temp_directory_path() / "lorvex-moved-prefix");
    setenv("LORVEX_DEVICE_ROOT", missing.c_str(), 1);
    ::testing::internal::CaptureStderr();
    hw_set_device_root(nullptr);
    hw_set_device_root(nullptr); // the same root again: said once
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the device root " + missing + " does not exist"), std::string::npos)
        << said;
    EXPECT_EQ(said.find("device root", said.find("device root") + 1), std::string::npos) << said;
    // Nothing is made for it: not the root, not its parents.
    lx_buildpath("/mnt/ext1/system/config/global.cfg");
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "lorvex-moved-prefix"));

    // A root without the fallback font and a tree names each thing it lacks.
    std::string incomplete;
    {
        lxtest::DeviceRoot root(false);
        fs::remove_all(root.path("/mnt/ext2"));
        incomplete = root.path("");
        while (incomplete.size() > 1 && incomplete.back() == '/')
            incomplete.pop_back();
        setenv("LORVEX_DEVICE_ROOT", incomplete.c_str(), 1);
        ::testing::internal::CaptureStderr();
        hw_set_device_root(nullptr);
        said = ::testing::internal::GetCapturedStderr();
        // A folder that is there but lacked its parents gets them inside the root.
        lx_buildpath("/mnt/ext2/books/a.txt");
        EXPECT_TRUE(root.exists("/mnt/ext2/books"));
    }
    EXPECT_NE(said.find("the device root " + incomplete +
                        " is incomplete: it lacks mnt/ext2/, ebrmain/fonts/LiberationSans.ttf"),
              std::string::npos)
        << said;

    // The built root is complete: nothing to say.
    unsetenv("LORVEX_DEVICE_ROOT");
    ::testing::internal::CaptureStderr();
    hw_set_device_root(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(hw_get_device_root(), VANTREL_DEVICE_ROOT);
}

// A program's own fopen of a reader path, through the public mapping.
class HostPathTest : public lxtest::RuntimeTest {};

TEST_F(HostPathTest, NamesTheFileTheRuntimeWrote) {
    const char *path = "/mnt/ext1/system/config/notes.cfg";
    Config *cfg = OpenConfig(path, nullptr);
    WriteString(cfg, "colour", "grey");
    CloseConfig(cfg);
    char host[512];
    ASSERT_EQ(DevicePathToHost(path, host, sizeof host), host);
    EXPECT_EQ(std::string(host), root().path(path));
    FILE *f = fopen(host, "r");
    ASSERT_NE(f, nullptr) << host;
    char line[64] = "";
    EXPECT_NE(fgets(line, sizeof line, f), nullptr);
    fclose(f);
    EXPECT_STREQ(line, "colour=grey\n");
}

TEST_F(HostPathTest, IsTheDeviceLayersMapping) {
    for (const char *path : {"/mnt/ext1/books/a.txt", "/ebrmain/fonts/x.ttf", "/tmp/../etc/passwd",
                             "/mnt/ext1/../../..", "/home/user/file", "./vantrel.ini", ""}) {
        char mine[512], device[512];
        ASSERT_EQ(DevicePathToHost(path, mine, sizeof mine), mine) << path;
        EXPECT_STREQ(mine, hw_device_path(path, device, sizeof device)) << path;
    }
    // Exactly the room the path takes, and one byte less: no path at all.
    const std::string full = root().path("/tmp/x");
    std::string buf(full.size() + 1, 'x');
    EXPECT_STREQ(DevicePathToHost("/tmp/x", &buf[0], buf.size()), full.c_str());
    EXPECT_STREQ(DevicePathToHost("/tmp/x", &buf[0], buf.size() - 1), "");
}

} // namespace
