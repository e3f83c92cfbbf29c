// canvas_kept_test.cpp: the widgets and the panel's timed redraw draw on the
// screen whatever canvas the program draws into, and give the program its own
// canvas back, untouched, once they have closed.
#include <algorithm>
#include <functional>
#include <vector>

#include "modal_support.h"

using namespace modaltest;

namespace {

class CanvasKeptTest : public ModalTest {};

void no_answer(int) {}
void no_font(char *, char *, char *, char *) {}
void no_time(time_t) {}
void no_text(char *) {}
char text[32] = "text";

TEST_F(CanvasKeptTest, EachWidgetGivesTheProgramsCanvasBack) {
    struct Case {
        const char *name;
        std::function<void()> open;
        int run_ms = 300; // after the keys
    } cases[] = {
        {"message", [] { Message(ICON_INFORMATION, "Title", "Text", 200); }},
        {"question", [] { Dialog(ICON_QUESTION, "Title", "Text", "@OK", "@Cancel", no_answer); }},
        {"menu",
         [] {
             static const MenuItem items[] = {{ITEM_ACTIVE, 1, "One", nullptr},
                                              {ITEM_ACTIVE, 2, "Two", nullptr},
                                              {ITEM_END, 0, nullptr, nullptr}};
             OpenMenu(items, 1, -1, -1, no_answer);
         }},
        {"time editor", [] { OpenTimeEdit("Clock", 20, 100, 1700000000, no_time); }},
        {"font selector", [] { OpenFontSelector("Font", "LiberationSans,20", 1, no_font); }},
        {"hourglass",
         [] {
             ShowHourglass();
             HideHourglass();
         }},
        {"keyboard", [] { OpenKeyboard("Title", text, sizeof text, 0, no_text); }},
        // Without music the first key closes the panel.
        {"player", [] { OpenPlayer(); }},
        // The program drew the panel on the screen; the redraw comes after
        // four minutes.
        {"panel's timed redraw",
         [] {
             Canvas *own = lx_draw_on_screen();
             DrawPanel(nullptr, "Caption", "Title", 50);
             SetCanvas(own);
         },
         241000},
    };
    for (const Case &c : cases) {
        Canvas own = *GetCanvas();
        std::vector<unsigned char> pixels(size_t(own.scanline) * size_t(own.height), 0x80);
        own.pixels = pixels.data();
        SetCanvas(&own);
        c.open();
        run_for(20);
        // Moves within the widget redraw it; back closes it (a message has
        // ended by itself).
        send_key(KC_DOWN);
        send_key(KC_BACK);
        run_for(c.run_ms);
        EXPECT_EQ(GetCanvas(), &own) << c.name;
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x80), long(pixels.size())) << c.name;
        SetCanvas(nullptr);
    }
}

} // namespace
