// touch_calibration.cpp: a program of the window tests: it opens the touch
// calibration screen at once and, when the screen gives the input back,
// prints "touchpanel N" (QueryTouchpanel) and ends.
#include <stdio.h>

#include "lorvex.h"

namespace {

int hidden = 0; // the calibration screen has taken the input

int handler(int type, int, int) {
    switch (type) {
    case EVT_INIT:
        if (!CalibrateTouchpanel()) {
            puts("no touch panel");
            CloseApp();
        }
        break;
    case EVT_HIDE: hidden = 1; break;
    case EVT_SHOW:
        if (hidden) {
            printf("touchpanel %d\n", QueryTouchpanel());
            fflush(stdout);
            CloseApp();
        }
        break;
    default: break;
    }
    return 0;
}

} // namespace

int main() {
    DisableExitHourglass();
    LorvexMain(handler);
    return 0;
}
