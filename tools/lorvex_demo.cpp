// lorvex_demo.cpp: a small program on the runtime that shows the emulator
// window at work: grey bands, a marker the arrow keys move, pointer dots, and
// a line on standard output for every reader key and pointer event.
#include <cstdio>

#include "lorvex.h"

namespace {

// The four grey levels of the panel, top to bottom.
const int kBands[4] = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};
constexpr int kMarker = 40; // side of the marker square
constexpr int kStep = 20;   // how far one key press moves it
constexpr int kDot = 6;     // side of a pointer dot

struct Demo {
    int marker_x = 20, marker_y = 20;
};
Demo demo;

// Bands fill the lower half; the upper half holds the marker.
void draw_all() {
    int w = ScreenWidth(), h = ScreenHeight();
    ClearScreen();
    int top = h / 2, band = (h - top) / 4;
    for (int i = 0; i < 4; i++)
        FillArea(0, top + i * band, w, band, kBands[i]);
    DrawRect(0, top, w, 4 * band, 0x000000);
    DrawRect(0, 0, w, top, 0x000000);
    FillArea(demo.marker_x, demo.marker_y, kMarker, kMarker, 0x000000);
    FullUpdate();
}

// Moves the marker inside the upper half and shows both of its places.
void move_marker(int dx, int dy) {
    int w = ScreenWidth(), top = ScreenHeight() / 2;
    int x = demo.marker_x + dx, y = demo.marker_y + dy;
    if (x < 1 || y < 1 || x + kMarker > w - 1 || y + kMarker > top - 1)
        return;
    FillArea(demo.marker_x, demo.marker_y, kMarker, kMarker, 0xFFFFFF);
    PartialUpdate(demo.marker_x, demo.marker_y, kMarker, kMarker);
    demo.marker_x = x;
    demo.marker_y = y;
    FillArea(x, y, kMarker, kMarker, 0x000000);
    PartialUpdate(x, y, kMarker, kMarker);
}

int key_pressed(int key) {
    switch (key) {
    case KC_UP: move_marker(0, -kStep); break;
    case KC_DOWN: move_marker(0, kStep); break;
    case KC_LEFT: move_marker(-kStep, 0); break;
    case KC_RIGHT: move_marker(kStep, 0); break;
    case KC_OK: {
        int x = ScreenWidth() / 2 - 50, y = ScreenHeight() / 4 - 50;
        InvertArea(x, y, 100, 100);
        PartialUpdate(x, y, 100, 100);
        break;
    }
    case KC_DEL: // a quarter turn
        SetOrientation((GetOrientation() + 1) % 4);
        demo = Demo{};
        draw_all();
        break;
    case KC_BACK: CloseApp(); break;
    default: break;
    }
    return 1; // the demo keeps every key to itself
}

int demo_handler(int type, int par1, int par2) {
    switch (type) {
    case EVT_SHOW: draw_all(); return 1;
    case EVT_KEYPRESS:
        printf("KEYPRESS %d\n", par1);
        fflush(stdout);
        return key_pressed(par1);
    case EVT_KEYUP:
    case EVT_KEYREPEAT:
        printf("%s %d %d\n", type == EVT_KEYUP ? "KEYUP" : "KEYREPEAT", par1, par2);
        fflush(stdout);
        return 1;
    case EVT_POINTERDOWN:
    case EVT_POINTERMOVE:
    case EVT_POINTERUP:
        printf("%s %d %d\n",
               type == EVT_POINTERDOWN ? "POINTERDOWN"
               : type == EVT_POINTERUP ? "POINTERUP"
                                       : "POINTERMOVE",
               par1, par2);
        fflush(stdout);
        if (type != EVT_POINTERUP) {
            FillArea(par1 - kDot / 2, par2 - kDot / 2, kDot, kDot, 0x000000);
            PartialUpdate(par1 - kDot / 2, par2 - kDot / 2, kDot, kDot);
        }
        return 1;
    case EVT_ORIENTATION: // the emulator's "Position" menu, when followed
        printf("ORIENTATION %d\n", par1);
        fflush(stdout);
        return 1;
    case EVT_EXIT:
        printf("EXIT\n");
        fflush(stdout);
        return 1;
    default: return 0;
    }
}

} // namespace

int main() {
    LorvexMain(demo_handler);
    return 0;
}
