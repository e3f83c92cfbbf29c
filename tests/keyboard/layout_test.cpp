// layout_test.cpp: reading keyboard layout files: key lines, touch tokens,
// sections, the configured layout, the built-in layout and the folders.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../runtime/keyboard/keyboard_state.h"
#include "lx_test.h"

namespace {

std::string fixture_text(const std::string &name) {
    std::ifstream in(lxtest::fixture("keyboard/" + name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The keys of a key set as UTF-8, from position first, n keys.
std::string keys(int layout, int shift, int first, int n) {
    unsigned short codes[65] = {};
    for (int i = 0; i < n; i++)
        codes[i] = kbd.keydata[layout][shift][first + i];
    char out[200];
    ucs2utf(codes, out, sizeof out);
    return out;
}

struct Key {
    int code, x, y, w;
};

std::vector<Key> touch_keys(int layout, int shift) {
    std::vector<Key> out;
    const TouchLayout &ts = kbd.tskeyboard[layout];
    for (int i = 0; i < ts.count[shift]; i++) {
        const TouchKey &k = ts.keys[shift][i];
        out.push_back({k.code, k.x, k.y, k.w});
    }
    return out;
}

bool operator==(const Key &a, const Key &b) {
    return a.code == b.code && a.x == b.x && a.y == b.y && a.w == b.w;
}

std::ostream &operator<<(std::ostream &os, const Key &k) {
    return os << "{" << k.code << "," << k.x << "," << k.y << "," << k.w << "}";
}

class KeyboardFileTest : public lxtest::ScreenTest {
protected:
    // Installs a fixture as a device keyboard file and loads it.
    void load(const std::string &fixture, const std::string &as = "test") {
        root().write("/ebrmain/language/keyboard/" + as + ".kbd", fixture_text(fixture));
        LoadKeyboard(as.c_str());
    }
    void set_layout(const char *tag) { WriteString(GetGlobalConfig(), "layout", tag); }
};

TEST_F(KeyboardFileTest, ShortKeyLinesAreCentredAndLongOnesCut) {
    load("centred.kbd");
    EXPECT_EQ(kbd.nlangs, 1);
    EXPECT_STREQ(kbd.lang[0], "EN");
    EXPECT_EQ(kbd.toparea, 0); // both top rows blank in both sets
    struct Case {
        int shift, first, n;
        const char *expected;
    } cases[] = {
        {0, 22, 9, "   abc   "},    // three keys in a row of 9 sit at 3, 4, 5
        {0, 31, 9, "asdfghjkl"},    // a full row
        {0, 49, 11, "0123456789A"}, // keys beyond the row are ignored
        {1, 22, 9, "   ABC   "},
        {1, 49, 11, "     \b     "}, // one key (backspace) in a row of 11 sits at 5
        {0, 0, 22, "                      "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(keys(0, c.shift, c.first, c.n), c.expected) << c.first;
    EXPECT_EQ(kbd.tsrows, 0);
}

// In a key set "~" is the backspace key (kept as the touch layouts' code 8)
// and "~~" a tilde, so that a layout worked with the keys can type both.
TEST_F(KeyboardFileTest, ADoubledTildeIsATildeKey) {
    std::string sets;
    for (int shift = 0; shift < 2; shift++)
        sets += "\n\nabcdefghi\nabcdefghi\nabcdefghi\n~~a~b~~~c~~\n";
    root().write("/ebrmain/language/keyboard/tilde.kbd", "EN\n" + sets);
    LoadKeyboard("tilde");
    for (int shift = 0; shift < 2; shift++)
        EXPECT_EQ(keys(0, shift, 49, 11), " ~a\bb~\bc~  ") << shift;
}

TEST_F(KeyboardFileTest, TouchTokensWithWidthsAndNames) {
    load("touch.kbd");
    EXPECT_EQ(kbd.nlangs, 1);
    EXPECT_STREQ(kbd.lang[0], "RU"); // byte order mark skipped, ':' marks touch layouts
    EXPECT_EQ(kbd.toparea, 1);
    EXPECT_EQ(keys(0, 0, 22, 9), "йцукенгшщ");
    EXPECT_EQ(keys(0, 0, 49, 11), " -+= \b .,/ ");
    std::vector<Key> lower = {
        {'q', 0, 0, 1},   {'w', 1, 0, 1}, {8, 2, 0, 2},                   // q w bs:2
        {0x439, 0, 1, 3}, {'x', 3, 1, 1}, {'y', 4, 1, 1}, {' ', 5, 1, 4}, // й:3 x:0 y:a sp:4
        {10, 0, 2, 1},    {27, 1, 2, 1},  {1, 2, 2, 1},   {2, 3, 2, 1},   // ok cn lg sh
    };
    EXPECT_EQ(touch_keys(0, 0), lower);
    std::vector<Key> upper = {{'Q', 0, 0, 1}, {'W', 1, 0, 1}, {8, 2, 0, 2}};
    EXPECT_EQ(touch_keys(0, 1), upper);
    EXPECT_EQ(kbd.tsrows, 3);
    EXPECT_EQ(kbd.tscols, 9);
}

TEST_F(KeyboardFileTest, TouchKeysBeyondTheTablesAreDropped) {
    load("overflow.kbd");
    std::vector<Key> got = touch_keys(0, 0);
    ASSERT_EQ(got.size(), 12u + 6u); // 12 of the 14 keys of row 0, one key in rows 1..6
    EXPECT_EQ(got[11], (Key{'l', 11, 0, 1}));
    EXPECT_EQ(got[12], (Key{'r', 0, 1, 1}));
    EXPECT_EQ(got.back(), (Key{'r', 0, 6, 1}));
    EXPECT_EQ(kbd.tsrows, 7);
    EXPECT_EQ(kbd.tscols, 12);
    EXPECT_EQ(touch_keys(0, 1), (std::vector<Key>{{'A', 0, 0, 1}})); // rows 8 and 9 ignored
}

TEST_F(KeyboardFileTest, TwoSectionsAndTheConfiguredLayoutIgnoringCase) {
    set_layout("ru");
    load("two.kbd");
    EXPECT_EQ(kbd.nlangs, 2);
    EXPECT_STREQ(kbd.lang[1], "RU");
    EXPECT_EQ(kbd.clang, 1);
    EXPECT_EQ(kbd.toparea, 1);
    EXPECT_EQ(keys(1, 1, 40, 9), "ЯЧСМИТЬБЮ");
    EXPECT_EQ(keys(0, 1, 22, 9), "QWERTYUIO");
    EXPECT_STREQ(kbd.klang, "test");
    EXPECT_EQ(kbd.reloadkbd, 0);

    // No tag matches: the index stays; a file with fewer layouts resets it.
    set_layout("DE");
    load("two.kbd");
    EXPECT_EQ(kbd.clang, 1);
    load("centred.kbd");
    EXPECT_EQ(kbd.clang, 0);
}

TEST_F(KeyboardFileTest, MissingOrHeaderlessFilesGiveTheBuiltInLayout) {
    for (const char *name : std::vector<const char *>{"noheader.kbd", nullptr}) {
        kbd.nlangs = 3;
        if (name)
            load(name);
        else
            LoadKeyboard("absent");
        SCOPED_TRACE(name ? name : "missing file");
        EXPECT_EQ(kbd.nlangs, 1);
        EXPECT_STREQ(kbd.lang[0], "EN");
        EXPECT_EQ(kbd.toparea, 1);
        EXPECT_EQ(kbd.tsrows, 0);
        EXPECT_EQ(keys(0, 0, 0, 22), "_@$%:;!?\"()`1234567890");
        EXPECT_EQ(keys(0, 0, 22, 27), "qwertyuioasdfghjklzxcvbnmp'");
        EXPECT_EQ(keys(0, 1, 22, 27), "QWERTYUIOASDFGHJKLZXCVBNMP'");
        EXPECT_EQ(keys(0, 1, 49, 11), "~=+-\b .,*/ ");   // a tilde and backspace
        EXPECT_EQ(keys(1, 1, 0, 60), keys(0, 1, 0, 60)); // also in the second slot
    }
}

TEST_F(KeyboardFileTest, ShippedFileHasThreeLayoutsWithTouchGrids) {
    std::ifstream in(std::string(VANTREL_SOURCE_DIR) +
                         "/data/device/ebrmain/language/keyboard/EN-RU-UA.kbd",
                     std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    root().write("/ebrmain/language/keyboard/EN-RU-UA.kbd", ss.str());
    LoadKeyboard("EN-RU-UA");
    ASSERT_EQ(kbd.nlangs, 3);
    EXPECT_STREQ(kbd.lang[0], "EN");
    EXPECT_STREQ(kbd.lang[1], "RU");
    EXPECT_STREQ(kbd.lang[2], "UA");
    // The tags as programs see them.
    EXPECT_STREQ(GetKeyboardLayout(1), "RU");
    EXPECT_EQ(GetKeyboardLayout(3), nullptr);
    EXPECT_EQ(GetKeyboardLayout(-1), nullptr);
    EXPECT_EQ(kbd.tsrows, 5);
    EXPECT_EQ(kbd.tscols, 12);
    for (int l = 0; l < 3; l++)
        for (int shift = 0; shift < 2; shift++) {
            SCOPED_TRACE(std::to_string(l) + "/" + std::to_string(shift));
            std::vector<Key> ts = touch_keys(l, shift);
            // Every row fills the 12 units; each layout can accept, cancel,
            // delete, shift and switch.
            int units[5] = {};
            bool ok = false, cancel = false, bs = false, sh = false, lg = false;
            for (const Key &k : ts) {
                units[k.y] += k.w;
                ok |= k.code == 10;
                cancel |= k.code == 27;
                bs |= k.code == 8;
                sh |= k.code == 2;
                lg |= k.code == 1;
            }
            for (int r = 0; r < 5; r++)
                EXPECT_EQ(units[r], 12) << "row " << r;
            EXPECT_TRUE(ok && cancel && bs && sh && lg);
            // The key sets have no blank in the letter blocks, and a tilde
            // and backspace in the bottom row.
            for (int p = 22; p < 49; p++)
                EXPECT_NE(kbd.keydata[l][shift][p], ' ') << p;
            EXPECT_EQ(keys(l, shift, 49, 5), "~=+-\b");
        }
    EXPECT_EQ(keys(1, 0, 22, 9), "йцукенгшщ");
    EXPECT_EQ(keys(2, 1, 31, 9), "ФІВАПРОЛД");
}

TEST_F(KeyboardFileTest, UserFolderComesFirstAndEnumerationMergesBoth) {
    root().write("/ebrmain/language/keyboard/mine.kbd", fixture_text("two.kbd"));
    root().write("/ebrmain/language/keyboard/other.kbd", fixture_text("two.kbd"));
    root().write("/mnt/ext1/system/language/keyboard/mine.kbd", fixture_text("touch.kbd"));
    LoadKeyboard("mine");
    EXPECT_STREQ(kbd.lang[0], "RU");
    EXPECT_EQ(kbd.nlangs, 1);
    char **list = EnumKeyboards();
    std::vector<std::string> names;
    for (char **p = list; p && *p; p++)
        names.push_back(*p);
    EXPECT_EQ(names, (std::vector<std::string>{"mine", "other"}));

    // Safe mode reads and lists only the device's files.
    root().write("/mnt/ext1/system/language/keyboard/useronly.kbd", fixture_text("touch.kbd"));
    emulator_set_safemode(1);
    LoadKeyboard("mine");
    EXPECT_EQ(kbd.nlangs, 2);
    names.clear();
    for (char **p = EnumKeyboards(); p && *p; p++)
        names.push_back(*p);
    EXPECT_EQ(names, (std::vector<std::string>{"mine", "other"}));
    LoadKeyboard("useronly");
    EXPECT_STREQ(kbd.lang[0], "EN"); // the built-in layout
}

} // namespace
