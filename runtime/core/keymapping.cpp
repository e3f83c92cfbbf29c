// keymapping.cpp: key rotation for the screen orientation, the configurable
// key actions with their defaults per keyboard type, and the power key's
// short-press action (including the screenshot).
#include "lx_internal.h"
#include "lx_pixels.h"
#include "core/core_internal.h"
#include "graphics/graphics_internal.h"
#include "files/files_internal.h"

#include "hw.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

namespace {

// Bits 12 to 16 of the device's hardware configuration word; this desktop
// build has the full keyboard.
const int KEYBOARD_TYPE = 0;

constexpr int key_bit(int code) { return 1 << code; }
// Power, OK and the four arrows, which every keyboard type but 2 has.
constexpr int SMALL_KEYBOARD = key_bit(KC_POWER) | key_bit(KC_OK) | key_bit(KC_UP) |
                               key_bit(KC_DOWN) | key_bit(KC_LEFT) | key_bit(KC_RIGHT);

// Keys present per keyboard type (bit k: key code k exists).
int buttons_of_type(int type) {
    switch (type) {
    case 0: // 0x48fe0502
        return SMALL_KEYBOARD | key_bit(KC_DEL) | key_bit(KC_MINUS) | key_bit(KC_PLUS) |
               key_bit(KC_MENU) | key_bit(KC_BACK) | key_bit(KC_MUSIC);
    case 1: // 0x031e0402
        return SMALL_KEYBOARD | key_bit(KC_PREV) | key_bit(KC_NEXT);
    case 2: // 0x3b000002
        return key_bit(KC_POWER) | key_bit(KC_PREV) | key_bit(KC_NEXT) | key_bit(KC_BACK) |
               key_bit(KC_PREV_ALT) | key_bit(KC_NEXT_ALT);
    default: // 0x001e0402
        return SMALL_KEYBOARD;
    }
}

// Default short-press and hold actions of one key.
struct KeyDefault {
    int key;
    const char *press;
    const char *hold;
};

// Type 0: the full keyboard.
// clang-format off
const KeyDefault DEFAULTS_TYPE0[] = {
    {KC_DEL, "@KA_nnot", "@KA_onot"}, {KC_OK, "@KA_menu", "@KA_mpdf"},
    {KC_UP, "@KA_zmin", "@KA_none"}, {KC_DOWN, "@KA_olnk", "@KA_none"},
    {KC_LEFT, "@KA_prev", "@KA_pr10"}, {KC_RIGHT, "@KA_next", "@KA_nx10"},
    {KC_MINUS, "@KA_volm", "@KA_none"}, {KC_PLUS, "@KA_volp", "@KA_none"},
    {KC_MENU, "@KA_mmnu", "@KA_none"}, {KC_MUSIC, "@KA_mp3o", "@KA_mp3p"}, {0, NULL, NULL},
};
// clang-format on
// Type 1: devices with page keys.
// clang-format off
const KeyDefault DEFAULTS_TYPE1[] = {
    {KC_OK, "@KA_menu", "@KA_mpdf"}, {KC_UP, "@KA_zmin", "@KA_none"},
    {KC_DOWN, "@KA_zout", "@KA_nnot"}, {KC_LEFT, "@KA_prev", "@KA_pr10"},
    {KC_RIGHT, "@KA_next", "@KA_nx10"}, {KC_PREV, "@KA_prev", "@KA_exit"},
    {KC_NEXT, "@KA_next", "@KA_none"}, {0, NULL, NULL},
};
// clang-format on
// Type 2: page keys only.
// clang-format off
const KeyDefault DEFAULTS_TYPE2[] = {
    {KC_PREV, "@KA_prev", "@KA_pr10"}, {KC_NEXT, "@KA_next", "@KA_nx10"},
    {KC_PREV_ALT, "@KA_prev", "@KA_pr10"}, {KC_NEXT_ALT, "@KA_next", "@KA_nx10"}, {0, NULL, NULL},
};
// clang-format on
// Any other type: the small keyboard.
// clang-format off
const KeyDefault DEFAULTS_OTHER[] = {
    {KC_OK, "@KA_menu", "@KA_mpdf"}, {KC_UP, "@KA_zmin", "@KA_none"},
    {KC_DOWN, "@KA_olnk", "@KA_none"}, {KC_LEFT, "@KA_prev", "@KA_pr10"},
    {KC_RIGHT, "@KA_next", "@KA_nx10"}, {0, NULL, NULL},
};
// clang-format on

const KeyDefault *defaults_of_type(int type) {
    switch (type) {
    case 0: return DEFAULTS_TYPE0;
    case 1: return DEFAULTS_TYPE1;
    case 2: return DEFAULTS_TYPE2;
    default: return DEFAULTS_OTHER;
    }
}

// Arrow and page keys per orientation code: {from, to} pairs, others unchanged.
// clang-format off
const int ROTATION[4][6][2] = {
    /* ORIENTATION_PORTRAIT */ {{0, 0}},
    /* ORIENTATION_LANDSCAPE_90 */
    {{KC_UP, KC_LEFT}, {KC_DOWN, KC_RIGHT}, {KC_LEFT, KC_DOWN},
     {KC_RIGHT, KC_UP}, {KC_PREV, KC_NEXT}, {KC_NEXT, KC_PREV}},
    /* ORIENTATION_LANDSCAPE_270 */
    {{KC_UP, KC_RIGHT}, {KC_DOWN, KC_LEFT}, {KC_LEFT, KC_UP}, {KC_RIGHT, KC_DOWN}},
    /* ORIENTATION_PORTRAIT_180 */
    {{KC_UP, KC_DOWN}, {KC_DOWN, KC_UP}, {KC_LEFT, KC_RIGHT},
     {KC_RIGHT, KC_LEFT}, {KC_PREV, KC_NEXT}, {KC_NEXT, KC_PREV}},
};
// clang-format on

void take_screenshot(void) {
    char path[256];
    struct stat st;
    int n = 1;
    for (;; n++) {
        snprintf(path, sizeof path, "%s/screens/scr%04d.bmp", "/mnt/ext1", n);
        if (lx_stat(path, &st) != 0)
            break;
    }
    Canvas *current = lx_draw_on_screen();
    Bitmap *bm = BitmapFromScreen(0, 0, ScreenWidth(), ScreenHeight());
    SetCanvas(current);
    if (bm && SaveBitmap(path, bm)) {
        char text[1024];
        snprintf(text, sizeof text, "%s scr%04d.bmp", GetLangText("@Scrn_saved"), n);
        Message(ICON_INFORMATION, "@Screenshot", text, 3000);
    } else {
        Message(ICON_INFORMATION, "@Screenshot", "@Write_error", 3000);
    }
    free(bm);
}

} // namespace

