// docked_test.cpp: the docked keyboard in a running program: it stays at
// the bottom while the program keeps its rows, sends each key as it is
// typed, works by taps or by the reader's keys, and follows rotation.
#include "keyboard_support.h"

#include <fstream>
#include <sstream>

namespace kbdtest {
namespace {

struct Typed {
    int key;
    std::string text;
    int modifiers;
    int64_t at_ms;
    int top_during; // DockedKeyboardTop() inside the handler
};

// What one run of the program saw.
struct Program {
    int top_at_open = -2;
    std::vector<Typed> typed;
    std::vector<std::pair<int, int>> passed; // events the keyboard passed on
    std::function<void()> script;
    int updates_at_open = 0; // records before the keyboard's first drawing
};
Program program;

void on_key(int key, const char *text, int modifiers) {
    program.typed.push_back({key, text, modifiers, offscreen_now_ms(), DockedKeyboardTop()});
}

// A program that draws a picture, docks the keyboard under it and hands
// every event to the keyboard first. F4 (KC_DEL) turns the screen and draws
// everything again, as a program does after a rotation.
int program_handler(int type, int par1, int par2) {
    if (DockedKeyboardEvent(type, par1, par2))
        return 1;
    switch (type) {
    case EVT_INIT:
        KeyboardTest::draw_pattern();
        FullUpdate();
        program.updates_at_open = offscreen_update_count();
        program.top_at_open = OpenDockedKeyboard(on_key);
        session.input.set_time(offscreen_now_ms() + 100);
        if (program.script)
            program.script();
        offscreen_close_at(session.input.time() + 2000);
        return 1;
    case EVT_KEYPRESS:
    case EVT_POINTERDOWN:
    case EVT_POINTERUP:
        program.passed.push_back({type, par1});
        if (type == EVT_KEYPRESS && par1 == KC_DEL) {
            SetOrientation(1);
            KeyboardTest::draw_pattern();
            DrawDockedKeyboard();
        }
        return 1;
    default: return 0;
    }
}

std::string source_file(const std::string &relative) {
    std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The grey draw_pattern gives pixel (x, y).
int pattern_grey(int x, int y) {
    const int greys[4] = {0xFF, 0xAA, 0x55, 0};
    return greys[(x / 8 + y / 8 * 3) % 4];
}

class DockedTest : public KeyboardTest {
protected:
    void SetUp() override {
        KeyboardTest::SetUp();
        program = Program{};
        root().write("/ebrmain/language/keyboard/EN-RU-UA.kbd",
                     source_file("data/device/ebrmain/language/keyboard/EN-RU-UA.kbd"));
        root().write("/ebrmain/language/en.txt",
                     source_file("data/device/ebrmain/language/en.txt"));
        root().write("/mnt/ext1/system/config/global.cfg", "keyboard=EN-RU-UA\nlayout=EN\n");
    }
    void TearDown() override {
        program = Program{};
        KeyboardTest::TearDown();
    }
    void run_program(const std::function<void()> &script = nullptr) {
        if (!lxstate.core.opened)
            open_screen();
        program.script = script;
        offscreen_close_at(offscreen_now_ms() + 600000);
        LorvexMain(program_handler);
    }

    // The first key of this kind and code as laid out now.
    static DockKey key(int kind, int code = 0) {
        int count = 0;
        const DockKey *keys = docked_keys(&count);
        for (int i = 0; i < count; i++)
            if (keys[i].kind == kind && (keys[i].code == code || kind > DOCK_SEND))
                return keys[i];
        ADD_FAILURE() << "no key of kind " << kind << " code " << code;
        return DockKey{};
    }
    void tap_key(int kind, int code = 0) {
        DockKey k = key(kind, code);
        tap(k.x + k.w / 2, k.y + k.h / 2);
    }
    void tap_char(int c) { tap_key(DOCK_CHAR, c); }
    // The top of a keyboard of this many rows of 40 pixels, on a row that
    // begins a band of four.
    static int top_of(int rows) { return (ScreenHeight() - rows * 40 - 9) & ~3; }
    // Every update since the keyboard opened lies inside its area.
    static void expect_updates_below(int top, bool bw_only_after_first) {
        int n = offscreen_update_count();
        ASSERT_GT(n, program.updates_at_open);
        for (int i = program.updates_at_open; i < n; i++) {
            UpdateRecord u = offscreen_update(i);
            EXPECT_GE(u.y, top) << "update " << i;
            EXPECT_LE(u.y + u.h, ScreenHeight()) << "update " << i;
            if (bw_only_after_first && i > program.updates_at_open) {
                EXPECT_EQ(u.bw, 1) << "update " << i;
            }
        }
    }
    static std::string texts() {
        std::string s;
        for (const Typed &t : program.typed)
            s += t.key == DK_TEXT ? t.text : "<" + std::to_string(t.key) + ">";
        return s;
    }
};

TEST_F(DockedTest, OpensAtTheBottomUnderTheProgramsUntouchedRows) {
    run_program();
    int W = ScreenWidth(), H = ScreenHeight();
    // A terminal row over the five rows of the English touch grid.
    int top = top_of(6);
    EXPECT_EQ(program.top_at_open, top);
    EXPECT_EQ(DockedKeyboardTop(), top);
    EXPECT_EQ(lx_msgtop(), top);
    EXPECT_TRUE(lxtest::AreaMatches("docked-above", 0, 0, W, top, pattern_grey));
    ASSERT_EQ(offscreen_update_count(), program.updates_at_open + 1);
    UpdateRecord u = offscreen_update(program.updates_at_open);
    EXPECT_EQ(u.kind, WINSYS_UPDATE_PARTIAL);
    EXPECT_EQ(u.bw, 0);
    EXPECT_EQ(u.x, 0);
    EXPECT_EQ(u.y, top);
    EXPECT_EQ(u.w, W);
    EXPECT_EQ(u.h, H - top);
    EXPECT_TRUE(lxtest::MatchesGolden("docked-touch", 0, top, W, H - top));
}

TEST_F(DockedTest, TappedKeysAreSentAsTheyAreTyped) {
    std::vector<int64_t> releases;
    run_program([&] {
        for (int c : {'l', 's', ' ', '-', 'l'}) {
            tap_char(c);
            releases.push_back(session.input.time() - 400 + 30);
        }
        tap_key(DOCK_SEND, DK_BACKSPACE);
        tap_key(DOCK_SEND, DK_ENTER);
    });
    EXPECT_EQ(texts(),
              "ls -l<" + std::to_string(DK_BACKSPACE) + "><" + std::to_string(DK_ENTER) + ">");
    ASSERT_EQ(program.typed.size(), 7u);
    for (size_t i = 0; i < releases.size(); i++) {
        EXPECT_EQ(program.typed[i].modifiers, 0);
        // Sent on its release, before the next press, not gathered for later.
        EXPECT_GE(program.typed[i].at_ms, releases[i]) << i;
        EXPECT_LT(program.typed[i].at_ms, releases[i] + 370) << i;
    }
    // Each press and release updates its key alone, black and white.
    expect_updates_below(DockedKeyboardTop(), true);
    EXPECT_TRUE(lxtest::AreaMatches("docked-typing-above", 0, 0, ScreenWidth(), DockedKeyboardTop(),
                                    pattern_grey));
    EXPECT_TRUE(program.passed.empty());
}

TEST_F(DockedTest, TheTerminalRowSendsItsKeysAndCtrlHoldsForTheNextKey) {
    const int row[] = {DK_ESCAPE, DK_TAB,  DK_LEFT, DK_UP,     DK_DOWN,
                       DK_RIGHT,  DK_HOME, DK_END,  DK_PAGEUP, DK_PAGEDOWN};
    run_program([&] {
        for (int k : row)
            tap_key(DOCK_SEND, k);
        tap_key(DOCK_CTRL);
        tap_char('c'); // Ctrl-C
        tap_char('d'); // Ctrl is used up
        tap_key(DOCK_CTRL);
        tap_key(DOCK_CTRL); // on and off again
        tap_char('z');
        tap_key(DOCK_CTRL);
        tap_key(DOCK_SEND, DK_UP);
    });
    ASSERT_EQ(program.typed.size(), 14u);
    for (size_t i = 0; i < 10; i++) {
        EXPECT_EQ(program.typed[i].key, row[i]) << i;
        EXPECT_EQ(program.typed[i].text, "") << i;
        EXPECT_EQ(program.typed[i].modifiers, 0) << i;
    }
    struct {
        int key;
        const char *text;
        int modifiers;
    } const rest[] = {
        {DK_TEXT, "c", DK_CTRL}, {DK_TEXT, "d", 0}, {DK_TEXT, "z", 0}, {DK_UP, "", DK_CTRL}};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(program.typed[10 + i].key, rest[i].key) << i;
        EXPECT_EQ(program.typed[10 + i].text, rest[i].text) << i;
        EXPECT_EQ(program.typed[10 + i].modifiers, rest[i].modifiers) << i;
    }
    // Ctrl is off again, and its key shows it: no thick frame.
    DockKey ctrl = key(DOCK_CTRL);
    EXPECT_EQ(lxtest::GreyAt(ctrl.x + 4, ctrl.y + ctrl.h / 2), 0xFF);
}

TEST_F(DockedTest, CtrlOnShowsAThickFrame) {
    run_program([&] { tap_key(DOCK_CTRL); });
    DockKey ctrl = key(DOCK_CTRL);
    EXPECT_EQ(lxtest::GreyAt(ctrl.x + 4, ctrl.y + ctrl.h / 2), 0);
    EXPECT_EQ(lxtest::GreyAt(ctrl.x + 5, ctrl.y + ctrl.h / 2), 0);
    EXPECT_TRUE(program.typed.empty());
}

TEST_F(DockedTest, TheHideKeyClosesItAndHandsTheRowsBack) {
    int H = 0;
    run_program([&] {
        tap_key(DOCK_SEND, DK_CLOSE);
        DockKey q = key(DOCK_CHAR, 'q');
        tap(q.x + q.w / 2, q.y + q.h / 2); // the program's now
    });
    H = ScreenHeight();
    ASSERT_EQ(program.typed.size(), 1u);
    EXPECT_EQ(program.typed[0].key, DK_CLOSE);
    EXPECT_EQ(program.typed[0].top_during, -1); // already closed for the handler
    EXPECT_EQ(DockedKeyboardTop(), -1);
    EXPECT_EQ(lx_msgtop(), H);
    ASSERT_EQ(program.passed.size(), 2u);
    EXPECT_EQ(program.passed[0].first, EVT_POINTERDOWN);
    EXPECT_EQ(program.passed[1].first, EVT_POINTERUP);
}

TEST_F(DockedTest, TheReadersKeysAndTapsAboveItStayTheProgramsInTheTouchForm) {
    run_program([&] {
        tap(100, 100);
        presses({VK_ENTER, VK_UP, VK_F3});
    });
    EXPECT_TRUE(program.typed.empty());
    std::vector<std::pair<int, int>> expected = {{EVT_POINTERDOWN, 100},
                                                 {EVT_POINTERUP, 100},
                                                 {EVT_KEYPRESS, KC_OK},
                                                 {EVT_KEYPRESS, KC_UP},
                                                 {EVT_KEYPRESS, KC_BACK}};
    EXPECT_EQ(program.passed, expected);
}

TEST_F(DockedTest, ShiftAndTheLayoutKeyChangeTheGrid) {
    run_program([&] {
        DockKey q = key(DOCK_CHAR, 'q'); // the script runs before the taps
        tap_key(DOCK_SHIFT);
        tap(q.x + q.w / 2, q.y + q.h / 2);
        tap_key(DOCK_SHIFT);
        tap_key(DOCK_LAYOUT);
        tap(q.x + q.w / 2, q.y + q.h / 2); // й in the Russian layout
    });
    EXPECT_EQ(texts(), "Q\xD0\xB9");
    EXPECT_EQ(kbd.lang[kbd.clang], std::string("RU"));
    EXPECT_NE(root().read("/mnt/ext1/system/config/global.cfg").find("layout=RU"),
              std::string::npos);
    // The grid keeps its height across the changes.
    EXPECT_EQ(DockedKeyboardTop(), top_of(6));
}

TEST_F(DockedTest, WithoutATouchPanelTheReadersKeysWorkIt) {
    emulator_set_touchpanel(0);
    int start = -1;
    run_program([&] {
        int count = 0;
        const DockKey *keys = docked_keys(&count);
        int sel = -1;
        for (int i = 0; i < count && sel < 0; i++)
            if (keys[i].kind == DOCK_CHAR)
                sel = i;
        start = keys[sel].code; // the first character key is chosen
        press(VK_ENTER);
        presses({VK_RIGHT, VK_RIGHT, VK_ENTER});
        presses({VK_DOWN, VK_ENTER});      // the key below
        presses({VK_UP, VK_UP, VK_ENTER}); // up into the terminal row: Ctrl
        presses({VK_RIGHT, VK_ENTER});     // and the left arrow beside it
        press(VK_F2);                      // the menu key stays the program's
        press(VK_F3);                      // back hides the keyboard
        press(VK_ENTER);                   // and OK is the program's again
    });
    EXPECT_EQ(start, '1');
    // '1', two to the right '3', below it 'e', up twice to Ctrl, which
    // holds for the arrow on its right.
    ASSERT_EQ(program.typed.size(), 5u);
    EXPECT_EQ(program.typed[0].text, "1");
    EXPECT_EQ(program.typed[1].text, "3");
    EXPECT_EQ(program.typed[2].text, "e");
    EXPECT_EQ(program.typed[3].key, DK_LEFT);
    EXPECT_EQ(program.typed[3].modifiers, DK_CTRL);
    EXPECT_EQ(program.typed[4].key, DK_CLOSE);
    EXPECT_EQ(program.typed[4].modifiers, 0);
    std::vector<std::pair<int, int>> expected = {{EVT_KEYPRESS, KC_MENU}, {EVT_KEYPRESS, KC_OK}};
    EXPECT_EQ(program.passed, expected);
}

TEST_F(DockedTest, TheKeyFormShowsTheChosenKeyAndMovesItWithSmallUpdates) {
    emulator_set_touchpanel(0);
    run_program([&] { press(VK_RIGHT); });
    DockKey one = key(DOCK_CHAR, '1'), two = key(DOCK_CHAR, '2');
    // The chosen key is inverted, the one it left is white again.
    EXPECT_EQ(lxtest::GreyAt(two.x + 4, two.y + 4), 0);
    EXPECT_EQ(lxtest::GreyAt(one.x + 4, one.y + 4), 0xFF);
    int n = offscreen_update_count();
    ASSERT_EQ(n, program.updates_at_open + 2);
    UpdateRecord u = offscreen_update(n - 1);
    // One black-and-white band over the two keys (on whole groups of four).
    EXPECT_EQ(u.bw, 1);
    EXPECT_EQ(u.x, one.x & ~3);
    EXPECT_EQ(u.y, one.y & ~3);
    EXPECT_EQ(u.x + u.w, (two.x + two.w + 3) & ~3);
    EXPECT_EQ(u.y + u.h, (one.y + one.h + 3) & ~3);
}

TEST_F(DockedTest, ARotationGivesANewTopAndTheKeyboardFollows) {
    run_program([&] {
        press(VK_F4); // the program turns the screen and draws again
        wait(200);
        DockKey q = key(DOCK_CHAR, 'q');
        (void)q;
    });
    int W = ScreenWidth(), H = ScreenHeight();
    ASSERT_EQ(W, 800);
    ASSERT_EQ(H, 600);
    int top = DockedKeyboardTop();
    EXPECT_EQ(top, top_of(6));
    EXPECT_EQ(lx_msgtop(), top);
    EXPECT_TRUE(lxtest::AreaMatches("docked-turned-above", 0, 0, W, top, pattern_grey));
    // The terminal row spans the wider screen.
    DockKey esc = key(DOCK_SEND, DK_ESCAPE), hide = key(DOCK_SEND, DK_CLOSE);
    EXPECT_EQ(esc.y, H - 6 * 40 - 4);
    EXPECT_GT(hide.x + hide.w, 600);
    EXPECT_EQ(lxtest::GreyAt(esc.x + esc.w / 2, esc.y + 3), 0xFF); // a key face
    EXPECT_EQ(lxtest::GreyAt(2, top + 2), 0xAA);                   // the keyboard's grey
    UpdateRecord u = offscreen_update(offscreen_update_count() - 1);
    EXPECT_EQ(u.y, top);
    EXPECT_EQ(u.h, H - top);
}

TEST_F(DockedTest, ALayoutWithoutTouchGridShowsItsKeySetRows) {
    root().write("/mnt/ext1/system/config/global.cfg", "keyboard=none\n"); // the built-in layout
    run_program([&] {
        DockKey q = key(DOCK_CHAR, 'q');
        tap_char('q');
        tap_key(DOCK_SEND, DK_BACKSPACE);
        tap_key(DOCK_SHIFT);
        tap(q.x + q.w / 2, q.y + q.h / 2);
        tap_key(DOCK_SEND, DK_ENTER);
    });
    EXPECT_EQ(texts(),
              "q<" + std::to_string(DK_BACKSPACE) + ">Q<" + std::to_string(DK_ENTER) + ">");
    // Two top rows, three block rows, the bottom row and the command row.
    EXPECT_EQ(DockedKeyboardTop(), top_of(8));
    DockKey q = key(DOCK_CHAR, 'Q'), w = key(DOCK_CHAR, 'W');
    EXPECT_EQ(w.x - q.x, q.w);
}

} // namespace
} // namespace kbdtest
