// menu_test.cpp: menus on the frame buffer and the record of updates: the
// box and its pages, headers, preselection, keys, submenus, the pointer,
// right-to-left placement and the updates of a move.
#include <functional>
#include <string>
#include <vector>

#include "lx_inside.h"
#include "lx_popup.h"
#include "modal_support.h"
#include "theme_fixture.h"

using namespace modaltest;

namespace {

// Line heights of the default theme fonts (header 16, menu 18 pixels): a
// header 20, an item 22 and a separator 7 pixels high.
const int kHeader = 20, kItem = 22, kSeparator = 7;

struct Box {
    int x = -1, y = -1, w = 0, h = 0;
};

// The box of the menu on a white screen: its frame is the only mid grey.
// The outline leaves the corners open, so the top edge starts at (x + 1, y).
// from_x, to_x: where to look for the first grey pixel of its top edge.
Box find_box(int from_x = 0, int to_x = 600) {
    Box b;
    for (int y = 0; y < 800 && b.y < 0; y++)
        for (int x = from_x; x < to_x; x++)
            if (lxtest::GreyAt(x, y) == 0x55) {
                b.x = x - 1;
                b.y = y;
                break;
            }
    if (b.y < 0)
        return b;
    while (b.x >= 0 && lxtest::GreyAt(b.x, b.y) == 0x55) // a box overlapping another
        b.x--;
    int r = b.x + 1;
    while (r + 1 < 600 && lxtest::GreyAt(r + 1, b.y) == 0x55)
        r++;
    b.w = r - b.x + 2;
    // The inner outline runs the whole height, one pixel in from the left.
    int bottom = b.y;
    while (bottom + 1 < 800 && lxtest::GreyAt(b.x + 1, bottom + 1) == 0x55)
        bottom++;
    b.h = bottom - b.y + 1;
    return b;
}

// The top of the highlighted line: the highlight bar (black) starts a pixel
// below it and 3 pixels in from the box's left edge.
int highlighted_top(const Box &b) {
    for (int y = b.y; y < b.y + b.h; y++)
        if (lxtest::GreyAt(b.x + 4, y) == 0)
            return y - 1;
    return -1;
}

std::vector<int> results;
std::vector<unsigned char> screen_at_result;
EventHandler handler_at_result;
int menu_open_at_result;
std::function<void(int)> also_at_result;
void on_result(int value) {
    results.push_back(value);
    screen_at_result = ModalTest::frame();
    handler_at_result = GetEventHandler();
    menu_open_at_result = (lx_popups_open(LX_POPUP_MENU) != 0);
    if (also_at_result)
        also_at_result(value);
}

// Storage for menus built in tests: names stay valid while the menu is open.
std::vector<MenuItem> items_named(int n, int first_value = 1) {
    static std::vector<std::string> names;
    names.resize(200);
    std::vector<MenuItem> out;
    for (int i = 0; i < n; i++) {
        names[i] = "Item " + std::to_string(i + 1);
        out.push_back(MenuItem{ITEM_ACTIVE, (short)(first_value + i), names[i].c_str(), nullptr});
    }
    return out;
}
std::vector<MenuItem> ended(std::vector<MenuItem> v) {
    v.push_back(MenuItem{ITEM_END, 0, nullptr, nullptr});
    return v;
}

class MenuTest : public ModalTest {
protected:
    void SetUp() override {
        ModalTest::SetUp();
        results.clear();
        screen_at_result.clear();
        handler_at_result = nullptr;
        also_at_result = nullptr;
        ClearScreen();
    }
    void TearDown() override {
        also_at_result = nullptr;
        ModalTest::TearDown();
    }
    void open(const std::vector<MenuItem> &items, int preselect = 0, int x = -1, int y = -1) {
        OpenMenu(items.data(), preselect, x, y, on_result);
        run_for(10);
    }
    // Closes every menu with the back key (-1).
    void leave() {
        if (lx_popups_open(LX_POPUP_MENU))
            send_key(KC_BACK);
    }
};

TEST_F(MenuTest, BoxHeightCountsTheFirstFifteenLinesAndTheRestGoOnPages) {
    struct Case {
        int items;
        int height;
        bool scroll_bar;
    } cases[] = {
        {14, (14 * kItem + 7) & ~3, false},
        {15, (15 * kItem + 7) & ~3, false},
        {20, (15 * kItem + 7) & ~3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.items);
        ClearScreen();
        std::vector<MenuItem> items = ended(items_named(c.items));
        open(items);
        Box b = find_box();
        EXPECT_EQ(b.h, c.height);
        EXPECT_EQ(b.y, (800 - c.height) / 2); // centred
        EXPECT_EQ(b.x, (600 - b.w) / 2);
        EXPECT_EQ(b.w % 4, 0);
        EXPECT_EQ(highlighted_top(b), b.y + 2);
        int ink = 0; // the scroll bar's strip below the first line
        for (int y = b.y + 2 + kItem; y < b.y + b.h - 4; y++)
            for (int x = b.x + b.w - 7; x < b.x + b.w - 2; x++)
                ink += lxtest::GreyAt(x, y) == 0;
        EXPECT_EQ(ink > 0, c.scroll_bar);
        if (c.items == 20) {
            // The 16th line and those after it are on the second page.
            send_key(KC_UP); // wraps to the last, on page 1
            EXPECT_EQ(highlighted_top(b), b.y + 2 + 4 * kItem);
            for (int i = 0; i < 4; i++)
                send_key(KC_UP);
            EXPECT_EQ(highlighted_top(b), b.y + 2); // the 16th line, first on its page
            send_key(KC_UP);
            EXPECT_EQ(highlighted_top(b), b.y + 2 + 14 * kItem);
        }
        leave();
    }
}

TEST_F(MenuTest, HeaderOnTheFirstPageOnlyAndLaterPagesStartBelowIt) {
    std::vector<MenuItem> items = items_named(20);
    items.insert(items.begin(), MenuItem{ITEM_HEADER, 0, "Title", nullptr});
    items = ended(items);
    open(items);
    Box b = find_box();
    EXPECT_EQ(b.h, (kHeader + 14 * kItem + 7) & ~3);
    EXPECT_EQ(lxtest::GreyAt(b.x + b.w - 20, b.y + 5), 0x55); // the header bar
    EXPECT_EQ(highlighted_top(b), b.y + 2 + kHeader);         // the first item
    // Fourteen items share the first page with the header; the fifteenth
    // starts the second page one header lower, and no header is drawn there.
    leave();
    OpenMenu(items.data(), 15, -1, -1, on_result);
    EXPECT_EQ(highlighted_top(b), b.y + 2 + kHeader);
    EXPECT_EQ(lxtest::GreyAt(b.x + b.w - 20, b.y + 5), 255);
    send_key(KC_UP); // the last line of the first page
    EXPECT_EQ(highlighted_top(b), b.y + 2 + kHeader + 13 * kItem);
    EXPECT_EQ(lxtest::GreyAt(b.x + b.w - 20, b.y + 5), 0x55);
    leave();
}

TEST_F(MenuTest, PreselectionHighlightsTheLastMatchOrTheNearestSelectable) {
    static const MenuItem list[] = {
        {ITEM_HEADER, 9, "Head", nullptr},      {ITEM_ACTIVE, 1, "One", nullptr},
        {ITEM_ACTIVE, 2, "Two", nullptr},       {ITEM_INACTIVE, 3, "Three", nullptr},
        {ITEM_BULLET, 2, "Two again", nullptr}, {ITEM_SEPARATOR, 4, nullptr, nullptr},
        {ITEM_INACTIVE, 5, "Five", nullptr},    {ITEM_END, 0, nullptr, nullptr},
    };
    // The tops of the lines: a header, four items, a separator, an item.
    const int tops[] = {0,
                        kHeader,
                        kHeader + kItem,
                        kHeader + 2 * kItem,
                        kHeader + 3 * kItem,
                        kHeader + 4 * kItem,
                        kHeader + 4 * kItem + kSeparator};
    struct Case {
        int preselect;
        int index;
    } cases[] = {
        {0, 1},  // the first line is a header: the first selectable after it
        {2, 4},  // two lines carry 2: the last of them
        {3, 4},  // an inactive line: the next selectable after it
        {9, 1},  // the header
        {5, 4},  // nothing selectable after it: the last before it
        {77, 1}, // no match
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.preselect);
        ClearScreen();
        OpenMenu(list, c.preselect, -1, -1, on_result);
        Box b = find_box();
        EXPECT_EQ(highlighted_top(b), b.y + 2 + tops[c.index]);
        leave();
    }
}

