// lorvex_power.cpp: the key lock and power-off timers, sleeping, the USB
// cable's charge/PC-link policy, and the status panel watcher.
#include "lx_internal.h"
#include "lx_pixels.h"
#include "core/core_internal.h"
#include "graphics/graphics_internal.h"
#include "settings/settings_internal.h"
#include "widgets/widgets_internal.h"

#include "hw.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

struct PowerState {
    Bitmap *usb_save_bitmap; // the whole screen as it was when the PC link began
    int usb_save_orientation;
    Bitmap *uxicon;     // "usb_exchange", looked up once
    int ap_initialized; // the panel watcher ran before
    int saved_mp_state;
    int saved_charging;
};

PowerState power;

} // namespace

extern "C" {

void lx_rise_keylock_timer(void) {
    if (!lxstate.core.keylocked)
        SetHardTimer("KEYLOCK", lx_keylock_timer, lxstate.core.keylock_ms);
}

void lx_keylock_timer(void) {
    lxstate.core.keylocked = 1;
    hw_set_keylock(1);
    SoftUpdate();
}

int lx_keylock_swallows(int type, int par1) {
    if (!lxstate.core.keylocked)
        return 0;
    if (type == EVT_KEYPRESS && par1 == KC_POWER) {
        hw_set_keylock(0);
        lxstate.core.keylocked = 0;
        lxstate.core.pressed = 0;
        FullUpdate();
    }
    return 1;
}

void lx_rise_poweroff_timer(void) {
    SetHardTimer("POWEROFF", lx_poweroff_timer, lxstate.core.poweroff_ms);
}

void lx_poweroff_timer(void) {
    if (hw_isplaying() || hw_ischarging() || !lxstate.core.autopoweroff) {
        lx_rise_poweroff_timer();
        return;
    }
    fputs("Power off time has come...\n", stderr);
    lxstate.core.may_sleep = 0;
    hw_say_poweroff();
}

void SetAutoPowerOff(int on) {
    lxstate.core.autopoweroff = on;
    if (on)
        lx_rise_poweroff_timer();
    else
        ClearTimer(lx_poweroff_timer);
}

void PowerOff(void) { hw_say_poweroff(); }

int SafeMode(void) { return hw_safemode(); }

int GoSleep(int ms, int idle) {
    hw_suspend_display();
    return hw_sleep(ms, idle);
}

void charge_timer(void) {
    if (!IsCharging())
        return;
    switch (lxstate.core.usbmode) {
    case 0: usbdialog_cb(1); break;
    case 2:
        Dialog(ICON_QUESTION, "@USB_connected", "@Choose_USB_mode", "@PC_link", "@Charge",
               usbdialog_cb);
        // Refused while another question is open: then there is nothing
        // for the watch to close.
        if (lx_dialog_asks(usbdialog_cb))
            SetHardTimer("CHARGE", charge_timer2, 200);
        break;
    default: break; // charge only
    }
}

// Watches the USB question while it is open; once it has gone (cancelled,
// which calls no answer) the watch ends, so that a later pull of the cable
// closes no other question.
void charge_timer2(void) {
    if (!lx_dialog_asks(usbdialog_cb))
        return;
    if (IsCharging())
        SetHardTimer("CHARGE", charge_timer2, 200);
    else
        CloseDialog();
}

void usbdialog_cb(int button) {
    ClearTimer(charge_timer2);
    if (button != 1)
        return;
    power.usb_save_orientation = lxstate.graphics.orientation;
    free(power.usb_save_bitmap);
    // The link screen goes to the screen whatever the program draws into.
    Canvas *canvas = lx_draw_on_screen();
    power.usb_save_bitmap = BitmapFromScreen(0, 0, ScreenWidth(), ScreenHeight());
    SetOrientation(ORIENTATION_PORTRAIT);
    ClearScreen();
    int W = ScreenWidth(), H = ScreenHeight();
    if (!power.uxicon)
        power.uxicon = GetResource("usb_exchange", NULL);
    if (power.uxicon)
        DrawBitmap((W - power.uxicon->width) / 2, (H - power.uxicon->height) / 2, power.uxicon);
    SetFont(window_font, 0);
    DrawTextRect(0, H - 200, W, 190, GetLangText("@USB_link"), 66);
    FullUpdate();
    lxstate.core.no_exit_hourglass = 1;
    SetCanvas(canvas);
    hw_usblink();
}

void lx_usb_unplugged(void) {
    if (!power.usb_save_bitmap)
        return;
    SetOrientation(power.usb_save_orientation);
    Canvas *canvas = lx_draw_on_screen();
    DrawBitmap(0, 0, power.usb_save_bitmap);
    free(power.usb_save_bitmap);
    power.usb_save_bitmap = NULL;
    FullUpdate();
    SetCanvas(canvas);
}

void lx_actualize_panel(int flag) {
    int state = hw_mp_getstate();
    int charging = hw_ischarging();
    if (flag == 1 && power.ap_initialized &&
        (state != power.saved_mp_state || charging != power.saved_charging))
        lx_update_panel(1);
    power.saved_mp_state = state;
    power.saved_charging = charging;
    power.ap_initialized = 1;
}

void lx_power_reset(void) {
    free(power.usb_save_bitmap);
    free(power.uxicon);
    power = PowerState();
}

} // extern "C"
