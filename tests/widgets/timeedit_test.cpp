// timeedit_test.cpp: the time editor on the frame buffer and the record of
// updates: its box and fields, keys and their bounds, held keys, the result
// as local time, the pointer and what closing gives back.
#include <stdlib.h>
#include <time.h>

#include <string>
#include <vector>

#include "modal_support.h"

using namespace modaltest;

namespace {

// Drives the time editor with keys and taps and checks three outputs: the pixels of the frame
// buffer, the recorded updates and the time passed to on_time. The fixture fixes the time zone,
// empties results and clears the screen before a test; open then shows the box and lets the loop
// run briefly. Expected positions are computed from the theme's fonts by small geometry helpers,
// so they follow a change of font size. Several tests note the update count or copy the frame
// first, act, and compare with that.
std::vector<time_t> results;
void on_time(time_t t) { results.push_back(t); }

// Local time of the fields, as the editor makes it.
time_t local(int day, int month, int year, int hour, int minute, int second) {
    struct tm t {};
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    // mktime also normalises, so a day the month lacks rolls over: 31 April gives 1 May, as one
    // case in the table of bounds expects.
    return mktime(&t);
}

class TimeEditTest : public ModalTest {
protected:
    void SetUp() override {
        // Local time in a fixed zone, so that the fields read the same on
        // every machine.
        const char *tz = getenv("TZ");
        // Copied, since setenv below may invalidate the pointer getenv returned.
        saved_tz_ = tz ? tz : "";
        // Tells an unset TZ from an empty one, so TearDown can unset it again instead of setting
        // it to an empty string.
        had_tz_ = tz != nullptr;
        setenv("TZ", "UTC0", 1);
        tzset();
        ModalTest::SetUp();
        // results is shared by the whole file and would otherwise still hold the times of an
        // earlier test.
        results.clear();
        ClearScreen();
        FullUpdate();
    }
    void TearDown() override {
        ModalTest::TearDown();
        if (had_tz_)
            setenv("TZ", saved_tz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // The geometry the box is laid out by, from the theme's fonts.
    int iw() {
        // StringWidth measures in the current font, so it is set first; calling iw() therefore
        // changes the current font.
        SetFont(menu_s_font, -1);
        return StringWidth(" 99 ");
    }
    int title_h() { return header_font->size * 5 / 4; }
    int F() { return menu_s_font->size; }
    // Six fields, each followed by a half-width gap, make 9 widths; a half-width lead and 2 pixels
    // of frame at each side complete it. With iw() 20 that is 180 + 10 + 4 = 194.
    int box_w() { return 9 * iw() + iw() / 2 + 4; }
    int box_h() { return 2 * F() + title_h(); }
    int field_x(int x, int i) { return x + iw() / 2 + i * (iw() + iw() / 2) + 2; }
    // 2 * F() / 4 is half a font size, which leaves the row the same room above and below: with
    // F() 16 and title_h() 25, y 100 gives 133, the row ends at 149 and the box at 157.
    int row_y(int y) { return y + title_h() + 2 * F() / 4; }

    void open(time_t t, int x = 100, int y = 100) {
        OpenTimeEdit("Clock", x, y, t, on_time);
        run_for(10);
    }
    // The marked field: the only one whose leading blank shows inverted.
    int marked(int x, int y) {
        // -1 means no field is marked, -2 more than one, so a test that expects an index fails on
        // both.
        int found = -1;
        for (int i = 0; i < 6; i++)
            if (lxtest::GreyAt(field_x(x, i) + 1, row_y(y) + F() / 2) == 0)
                found = found == -1 ? i : -2;
        return found;
    }
    void keys(const std::vector<int> &list) {
        for (int k : list)
            send_key(k);
    }

private:
    std::string saved_tz_;
    bool had_tz_ = false;
};

TEST_F(TimeEditTest, OpensAFramedBoxOverTheScreenAndGivesItBackOnCancel) {
    draw_pattern();
    FullUpdate();
    std::vector<unsigned char> before = frame();
    // Counted before opening, so that updates_from sees only what the editor adds.
    int from = offscreen_update_count();
    open(local(5, 3, 2026, 14, 7, 9));
    int x = 100, y = 100, w = box_w(), h = box_h();
    EXPECT_EQ(GetEventHandler() != app_handler, true);
    // The 4 extra pixels each way are the shadow, which is refreshed with the box.
    EXPECT_EQ(describe(updates_from(from)), describe(aligned(x, y, w + 4, h + 4, 0)));
    // The title bar and frame in the header colour, the corners open.
    EXPECT_TRUE(lxtest::AreaIs("title-bar", x + 2, y + 1, w - 4, 1, 0x55));
    EXPECT_EQ(lxtest::GreyAt(x, y + h / 2), 0x55);
    EXPECT_EQ(lxtest::GreyAt(x + w - 1, y + h / 2), 0x55);
    EXPECT_EQ(lxtest::GreyAt(x, y), before[(size_t)y * 600 + x]);
    // The row of fields on the window colour, the day marked.
    EXPECT_EQ(marked(x, y), 0);
    EXPECT_TRUE(lxtest::AreaIs("row-left", x + 4, row_y(y), field_x(x, 0) - x - 4, F(), 255));
    // The shadow dims the screen at the right and bottom.
    int dimmed = 0;
    for (int i = 0; i < 4; i++)
        dimmed += lxtest::GreyAt(x + w + i, y + h / 2) == 0;
    EXPECT_GE(dimmed, 2);

    from = offscreen_update_count();
    send_key(KC_BACK);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(GetEventHandler(), app_handler);
    EXPECT_EQ(frame(), before);
    EXPECT_EQ(describe(updates_from(from)), describe(aligned(x, y, w + 4, h + 4, 0)));
}

TEST_F(TimeEditTest, SeparatorsStartAQuarterFieldIntoTheGapAfterTheirField) {
    open(local(5, 3, 2026, 14, 7, 9));
    // The gap after each field, and whether a separator stands in it.
    const bool separated[5] = {true, true, false, true, true};
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        // With iw() 20 the gap after the day runs from 132 to 141 and its separator must begin
        // between 137 and 139. first stays -1 when no column holds a pixel darker than 128, as
        // expected between the year and the hour.
        int gap = field_x(100, i) + iw(), start = gap + iw() / 4, first = -1;
        for (int x = gap; x < gap + iw() / 2 && first < 0; x++)
            for (int y = row_y(100); y < row_y(100) + F(); y++)
                if (lxtest::GreyAt(x, y) < 128) {
                    first = x;
                    break;
                }
        if (separated[i]) {
            EXPECT_GE(first, start);
            EXPECT_LE(first, start + 2);
        } else {
            EXPECT_EQ(first, -1);
        }
    }
    send_key(KC_BACK);
}

TEST_F(TimeEditTest, FieldsWrapAtTheirBoundsAndConfirmAsLocalTime) {
    // Built inside the test body, so that local() runs after SetUp has fixed the zone. A change
    // touches only its own field: a wrap of the day leaves the month alone, and going from 31
    // March to April keeps day 31 until the result is made.
    struct Case {
        const char *what;
        time_t start;
        std::vector<int> keys;
        time_t expected;
    } cases[] = {
        {"day up from 31 in a 31-day month",
         local(31, 1, 2026, 8, 0, 0),
         {KC_UP},
         local(1, 1, 2026, 8, 0, 0)},
        {"day down from 1", local(1, 4, 2026, 8, 0, 0), {KC_DOWN}, local(30, 4, 2026, 8, 0, 0)},
        {"month down from 1",
         local(15, 1, 2026, 8, 0, 0),
         {KC_RIGHT, KC_DOWN},
         local(15, 12, 2026, 8, 0, 0)},
        {"month up from 12",
         local(31, 12, 2026, 8, 0, 0),
         {KC_RIGHT, KC_UP},
         local(31, 1, 2026, 8, 0, 0)},
        {"February of year 24 runs to 29",
         local(28, 2, 2024, 8, 0, 0),
         {KC_UP},
         local(29, 2, 2024, 8, 0, 0)},
        {"and then wraps", local(28, 2, 2024, 8, 0, 0), {KC_UP, KC_UP}, local(1, 2, 2024, 8, 0, 0)},
        {"February of year 25 runs to 28",
         local(28, 2, 2025, 8, 0, 0),
         {KC_UP},
         local(1, 2, 2025, 8, 0, 0)},
        {"day 31 left standing in April is 1 May",
         local(31, 3, 2026, 8, 0, 0),
         {KC_RIGHT, KC_UP},
         local(1, 5, 2026, 8, 0, 0)},
        {"year 99 up gives 00",
         local(10, 6, 2099, 8, 0, 0),
         {KC_RIGHT, KC_RIGHT, KC_UP},
         local(10, 6, 2000, 8, 0, 0)},
        {"hour down from 0",
         local(10, 6, 2026, 0, 5, 0),
         {KC_LEFT, KC_LEFT, KC_LEFT, KC_DOWN},
         local(10, 6, 2026, 23, 5, 0)},
        {"left from the day wraps to the second",
         local(10, 6, 2026, 9, 5, 59),
         {KC_LEFT, KC_UP},
         local(10, 6, 2026, 9, 5, 0)},
        {"right from the second wraps to the day",
         local(10, 6, 2026, 9, 5, 0),
         {KC_LEFT, KC_RIGHT, KC_UP},
         local(11, 6, 2026, 9, 5, 0)},
        {"a touch device's page keys change the field",
         local(10, 6, 2026, 9, 5, 0),
         {KC_PREV, KC_PREV, KC_NEXT},
         local(11, 6, 2026, 9, 5, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        results.clear();
        open(c.start);
        keys(c.keys);
        send_key(KC_OK);
        // Ends the test here if nothing came, before results[0] is read.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], c.expected);
        EXPECT_EQ(GetEventHandler(), app_handler);
    }
}

TEST_F(TimeEditTest, WithoutATouchPanelThePageKeysCancelAndConfirm) {
    emulator_set_touchpanel(0);
    // The rest only makes sense without a panel: with one, the page keys change the field's value
    // instead of closing the box.
    ASSERT_EQ(QueryTouchpanel(), 0);
    open(local(10, 6, 2026, 9, 5, 0));
    // Changes the day first, so that cancelling has an edit to discard and confirming shows 11
    // instead of 10.
    send_key(KC_UP);
    send_key(KC_PREV);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(GetEventHandler(), app_handler);
    open(local(10, 6, 2026, 9, 5, 0));
    send_key(KC_UP);
    send_key(KC_NEXT);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], local(11, 6, 2026, 9, 5, 0));
}

TEST_F(TimeEditTest, AChangeRedrawsTheRowWithABlackAndWhiteUpdateOfTheBox) {
    open(local(5, 3, 2026, 14, 7, 9));
    // Taken after the box is drawn, so the comparison below sees only what the two keys changed.
    std::vector<unsigned char> before = frame();
    int from = offscreen_update_count();
    send_key(KC_RIGHT);
    EXPECT_EQ(marked(100, 100), 1);
    send_key(KC_UP);
    std::vector<UpdateRecord> u = updates_from(from);
    ASSERT_EQ(u.size(), 2u);
    for (const UpdateRecord &r : u)
        EXPECT_EQ(describe(r), describe(aligned(100, 100, box_w() + 4, box_h() + 4, 1)));
    // Only the row of fields changed.
    std::vector<unsigned char> after = frame();
    for (int y = 0; y < 800; y++)
        for (int x = 0; x < 600; x++)
            if (after[(size_t)y * 600 + x] != before[(size_t)y * 600 + x]) {
                ASSERT_GE(y, row_y(100));
                ASSERT_LT(y, row_y(100) + F());
            }
    send_key(KC_BACK);
}

TEST_F(TimeEditTest, AHeldKeyChangesByTenAtEveryRepeat) {
    open(local(10, 6, 2026, 9, 30, 0));
    keys({KC_RIGHT, KC_RIGHT, KC_RIGHT, KC_RIGHT}); // the minute
    // Held for 2.1 s: the press (+1, 31) and repeats at 1.0, 1.5 and 2.0 s
    // (41, 51, and 61 wrapping past 59 to 0).
    key(VK_UP, 2100);
    key(VK_ENTER);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], local(10, 6, 2026, 9, 0, 0));
    // The release of the held key must stay with the editor and not reach the application's
    // handler.
    EXPECT_FALSE(app_received(EVT_KEYUP, KC_UP));
}

