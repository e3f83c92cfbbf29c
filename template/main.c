/* main.c: a reader program: a title and a line of help; OK counts, back ends. */
#include <stdio.h>

#include "lorvex.h"

static Font *title_font, *text_font;
static int presses;

static void draw(void) {
    char line[64];
    ClearScreen();
    SetFont(title_font, 0x000000);
    DrawTextRect(0, ScreenHeight() / 3, ScreenWidth(), 60, "My program",
                 PLACE_CENTRE | PLACE_MIDDLE);
    SetFont(text_font, 0x000000);
    snprintf(line, sizeof line, "OK pressed %d times; back ends", presses);
    DrawTextRect(0, ScreenHeight() / 2, ScreenWidth(), 40, line, PLACE_CENTRE | PLACE_MIDDLE);
}

static int handler(int type, int par1, int par2) {
    (void)par2;
    switch (type) {
    case EVT_INIT:
        title_font = OpenFont("LiberationSans-Bold", 36, 1);
        text_font = OpenFont("LiberationSans", 20, 1);
        return 1;
    case EVT_SHOW:
        draw();
        FullUpdate();
        return 1;
    case EVT_KEYPRESS:
        if (par1 == KC_OK) {
            presses++;
            draw();
            PartialUpdate(0, ScreenHeight() / 2, ScreenWidth(), 40);
        } else if (par1 == KC_BACK) {
            CloseApp();
        }
        return 1;
    case EVT_EXIT:
        CloseFont(title_font);
        CloseFont(text_font);
        return 1;
    }
    return 0;
}

int main(void) {
    LorvexMain(handler);
    return 0;
}
