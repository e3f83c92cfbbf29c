// keymapping_test.cpp: key rotation, the key-action table with its defaults,
// the device's buttons and the power key's actions (screenshot included).
#include "lx_test.h"
#include "message_watch.h"

#include <sys/stat.h>

namespace {

class KeyMappingTest : public lxtest::RuntimeTest {
protected:
    // The configuration is written first so that it is in place when OpenScreen runs. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void open_with(const std::string &cfg) {
        root().write("/mnt/ext1/system/config/global.cfg", cfg);
        lxtest::watch_messages();
        ASSERT_EQ(OpenScreen(), 1);
    }
    // Whether message n (from 0) looked as a message with this text does.
    static bool message_said(size_t n, const std::string &text) {
        // This is a reference to the live list, so its size is noted before Message adds the
        // comparison message. With two messages shown, n = 0 compares entry 0 with the new entry
        // 2. The new entry stays in the list, so tests check the count before they call this, and
        // n must be below the old size or the message could match itself.
        const auto &shown = lxtest::messages_shown();
        size_t before = shown.size();
        Message(1, "@Screenshot", text.c_str(), 50);
        return n < before && shown.size() == before + 1 && shown[n] == shown.back();
    }
};

// The arrow keys trade places among themselves, and the previous and next keys swap in
// orientations 1 and 3. The last two columns, OK and power, stay the same throughout.
TEST_F(KeyMappingTest, KeysRotateWithTheOrientation) {
    ASSERT_EQ(OpenScreen(), 1);
    const int keys[] = {KC_UP, KC_DOWN, KC_LEFT, KC_RIGHT, KC_PREV, KC_NEXT, KC_OK, KC_POWER};
    // Per orientation, what each key of the row above becomes.
    const int expected[4][8] = {
        {17, 18, 19, 20, 24, 25, 10, 1},
        {19, 20, 18, 17, 25, 24, 10, 1},
        {20, 19, 17, 18, 24, 25, 10, 1},
        {18, 17, 20, 19, 25, 24, 10, 1},
    };
    for (int o = 0; o < 4; o++) {
        SetOrientation(o);
        for (int k = 0; k < 8; k++)
            EXPECT_EQ(transform_key(keys[k]), expected[o][k])
                << "orientation " << o << " key " << keys[k];
    }
}