TEST_F(MenuTest, KeysMoveWrappingChooseAndGiveEverythingBack) {
    static const MenuItem list[] = {
        {ITEM_HEADER, 0, "Head", nullptr},     {ITEM_ACTIVE, 1, "One", nullptr},
        {ITEM_INACTIVE, 2, "Two", nullptr},    {ITEM_ACTIVE, 3, "Three", nullptr},
        {ITEM_SEPARATOR, 0, nullptr, nullptr}, {ITEM_ACTIVE, 5, "Five", nullptr},
        {ITEM_END, 0, nullptr, nullptr},
    };
    const int one = kHeader, three = kHeader + 2 * kItem, five = kHeader + 3 * kItem + kSeparator;
    struct Case {
        const char *what;
        std::vector<int> keys;
        int top;    // of the highlighted line before the last key
        int result; // of the last key
        bool handler_updates;
    } cases[] = {
        {"down skips the inactive line", {KC_DOWN, KC_OK}, three, 3, false},
        {"down past the separator", {KC_DOWN, KC_DOWN, KC_OK}, five, 5, false},
        {"down from the last wraps", {KC_DOWN, KC_DOWN, KC_DOWN, KC_NEXT}, one, 1, true},
        {"up from the first wraps", {KC_UP, KC_OK}, five, 5, false},
        {"left leaves the top menu", {KC_DOWN, KC_LEFT}, three, -1, false},
        {"power leaves", {KC_POWER}, one, -1, false},
        {"previous page leaves", {KC_PREV}, one, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        results.clear();
        draw_pattern();
        FullUpdate();
        std::vector<unsigned char> before = frame();
        SetKeyboardRate(800, 200);
        also_at_result = [&](int) {
            if (c.handler_updates)
                PartialUpdate(0, 0, 8, 8);
        };
        OpenMenu(list, 0, 100, 100, on_result);
        EXPECT_GT(lx_popups_open(LX_POPUP_MENU), 0);
        for (size_t i = 0; i + 1 < c.keys.size(); i++)
            send_key(c.keys[i]);
        // The box on the picture: found from its place (100, 100).
        int top = -1;
        for (int y = 100; y < 400 && top < 0; y++)
            if (lxtest::GreyAt(104, y) == 0 && lxtest::GreyAt(105, y) == 0 &&
                lxtest::GreyAt(150, y) == 0)
                top = y - 1;
        EXPECT_EQ(top, 100 + 2 + c.top);
        int from = offscreen_update_count();
        send_key(c.keys.back());
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], c.result);
        // Every menu was closed and the screen put back before the handler ran.
        EXPECT_EQ(screen_at_result, before);
        EXPECT_EQ(handler_at_result, &app_handler);
        EXPECT_EQ(menu_open_at_result, 0);
        EXPECT_EQ(lxstate.core.repeat_delay, 800);
        EXPECT_EQ(lxstate.core.repeat_interval, 200);
        EXPECT_EQ(lxstate.graphics.full_next, 0);
        // A handler that updated nothing gets the whole screen updated; one
        // that did gets nothing more.
        std::vector<UpdateRecord> u = updates_from(from);
        ASSERT_EQ(u.size(), 1u) << describe(u);
        // (The handler's own update covers the whole screen, too.)
        EXPECT_EQ(describe(u[0]), "0,0,600,800");
    }
}

