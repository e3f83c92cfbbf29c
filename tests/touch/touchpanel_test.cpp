// touchpanel_test.cpp: loading the touch calibration record from its two
// files, the defaults when neither holds a whole record, and the five-cross
// calibration screen driven by taps through the event loop.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "loop_script.h"
#include "write_faults.h"
#include "screen_assert.h"

namespace {

// Builds the bytes of a calibration file: the raw flag, six coefficients and two zero words, each
// as four bytes with the low one first, 32 bytes in all. 10000 becomes 10 27 00 00 in hex, and -1
// becomes four FF bytes. Tests compare whole files with this string, so the order and the length
// both count.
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
    // Runs the setup and keeps what it printed to standard error in err_, so that a test can check
    // the message as well as the state: 2 for a record read from a file, 1 for the defaults, 0
    // without a panel.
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
    EXPECT_EQ(lxstate.touch.calibration.c[0], 1);
    EXPECT_EQ(lxstate.touch.calibration.c[5], 6);
    EXPECT_EQ(err_, "");

    // With both files present the values must come from this one. -70000 and 123456 do not fit in
    // 16 bits, and the negative ones check that the sign survives the reading.
    root().write("/tmp/tsc.dat", record(0, {-70000, 9999, -1, 123456, 0, 10001}));
    EXPECT_EQ(load(), 2);
    EXPECT_EQ(lxstate.touch.calibration.raw, 0);
    EXPECT_EQ(lxstate.touch.calibration.c[0], -70000);
    EXPECT_EQ(lxstate.touch.calibration.c[2], -1);
    EXPECT_EQ(lxstate.touch.calibration.c[3], 123456);
}

TEST_F(TouchpanelTest, ShortOrMissingFilesGiveTheIdentity) {
    // The first pass has no file at all, the second a file of 12 bytes where a record takes 32.
    for (const char *content : {"", "short record"}) {
        // Set beforehand, so that the zero expected below shows that loading the defaults writes
        // the flag too.
        lxstate.touch.calibration.raw = 1;
        if (*content)
            root().write("/tmp/tsc.dat", content);
        EXPECT_EQ(load(), 1);
        EXPECT_EQ(QueryTouchpanel(), 1);
        EXPECT_EQ(err_, "ts: loading default calibration values\n");
        const TouchCalibration &c = lxstate.touch.calibration;
        EXPECT_EQ(c.raw, 0);
        EXPECT_EQ(c.c[0], 0);
        // Coefficients are in units of 1/10000: x = (c[0] + c[1] * raw x + c[2] * raw y) / 10000,
        // and y likewise from c[3], c[4] and c[5]. With 10000 in c[1] and c[5] and zeros elsewhere
        // a point maps to itself.
        EXPECT_EQ(c.c[1], 10000);
        EXPECT_EQ(c.c[2], 0);
        EXPECT_EQ(c.c[3], 0);
        EXPECT_EQ(c.c[4], 0);
        EXPECT_EQ(c.c[5], 10000);
    }
}

// A whole record lies in the file throughout, so the defaults come from safe mode alone, and the 0
// at the end from the absent panel alone.
TEST_F(TouchpanelTest, SafeModeTakesTheDefaultsAndNoPanelGivesNone) {
    root().write("/tmp/tsc.dat", record(0, {1, 2, 3, 4, 5, 6}));
    emulator_set_safemode(1);
    EXPECT_EQ(load(), 1);
    EXPECT_EQ(lxstate.touch.calibration.c[0], 0);
    EXPECT_EQ(lxstate.touch.calibration.c[1], 10000);
    emulator_set_safemode(0);
    emulator_set_touchpanel(0);
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(QueryTouchpanel(), 0);
    EXPECT_EQ(err_, "");
}

