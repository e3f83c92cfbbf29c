// hw_emulator.h: what the files of the emulated reader share among
// themselves (panel, input pump and menu, device state); not for the runtime.
#ifndef LORVEX_HW_EMULATOR_H
#define LORVEX_HW_EMULATOR_H

#include "emu_keys.h"
#include "winsys.h"

// Linked with the hw_ prefix (see winsys.h).
#define emu_window          hw_emu_window
#define emu_closing         hw_emu_closing
#define emu_set_closing     hw_emu_set_closing
#define emu_menu            hw_emu_menu
#define WindowProc          hw_WindowProc
#define eink_waveform       hw_eink_waveform
#define emu_panel_reset     hw_emu_panel_reset
#define emu_input_reset     hw_emu_input_reset
#define emu_device_command  hw_emu_device_command
#define emu_device_open     hw_emu_device_open
#define emu_device_reset    hw_emu_device_reset
#define emu_set_view_turned hw_emu_set_view_turned
#define emu_view_turned     hw_emu_view_turned
#define emu_view_to_panel   hw_emu_view_to_panel
#define emu_view_key        hw_emu_view_key

#ifdef __cplusplus
extern "C" {
#endif

// The physical panel and the window's client area.
enum { WIDTH = 600, HEIGHT = 800 };

// Panel (hw_emulator_panel.cpp).
// The backend the window was opened on; null until hw_init ran.
const Winsys *emu_window(void);
// 0 running, 1 asked to close, 2 close passed on to the runtime.
int emu_closing(void);
void emu_set_closing(int state);
// The right-button menu; the input pump sets its radio marks.
WinMenuEntry *emu_menu(void);
// The window procedure: what the window does with a message it was handed.
void WindowProc(const WinMsg *msg);
// The refresh emulation over a frame-buffer rectangle.
void eink_waveform(int x, int y, int w, int h, int black, int fine);
// The view turned with the screen (1) or the panel as the device holds it
// (0, the default): the menu's "View" entries.
void emu_set_view_turned(int on);
int emu_view_turned(void);
// A window position as a position on the panel, and a desktop arrow as the
// panel's key that points the same way (unchanged while the view is the
// device's).
void emu_view_to_panel(int x, int y, int *px, int *py);
int emu_view_key(int key);
void emu_panel_reset(void);

// Input pump (hw_emulator_input.cpp).
void emu_input_reset(void);

// Device state (hw_emulator_device.cpp): the menu commands that change it.
void emu_device_command(int command);
// Takes the emulated device's own settings when the window opens.
void emu_device_open(void);
void emu_device_reset(void);

#ifdef __cplusplus
}
#endif

#endif
