// list_test.cpp: full-screen lists: grid geometry, centring, clamping, moves
// within a page and their band update, held keys jumping pages, short and
// long OK, the pointer and dummy lists, on the frame buffer and the record of
// updates.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "offscreen.h"
#include "screen_assert.h"
#include "modal_support.h"

namespace {

using lxtest::AreaIs;
using lxtest::GreyAt;
const int W = 600, H = 800;

struct Call {
    int action, x, y, index, state;
    int64_t at;
    bool operator==(const Call &o) const {
        return action == o.action && x == o.x && y == o.y && index == o.index && state == o.state;
    }
};

std::vector<Call> calls;
int cell_w = 600, cell_h = 40;
bool take_keys = false; // record takes the keys the list leaves to it

// Records every call; draws the current cell black and the others grey.
int record(int action, int x, int y, int index, int state) {
    calls.push_back(Call{action, x, y, index, state, offscreen_now_ms()});
    if (action == LIST_PAINT)
        FillArea(x + 1, y + 1, cell_w - 2, cell_h - 2, state ? 0 : 0xAAAAAA);
    return action == LIST_KEY && take_keys;
}

std::vector<Call> of_action(int action, int64_t from = 0) {
    std::vector<Call> out;
    for (const Call &c : calls)
        if (c.action == action && c.at >= from)
            out.push_back(c);
    return out;
}

std::string describe(const std::vector<Call> &list) {
    std::string out;
    for (const Call &c : list)
        out += "(" + std::to_string(c.action) + ": " + std::to_string(c.x) + "," +
               std::to_string(c.y) + " #" + std::to_string(c.index) + " s" +
               std::to_string(c.state) + ") ";
    return out;
}

// Lists driven by direct calls of the list's handler.
class ListTest : public lxtest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        calls.clear();
        // A reader without a touch panel: the grid right under the title
        // line, with no page buttons. Tests of the buttons turn it on.
        emulator_set_touchpanel(0);
    }
    void open_list(const char *title, int w, int h, int count, int current) {
        cell_w = w;
        cell_h = h;
        OpenList(title, nullptr, w, h, count, current, record);
        // No loop runs here: the "SHOW" that OpenList queued is delivered by
        // hand, and nothing is left waiting (a waiting event would make the
        // list leave its drawing for later).
        lxstate.core.head = lxstate.core.tail;
        send(EVT_SHOW);
    }
    static void send(int type, int par1 = 0, int par2 = 0) { GetEventHandler()(type, par1, par2); }
    static void key(int k) { send(EVT_KEYPRESS, k); }
    // The item drawn current last.
    static int current() {
        for (size_t i = calls.size(); i-- > 0;)
            if (calls[i].action == 2 && calls[i].state == 1)
                return calls[i].index;
        return -1;
    }
    void use_rtl() {
        root().write("/ebrmain/language/he.txt", "Hebrew\n%RTL\n");
        LoadLanguage("he");
        ASSERT_EQ(IsRTL(), 1);
    }
};

TEST_F(ListTest, OneColumnOfCellsUnderNoTitle) {
    const int P = PanelHeight();
    // On a touch device the grid starts under the page buttons (56 pixels).
    emulator_set_touchpanel(1);
    ASSERT_NE(QueryTouchpanel(), 0);
    open_list(nullptr, 600, 40, 30, 0);
    std::vector<Call> under_buttons = of_action(2);
    ASSERT_EQ((int)under_buttons.size(), (800 - 56 - P - 24) / 40);
    for (int i = 0; i < (int)under_buttons.size(); i++)
        EXPECT_EQ(under_buttons[i], (Call{2, 0, 56 + 40 * i, i, i == 0, 0})) << i;

    emulator_set_touchpanel(0);
    const int rows = (766 - P) / 40;
    calls.clear();
    int before = offscreen_update_count();
    open_list(nullptr, 600, 40, 30, 0);
    // Page 0 of two: begin, the cells from y 10 down, end.
    std::vector<Call> cells = of_action(2);
    ASSERT_EQ((int)cells.size(), rows);
    for (int i = 0; i < rows; i++)
        EXPECT_EQ(cells[i], (Call{2, 0, 10 + 40 * i, i, i == 0, 0})) << i;
    EXPECT_EQ(describe(of_action(1)), describe({{1, 0, 0, 0, 2, 0}}));
    EXPECT_EQ(describe(of_action(3)), describe({{3, 0, 0, 0, 2, 0}}));
    EXPECT_EQ(calls.front().action, 1);
    EXPECT_EQ(calls.back().action, 3);
    // The cells on a white page, the status panel with its tabs below, and
    // a full update.
    EXPECT_TRUE(AreaIs("current cell", 1, 11, 598, 38, 0));
    EXPECT_TRUE(AreaIs("next cell", 1, 51, 598, 38, 0xAA));
    EXPECT_TRUE(AreaIs("below the grid", 0, 10 + 40 * rows, W, H - P - 10 - 40 * rows, 0xFF));
    EXPECT_EQ(GreyAt(16 + 20, H - P + 2), 0xFF) << "the first page's tab is active";
    EXPECT_EQ(GreyAt(16 + 52 + 30, H - P + 2), 0xAA);
    ASSERT_EQ(offscreen_update_count(), before + 1);
    EXPECT_EQ(offscreen_update(before).kind, WINSYS_UPDATE_FULL);

    // The next page follows from the last row with a right move.
    calls.clear();
    key(KC_RIGHT);
    EXPECT_EQ(describe(of_action(1)), describe({{1, 0, 0, rows, 4, 0}}));
    EXPECT_EQ((int)of_action(2).size(), 30 - rows);
}

