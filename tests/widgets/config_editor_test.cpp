// config_editor_test.cpp: the configuration editor over a template with
// every kind of item: the cells, the defaults stored at opening, text typed
// on the on-screen keyboard, menus of variants with groups and "@More", the
// time editor, the font selector, actions, nested pages and the saved file.
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modal_support.h"

using namespace modaltest;

namespace {

const int kHidden = 0x80;
const char *const kPath = "/mnt/ext1/system/config/editor.cfg";

const char *sizes[] = {"Small", ":Tiny", ":Little", "Large", nullptr};
const char *modes[] = {"Off", "On", "Auto", nullptr};
const char *twenty[] = {"V1",  "V2",  "V3",  "V4",  "V5",  "V6",  "V7",
                        "V8",  "V9",  "V10", "V11", "V12", "V13", "V14",
                        "V15", "V16", "V17", "V18", "V19", "V20", nullptr};

// clang-format off
const ConfigEditorItem deep[] = {
    {1, nullptr, "Deep", nullptr, "deep", "d", nullptr, nullptr},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
const ConfigEditorItem inner[] = {
    {1, nullptr, "Inner", nullptr, "inner", "in", nullptr, nullptr},
    {31, nullptr, "Deeper", nullptr, nullptr, nullptr, nullptr, deep},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
// clang-format on
// Cell positions of the top page, in order.
enum { NAME, SIZE, MODE, CLOCK, FONT, FACE, RESET, ADVANCED, LEVELS };
// clang-format off
const ConfigEditorItem items[] = {
    {1, nullptr, "Name", "Your name", "name", "anon", nullptr, nullptr},
    {2, nullptr, "Size", nullptr, "size", "Large", sizes, nullptr},
    {3, nullptr, "Mode", "How it runs", "mode", "1", modes, nullptr},
    {4, nullptr, "Clock", nullptr, "clock", "0", nullptr, nullptr},
    {5, nullptr, "Font", nullptr, "font", "LiberationSans,20", nullptr, nullptr},
    {6, nullptr, "Face", nullptr, "face", "LiberationMono", nullptr, nullptr},
    {7, nullptr, "Reset", nullptr, "reset", nullptr, nullptr, nullptr},
    {kHidden | 1, nullptr, "Secret", nullptr, "secret", "s3", nullptr, nullptr},
    {31, nullptr, "Advanced", nullptr, nullptr, nullptr, nullptr, inner},
    {3, nullptr, "Level", nullptr, "level", "0", twenty, nullptr},
    {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
// clang-format on

std::vector<std::string> iproc_calls;
int exits;
EventHandler handler_at_exit;
void on_item(const char *name) { iproc_calls.push_back(name ? name : "<null>"); }
void on_exit() {
    exits++;
    handler_at_exit = GetEventHandler();
}

class ConfigEditorTest : public ModalTest {
protected:
    void SetUp() override {
        const char *tz = getenv("TZ");
        had_tz_ = tz != nullptr;
        saved_tz_ = tz ? tz : "";
        setenv("TZ", "UTC0", 1);
        tzset();
        ModalTest::SetUp();
        iproc_calls.clear();
        exits = 0;
        handler_at_exit = nullptr;
    }
    void TearDown() override {
        if (cfg_)
            CloseConfig(cfg_);
        ModalTest::TearDown();
        if (had_tz_)
            setenv("TZ", saved_tz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Opens the editor on kPath holding file (with the template's defaults).
    void open(const std::string &file, const ConfigEditorItem *list = items) {
        if (!file.empty())
            root().write(kPath, file);
        cfg_ = OpenConfig(kPath, nullptr);
        OpenConfigEditor("Settings", cfg_, list, on_exit, on_item);
        run_for(100);
    }
    std::string value(const char *key) {
        const char *v = ReadString(cfg_, key, nullptr);
        return v ? v : "<none>";
    }
    // Moves to cell n of the top page from the first and chooses it.
    void choose(int n) {
        for (int i = 0; i < n; i++)
            send_key(KC_DOWN);
        key(VK_ENTER);
    }
    // The top of the current cell: the black frame's top line, which runs
    // right of every text.
    int current_top() {
        for (int y = 0; y < 800; y++)
            if (lxtest::GreyAt(586, y) == 0)
                return y;
        return -1;
    }
    bool editor_shown() {
        EventHandler h = GetEventHandler();
        return h != app_handler && h != nullptr;
    }
    // Leaves every page.
    void leave_all() {
        for (int i = 0; i < 10 && exits == 0; i++)
            send_key(KC_BACK);
    }

    Config *cfg_ = nullptr;

private:
    std::string saved_tz_;
    bool had_tz_ = false;
};

TEST_F(ConfigEditorTest, OpensAListOfTheShownItemsStoringMissingDefaultsAndSavesOnLeaving) {
    open("name=Alice\nmode=2\n# a comment\n");
    EXPECT_TRUE(editor_shown());
    // Every default missing from the file is stored, the hidden one's too.
    EXPECT_EQ(value("name"), "Alice");
    EXPECT_EQ(value("size"), "Large");
    EXPECT_EQ(value("mode"), "2");
    EXPECT_EQ(value("secret"), "s3");
    EXPECT_EQ(value("font"), "LiberationSans,20");
    EXPECT_EQ(value("reset"), "<none>"); // actions store nothing
    EXPECT_EQ(cfg_->changed, 1);
    // The first cell is current: its frame is drawn in black; the cells are
    // 60 pixels apart.
    int top = current_top();
    ASSERT_GT(top, 0);
    send_key(KC_DOWN);
    EXPECT_EQ(current_top(), top + 60);

    leave_all();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(handler_at_exit, app_handler);
    EXPECT_EQ(root().read(kPath), "clock=0\n"
                                  "face=LiberationMono\n"
                                  "font=LiberationSans,20\n"
                                  "level=0\n"
                                  "mode=2\n"
                                  "name=Alice\n"
                                  "secret=s3\n"
                                  "size=Large\n");
}

TEST_F(ConfigEditorTest, TextIsEditedOnTheKeyboardAndCancellingWritesNothing) {
    open("name=Alice\n");
    choose(NAME);
    ASSERT_TRUE(editor_shown());
    // The key-navigated keyboard of the built-in layout: left picks "s" and
    // right "k" (the middle keys of the side blocks); OK enters a key, the
    // first replacing the selected text; next page accepts.
    key(VK_LEFT);
    key(VK_ENTER);
    key(VK_RIGHT);
    key(VK_ENTER);
    send_key(KC_NEXT);
    run_for(150);
    EXPECT_EQ(value("name"), "sk");
    EXPECT_EQ(iproc_calls, std::vector<std::string>{"name"});

    iproc_calls.clear();
    key(VK_ENTER);
    key(VK_LEFT);
    key(VK_ENTER);
    send_key(KC_BACK); // cancel
    run_for(150);
    EXPECT_EQ(value("name"), "sk");
    EXPECT_TRUE(iproc_calls.empty());
    leave_all();
    EXPECT_NE(root().read(kPath).find("name=sk\n"), std::string::npos);
}

TEST_F(ConfigEditorTest, VariantsWithAColonGoIntoASubmenuUnderTheVariantBefore) {
    open("");
    // Preselected: the current value, Large.
    choose(SIZE);
    send_key(KC_OK);
    run_for(150);
    EXPECT_EQ(value("size"), "Large");
    EXPECT_EQ(iproc_calls, std::vector<std::string>{"size"});
    // Small holds Tiny and Little: up to Small, right opens it, OK chooses
    // Tiny, stored without its colon.
    key(VK_ENTER);
    send_key(KC_UP);
    send_key(KC_RIGHT);
    send_key(KC_OK);
    run_for(150);
    EXPECT_EQ(value("size"), "Tiny");
    // Leaving the menu writes nothing.
    key(VK_ENTER);
    send_key(KC_BACK);
    run_for(150);
    EXPECT_EQ(value("size"), "Tiny");
    EXPECT_EQ(iproc_calls.size(), 2u);
    EXPECT_TRUE(editor_shown());
}

TEST_F(ConfigEditorTest, TwentyVariantsGiveFourteenAndMoreHoldingTheOtherSix) {
    open("level=3\n");
    // Index mode: the stored index is preselected; up twice from V4 reaches
    // V2.
    choose(LEVELS);
    send_key(KC_UP);
    send_key(KC_UP);
    send_key(KC_OK);
    run_for(150);
    EXPECT_EQ(value("level"), "1");
    // From V2 up twice wraps to "@More", the fifteenth line, which holds
    // V15 to V20; up from V15 wraps to V20.
    key(VK_ENTER);
    send_key(KC_UP);
    send_key(KC_UP);
    send_key(KC_RIGHT);
    send_key(KC_UP);
    send_key(KC_OK);
    run_for(150);
    EXPECT_EQ(value("level"), "19");
}

TEST_F(ConfigEditorTest, AnIndexBeyondTheVariantsShowsTheFirst) {
    open("mode=0\n");
    std::vector<unsigned char> first = frame();
    send_key(KC_BACK);
    CloseConfig(cfg_);
    cfg_ = nullptr;
    for (const char *stored : {"7", "-1"}) {
        SCOPED_TRACE(stored);
        open(std::string("mode=") + stored + "\n");
        EXPECT_EQ(frame(), first);
        send_key(KC_BACK);
        CloseConfig(cfg_);
        cfg_ = nullptr;
    }
    open("mode=1\n");
    EXPECT_NE(frame(), first);
}

TEST_F(ConfigEditorTest, TimesAreEditedInTheTimeEditorAndStoredWhole) {
    open("clock=1767225600\n"); // 1 January 2026, 00:00
    choose(CLOCK);
    send_key(KC_UP); // the day
    send_key(KC_OK);
    run_for(150);
    EXPECT_EQ(value("clock"), "1767312000");
    EXPECT_EQ(iproc_calls, std::vector<std::string>{"clock"});
    // The year field counts within 2000..2099: the epoch's year 70 is 2070,
    // past what an int holds, and read back whole.
    WriteString(cfg_, "clock", "0");
    Repaint();
    run_for(100);
    key(VK_ENTER);
    send_key(KC_OK);
    run_for(150);
    EXPECT_EQ(value("clock"), "3155760000");
    key(VK_ENTER);
    send_key(KC_RIGHT);
    send_key(KC_RIGHT);
    send_key(KC_DOWN); // 2069
    send_key(KC_OK);
    run_for(150);
    EXPECT_EQ(value("clock"), "3124224000");
}

TEST_F(ConfigEditorTest, PopupsOpenHalfACellDownNearTheValueSide) {
    // The time editor's box, as it lays itself out.
    SetFont(menu_s_font, -1);
    int iw = StringWidth(" 99 ");
    int w = 9 * iw + iw / 2 + 4, h = 2 * menu_s_font->size + header_font->size * 5 / 4;
    // P = (30 x 600 - 300) / 100 = 177: the box is asked for at 600 - 177 +
    // 20 (and moved in) or, right to left, at 177 + 20; half of the
    // 59-pixel cell below its top.
    for (int rtl = 0; rtl < 2; rtl++) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        if (rtl) {
            root().write("/ebrmain/language/he.txt", "Hebrew\n%RTL\n");
            LoadLanguage("he");
        }
        open("clock=0\n");
        for (int i = 0; i < CLOCK; i++)
            send_key(KC_DOWN);
        int top = current_top();
        ASSERT_GT(top, 0);
        int from = offscreen_update_count();
        key(VK_ENTER);
        int x = rtl ? 177 + 20 : std::min(600 - 177 + 20, 600 - w - 4);
        EXPECT_EQ(describe(updates_from(from)),
                  describe(aligned(x, top + 59 / 2, w + 4, h + 4, 0)));
        send_key(KC_BACK);
        send_key(KC_BACK);
        CloseConfig(cfg_);
        cfg_ = nullptr;
    }
}

TEST_F(ConfigEditorTest, FontsStoreTheirStyledFacesUnderTheKeyWithSuffixes) {
    open("");
    choose(FONT);
    send_key(KC_DOWN); // LiberationSans-Bold
    send_key(KC_OK);
    run_for(150);
    EXPECT_EQ(value("font"), "LiberationSans-Bold,20");
    EXPECT_EQ(value("font.b"), "LiberationSans-Bold,20");
    EXPECT_EQ(value("font.i"), "LiberationSans-BoldItalic,20");
    EXPECT_EQ(value("font.bi"), "LiberationSans-BoldItalic,20");
    // Without sizes.
    send_key(KC_DOWN);
    key(VK_ENTER);
    send_key(KC_OK);
    run_for(150);
    EXPECT_EQ(value("face"), "LiberationMono");
    EXPECT_EQ(value("face.b"), "LiberationMono-Bold");
    EXPECT_EQ(value("face.i"), "LiberationMono-Italic");
    EXPECT_EQ(value("face.bi"), "LiberationMono-BoldItalic");
    EXPECT_EQ(iproc_calls, (std::vector<std::string>{"font", "face"}));
}

TEST_F(ConfigEditorTest, AnActionCallsTheItemCallbackAtOnce) {
    open("");
    choose(RESET);
    EXPECT_EQ(iproc_calls, std::vector<std::string>{"reset"});
    EXPECT_TRUE(editor_shown());
}

TEST_F(ConfigEditorTest, NestedPagesGoBackToTheirParentAtTheRememberedCell) {
    open("");
    int top = current_top();
    choose(ADVANCED);
    // The nested page opens at its first cell; its defaults are stored.
    EXPECT_EQ(current_top(), top);
    EXPECT_EQ(value("inner"), "in");
    EXPECT_EQ(value("deep"), "<none>");
    send_key(KC_DOWN);
    key(VK_ENTER); // Deeper
    EXPECT_EQ(current_top(), top);
    EXPECT_EQ(value("deep"), "d");
    send_key(KC_BACK);
    EXPECT_EQ(current_top(), top + 60);
    send_key(KC_BACK);
    EXPECT_EQ(current_top(), top + 60 * ADVANCED);
    EXPECT_EQ(exits, 0);
    send_key(KC_BACK);
    EXPECT_EQ(exits, 1);
}

TEST_F(ConfigEditorTest, OkHeldOnANestedPageAndBackLeaveThePageLeft) {
    open("");
    int top = current_top();
    choose(ADVANCED);
    // OK held and back pressed before its long press: the top page comes
    // back and stays, the long press goes with the page it was armed on.
    int64_t now = offscreen_now_ms();
    offscreen_key_at(now, VK_ENTER, 1);
    offscreen_key_at(now + 200, VK_F3, 1);
    offscreen_key_at(now + 250, VK_F3, 0);
    offscreen_key_at(now + 1000, VK_ENTER, 0);
    run_for(1500);
    EXPECT_EQ(current_top(), top + 60 * ADVANCED);
    send_key(KC_BACK);
    EXPECT_EQ(exits, 1) << "a nested page opened again";
}

int items_at_exit;
std::vector<unsigned char> screen_at_exit;
void count_at_exit() {
    on_exit();
    items_at_exit = (int)iproc_calls.size();
    screen_at_exit = ModalTest::frame();
}

TEST_F(ConfigEditorTest, AChangeAndBackTogetherAreToldBeforeTheExitAndDrawNothingAfter) {
    root().write(kPath, "");
    cfg_ = OpenConfig(kPath, nullptr);
    items_at_exit = -1;
    OpenConfigEditor("Settings", cfg_, items, count_at_exit, on_item);
    run_for(100);
    EventHandler editor = GetEventHandler();
    choose(MODE); // the variants' menu
    ASSERT_NE(GetEventHandler(), editor);
    // A variant chosen and back, handled one right after the other.
    SendEvent(GetEventHandler(), EVT_KEYPRESS, KC_OK, 0);
    SendEvent(editor, EVT_KEYPRESS, KC_BACK, 0);
    run_for(500);
    ASSERT_EQ(exits, 1);
    EXPECT_EQ(GetEventHandler(), &app_handler);
    EXPECT_EQ(iproc_calls, std::vector<std::string>{"mode"});
    EXPECT_EQ(items_at_exit, 1) << "the item callback came after the exit";
    EXPECT_TRUE(frame() == screen_at_exit) << "the settings list was drawn over the program";
}

TEST_F(ConfigEditorTest, SevenNestedPagesAtMost) {
    // A chain of pages, each with one nested page but the last.
    static ConfigEditorItem chain[10][2];
    for (int i = 0; i < 10; i++) {
        chain[i][0] = ConfigEditorItem{
            i < 9 ? 31 : 1,          nullptr, "Page",  nullptr,
            i < 9 ? nullptr : "end", "e",     nullptr, i < 9 ? chain[i + 1] : nullptr};
        chain[i][1] = ConfigEditorItem{};
    }
    open("", chain[0]);
    for (int i = 0; i < 9; i++)
        key(VK_ENTER);
    // Levels 1 to 7 opened, the eighth was refused: eight pages to leave.
    for (int i = 0; i < 7; i++)
        send_key(KC_BACK);
    EXPECT_EQ(exits, 0);
    send_key(KC_BACK);
    EXPECT_EQ(exits, 1);
}

TEST_F(ConfigEditorTest, IconsWidenTheMarginAndHeightenTheCellsAndGoRightInRightToLeft) {
    // A black 40 x 70 icon: cells of 70 + 4 content pixels, 75 apart; the
    // body starts 10 pixels right of the icon, or the icon sits at the right
    // edge for a right-to-left language.
    Bitmap *icon = NewBitmap(40, 70);
    memset(icon->data, 0, (size_t)icon->height * icon->scanline);
    const ConfigEditorItem with_icons[] = {
        {1, icon, "First", nullptr, "first", "1", nullptr, nullptr},
        {1, icon, "Second", nullptr, "second", "2", nullptr, nullptr},
        {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    for (int rtl = 0; rtl < 2; rtl++) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        if (rtl) {
            root().write("/ebrmain/language/he.txt", "Hebrew\n%RTL\n");
            LoadLanguage("he");
            ASSERT_EQ(IsRTL(), 1);
        }
        open("", with_icons);
        int top = -1, frame_left = -1;
        // The current cell's frame: the first row with a long black run.
        for (int y = 0; y < 800 && top < 0; y++)
            for (int x = 0; x < 300; x++)
                if (lxtest::GreyAt(x, y) == 0 && lxtest::GreyAt(x + 50, y) == 0 &&
                    lxtest::GreyAt(x + 150, y) == 0 && lxtest::GreyAt(x + 250, y) == 0) {
                    top = y;
                    frame_left = x;
                    break;
                }
        ASSERT_GT(top, 0);
        int icon_x = rtl ? 600 - 40 - 5 : 5;
        EXPECT_TRUE(lxtest::AreaIs("icon", icon_x, top + 2, 40, 70, 0));
        EXPECT_EQ(frame_left, rtl ? 5 + 6 : 40 + 10 + 6);
        EXPECT_TRUE(lxtest::AreaIs("second-icon", icon_x, top + 75 + 2, 40, 70, 0));
        send_key(KC_BACK);
        CloseConfig(cfg_);
        cfg_ = nullptr;
    }
    free(icon);
}

TEST_F(ConfigEditorTest, NothingOpensWithoutAShownItem) {
    const ConfigEditorItem none[] = {
        {kHidden | 1, nullptr, "Secret", nullptr, "secret", "s3", nullptr, nullptr},
        {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    draw_pattern();
    std::vector<unsigned char> before = frame();
    open("", none);
    EXPECT_EQ(GetEventHandler(), app_handler);
    EXPECT_EQ(frame(), before);
    EXPECT_EQ(exits, 0);
}

TEST_F(ConfigEditorTest, ALegacyListIsShownFromACopyOfItsConversion) {
    static const ConfigEditorItemOld legacy[] = {
        {"Name", "name", 1, "anon", nullptr},
        {"Mode", "mode", 3, "1", modes},
        {nullptr, nullptr, 0, nullptr, nullptr},
    };
    open("", (const ConfigEditorItem *)(const void *)legacy);
    ASSERT_TRUE(editor_shown());
    // Another conversion frees the converter's list; the page shown is the
    // editor's own.
    Config *other = OpenConfig("/mnt/ext1/other.cfg",
                               (const ConfigEditorItem *)(const void *)legacy);
    CloseConfig(other);
    Repaint();
    run_for(100);
    choose(1);
    send_key(KC_DOWN);
    send_key(KC_OK);
    run_for(150);
    EXPECT_EQ(value("mode"), "2");
    leave_all();
    EXPECT_EQ(root().read(kPath), "mode=2\nname=anon\n");
}

TEST_F(ConfigEditorTest, ANestedPageInTheLegacyLayoutOpens) {
    // The title's address has bit 7 set, which read as a kind word of the
    // current layout would be the hidden bit.
    alignas(256) static char texts[256];
    snprintf(texts + 128, 128, "Old");
    static const ConfigEditorItemOld legacy[] = {
        {texts + 128, "old", 1, "x", nullptr},
        {nullptr, nullptr, 0, nullptr, nullptr},
    };
    const ConfigEditorItem top[] = {
        {31, nullptr, "Old page", nullptr, nullptr, nullptr, nullptr,
         (const ConfigEditorItem *)(const void *)legacy},
        {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    };
    open("", top);
    key(VK_ENTER);
    EXPECT_EQ(value("old"), "x"); // stored as the page was shown
    send_key(KC_BACK);
    EXPECT_EQ(exits, 0);
    send_key(KC_BACK);
    EXPECT_EQ(exits, 1);
}

} // namespace