TEST_F(TouchpanelTest, TheAnswerFollowsAPanelSwitchedWhileRunning) {
    root().write("/tmp/tsc.dat", record(0, {1, 2, 3, 4, 5, 6}));
    testing::internal::CaptureStderr();
    // No load() here: opening the screen has to bring the record in, as the answer 2 below shows.
    ASSERT_EQ(OpenScreen(), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(QueryTouchpanel(), 2);
    emulator_set_touchpanel(0);
    EXPECT_EQ(QueryTouchpanel(), 0);
    emulator_set_touchpanel(1);
    EXPECT_EQ(QueryTouchpanel(), 2);
    EXPECT_EQ(lxstate.touch.calibration.c[0], 1);
}

TEST_F(TouchpanelTest, ResetForgetsTheRecordAsAFreshProcessHasNone) {
    // The flag is 1 and the coefficients are nonzero, so that each field has something to lose.
    root().write("/tmp/tsc.dat", record(1, {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(load(), 2);
    ASSERT_EQ(lxstate.touch.calibration.raw, 1);
    lx_reset_runtime();
    const TouchCalibration &c = lxstate.touch.calibration;
    EXPECT_EQ(c.raw, 0);
    // After a reset all six are zero, which differs from the identity with its 10000 in c[1] and
    // c[5].
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(c.c[i], 0) << i;
}

} // namespace

namespace calibration {

using namespace lxtest;

const char kKept[] = "/mnt/ext1/system/config/tsc.dat";
const char kTmp[] = "/tmp/tsc.dat";

// The five crosses on the 600 x 800 portrait screen.
struct Tap {
    int x, y;
};
// In the order they are tapped: the corners, 30 pixels in from the edges, then the centre. Tests
// rely on the indexes, as when they shift t[4] to miss the centre.
const Tap kTargets[5] = {{30, 30}, {570, 30}, {30, 770}, {570, 770}, {300, 400}};

int app_shows = 0;

// Paints the screen grey when shown. 0x55 is neither black nor white, so cross_at() cannot take
// the program's own picture for a cross.
int app_handler(int type, int, int) {
    if (type == EVT_SHOW) {
        app_shows++;
        FillArea(0, 0, ScreenWidth(), ScreenHeight(), 0x555555);
        FullUpdate();
    }
    return 0;
}

// Drives the calibration screen as a user would: a test puts records in the files, calls start(),
// sends five taps and then looks at the files, the live calibration and the event handler. The
// handler tells whether the screen is still open, since the program's own one comes back when it
// closes.
class CalibrationTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        app_shows = 0;
    }
    void TearDown() override {
        loop_.end();
        RuntimeTest::TearDown();
    }
    // Starts the loop with the calibration the files give, turned to
    // orientation, and opens the calibration screen.
    void start(int orientation = 1) {
        ASSERT_TRUE(loop_.begin(app_handler, true));
        // Turned before the calibration opens, so that the tests can check that this orientation
        // returns afterwards; the calibration itself runs in orientation 0.
        SetOrientation(orientation);
        ASSERT_EQ(CalibrateTouchpanel(), 1);
        loop_.wait(100);
        ASSERT_EQ(GetOrientation(), 0) << "calibrating upright";
    }
    void taps(const Tap (&t)[5]) {
        for (const Tap &p : t)
            loop_.tap(p.x, p.y);
    }
    // The five taps of a panel whose raw point of screen (x, y) is map(x, y).
    void taps(const std::function<Tap(int, int)> &map) {
        for (const Tap &p : kTargets) {
            Tap raw = map(p.x, p.y);
            loop_.tap(raw.x, raw.y);
        }
    }
    static std::string rec(int32_t c0, int32_t c1, int32_t c2, int32_t c3, int32_t c4, int32_t c5) {
        return record(0, {c0, c1, c2, c3, c4, c5});
    }
    // The cross at (x, y) is on the screen: both bars inverted from white,
    // their shared middle inverted twice.
    static bool cross_at(int x, int y) {
        // The arms must be black 10 pixels out from the middle, and the point 12 to the left must
        // be white, so a plain black or white area does not pass.
        return GreyAt(x - 10, y) == 0 && GreyAt(x + 10, y) == 0 && GreyAt(x, y - 10) == 0 &&
               GreyAt(x, y + 10) == 0 && GreyAt(x, y) == 0xFF && GreyAt(x - 12, y) == 0xFF;
    }
    // Lines of out that begin with prefix.
    static int count_lines(const std::string &out, const std::string &prefix) {
        int n = 0;
        // Steps from one line start to the next: for "a=1\nb\na=2\n" and the prefix "a=" it looks
        // at offsets 0, 4 and 6 and counts two. A final newline puts at on the size and ends the
        // loop.
        for (size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) {
            n += out.compare(at, prefix.size(), prefix) == 0;
            // A last line without a newline has to stop here: npos + 1 wraps to 0 and the count
            // would begin again from the start.
            if (out.find('\n', at) == std::string::npos)
                break;
        }
        return n;
    }
    // A reference to the live calibration, so each call sees what the last taps or reset left
    // there.
    const TouchCalibration &cal() const { return lxstate.touch.calibration; }
    LoopScript loop_;
};

TEST_F(CalibrationTest, TapsGiveTheTransformStoredInBothFiles) {
    struct Case {
        const char *panel;
        std::function<Tap(int, int)> raw; // the panel's point for a screen point
        std::string record;
    };
    // In the second case x = 2 * raw x - 200, which gives c[0] = -200 * 10000 = -2000000 and c[1]
    // = 2 * 10000; y = 2 * raw y - 100 gives -1000000 and 20000. Swapped axes move the 10000s to
    // c[2] and c[4]. The target coordinates are even, so halving them loses nothing.
    const Case cases[] = {
        {"exact",
         [](int x, int y) {
             return Tap{x, y};
         },
         rec(0, 10000, 0, 0, 0, 10000)},
        {"half size, shifted",
         [](int x, int y) {
             return Tap{x / 2 + 100, y / 2 + 50};
         },
         rec(-2000000, 20000, 0, -1000000, 0, 20000)},
        {"axes swapped",
         [](int x, int y) {
             return Tap{y, x};
         },
         rec(0, 0, 10000, 0, 10000, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.panel);
        // The fixture is set up once for the whole test, so each case after the first has to close
        // the loop and reset the runtime, the screen and the emulator itself.
        if (lxstate.core.opened) {
            loop_.end();
            lx_reset_runtime();
            offscreen_reset();
            emulator_reset();
            app_shows = 0;
        }
        // Both files start with a record that no case produces, so a match afterwards proves that
        // each was rewritten.
        root().write(kKept, rec(1, 2, 3, 4, 5, 6));
        root().write(kTmp, rec(1, 2, 3, 4, 5, 6));
        testing::internal::CaptureStdout();
        start();
        EXPECT_EQ(cal().raw, 1) << "taps arrive raw while calibrating";
        taps(c.raw);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(root().read(kKept), c.record);
        EXPECT_EQ(root().read(kTmp), c.record);
        EXPECT_EQ(QueryTouchpanel(), 2);
        EXPECT_EQ(cal().raw, 0);
        EXPECT_EQ(GetOrientation(), 1);
        EXPECT_EQ(GetEventHandler(), app_handler);
        // One show when the loop begins and one when the calibration hands the screen back.
        EXPECT_EQ(app_shows, 2) << "the program redraws after the calibration";
        EXPECT_EQ(count_lines(out, "a="), 2) << "two solutions: " << out;
        // Both solutions must put the fourth tap on its target at (570, 770). For the half-size
        // panel that tap is (385, 435): 2 * 385 - 200 = 570 and 2 * 435 - 100 = 770.
        EXPECT_NE(out.find("xs4a=570.000000 xs4b=570.000000 ys4a=770.000000 ys4b=770.000000\n"),
                  std::string::npos)
            << out;
    }
}

TEST_F(CalibrationTest, ScreenShowsThePromptAndOneCrossAtATime) {
    start();
    EXPECT_TRUE(cross_at(30, 30));
    EXPECT_FALSE(cross_at(570, 30));
    // Dark pixels in a band that no cross reaches, so they can only belong to the prompt.
    int prompt = 0;
    for (int y = 100; y < 200; y++)
        for (int x = 50; x < 550; x++)
            prompt += GreyAt(x, y) < 128;
    EXPECT_GT(prompt, 200);
    // The first cross comes with a full refresh, the others without.
    int updates = offscreen_update_count();
    // Guards the index updates - 2 below.
    ASSERT_GE(updates, 2);
    EXPECT_EQ(offscreen_update(updates - 2).kind, WINSYS_UPDATE_FULL);
    EXPECT_EQ(offscreen_update(updates - 1).kind, WINSYS_UPDATE_PARTIAL);
    // Each tap must both draw the next cross and take the tapped one away.
    for (int i = 1; i < 5; i++) {
        loop_.tap(kTargets[i - 1].x, kTargets[i - 1].y);
        EXPECT_TRUE(cross_at(kTargets[i].x, kTargets[i].y)) << i;
        EXPECT_FALSE(cross_at(kTargets[i - 1].x, kTargets[i - 1].y)) << i;
    }
    for (int i = updates; i < offscreen_update_count(); i++)
        EXPECT_EQ(offscreen_update(i).kind, WINSYS_UPDATE_PARTIAL);
}

TEST_F(CalibrationTest, FirstCrossMatchesItsGoldenPicture) {
    start();
    EXPECT_TRUE(MatchesGolden("calibration-first", 0, 0, 600, 800));
}

TEST_F(CalibrationTest, AMissOfMoreThanFivePixelsStartsAgain) {
    struct Case {
        int miss;      // pixels off at the centre cross
        bool accepted; // at the first attempt
    };
    // The limit from both sides and in both directions: 5 pixels still pass, 6 do not.
    for (Case c : {Case{5, true}, Case{-5, true}, Case{6, false}, Case{-6, false}}) {
        for (bool in_y : {false, true}) {
            SCOPED_TRACE(std::to_string(c.miss) + (in_y ? " in y" : " in x"));
            if (lxstate.core.opened) {
                loop_.end();
                lx_reset_runtime();
                offscreen_reset();
                emulator_reset();
                // A record stored by an accepted case would otherwise make the next, rejected one
                // look as if it had written a file.
                std::filesystem::remove(root().path(kKept));
                std::filesystem::remove(root().path(kTmp));
            }
            testing::internal::CaptureStdout();
            start();
            // Four taps are exact, so the shifted centre is the only error.
            Tap t[5] = {kTargets[0], kTargets[1], kTargets[2], kTargets[3], kTargets[4]};
            (in_y ? t[4].y : t[4].x) += c.miss;
            taps(t);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(root().exists(kKept), c.accepted);
            EXPECT_EQ(GetEventHandler() == app_handler, c.accepted);
            // A rejected attempt leaves the screen open and taps raw; five exact taps must then
            // succeed and store the identity, with nothing carried over from the miss.
            if (!c.accepted) {
                EXPECT_TRUE(cross_at(30, 30)) << "the first cross again";
                EXPECT_EQ(cal().raw, 1);
                testing::internal::CaptureStdout();
                taps(kTargets);
                testing::internal::GetCapturedStdout();
                EXPECT_EQ(root().read(kKept), rec(0, 10000, 0, 0, 0, 10000));
                EXPECT_EQ(GetEventHandler(), app_handler);
            }
        }
    }
}

TEST_F(CalibrationTest, TapsOnOneLineFailTheAttemptWithoutARecord) {
    // Points 1, 2, 3 on one line, then points 4, 2, 3 on one line.
    const Tap lines[][5] = {
        {{30, 30}, {570, 30}, {300, 30}, {570, 770}, {300, 400}},
        {{30, 30}, {100, 100}, {300, 300}, {500, 500}, {300, 400}},
    };
    root().write(kKept, rec(7, 10000, 0, 7, 0, 10000));
    start();
    for (const auto &t : lines) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        taps(t);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        // Three points on one line make the determinant of the equations zero, and a division by
        // it would print as inf or nan.
        EXPECT_EQ(out.find("inf"), std::string::npos) << out;
        EXPECT_EQ(out.find("nan"), std::string::npos) << out;
        EXPECT_NE(err.find("ts: the taps lie on one line\n"), std::string::npos);
        EXPECT_TRUE(cross_at(30, 30)) << "the next attempt starts";
        EXPECT_NE(GetEventHandler(), app_handler);
    }
    EXPECT_EQ(root().read(kKept), rec(7, 10000, 0, 7, 0, 10000));
    EXPECT_FALSE(root().exists(kTmp));
}

TEST_F(CalibrationTest, FiveFailedAttemptsKeepThePreviousCalibration) {
    const std::string previous = rec(-50000, 9000, 10, 30000, -20, 11000);
    root().write(kKept, previous);
    start(2);
    // The centre is 20 pixels off in x, well over the limit of 5.
    Tap wrong[5] = {kTargets[0], kTargets[1], kTargets[2], kTargets[3], {320, 400}};
    testing::internal::CaptureStdout();
    for (int attempt = 1; attempt <= 5; attempt++) {
        // Checked before each attempt: the screen must still be open after four failures and close
        // only with the fifth.
        EXPECT_NE(GetEventHandler(), app_handler) << attempt;
        taps(wrong);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(GetEventHandler(), app_handler);
    EXPECT_EQ(GetOrientation(), 2);
    EXPECT_EQ(root().read(kKept), previous);
    EXPECT_FALSE(root().exists(kTmp));
    EXPECT_EQ(cal().raw, 0);
    EXPECT_EQ(cal().c[0], -50000);
    EXPECT_EQ(cal().c[5], 11000);
    EXPECT_EQ(QueryTouchpanel(), 2);
}

TEST_F(CalibrationTest, BackCancelsWithEverythingAsBefore) {
    const std::string previous = rec(120000, 10000, 0, 0, 0, 10000);
    // Only the temporary copy exists, so the check on the kept file below shows that cancelling
    // does not create it.
    root().write(kTmp, previous);
    start(3);
    loop_.tap(30, 30);
    loop_.tap(570, 30);
    loop_.press(VK_F3);
    EXPECT_EQ(GetEventHandler(), app_handler);
    EXPECT_EQ(GetOrientation(), 3);
    EXPECT_EQ(cal().raw, 0);
    EXPECT_EQ(cal().c[0], 120000);
    EXPECT_EQ(root().read(kTmp), previous);
    EXPECT_FALSE(root().exists(kKept));
    EXPECT_EQ(app_shows, 2);
}

TEST_F(CalibrationTest, InSafeModeTheNewRecordIsStoredButTheDefaultsStayInUse) {
    root().write(kKept, rec(5000, 10000, 0, 0, 0, 10000));
    // Set before start(), so that the loop already begins with the defaults although a kept record
    // exists.
    emulator_set_safemode(1);
    start();
    EXPECT_EQ(QueryTouchpanel(), 1);
    testing::internal::CaptureStdout();
    taps([](int x, int y) { return Tap{x / 2 + 100, y / 2 + 50}; });
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(root().read(kKept), rec(-2000000, 20000, 0, -1000000, 0, 20000));
    EXPECT_EQ(root().read(kTmp), rec(-2000000, 20000, 0, -1000000, 0, 20000));
    EXPECT_EQ(GetEventHandler(), app_handler);
    EXPECT_EQ(QueryTouchpanel(), 1);
    EXPECT_EQ(cal().c[0], 0);
    EXPECT_EQ(cal().c[1], 10000);
}

TEST_F(CalibrationTest, WithoutATouchPanelThereIsNoScreen) {
    emulator_set_touchpanel(0);
    // The loop is begun directly, since start() expects the calibration to open.
    ASSERT_TRUE(loop_.begin(app_handler, true));
    int updates = offscreen_update_count();
    EXPECT_EQ(CalibrateTouchpanel(), 0);
    loop_.wait(100);
    EXPECT_EQ(QueryTouchpanel(), 0);
    EXPECT_EQ(GetEventHandler(), app_handler);
    EXPECT_EQ(offscreen_update_count(), updates);
}

std::vector<std::pair<int, int>> downs; // "POINTERDOWN" points the program got

int pointer_app(int type, int x, int y) {
    if (type == EVT_POINTERDOWN)
        downs.push_back({x, y});
    return 0;
}

TEST_F(CalibrationTest, APanelSwitchedOnLaterTakesTapsWhereTheyAre) {
    // The emulated reader starts without a panel; the user switches one on.
    emulator_set_touchpanel(0);
    downs.clear();
    ASSERT_TRUE(loop_.begin(pointer_app, true));
    emulator_set_touchpanel(1);
    loop_.tap(200, 300);
    // With no record in the files the tap must arrive unchanged, as under the identity.
    // Coefficients of all zeros would send it to (0, 0).
    EXPECT_EQ(downs, (std::vector<std::pair<int, int>>{{200, 300}}));
}

TEST_F(CalibrationTest, AFailedWriteLeavesThePreviousRecordWhole) {
    const std::string previous = rec(30000, 10000, 0, 0, 0, 10000);
    root().write(kKept, previous);
    root().write(kTmp, previous);
    start();
    testing::internal::CaptureStdout();
    // The disk is full under the record's temporary file; standard error
    // goes to a pipe meanwhile, which the full disk does not stop.
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    // Flushed before descriptor 2 is switched, so that earlier text stays out of the pipe; the
    // flush after the taps puts the message into it before the switch back.
    fflush(stderr);
    int saved_stderr = dup(2);
    dup2(pipe_fds[1], 2);
    {
        // The block limits the full disk to the taps, the fifth of which leads to the write.
        lxtest::FullDisk full;
        taps(kTargets);
    }
    fflush(stderr);
    dup2(saved_stderr, 2);
    close(saved_stderr);
    // Descriptor 2 already points elsewhere again, so this closes the last write end. While one
    // stayed open, the read loop below would wait for more instead of seeing the end.
    close(pipe_fds[1]);
    std::string err;
    char piece[256];
    for (ssize_t n; (n = read(pipe_fds[0], piece, sizeof piece)) > 0;)
        err.append(piece, static_cast<size_t>(n));
    close(pipe_fds[0]);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(err.find("ts: cannot write /mnt/ext1/system/config/tsc.dat\n"), std::string::npos);
    EXPECT_EQ(root().read(kKept), previous);
    EXPECT_EQ(root().read(kTmp), previous);
    EXPECT_EQ(cal().c[0], 30000) << "the stored record is the one in use";
    for (const auto &e : std::filesystem::directory_iterator(root().path("/tmp")))
        EXPECT_EQ(e.path().extension(), ".dat") << "no temporary file left: " << e.path();
}

} // namespace calibration
