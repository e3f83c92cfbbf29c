/* hello.c: a greeting in the middle of the screen; OK inverts it, back ends. */
#include <stdio.h>

#include "lorvex.h"

/* Null until EVT_INIT opens it; draw uses it at each EVT_SHOW and EVT_EXIT closes it. */
static Font *font;

static void draw(void) {
    ClearScreen();
    SetFont(font, 0x000000);
    DrawTextRect(0, 0, ScreenWidth(), ScreenHeight(), "Hello, reader", PLACE_CENTRE | PLACE_MIDDLE);
    FullUpdate();
}

static int handler(int type, int par1, int par2) {
    (void)par2;
    switch (type) {
    case EVT_INIT:
        font = OpenFont("LiberationSerif", 32, 1);
        printf("font %s\n", font ? font->family : "missing");
        /* Output to a pipe is held in a buffer, so without the flush a program reading it would
           get the line late. */
        fflush(stdout);
        return 1;
    case EVT_SHOW: draw(); return 1;
    case EVT_KEYPRESS:
        printf("key %d\n", par1);
        fflush(stdout);
        if (par1 == KC_OK) {
            InvertArea(0, 0, ScreenWidth(), ScreenHeight());
            /* Inverting changes the frame buffer; this update brings the change to the panel. */
            PartialUpdate(0, 0, ScreenWidth(), ScreenHeight());
        } else if (par1 == KC_BACK) {
            CloseApp();
        }
        return 1;
    case EVT_EXIT: CloseFont(font); return 1;
    }
    return 0;
}

int main(void) {
    LorvexMain(handler);
    return 0;
}