TEST_F(ListTest, SoftDrawingFlashesTheFrameFirstOnce) {
    lx_setsoftupdate();
    int before = offscreen_update_count();
    open_list(nullptr, 600, 40, 30, 0);
    ASSERT_EQ(offscreen_update_count(), before + 2);
    EXPECT_EQ(offscreen_update(before).kind, WINSYS_UPDATE_FULL);
    UpdateRecord u = offscreen_update(before + 1);
    EXPECT_EQ(u.kind, WINSYS_UPDATE_PARTIAL);
    EXPECT_EQ(u.bw, 0);
    EXPECT_EQ((std::vector<int>{u.x, u.y, u.w, u.h}), (std::vector<int>{0, 0, W, H}));
    send(EVT_SHOW);
    ASSERT_EQ(offscreen_update_count(), before + 3);
    EXPECT_EQ(offscreen_update(before + 2).kind, WINSYS_UPDATE_FULL);
}

TEST_F(ListTest, NarrowCellsAreCentredAndMirroredRightToLeft) {
    open_list(nullptr, 250, 40, 5, 0);
    std::vector<Call> cells = of_action(2);
    ASSERT_EQ(cells.size(), 5u);
    EXPECT_EQ((std::vector<int>{cells[0].x, cells[1].x, cells[2].x, cells[2].y}),
              (std::vector<int>{50, 300, 50, 50}));
    // Right to left: the first column is at the right, and the left and
    // right keys change places.
    use_rtl();
    calls.clear();
    open_list(nullptr, 250, 40, 5, 0);
    cells = of_action(2);
    EXPECT_EQ((std::vector<int>{cells[0].x, cells[1].x}), (std::vector<int>{300, 50}));
    key(KC_LEFT);
    EXPECT_EQ(current(), 1);
    key(KC_RIGHT);
    EXPECT_EQ(current(), 0);
}

TEST_F(ListTest, InitialIndexIsClampedToTheItems) {
    const int rows = (766 - PanelHeight()) / 40;
    struct Case {
        int current, pos, first, kind;
    } cases[] = {
        {100, 29, rows, 4},
        {-5, 0, 0, 2},
        {rows - 1, rows - 1, 0, 2},
        {rows, rows, rows, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.current);
        calls.clear();
        open_list(nullptr, 600, 40, 30, c.current);
        EXPECT_EQ(describe(of_action(1)), describe({{1, 0, 0, c.first, c.kind, 0}}));
        EXPECT_EQ(current(), c.pos);
    }
    // No items, or cells without size: nothing opens.
    EventHandler h = GetEventHandler();
    OpenList("x", nullptr, 600, 40, 0, 0, record);
    OpenList("x", nullptr, 0, 40, 10, 0, record);
    OpenList("x", nullptr, 600, -1, 10, 0, record);
    EXPECT_EQ(GetEventHandler(), h);
}

