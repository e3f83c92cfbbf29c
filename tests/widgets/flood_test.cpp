// flood_test.cpp: every popup and the list under a flood of 300 queued keys:
// the back key behind them acts within a second, and keys without a back key
// make one update for the lot, showing what the same keys one by one show.
#include <functional>
#include <string>

#include "lx_inside.h"
#include "lx_popup.h"
#include "modal_support.h"

using namespace modaltest;

namespace {

const int kFlood = 300;

void no_answer(int) {}
void no_font(char *, char *, char *, char *) {}
void no_time(time_t) {}
void no_text(char *) {}
char text[64] = "flood";

// A list that the back key leaves for the program's handler.
EventHandler program;
int list_callback(int action, int x, int y, int, int current) {
    if (action == LIST_PAINT)
        FillArea(x + 1, y + 1, 598, 38, current ? 0 : 0xAAAAAA);
    if (action == LIST_LEAVE)
        SetEventHandler(program);
    return 0;
}

const MenuItem kItems[] = {
    {ITEM_ACTIVE, 1, "One", nullptr},   {ITEM_ACTIVE, 2, "Two", nullptr},
    {ITEM_ACTIVE, 3, "Three", nullptr}, {ITEM_ACTIVE, 4, "Four", nullptr},
    {ITEM_ACTIVE, 5, "Five", nullptr},  {ITEM_ACTIVE, 6, "Six", nullptr},
    {ITEM_ACTIVE, 7, "Seven", nullptr}, {ITEM_END, 0, nullptr, nullptr},
};

struct Popup {
    const char *name;
    std::function<void()> open;
    int vk; // the key of the flood
};

class FloodTest : public ModalTest {
protected:
    static const std::vector<Popup> &popups() {
        static const std::vector<Popup> list = {
            {"menu", [] { OpenMenu(kItems, 1, -1, -1, no_answer); }, VK_DOWN},
            {"list", [] { OpenList("Flood", nullptr, 600, 40, 60, 0, list_callback); }, VK_DOWN},
            {"keyboard", [] { OpenKeyboard("Flood", text, sizeof text, 0, no_text); }, VK_RIGHT},
            {"player", [] { OpenPlayer(); }, VK_DOWN},
            {"question",
             [] { Dialog(ICON_QUESTION, "Flood", "Text", "@OK", "@Cancel", no_answer); }, VK_LEFT},
            {"font selector", [] { OpenFontSelector("Font", "LiberationSans,20", 1, no_font); },
             VK_DOWN},
            {"time editor", [] { OpenTimeEdit("Clock", 20, 100, 1700000000, no_time); }, VK_UP},
        };
        return list;
    }
    void open(const Popup &p) {
        restart();
        for (int i = 0; i < 20; i++)
            root().write("/mnt/ext1/music/track " + std::to_string(10 + i) + ".mp3", "");
        program = GetEventHandler();
        p.open();
        run_for(1000);
        ASSERT_NE(GetEventHandler(), &app_handler) << p.name;
    }
    // Queues count presses of vk, all at the same moment.
    static void flood(int vk, int count) {
        int64_t now = offscreen_now_ms();
        for (int i = 0; i < count; i++) {
            offscreen_key_at(now, vk, 1);
            offscreen_key_at(now, vk, 0);
        }
    }
    // Runs the loop until the program has its keys back; the time it took.
    int64_t until_closed(int64_t from) {
        int64_t limit = from + 120000;
        offscreen_stop_waits_at(limit);
        while (GetEventHandler() != &app_handler && offscreen_now_ms() < limit && lx_loop_pass()) {
        }
        offscreen_stop_waits_at(0);
        return offscreen_now_ms() - from;
    }
};

TEST_F(FloodTest, BackActsWithinASecondBehind300Keys) {
    for (const Popup &p : popups()) {
        SCOPED_TRACE(p.name);
        open(p);
        int64_t at = offscreen_now_ms();
        flood(p.vk, kFlood);
        offscreen_key_at(at, VK_F3, 1);
        offscreen_key_at(at, VK_F3, 0);
        int64_t took = until_closed(at);
        EXPECT_EQ(GetEventHandler(), &app_handler);
        EXPECT_LT(took, 1000);
        RecordProperty(std::string("back_ms_") + p.name, std::to_string(took));
        printf("%s: back after %d keys in %lld ms\n", p.name, kFlood, (long long)took);
    }
}

TEST_F(FloodTest, KeysWithoutBackMakeOneUpdateForTheLot) {
    for (const Popup &p : popups()) {
        SCOPED_TRACE(p.name);
        open(p);
        int from = offscreen_update_count();
        flood(p.vk, kFlood);
        run_for(3000);
        // The font selector's sample follows with a full update of its own,
        // once the keys have stopped.
        size_t sample = std::string(p.name) == "font selector" ? 1 : 0;
        EXPECT_EQ(updates_from(from).size(), 1 + sample) << describe(updates_from(from));
        EXPECT_NE(GetEventHandler(), &app_handler);
    }
    // What the menu shows is where the keys took it: 300 moves down in a
    // list of seven from the first line end on the seventh.
    restart();
    OpenMenu(kItems, 1, -1, -1, no_answer);
    run_for(500);
    for (int i = 0; i < kFlood % 7; i++)
        send_key(KC_DOWN);
    std::vector<unsigned char> one_by_one = frame();
    send_key(KC_BACK);
    OpenMenu(kItems, 1, -1, -1, no_answer);
    run_for(500);
    flood(VK_DOWN, kFlood);
    run_for(3000);
    EXPECT_TRUE(frame() == one_by_one);
}

TEST_F(FloodTest, AFloodShowsWhatTheSameKeysOneByOneShow) {
    // The one update of a flood is drawn from the state all the keys left,
    // whole: the picture is the one the keys give pressed one at a time.
    for (const Popup &p : popups()) {
        SCOPED_TRACE(p.name);
        open(p);
        for (int i = 0; i < kFlood; i++)
            key(p.vk);
        run_for(3000);
        std::vector<unsigned char> one_by_one = frame();
        open(p);
        flood(p.vk, kFlood);
        run_for(3000);
        EXPECT_TRUE(frame() == one_by_one);
    }
}

} // namespace