TEST_F(KeyMappingTest, DefaultActionsOfTheFullKeyboard) {
    ASSERT_EQ(OpenScreen(), 1);
    EXPECT_EQ(QueryDeviceButtons(), 0x48fe0502);
    // The arrays start uninitialised, so the null checks below hold only if lx_getkeymapping also
    // writes the entries of keys without an action.
    char *act0[32], *act1[32];
    lx_getkeymapping(act0, act1);
    struct Case {
        int key;
        const char *press, *hold; // null: the key does not exist
    };
    const Case cases[] = {
        {1, nullptr, nullptr},        {8, "@KA_nnot", "@KA_onot"},  {10, "@KA_menu", "@KA_mpdf"},
        {17, "@KA_zmin", "@KA_none"}, {18, "@KA_olnk", "@KA_none"}, {19, "@KA_prev", "@KA_pr10"},
        {20, "@KA_next", "@KA_nx10"}, {21, "@KA_volm", "@KA_none"}, {22, "@KA_volp", "@KA_none"},
        {23, "@KA_mmnu", "@KA_none"}, {24, nullptr, nullptr},       {27, nullptr, nullptr},
        {30, "@KA_mp3o", "@KA_mp3p"}, {31, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        if (c.press) {
            EXPECT_STREQ(act0[c.key], c.press);
            EXPECT_STREQ(act1[c.key], c.hold);
        } else {
            EXPECT_EQ(act0[c.key], nullptr);
            EXPECT_EQ(act1[c.key], nullptr);
        }
    }
}

// A line is "key.", the key number, then 0 for the press or 1 for the hold. Setting one of the two
// leaves the other at its default, as keys 19 and 20 show.
TEST_F(KeyMappingTest, ConfiguredActionChangesOnlyItsEntry) {
    open_with("key.19.1=@KA_none\nkey.20.0=@KA_exit\nkey.24.0=@KA_next\n");
    char *act0[32], *act1[32];
    lx_getkeymapping(act0, act1);
    EXPECT_STREQ(act0[19], "@KA_prev");
    EXPECT_STREQ(act1[19], "@KA_none");
    EXPECT_STREQ(act0[20], "@KA_exit");
    EXPECT_STREQ(act1[20], "@KA_nx10");
    EXPECT_EQ(act0[24], nullptr) << "a key the device lacks stays empty";
    // Without a right-to-left language GetKeyMapping gives the same table.
    char *g0[32], *g1[32];
    GetKeyMapping(g0, g1);
    EXPECT_STREQ(g0[19], act0[19]);
    EXPECT_STREQ(g1[19], act1[19]);
}

// The swap covers both actions of keys 19 and 20 and comes after the configuration is applied:
// "@KA_none", set for holding key 19, turns up at key 20. Key 17 is not touched.
TEST_F(KeyMappingTest, RightToLeftLanguageSwapsLeftAndRight) {
    root().write("/ebrmain/language/he.txt", "Hebrew\n%RTL\n");
    open_with("language=he\nkey.19.1=@KA_none\n");
    ASSERT_TRUE(IsRTL());
    char *act0[32], *act1[32], *g0[32], *g1[32];
    lx_getkeymapping(act0, act1);
    GetKeyMapping(g0, g1);
    EXPECT_STREQ(act0[19], "@KA_prev") << "lx_getkeymapping does not swap";
    EXPECT_STREQ(g0[19], "@KA_next");
    EXPECT_STREQ(g1[19], "@KA_nx10");
    EXPECT_STREQ(g0[20], "@KA_prev");
    EXPECT_STREQ(g1[20], "@KA_none");
    EXPECT_STREQ(g0[17], act0[17]);
}

TEST_F(KeyMappingTest, ReadKaReadsBothActionsOfOneKey) {
    open_with("key.5.0=@KA_a\n");
    // Cleared here, as read_ka fills in one key only. The press comes from the configuration, the
    // hold from the default passed in.
    char *act0[32] = {}, *act1[32] = {};
    read_ka(GetGlobalConfig(), act0, act1, 5, "@KA_x", "@KA_y");
    EXPECT_STREQ(act0[5], "@KA_a");
    EXPECT_STREQ(act1[5], "@KA_y");
    // A key outside the table writes nothing, neither beyond nor before it:
    // the arrays below have room around the 32 entries that shows it.
    char mark[] = "untouched";
    // The table handed over starts at entry 32, so key -32 would hit entry 0, -1 entry 31, 32
    // entry 64 and 40 entry 72, all within the 96.
    char *room0[96], *room1[96];
    for (int i = 0; i < 96; i++)
        room0[i] = room1[i] = mark;
    for (int key : {32, 40, -1, -32})
        read_ka(GetGlobalConfig(), room0 + 32, room1 + 32, key, "@KA_x", "@KA_y");
    for (int i = 0; i < 96; i++) {
        // EXPECT_EQ compares the pointers, so even an equal text at another address would count as
        // a write. The number printed on failure is the key.
        EXPECT_EQ(room0[i], mark) << i - 32;
        EXPECT_EQ(room1[i], mark) << i - 32;
    }
}

TEST_F(KeyMappingTest, PowerKeyActionText) {
    ASSERT_EQ(OpenScreen(), 1);
    EXPECT_STREQ(lx_shortpower_action(), "@KA_lrus");
    lx_reset_runtime();
    open_with("key.power=@KA_stty\n");
    EXPECT_STREQ(lx_shortpower_action(), "@KA_stty");
    EXPECT_EQ(lxstate.core.shortpower, 31);
    shortpower_action(); // no action
    EXPECT_EQ(lxstate.core.keylocked, 0);
}

TEST_F(KeyMappingTest, ExitActionQueuesTheBackKey) {
    open_with("key.power=@KA_exit\n");
    lxstate.core.handler = [](int, int, int) { return 1; };
    shortpower_action();
    ASSERT_NE(lxstate.core.head, lxstate.core.tail);
    QueuedEvent ev = lxstate.core.queue[lxstate.core.head];
    EXPECT_EQ(ev.type, EVT_KEYPRESS);
    EXPECT_EQ(ev.par1, KC_BACK);
    EXPECT_EQ(ev.handler, lxstate.core.handler);
}

TEST_F(KeyMappingTest, ScreenshotsAreNumberedFromTheFirstFreeName) {
    open_with("key.power=@KA_scrn\n");
    mkdir(root().path("/mnt/ext1/screens").c_str(), 0755);
    root().write("/mnt/ext1/screens/scr0001.bmp", "taken");
    shortpower_action();
    shortpower_action();
    EXPECT_EQ(root().read("/mnt/ext1/screens/scr0001.bmp"), "taken");
    EXPECT_TRUE(root().exists("/mnt/ext1/screens/scr0002.bmp"));
    EXPECT_TRUE(root().exists("/mnt/ext1/screens/scr0003.bmp"));
    // Counted before message_said is called, which adds a message of its own each time.
    ASSERT_EQ(lxtest::messages_shown().size(), 2u);
    std::string saved = GetLangText("@Scrn_saved");
    EXPECT_TRUE(message_said(0, saved + " scr0002.bmp"));
    EXPECT_TRUE(message_said(1, saved + " scr0003.bmp"));
    // A text that differs only in the number must not match, which shows that the comparison can
    // tell such messages apart.
    EXPECT_FALSE(message_said(1, saved + " scr0004.bmp"));
}

TEST_F(KeyMappingTest, ScreenshotThatCannotBeWrittenReportsAWriteError) {
    open_with("key.power=@KA_scrn\n");
    // A file where the screens folder should be: nothing can be saved there.
    root().write("/mnt/ext1/screens", "not a folder");
    shortpower_action();
    ASSERT_EQ(lxtest::messages_shown().size(), 1u);
    EXPECT_TRUE(message_said(0, "@Write_error"));
}

TEST_F(KeyMappingTest, ScreenshotIsAReadableBitmapOfTheScreen) {
    open_with("key.power=@KA_scrn\n");
    FillArea(0, 0, 600, 800, 0xffffff);
    FillArea(0, 0, 300, 800, 0x000000);
    testing::internal::CaptureStderr();
    shortpower_action();
    testing::internal::GetCapturedStderr();
    // Saving makes the folder when it is missing.
    std::string bmp = root().read("/mnt/ext1/screens/scr0001.bmp");
    // "BM" are the first two bytes of a BMP file.
    ASSERT_GE(bmp.size(), 2u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
}

} // namespace
