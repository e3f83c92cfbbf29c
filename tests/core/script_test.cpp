// script_test.cpp: a program's loop under a headless-runner script: keys,
// taps and device events at their times, screenshots of what the panel
// showed then, the update record, and the faults a script can have.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "loop_support.h"
#include "lorvex_screens.h"
#include "test_script.h"

namespace fs = std::filesystem;
using namespace looptest;

namespace {

// Keeps the script and what it produces, the pictures and updates.txt, in one directory under the
// test root.
class ScriptTest : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        out = root().path("/tmp/script-out");
        fs::create_directories(out);
    }
    // The stream is a temporary, so the file is flushed and closed before the path is returned.
    // Each call replaces the earlier script, and the fixed file name is what the expected fault
    // messages begin with.
    std::string write_script(const std::string &text) {
        std::string path = out + "/test.script";
        std::ofstream(path) << text;
        return path;
    }
    // A file that cannot be opened gives an empty string, which then fails the caller's checks on
    // the content.
    static std::string slurp(const std::string &path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string out;
};

TEST_F(ScriptTest, InputArrivesAtItsTimesAndScreenshotsShowThePanelThen) {
    // Waits and key holds add up to the script's clock. OK goes down at 1000 and up at 1300, and
    // the wait of 700 puts the second screenshot and the tap at 2000. The tap names no hold time
    // and takes 100 ms, so KC_BACK comes at 2100, after the battery command.
    std::string script = write_script("# a comment, then blank lines\n\n"
                                      "wait 1000\n"
                                      "screenshot white\n"
                                      "key OK 300   # held 300 ms\n"
                                      "wait 700\n"
                                      "screenshot black\n"
                                      "tap 100 200\n"
                                      "battery 1\n"
                                      "key KC_BACK\n");
    int battery_at_back = -1;
    // The battery level is read inside the handler, when KC_BACK arrives, to prove that the
    // command before it in the script has already taken effect.
    react = [&](int, int type, int par1, int) {
        if (type == EVT_KEYPRESS && par1 == KC_OK) {
            FillArea(0, 0, ScreenWidth(), ScreenHeight(), 0x000000);
            FullUpdate();
        }
        if (type == EVT_KEYPRESS && par1 == KC_BACK)
            battery_at_back = GetBatteryPower();
        return 1;
    };
    // Starting comes before the loop and finishing after it; the pictures and the update record
    // are read only once both have succeeded.
    ASSERT_TRUE(test_script_start(script.c_str(), out.c_str()));
    run();
    ASSERT_TRUE(test_script_finish());

    EXPECT_EQ(describe(of_types({EVT_KEYPRESS, EVT_KEYUP, EVT_POINTERDOWN, EVT_POINTERUP})),
              "KEYPRESS(10,0) KEYUP(10,0) POINTERDOWN(100,200) POINTERUP(100,200) "
              "KEYPRESS(27,0) KEYUP(27,0)");
    std::vector<Event> keys = of_type(EVT_KEYPRESS);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_NEAR(double(keys[0].at), 1000, 5);
    EXPECT_NEAR(double(of_type(EVT_KEYUP)[0].at), 1300, 5);
    EXPECT_NEAR(double(of_type(EVT_POINTERDOWN)[0].at), 2000, 5);
    EXPECT_NEAR(double(keys[1].at), 2100, 5);
    EXPECT_EQ(battery_at_back, 20); // the menu's "Level 1"

    // Before OK the panel is white; 1.7 s later the full update is over.
    for (const auto &[name, grey] : {std::pair<const char *, int>{"white", 255}, {"black", 0}}) {
        LxPicture shot;
        ASSERT_TRUE(lx_picture_read((out + "/" + name + ".pgm").c_str(), &shot)) << name;
        EXPECT_EQ(shot.width, 600);
        EXPECT_EQ(shot.height, 800);
        long other = 0;
        // Every pixel is compared, so a single one of another grey fails the check.
        for (long i = 0; i < long(shot.width) * shot.height; i++)
            other += shot.grey[i] != grey;
        EXPECT_EQ(other, 0) << name;
        lx_picture_free(&shot);
    }
    // The record holds every update with its time from the script's start.
    std::string record = slurp(out + "/updates.txt");
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // test for the heading line.
    EXPECT_EQ(record.rfind("# ms kind x y w h bw\n", 0), 0u) << record;
    EXPECT_NE(record.find(" full 0 0 600 800 0\n"), std::string::npos) << record;
    // One line for each update plus the heading.
    EXPECT_EQ(size_t(std::count(record.begin(), record.end(), '\n')),
              size_t(offscreen_update_count()) + 1);
}

