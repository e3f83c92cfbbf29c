// touchpanel_test.cpp: loading the touch calibration record from its two
// files, and the defaults when neither holds a whole record.
#include <string>

#include "lx_test.h"

namespace {

std::string record(int32_t raw, const int32_t (&c)[6]) {
    std::string out;
    auto put = [&](int32_t v) {
        for (int i = 0; i < 4; i++)
            out.push_back((char)((uint32_t)v >> (8 * i) & 0xFF));
    };
    put(raw);
    for (int32_t v : c)
        put(v);
    put(0);
    put(0);
    return out;
}

class TouchpanelTest : public lxtest::RuntimeTest {
protected:
    int load() {
        testing::internal::CaptureStderr();
        int state = lx_setup_touchpanel();
        err_ = testing::internal::GetCapturedStderr();
        return state;
    }
    std::string err_;
};

TEST_F(TouchpanelTest, TmpCopyComesFirstThenTheKeptFile) {
    root().write("/mnt/ext1/system/config/tsc.dat", record(0, {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(load(), 2);
    EXPECT_EQ(QueryTouchpanel(), 2);
    EXPECT_EQ(lxstate.calibration.c[0], 1);
    EXPECT_EQ(lxstate.calibration.c[5], 6);
    EXPECT_EQ(err_, "");

    root().write("/tmp/tsc.dat", record(0, {-70000, 9999, -1, 123456, 0, 10001}));
    EXPECT_EQ(load(), 2);
    EXPECT_EQ(lxstate.calibration.raw, 0);
    EXPECT_EQ(lxstate.calibration.c[0], -70000);
    EXPECT_EQ(lxstate.calibration.c[2], -1);
    EXPECT_EQ(lxstate.calibration.c[3], 123456);
}

TEST_F(TouchpanelTest, ShortOrMissingFilesGiveTheIdentity) {
    for (const char *content : {"", "short record"}) {
        lxstate.calibration.raw = 1;
        if (*content)
            root().write("/tmp/tsc.dat", content);
        EXPECT_EQ(load(), 1);
        EXPECT_EQ(QueryTouchpanel(), 1);
        EXPECT_EQ(err_, "ts: loading default calibration values\n");
        const TouchCalibration &c = lxstate.calibration;
        EXPECT_EQ(c.raw, 0);
        EXPECT_EQ(c.c[0], 0);
        EXPECT_EQ(c.c[1], 10000);
        EXPECT_EQ(c.c[2], 0);
        EXPECT_EQ(c.c[3], 0);
        EXPECT_EQ(c.c[4], 0);
        EXPECT_EQ(c.c[5], 10000);
    }
}

TEST_F(TouchpanelTest, SafeModeTakesTheDefaultsAndNoPanelGivesNone) {
    root().write("/tmp/tsc.dat", record(0, {1, 2, 3, 4, 5, 6}));
    emulator_set_safemode(1);
    EXPECT_EQ(load(), 1);
    EXPECT_EQ(lxstate.calibration.c[0], 0);
    EXPECT_EQ(lxstate.calibration.c[1], 10000);
    emulator_set_safemode(0);
    emulator_set_touchpanel(0);
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(QueryTouchpanel(), 0);
    EXPECT_EQ(err_, "");
}

TEST_F(TouchpanelTest, TheAnswerFollowsAPanelSwitchedWhileRunning) {
    root().write("/tmp/tsc.dat", record(0, {1, 2, 3, 4, 5, 6}));
    testing::internal::CaptureStderr();
    ASSERT_EQ(OpenScreen(), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(QueryTouchpanel(), 2);
    emulator_set_touchpanel(0);
    EXPECT_EQ(QueryTouchpanel(), 0);
    emulator_set_touchpanel(1);
    EXPECT_EQ(QueryTouchpanel(), 2);
    EXPECT_EQ(lxstate.calibration.c[0], 1);
}

} // namespace