TEST_F(TimeEditTest, TheBoxIsMovedInToFitTheScreen) {
    // The shadow must fit as well, hence the further 4 pixels: a box 194 wide asked for at 590
    // lands at 402.
    struct Case {
        int x, y, expected_x, expected_y;
    } cases[] = {
        {590, 790, 600 - box_w() - 4, 800 - box_h() - 4},
        {-50, -30, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        int from = offscreen_update_count();
        open(local(10, 6, 2026, 9, 30, 0), c.x, c.y);
        EXPECT_EQ(describe(updates_from(from)),
                  describe(aligned(c.expected_x, c.expected_y, box_w() + 4, box_h() + 4, 0)));
        EXPECT_EQ(marked(c.expected_x, c.expected_y), 0);
        send_key(KC_BACK);
    }
}

TEST_F(TimeEditTest, ALongTitleStaysInsideTheBox) {
    draw_pattern(); // the title's white letters would not show on white
    FullUpdate();
    std::vector<unsigned char> before = frame();
    OpenTimeEdit("A title far too long for the small box of the time editor to hold", 20, 100,
                 local(10, 6, 2026, 9, 30, 0), on_time);
    run_for(10);
    std::vector<unsigned char> after = frame();
    for (int y = 0; y < 800; y++)
        for (int x = 0; x < 600; x++)
            if (after[(size_t)y * 600 + x] != before[(size_t)y * 600 + x]) {
                ASSERT_LT(x, 20 + box_w() + 4) << y;
                ASSERT_LT(y, 100 + box_h() + 4) << x;
            }
    send_key(KC_BACK);
    EXPECT_EQ(frame(), before);
}

TEST_F(TimeEditTest, ATapMarksAFieldAndASecondTapOnItConfirms) {
    open(local(10, 6, 2026, 9, 30, 0));
    int y = row_y(100) + F() / 2;
    // Between two fields: nothing.
    tap(field_x(100, 1) + iw() + iw() / 4, y);
    EXPECT_EQ(marked(100, 100), 0);
    tap(field_x(100, 3) + iw() / 2, y);
    EXPECT_EQ(marked(100, 100), 3);
    EXPECT_TRUE(results.empty());
    // Raises the hour from 9 to 10, which proves that the tap moved the mark and that the second
    // tap confirms the edited time.
    send_key(KC_UP);
    tap(field_x(100, 3) + iw() / 2, y);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], local(10, 6, 2026, 10, 30, 0));

    // A tap outside the box cancels.
    results.clear();
    open(local(10, 6, 2026, 9, 30, 0));
    tap(20, 20);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(GetEventHandler(), app_handler);
}

} // namespace