TEST_F(ListTest, MovesInAGridWithAShortLastRow) {
    // Three columns of 200; seven items: rows 0-1-2, 3-4-5 and 6.
    struct Case {
        int from, key, to;
    } cases[] = {
        {4, KC_DOWN, 1}, // no item below: to the top row
        {3, KC_DOWN, 6},  {6, KC_DOWN, 0},
        {1, KC_UP, 4}, // from the top row to the lowest row with an item
        {0, KC_UP, 6},    {5, KC_UP, 2},
        {6, KC_RIGHT, 6},                   // no item to the right
        {4, KC_RIGHT, 5}, {5, KC_RIGHT, 5}, // the last column of the only page
        {4, KC_LEFT, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        open_list(nullptr, 200, 40, 7, c.from);
        calls.clear();
        int before = offscreen_update_count();
        key(c.key);
        EXPECT_EQ(current(), c.from == c.to ? -1 : c.to);
        if (c.from == c.to) {
            EXPECT_EQ(offscreen_update_count(), before);
            continue;
        }
        // Only the two cells are drawn again, and only their band is
        // updated, black and white.
        std::vector<Call> cells = of_action(2);
        ASSERT_EQ(cells.size(), 2u);
        EXPECT_EQ(cells[0].index, c.from);
        EXPECT_EQ(cells[1].index, c.to);
        ASSERT_EQ(offscreen_update_count(), before + 1);
        UpdateRecord u = offscreen_update(before);
        int top = 10 + 40 * (std::min(c.from, c.to) / 3),
            bottom = 10 + 40 * (std::max(c.from, c.to) / 3 + 1);
        EXPECT_EQ(u.kind, WINSYS_UPDATE_PARTIAL);
        EXPECT_EQ(u.bw, 1);
        EXPECT_EQ(
            (std::vector<int>{u.x, u.y, u.w, u.h}),
            (std::vector<int>{0, top / 4 * 4, W, (top - top / 4 * 4 + bottom - top + 3) / 4 * 4}));
    }
    // From the first column of the first page the left key leaves; the
    // delete and back keys report their actions with the current cell.
    open_list(nullptr, 200, 40, 7, 3);
    calls.clear();
    key(KC_LEFT);
    key(KC_DEL);
    key(KC_BACK);
    EXPECT_EQ(describe(calls),
              describe({{7, 0, 50, 3, 1, 0}, {6, 0, 50, 3, 1, 0}, {7, 0, 50, 3, 1, 0}}));
}

TEST_F(ListTest, TouchOnAnEmptySlotTouchesNoItem) {
    open_list(nullptr, 200, 40, 7, 0);
    calls.clear();
    send(EVT_POINTERDOWN, 300, 95); // row 2, column 1: no item
    send(EVT_POINTERUP, 300, 95);
    send(EVT_POINTERDOWN, 300, 700); // below the grid's rows of items
    EXPECT_EQ(describe(calls), describe({{9, 300, 95, -1, EVT_POINTERDOWN, 0},
                                         {9, 300, 95, -1, EVT_POINTERUP, 0},
                                         {9, 300, 700, -1, EVT_POINTERDOWN, 0}}));
    // A touch on an item makes it current at once.
    calls.clear();
    send(EVT_POINTERDOWN, 500, 55);
    EXPECT_EQ(current(), 5);
}

TEST_F(ListTest, PageButtonsOnlyOnATouchDevice) {
    for (bool touch : {true, false}) {
        SCOPED_TRACE(touch);
        if (touch)
            emulator_set_touchpanel(1);
        else
            emulator_set_touchpanel(0);
        ASSERT_EQ(QueryTouchpanel() != 0, touch);
        const int rows = (H - (touch ? 56 : title_height) - PanelHeight() - 24) / 40;
        for (int current : {0, rows, 2 * rows}) {
            SCOPED_TRACE(current);
            open_list("Title", 600, 40, 3 * rows, current);
            bool back_or_prev = false, next = false;
            for (int x = 0; x < 60; x++)
                for (int y = 0; y < title_height; y++) {
                    back_or_prev |= GreyAt(x, y) != 0xFF;
                    next |= GreyAt(W - 1 - x, y) != 0xFF;
                }
            EXPECT_EQ(back_or_prev, touch);
            EXPECT_EQ(next, touch && current < 2 * rows);
        }
    }
}

TEST_F(ListTest, DummyListShowsItsTextAndLeavesOnAnyKey) {
    int before = offscreen_update_count();
    OpenDummyList("Nothing", nullptr, "There is nothing to show here", record);
    send(EVT_SHOW);
    ASSERT_EQ(offscreen_update_count(), before + 1);
    EXPECT_EQ(offscreen_update(before).kind, WINSYS_UPDATE_FULL);
    // The text in the window font in the middle, the status panel below.
    bool text = false;
    for (int y = title_height + 20; y < H - 60; y++)
        for (int x = 150; x < 450; x++)
            text |= GreyAt(x, y) < 100;
    EXPECT_TRUE(text);
    EXPECT_TRUE(AreaIs("panel", 0, H - PanelHeight(), 200, PanelHeight(), 0x55));
    EXPECT_TRUE(of_action(2).empty());

    calls.clear();
    send(EVT_KEYUP, KC_OK);
    send(EVT_POINTERDOWN, 10, 10);
    send(EVT_KEYREPEAT, KC_OK, 1);
    EXPECT_TRUE(calls.empty()) << describe(calls);
    for (int k : {KC_OK, KC_UP, KC_LEFT, KC_DEL, KC_BACK, KC_MENU})
        send(EVT_KEYPRESS, k);
    send(EVT_POINTERUP, 300, 300);
    ASSERT_EQ(calls.size(), 7u);
    for (const Call &c : calls)
        EXPECT_EQ(c, (Call{7, 0, 0, 0, 1, 0}));
    // A new orientation is reported in every list.
    calls.clear();
    send(EVT_ORIENTATION, 2);
    EXPECT_EQ(describe(calls), describe({{8, 0, 0, 2, 0, 0}}));
}

// Lists driven through the loop with scripted keys and pointer.
class ListLoopTest : public modaltest::ModalTest {
protected:
    void SetUp() override {
        ModalTest::SetUp();
        calls.clear();
        take_keys = false;
    }
    // Opens a list of 600 x 40 cells over the application; times of the
    // script count from when its first page is shown.
    void open_list(const char *title, int count, int current) {
        cell_w = 600;
        cell_h = 40;
        first = offscreen_update_count();
        OpenList(title, nullptr, 600, 40, count, current, record);
        run_for(100);
        t0 = offscreen_now_ms();
    }
    int64_t at(int64_t ms) const { return t0 + ms; }
    void wait_until(int64_t ms) {
        int64_t d = at(ms) - offscreen_now_ms();
        if (d > 0)
            run_for(int(d));
    }
    // A key held from ms for hold_ms.
    void key_at(int64_t ms, int vk, int hold_ms = 60) {
        wait_until(ms);
        key(vk, hold_ms);
    }
    // The pointer down at (x, y) at ms and up hold_ms later at (ux, uy).
    void touch(int64_t ms, int x, int y, int hold_ms = 60, int ux = -1, int uy = -1) {
        wait_until(ms);
        pointer(WM_LBUTTON_DOWN, x, y);
        wait_until(ms + hold_ms);
        pointer(WM_LBUTTON_UP, ux < 0 ? x : ux, uy < 0 ? y : uy);
    }
    // The pages shown (from the page actions), in order.
    std::vector<int> pages(int per_page) const {
        std::vector<int> out;
        for (const Call &c : of_action(1))
            out.push_back(c.index / per_page);
        return out;
    }
    // Choice, long press, delete and leave actions with their items.
    static std::vector<std::pair<int, int>> choices() {
        std::vector<std::pair<int, int>> out;
        for (const Call &c : calls)
            if (c.action >= 4 && c.action <= 7)
                out.push_back({c.action, c.index});
        return out;
    }
    int64_t t0 = 0;
    int first = 0;
};

TEST_F(ListLoopTest, HeldKeysJumpToEveryFifthPage) {
    const int per_page = (800 - 56 - 26 - 24) / 40; // under the page buttons
    // 20 pages. A held right key: the press goes to page 1, the repeats to
    // pages 4, 9, 14 and 19, and no further.
    open_list(nullptr, 20 * per_page, 0);
    ASSERT_EQ(PanelHeight(), 26);
    key_at(1000, VK_RIGHT, 3300);
    wait_until(6000);
    EXPECT_EQ(pages(per_page), (std::vector<int>{0, 1, 4, 9, 14, 19}));

    // From page 12 a held left key: 11, then 9, 4 and 0.
    restart();
    calls.clear();
    open_list(nullptr, 20 * per_page, 12 * per_page);
    key_at(1000, VK_LEFT, 3300);
    wait_until(6000);
    EXPECT_EQ(pages(per_page), (std::vector<int>{12, 11, 9, 4, 0}));
    // Each page change is a full update.
    int full = 0;
    for (const UpdateRecord &u : updates_from(first))
        full += u.kind == WINSYS_UPDATE_FULL;
    EXPECT_EQ(full, 5);
}

TEST_F(ListLoopTest, ShortAndLongOk) {
    open_list(nullptr, 30, 2);
    key_at(1000, VK_ENTER, 100);  // short: chosen at the release
    key_at(3000, VK_ENTER, 800);  // long: the long press after 500 ms, no choice
    key_at(6000, VK_ENTER, 1300); // held past the first repeat: still one long press
    key_at(9000, VK_F4);
    key_at(11000, VK_DOWN);
    key_at(12000, VK_F3);
    wait_until(14000);
    EXPECT_EQ(choices(),
              (std::vector<std::pair<int, int>>{{4, 2}, {5, 2}, {5, 2}, {6, 2}, {7, 3}}));
    std::vector<Call> longs = of_action(5);
    ASSERT_EQ(longs.size(), 2u);
    EXPECT_NEAR(double(longs[0].at - at(3000)), 500, 20);
    EXPECT_NEAR(double(longs[1].at - at(6000)), 500, 20);
    ASSERT_EQ(of_action(4).size(), 1u);
    EXPECT_NEAR(double(of_action(4)[0].at - at(1100)), 0, 20);
}

TEST_F(ListLoopTest, PointerChoices) {
    open_list("Pick", 60, 0);
    const int y0 = std::max(title_height, 56); // the grid starts under the title and the buttons
    const int rows = (H - y0 - PanelHeight() - 24) / 40;
    auto row_y = [&](int i) { return y0 + 40 * i + 20; };
    touch(1000, 300, row_y(0));                     // the current item: chosen
    touch(2000, 300, row_y(2));                     // another: made current, then chosen
    touch(3000, 300, row_y(5), 100, 300, row_y(6)); // released on another item: nothing
    touch(4000, 300, row_y(3), 1000);               // held: the long press, no choice
    touch(6000, 10, 10);                            // the back button on the first page: leave
    touch(7000, 590, 10);                           // the next button
    wait_until(8000);
    EXPECT_EQ(choices(), (std::vector<std::pair<int, int>>{{4, 0}, {4, 2}, {5, 3}, {7, 3}}));
    // 750 ms after the press was handled (the band update before the timer
    // takes the panel's time), before the release.
    ASSERT_EQ(of_action(5).size(), 1u);
    EXPECT_GE(of_action(5)[0].at - at(4000), 750);
    EXPECT_LT(of_action(5)[0].at - at(4000), 1000);
    EXPECT_EQ(pages(rows), (std::vector<int>{0, 1}));
    // A touch that makes another item current updates only the band of the
    // two cells, black and white.
    bool band = false;
    for (const UpdateRecord &u : updates_from(first))
        if (u.at_ms >= at(2000) && u.at_ms < at(2100))
            band |= u.kind == WINSYS_UPDATE_PARTIAL && u.bw == 1 && u.w == W && u.h <= 3 * 40 + 4;
    EXPECT_TRUE(band);
}

TEST_F(ListLoopTest, PageButtonsLeadWhereTheyStandRightToLeft) {
    root().write("/ebrmain/language/he.txt", "Hebrew\n%RTL\n");
    LoadLanguage("he");
    ASSERT_EQ(IsRTL(), 1);
    const int per_page = (800 - 56 - 26 - 24) / 40;
    open_list(nullptr, 3 * per_page, 0);
    // Drawn as in a left-to-right language: back at the left, next at the
    // right; each sends what it shows.
    touch(1000, 590, 10); // next: page 1
    touch(2000, 10, 10);  // previous: page 0
    touch(3000, 10, 10);  // back on the first page: leave
    wait_until(4000);
    EXPECT_EQ(pages(per_page), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(choices(), (std::vector<std::pair<int, int>>{{7, 0}}));
}

TEST_F(ListLoopTest, APointerPauseAfterALongPressDoesNotArmItAgain) {
    const struct {
        const char *what;
        int release_ms; // after the press
        std::vector<std::pair<int, int>> choices;
    } cases[] = {
        // A one-pixel move after the long press, then a release before a
        // second one could come: no choice.
        {"released", 1200, {{5, 3}}},
        // Held on: no second long press.
        {"held on", 2600, {{5, 3}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        calls.clear();
        open_list("Pick", 60, 0);
        const int y = std::max(title_height, 56) + 3 * 40 + 20;
        wait_until(1000);
        pointer(WM_LBUTTON_DOWN, 300, y);
        wait_until(1000 + 800);
        pointer(WM_MOUSE_MOVE, 301, y); // the pause follows 200 ms later
        wait_until(1000 + c.release_ms);
        pointer(WM_LBUTTON_UP, 301, y);
        wait_until(1000 + c.release_ms + 1000);
        EXPECT_EQ(choices(), c.choices);
    }
}

TEST_F(ListLoopTest, PageButtonsLeaveTheCellsUnderThemAlone) {
    for (const char *title : {(const char *)nullptr, "Pick"}) {
        SCOPED_TRACE(title ? title : "no title");
        restart();
        calls.clear();
        open_list(title, 60, 0);
        std::vector<Call> cells = of_action(2);
        ASSERT_GE(cells.size(), 2u);
        // A tap at the left and at the right end of the first cell chooses it
        // and turns no page; the back button above it still leaves.
        touch(1000, 20, cells[0].y + 3);
        touch(2000, 580, cells[0].y + 3);
        touch(3000, 10, 10);
        wait_until(4000);
        EXPECT_EQ(choices(), (std::vector<std::pair<int, int>>{{4, 0}, {4, 0}, {7, 0}}));
        EXPECT_EQ(pages(cells.size()), std::vector<int>{0});
    }
}

TEST_F(ListLoopTest, KeysTheListLeavesReachTheCallback) {
    // A callback that returns 0 for them keeps the runtime's default
    // actions: the volume on plus, the player on the music key.
    open_list(nullptr, 30, 3);
    const EventHandler list_handler = GetEventHandler();
    auto corner_y = [](int item) {
        for (const Call &c : of_action(LIST_PAINT))
            if (c.index == item)
                return c.y;
        return -1;
    };
    SetVolume(10);
    key_at(1000, VK_ADD);
    key_at(2000, VK_UP); // the list's own keys are not passed on: item 2 becomes current
    wait_until(3000);
    const int y3 = corner_y(3), y2 = corner_y(2);
    ASSERT_GT(y3, y2);
    EXPECT_EQ(describe(of_action(LIST_KEY)), describe({{LIST_KEY, 0, y3, KC_PLUS, EVT_KEYPRESS, 0},
                                                       {LIST_KEY, 0, y3, KC_PLUS, EVT_KEYUP, 0}}));
    EXPECT_EQ(GetVolume(), 13);
    key_at(4000, VK_F1);
    wait_until(5000);
    EXPECT_NE(GetEventHandler(), list_handler) << "the player opens over the list";
    key_at(6000, VK_F3);
    wait_until(7000);
    ASSERT_EQ(GetEventHandler(), list_handler);

    // A callback that takes them: the menu key, the music key and plus (held,
    // with a repeat) reach it alone.
    take_keys = true;
    calls.clear();
    const int volume = GetVolume(); // the player's first opening set its own
    key_at(8000, VK_F2);
    key_at(9000, VK_F1);
    key_at(10000, VK_ADD, 1200); // the first repeat after 1 s
    wait_until(12000);
    EXPECT_EQ(describe(of_action(LIST_KEY)), describe({{LIST_KEY, 0, y2, KC_MENU, EVT_KEYPRESS, 0},
                                                       {LIST_KEY, 0, y2, KC_MENU, EVT_KEYUP, 0},
                                                       {LIST_KEY, 0, y2, KC_MUSIC, EVT_KEYPRESS, 0},
                                                       {LIST_KEY, 0, y2, KC_MUSIC, EVT_KEYUP, 0},
                                                       {LIST_KEY, 0, y2, KC_PLUS, EVT_KEYPRESS, 0},
                                                       {LIST_KEY, 0, y2, KC_PLUS, EVT_KEYREPEAT, 0},
                                                       {LIST_KEY, 0, y2, KC_PLUS, EVT_KEYUP, 0}}));
    EXPECT_EQ(GetEventHandler(), list_handler) << "no player";
    EXPECT_EQ(GetVolume(), volume);
}

} // namespace
