// keyboard_grid.cpp: moving a chosen key over a grid of key rectangles with
// the reader's arrows, for the keyboards whose keys are tapped.
#include "keyboard_state.h"

int kbd_grid_neighbour(int count, int from, int key, KeyRectFn rect) {
    if (count <= 0)
        return -1;
    if (from < 0 || from >= count)
        return 0;
    int x, y, w, h;
    rect(from, &x, &y, &w, &h);
    const int row = y, centre = x + w / 2;
    // The keys of a row follow each other in the list, left to right.
    int first = from, last = from;
    for (int j = from - 1; j >= 0; j--) {
        rect(j, &x, &y, &w, &h);
        if (y != row)
            break;
        first = j;
    }
    for (int j = from + 1; j < count; j++) {
        rect(j, &x, &y, &w, &h);
        if (y != row)
            break;
        last = j;
    }
    if (key == KC_LEFT)
        return from > first ? from - 1 : last;
    if (key == KC_RIGHT)
        return from < last ? from + 1 : first;
    if (key != KC_UP && key != KC_DOWN)
        return from;
    // The row above or below, wrapping round the grid; in it the key whose
    // middle is nearest to this one's.
    int target = -1;
    for (int n = 1; n < count && target < 0; n++) {
        int j = key == KC_UP ? (first - n + count) % count : (last + n) % count;
        rect(j, &x, &y, &w, &h);
        if (y != row)
            target = y;
    }
    if (target < 0)
        return from;
    int best = from, best_d = 1 << 30;
    for (int j = 0; j < count; j++) {
        rect(j, &x, &y, &w, &h);
        if (y != target)
            continue;
        int d = x + w / 2 - centre;
        d = d < 0 ? -d : d;
        if (d < best_d) {
            best = j;
            best_d = d;
        }
    }
    return best;
}