TEST_F(MenuTest, HeldKeyRepeatsTheMoveThroughTheDevice) {
    std::vector<MenuItem> items = ended(items_named(20));
    open(items);
    // Held for 2.3 s: the press and repeats at 1.0, 1.5 and 2.0 s.
    key(VK_DOWN, 2300);
    key(VK_ENTER);
    EXPECT_EQ(results, std::vector<int>{5});
    EXPECT_FALSE(app_received(EVT_KEYPRESS, KC_OK));
    EXPECT_FALSE(app_received(EVT_KEYUP, KC_OK));
}

TEST_F(MenuTest, MoveWithinAPageRedrawsTwoLinesAndUpdatesTheBoxBlackAndWhite) {
    std::vector<MenuItem> one_page = ended(items_named(6));
    open(one_page);
    Box b = find_box();
    int from = offscreen_update_count();
    send_key(KC_DOWN);
    std::vector<UpdateRecord> u = updates_from(from);
    EXPECT_EQ(describe(u), describe(aligned(b.x, b.y, b.w + 4, b.h + 4, 1)));
    EXPECT_EQ(highlighted_top(b), b.y + 2 + kItem);
    EXPECT_EQ(lxtest::GreyAt(b.x + 4, b.y + 4), 255);
    // Lines far apart (up from the second, then up again wraps to the last).
    from = offscreen_update_count();
    send_key(KC_UP);
    send_key(KC_UP);
    u = updates_from(from);
    ASSERT_EQ(u.size(), 2u);
    EXPECT_EQ(describe(u[1]), describe(aligned(b.x, b.y, b.w + 4, b.h + 4, 1)));
    EXPECT_EQ(highlighted_top(b), b.y + 2 + 5 * kItem);
    leave();

    // With a scroll bar: one black-and-white update of the box per move
    // within the page; a move to another page draws that page whole and
    // updates the box normally.
    ClearScreen();
    std::vector<MenuItem> pages = ended(items_named(20));
    open(pages, 15);
    b = find_box();
    from = offscreen_update_count();
    send_key(KC_UP);
    u = updates_from(from);
    ASSERT_EQ(u.size(), 1u) << describe(u);
    EXPECT_EQ(describe(u[0]), describe(aligned(b.x, b.y, b.w + 4, b.h + 4, 1)));
    from = offscreen_update_count();
    send_key(KC_DOWN);
    send_key(KC_DOWN);
    u = updates_from(from);
    ASSERT_EQ(u.size(), 2u) << describe(u);
    EXPECT_EQ(describe(u[1]), describe(aligned(b.x, b.y, b.w + 4, b.h + 4, 0)));
    EXPECT_EQ(highlighted_top(b), b.y + 2);
    leave();
}