extern "C" {

int transform_key(int key) {
    int o = lxstate.graphics.orientation;
    if (o < ORIENTATION_LANDSCAPE_90 || o > ORIENTATION_PORTRAIT_180)
        return key;
    for (const auto &pair : ROTATION[o])
        if (pair[0] != 0 && pair[0] == key)
            return pair[1];
    return key;
}

void read_ka(Config *cfg, char *act0[32], char *act1[32], int key, const char *def0,
             const char *def1) {
    if (key < 0 || key >= 32)
        return;
    char name[32];
    // The arrays hand out the configuration's own texts, read-only by contract.
    snprintf(name, sizeof name, "key.%i.0", key);
    act0[key] = (char *)(cfg ? ReadString(cfg, name, def0) : def0);
    snprintf(name, sizeof name, "key.%i.1", key);
    act1[key] = (char *)(cfg ? ReadString(cfg, name, def1) : def1);
}

void lx_getkeymapping(char *act0[32], char *act1[32]) {
    for (int i = 0; i < 32; i++)
        act0[i] = act1[i] = NULL;
    for (const KeyDefault *d = defaults_of_type(KEYBOARD_TYPE); d->key; d++)
        read_ka(lxstate.core.global_config, act0, act1, d->key, d->press, d->hold);
}

void GetKeyMapping(char *act0[32], char *act1[32]) {
    lx_getkeymapping(act0, act1);
    if (IsRTL()) {
        char *t = act0[19];
        act0[19] = act0[20];
        act0[20] = t;
        t = act1[19];
        act1[19] = act1[20];
        act1[20] = t;
    }
}

int QueryDeviceButtons(void) { return buttons_of_type(KEYBOARD_TYPE); }

const char *lx_shortpower_action(void) {
    const char *deflt = KEYBOARD_TYPE == 0   ? "@KA_lrus"
                        : KEYBOARD_TYPE == 1 ? "@KA_lock"
                                             : "@KA_none";
    return lxstate.core.global_config ? ReadString(lxstate.core.global_config, "key.power", deflt)
                                      : deflt;
}

void shortpower_action(void) {
    switch (lxstate.core.shortpower) {
    case 0: OpenLastBooks(); break;
    case 1:
        lxstate.core.keylocked = 1;
        hw_set_keylock(1);
        SoftUpdate();
        break;
    case 2: OpenMainMenu(); break;
    case 3:
        if (lxstate.core.handler)
            lx_enqueue(lxstate.core.handler, EVT_KEYPRESS, KC_BACK, 0);
        break;
    case 4: take_screenshot(); break;
    default: break;
    }
}

void lx_keys_reset(void) {}

} // extern "C"