TEST_F(ScriptTest, TheTurnedViewShowsALandscapeScreenUpright) {
    std::string script = write_script("view turned\n"
                                      "key OK\n"
                                      "wait 1000\n"
                                      "screenshot upright\n"
                                      "key KC_BACK\n");
    react = [&](int, int type, int par1, int) {
        if (type == EVT_KEYPRESS && par1 == KC_OK) {
            // Turning the screen also wipes it to white, so the rectangle drawn next is the only
            // black in the picture.
            SetOrientation(ORIENTATION_LANDSCAPE_90);
            FillArea(0, 0, 100, 50, 0x000000);
            FullUpdate();
        }
        return 1;
    };
    ASSERT_TRUE(test_script_start(script.c_str(), out.c_str()));
    run();
    ASSERT_TRUE(test_script_finish());
    LxPicture shot;
    ASSERT_TRUE(lx_picture_read((out + "/upright.pgm").c_str(), &shot));
    // The turned view gives the picture the landscape size, 800 by 600, where the plain view in
    // the test above gives 600 by 800.
    EXPECT_EQ(shot.width, 800);
    EXPECT_EQ(shot.height, 600);
    long black = 0;
    for (int y = 0; y < shot.height; y++)
        for (int x = 0; x < shot.width; x++)
            black += shot.grey[long(y) * shot.width + x] == 0;
    // The exact count of 5000 shows that the rectangle is neither scaled nor cut. Together with
    // the pixel at x 50, y 25, the rectangle's middle, it shows where the drawing ended up.
    EXPECT_EQ(black, 100 * 50);
    EXPECT_EQ(shot.grey[25L * shot.width + 50], 0); // the screen's top left, at the top left
    lx_picture_free(&shot);
}

TEST_F(ScriptTest, AFaultyScriptNamesItsLineAndWhatIsWrong) {
    struct Case {
        const char *script, *said;
    };
    const Case cases[] = {
        {"wait\n", "test.script:1: wait takes milliseconds"},
        {"wait -5\n", "test.script:1: wait takes milliseconds"},
        {"\nkey PREV\n", "test.script:2: no reader key \"PREV\""},
        {"key OK 0\n", "test.script:1: key NAME [held MS]"},
        {"tap 600 10\n", "test.script:1: tap X Y [held MS]"},
        {"move 1\n", "test.script:1: move X Y"},
        {"screenshot ../x\n", "test.script:1: screenshot NAME"},
        {"usb maybe\n", "test.script:1: battery 0 to 5, card in|out"},
        {"jump 3\n", "test.script:1: unknown command \"jump\""},
    };
    for (const Case &c : cases) {
        std::string path = write_script(c.script);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(test_script_start(path.c_str(), out.c_str())) << c.script;
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.said), std::string::npos) << c.script << said;
        // A refused script must leave no input queued. The expectation does not stop the loop when
        // it fails, so the reset below keeps one row's leftovers from being counted against the
        // next.
        EXPECT_EQ(offscreen_pending(), 0) << c.script;
        offscreen_reset();
    }
    ::testing::internal::CaptureStderr();
    // A script that cannot be opened is reported with the system's error text instead of a line
    // number.
    EXPECT_FALSE(test_script_start((out + "/none.script").c_str(), out.c_str()));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("none.script: No such file"),
              std::string::npos);
}

} // namespace