TEST_F(MenuTest, SubmenusOpenAndCloseByKeys) {
    static const MenuItem sub2[] = {{ITEM_ACTIVE, 21, "Deep", nullptr},
                                    {ITEM_END, 0, nullptr, nullptr}};
    static const MenuItem sub[] = {{ITEM_ACTIVE, 11, "Eleven", nullptr},
                                   {ITEM_SUBMENU, 12, "Deeper", sub2},
                                   {ITEM_END, 0, nullptr, nullptr}};
    static const MenuItem main_menu[] = {{ITEM_ACTIVE, 1, "One", nullptr},
                                         {ITEM_SUBMENU, 2, "More", sub},
                                         {ITEM_ACTIVE, 3, "Three", nullptr},
                                         {ITEM_END, 0, nullptr, nullptr}};
    struct Case {
        const char *what;
        std::vector<int> keys;
        std::vector<int> results;
        int menus_left;
    } cases[] = {
        {"right opens, left closes only the submenu", {KC_DOWN, KC_RIGHT, KC_LEFT}, {}, 1},
        {"OK opens, OK chooses in it", {KC_DOWN, KC_OK, KC_OK}, {11}, 0},
        {"back in a submenu leaves all", {KC_DOWN, KC_OK, KC_DOWN, KC_RIGHT, KC_BACK}, {-1}, 0},
        {"left twice from the third level",
         {KC_DOWN, KC_OK, KC_DOWN, KC_NEXT, KC_LEFT, KC_LEFT, KC_UP, KC_OK},
         {1},
         0},
        {"right on a plain line does nothing", {KC_RIGHT, KC_OK}, {1}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        results.clear();
        draw_pattern();
        FullUpdate();
        std::vector<unsigned char> before = frame();
        OpenMenu(main_menu, 0, 40, 60, on_result);
        std::vector<unsigned char> with_menu = frame();
        EventHandler menu = GetEventHandler();
        for (int k : c.keys)
            send_key(k);
        EXPECT_EQ(results, c.results);
        if (c.menus_left == 1) {
            EXPECT_EQ(GetEventHandler(), menu);
            EXPECT_GT(lx_popups_open(LX_POPUP_MENU), 0);
            send_key(KC_BACK);
            EXPECT_EQ(results, std::vector<int>{-1});
        }
        EXPECT_EQ(frame(), before);
        EXPECT_EQ(GetEventHandler(), &app_handler);
        EXPECT_EQ(lx_popups_open(LX_POPUP_MENU), 0);
        (void)with_menu;
    }

    // The submenu opens beside its line, overlapping the parent by 4 pixels,
    // and closing it updates its box.
    ClearScreen();
    OpenMenu(main_menu, 2, 40, 60, on_result);
    Box parent = find_box();
    std::vector<unsigned char> parent_only = frame();
    send_key(KC_RIGHT);
    Box child = find_box(parent.x + parent.w, 600);
    EXPECT_EQ(child.x, parent.x + parent.w - 4);
    EXPECT_EQ(child.y, parent.y + 2 + kItem);
    int from = offscreen_update_count();
    send_key(KC_LEFT);
    std::vector<UpdateRecord> u = updates_from(from);
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(describe(u[0]), describe(aligned(child.x, child.y, child.w + 4, child.h + 4, 0)));
    EXPECT_EQ(frame(), parent_only);
    leave();
}

// The rows of the scroll bar's thumb on the screen: the longest black run
// in the bar's middle column.
std::pair<int, int> drawn_thumb(const Box &b) {
    int x = b.x + b.w - 5, best = 0, best_top = -1;
    for (int y = b.y, run = 0; y < b.y + b.h; y++) {
        run = lxtest::GreyAt(x, y) == 0 ? run + 1 : 0;
        if (run > best) {
            best = run;
            best_top = y - run + 1;
        }
    }
    return {best_top, best};
}

TEST_F(MenuTest, TheScrollBarsThumbIsPressedWhereItIsDrawn) {
    for (int selected : {0, 7, 13}) {
        SCOPED_TRACE(selected);
        results.clear();
        ClearScreen();
        open(ended(items_named(20)));
        for (int i = 0; i < selected; i++)
            send_key(KC_DOWN);
        Box b = find_box();
        auto [top, length] = drawn_thumb(b);
        ASSERT_EQ(length, 25);
        int line = highlighted_top(b);
        // Its first, middle and last rows are the thumb: nothing pages.
        for (int y : {top, top + length / 2, top + length - 1}) {
            testing::internal::CaptureStdout();
            pointer(WM_LBUTTON_DOWN, b.x + b.w - 4, y);
            pointer(WM_LBUTTON_UP, b.x + b.w - 4, y);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "row " << y - top;
            EXPECT_EQ(highlighted_top(b), line);
        }
        // The row below it turns the page.
        testing::internal::CaptureStdout();
        pointer(WM_LBUTTON_DOWN, b.x + b.w - 4, top + length);
        std::string below = testing::internal::GetCapturedStdout();
        EXPECT_EQ(below.compare(0, 8, "pitem=2 "), 0) << below;
        pointer(WM_LBUTTON_UP, b.x + b.w - 4, top + length);
        leave();
    }
}

TEST_F(MenuTest, PointerHighlightsChoosesLeavesAndPages) {
    static const MenuItem list[] = {{ITEM_ACTIVE, 1, "One", nullptr},
                                    {ITEM_INACTIVE, 2, "Two", nullptr},
                                    {ITEM_ACTIVE, 3, "Three", nullptr},
                                    {ITEM_END, 0, nullptr, nullptr}};
    struct Case {
        const char *what;
        int dx, dy; // from the box's top-left
        std::vector<int> results;
    } cases[] = {
        {"a tap on a line chooses it", 30, 2 + 2 * kItem + 5, {3}},
        {"a tap on an inactive line does nothing", 30, 2 + kItem + 5, {}},
        {"a release outside leaves", -20, 10, {-1}},
        {"the box's edge is still inside", 0, 10, {1}},
        {"a tap above the first line does nothing", 30, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        results.clear();
        ClearScreen();
        OpenMenu(list, 0, 200, 200, on_result);
        Box b = find_box();
        tap(b.x + c.dx, b.y + c.dy);
        EXPECT_EQ(results, c.results);
        leave();
    }

    // Pressing above or below the thumb of the scroll bar turns a page; a
    // line that cannot be chosen passes the highlight on to the next one.
    std::vector<MenuItem> items = items_named(20);
    items[15] = MenuItem{ITEM_SEPARATOR, 0, nullptr, nullptr};
    items = ended(items);
    results.clear();
    ClearScreen();
    open(items);
    Box b = find_box();
    testing::internal::CaptureStdout();
    pointer(WM_LBUTTON_DOWN, b.x + b.w - 4, b.y + 100);
    std::string below = testing::internal::GetCapturedStdout();
    EXPECT_EQ(below, "pitem=2 cur=0 nitems=20 curtab=0 ytab=1 i=16 dir=1\n");
    EXPECT_EQ(highlighted_top(b), b.y + 2 + kSeparator);
    pointer(WM_LBUTTON_UP, b.x + b.w - 4, b.y + 100);
    testing::internal::CaptureStdout();
    pointer(WM_LBUTTON_DOWN, b.x + b.w - 4, b.y + 100);
    std::string above = testing::internal::GetCapturedStdout();
    EXPECT_EQ(above, "pitem=1 cur=16 nitems=20 curtab=1 ytab=0 i=14 dir=-1\n");
    EXPECT_EQ(highlighted_top(b), b.y + 2 + 14 * kItem);
    pointer(WM_LBUTTON_UP, b.x + b.w - 4, b.y + 100);
    EXPECT_TRUE(results.empty()); // a release in the scroll zone chooses nothing
    leave();
}

TEST_F(MenuTest, RightToLeftPlacesByTheRightEdgeAndOpensSubmenusLeftwards) {
    root().write("/ebrmain/language/he.txt", "Hebrew\n%RTL\n");
    LoadLanguage("he");
    ASSERT_EQ(IsRTL(), 1);
    static const MenuItem sub[] = {{ITEM_ACTIVE, 11, "Eleven", nullptr},
                                   {ITEM_END, 0, nullptr, nullptr}};
    static const MenuItem main_menu[] = {{ITEM_ACTIVE, 1, "One", nullptr},
                                         {ITEM_SUBMENU, 2, "More", sub},
                                         {ITEM_END, 0, nullptr, nullptr}};
    OpenMenu(main_menu, 2, 400, 100, on_result);
    Box b = find_box();
    EXPECT_EQ(b.x + b.w, 400);
    EXPECT_EQ(b.y, 100);
    // Right to left, left opens the submenu: its right edge is the parent's
    // left edge.
    send_key(KC_LEFT);
    Box child = find_box(0, b.x);
    EXPECT_EQ(child.x + child.w, b.x);
    EXPECT_EQ(child.y, b.y + 2 + kItem);
    send_key(KC_RIGHT); // closes it
    EXPECT_EQ(find_box(0, b.x).y, -1);
    send_key(KC_RIGHT); // leaves the top menu
    EXPECT_EQ(results, std::vector<int>{-1});
}

TEST_F(MenuTest, BoxIsKeptOnTheScreen) {
    std::vector<MenuItem> items = ended(items_named(3));
    open(items);
    const int w = find_box().w;
    leave();
    struct Case {
        int x, y;
        int right, top; // right: x + w + 4, or -1 for any
    } cases[] = {
        {590, 100, 600, 100},
        {600 - w - 2, 100, 600, 100}, // the shadow too must fit
        {600 - w - 4, 100, 600, 100},
        {100, 2, -1, 4},
        {100, 790, -1, 800 - ((3 * kItem + 7) & ~3) - 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x * 1000 + c.y);
        ClearScreen();
        open(items, 0, c.x, c.y);
        Box b = find_box();
        if (c.right >= 0) {
            EXPECT_EQ(b.x + b.w + 4, c.right);
        }
        EXPECT_EQ(b.y, c.top);
        leave();
    }
}

TEST_F(MenuTest, EmptyUnselectableAndSixthMenusAreNotOpened) {
    static const MenuItem empty[] = {{ITEM_END, 0, nullptr, nullptr}};
    static const MenuItem nothing[] = {{ITEM_HEADER, 1, "Head", nullptr},
                                       {ITEM_SEPARATOR, 2, nullptr, nullptr},
                                       {ITEM_INACTIVE, 3, "Off", nullptr},
                                       {ITEM_END, 0, nullptr, nullptr}};
    int from = offscreen_update_count();
    OpenMenu(empty, 0, -1, -1, on_result);
    OpenMenu(nothing, 1, -1, -1, on_result);
    EXPECT_EQ(offscreen_update_count(), from);
    EXPECT_EQ(GetEventHandler(), &app_handler);
    EXPECT_EQ(lx_popups_open(LX_POPUP_MENU), 0);

    // Five levels of submenus open; the sixth does not.
    static MenuItem levels[6][2];
    for (int i = 0; i < 6; i++) {
        levels[i][0] = MenuItem{ITEM_SUBMENU, (short)(i + 1), "Next",
                                i < 5 ? levels[i + 1] : nullptr};
        levels[i][1] = MenuItem{ITEM_END, 0, nullptr, nullptr};
    }
    OpenMenu(levels[0], 0, 0, 0, on_result);
    for (int i = 1; i < 5; i++)
        send_key(KC_RIGHT);
    from = offscreen_update_count();
    std::vector<unsigned char> five = frame();
    send_key(KC_RIGHT);
    EXPECT_EQ(offscreen_update_count(), from);
    EXPECT_EQ(frame(), five);
    for (int i = 0; i < 4; i++)
        send_key(KC_LEFT);
    send_key(KC_OK); // the first level's submenu opens again
    send_key(KC_BACK);
    EXPECT_EQ(results, std::vector<int>{-1});
    EXPECT_EQ(lx_popups_open(LX_POPUP_MENU), 0);
}

TEST_F(MenuTest, LineTallerThanTheScreenOpensWithoutAScrollBarFault) {
    // The largest menu font on a landscape screen: the one line does not fit
    // the box that the screen allows and goes on a second page by itself.
    const std::string settings = "menu.font.normal=default,512,0\n";
    root().write("/ebrmain/themes/big.qvt", lxtest::make_theme(settings));
    OpenTheme("big");
    SetOrientation(1);
    ClearScreen();
    static const MenuItem one[] = {{ITEM_ACTIVE, 7, "A", nullptr}, {ITEM_END, 0, nullptr, nullptr}};
    OpenMenu(one, 0, -1, -1, on_result);
    EXPECT_GT(lx_popups_open(LX_POPUP_MENU), 0);
    send_key(KC_OK);
    EXPECT_EQ(results, std::vector<int>{7});
    SetOrientation(0);
}

} // namespace
