/* lorvex.h: the application interface of the Lorvex reader runtime. */
/* It needs C99 or later (line comments, <stdint.h>), or C++. */
#if !defined(__cplusplus) && (!defined(__STDC_VERSION__) || __STDC_VERSION__ < 199901L)
#error "lorvex.h needs C99 or later (compile with -std=c99 or newer) or C++"
#endif
//
// Programs for the reader include only this header. The runtime is a set of
// free functions over plain records; callbacks are plain function pointers and
// nothing here throws. Each subsystem has its own section below; a section is
// kept in the order of its subsystem.
//
// Paths. The runtime's calls take and give paths on the reader: the user's
// storage "/mnt/ext1/..." (a memory card "/mnt/ext2/..."), the device's own
// files "/ebrmain/...", its settings "/etc/..." and "/tmp/...". The emulated
// reader keeps them in a host folder, its device root (SetDeviceRoot), so a
// program that opens such a file itself, with fopen or another library,
// first maps the path with DevicePathToHost. The calls that take reader paths:
// OpenFont (a name beginning with "/"), LoadBitmap, SaveBitmap, LoadJPEG,
// OpenCustomKeyboard, OpenConfig (and the path a Config keeps),
// recurse_action (and the paths it passes), GetBookInfo, GetBookCover,
// FileType, CheckAssociatedFile and GetAssociatedFile (their results too),
// SetReadMarker, OpenBook, AddLastOpen and GetLastOpen, BookReady, PlayFile,
// LoadPlaylist and GetPlaylist. SetDeviceRoot, GetDeviceRoot and the result
// of DevicePathToHost are host paths. A relative path is a host path, relative
// to the program's working folder, and is used as it stands.
#ifndef LORVEX_H
#define LORVEX_H

// The runtime's version: LORVEX_VERSION_MAJOR.LORVEX_VERSION_MINOR, also as
// the text LORVEX_VERSION (the build takes its project version from here).
#define LORVEX_VERSION_MAJOR 0
#define LORVEX_VERSION_MINOR 1
#define LORVEX_VERSION       "0.1"

#include <stddef.h>
#include <stdint.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

// Records defined further down or by their own subsystem.
struct Font;
struct Config;
struct Bitmap;
struct HashTable;
typedef struct Font Font;
typedef struct Config Config;
typedef struct Bitmap Bitmap;
typedef struct HashTable HashTable;

/* ======================================================================
 * Event loop and event dispatch
 * ====================================================================== */

// An event handler returns non-zero when it dealt with the event; the loop
// reads the result only to decide on the default key actions, which follow
// a 0 from the handler: the short release of KC_MUSIC opens the player and
// that of KC_POWER runs the power key's action (both only while no player,
// last-books list, dialog or menu is open); KC_MENU's press opens the main
// menu; the first repeat of KC_MUSIC toggles play and pause; the press and
// repeats of KC_MINUS and KC_PLUS turn the volume down and up by 3. A
// program that uses one of these keys itself returns non-zero for it.
typedef int (*EventHandler)(int type, int par1, int par2);

// The event types a handler gets as its first argument. Keys give the key
// code as par1; pointer events the point as par1, par2.
enum {
    EVT_INIT = 21,
    EVT_EXIT = 22,
    EVT_SHOW = 23,
    EVT_HIDE = 24,
    EVT_KEYPRESS = 25,
    EVT_KEYUP = 26,
    EVT_KEYDOWN = 27, // a name only; the runtime never produces it
    EVT_KEYREPEAT = 28,
    EVT_POINTERUP = 29,
    EVT_POINTERDOWN = 30,
    EVT_POINTERMOVE = 31,
    EVT_ORIENTATION = 32,
    EVT_POINTERHELD = 34,
    EVT_POINTERPAUSE = 35,
    EVT_PLAYERSTATE = 81,
    EVT_PLAYERTRACK = 82,
};
// The short names of the unnamed event codes, as the system also calls them.
#define POINTERHELD  EVT_POINTERHELD
#define POINTERPAUSE EVT_POINTERPAUSE
#define PLAYERSTATE  EVT_PLAYERSTATE
#define PLAYERTRACK  EVT_PLAYERTRACK

// The reader's key codes, the par1 of the key events.
enum {
    KC_POWER = 1,
    KC_DEL = 8,
    KC_OK = 10,
    KC_UP = 17,
    KC_DOWN = 18,
    KC_LEFT = 19,
    KC_RIGHT = 20,
    KC_MINUS = 21,
    KC_PLUS = 22,
    KC_MENU = 23,
    KC_PREV = 24,
    KC_NEXT = 25,
    KC_BACK = 27,
    KC_PREV_ALT = 28,
    KC_NEXT_ALT = 29,
    KC_MUSIC = 30,
};

// Runs the application: opens the screen if needed, delivers "INIT" and
// "SHOW" to the handler and loops until CloseApp; returns after the final
// "HIDE" and "EXIT".
void LorvexMain(EventHandler handler);
// Queues an event for target (nothing for a null target). Parameters travel
// as 16-bit unsigned values.
void SendEvent(EventHandler target, int type, int par1, int par2);
// Installs handler with "HIDE" to the previous one and "SHOW" to the new one;
// returns the previous handler. It also ends a key held under the old
// handler (no repeat or release of it reaches the new one) and resets the
// key repeat timing to its default, 1000 ms then 500 ms (SetKeyboardRate):
// a program with a timing of its own sets it again afterwards.
EventHandler SetEventHandler(EventHandler handler);
// The handler that receives input now (a widget's while one is open).
EventHandler GetEventHandler(void);
// Queues "SHOW" to the current handler.
void Repaint(void);
// Asks the loop to end after the event being delivered, or at once when it
// waits; safe to call from a signal handler.
void CloseApp(void);

/* ======================================================================
 * Timers
 * ====================================================================== */

// A timer's function; it also names the timer.
typedef void (*TimerFunction)(void);

// One-shot timers identified by their function: starting a timer whose
// function is already pending moves it. Hard timers may wake the device, weak
// ones fire only while it is awake anyway.
// ms is the delay from now; name (up to 15 characters) is for diagnostics.
void SetHardTimer(const char *name, TimerFunction fn, int ms);
void SetWeakTimer(const char *name, TimerFunction fn, int ms);
// Cancels fn's pending timer, if any.
void ClearTimer(TimerFunction fn);
// Key repeat timing: first delay and interval in milliseconds.
void SetKeyboardRate(int delay, int interval);

/* ======================================================================
 * Watched descriptors
 * ====================================================================== */

// What a watch waits for: data to read (or the end of the stream, or an
// error) and room to write.
enum { WATCH_READ = 1, WATCH_WRITE = 2 };
// Called from the loop with the descriptor and the WATCH_* bits that hold
// now (an ended or failed descriptor counts as readable and writable).
typedef void (*WatchFunction)(int fd, int ready);

// Has the loop call fn at every pass while fd is ready for one of events,
// and end its idle wait as soon as it becomes so: a program reads a pipe
// or socket as data comes, without a polling timer. One watch per
// descriptor; watching it again replaces its events and function, and
// events 0 ends the watch. The function may read, write, and watch or
// unwatch any descriptor. Returns 1, or 0 for a negative descriptor, a
// null function or more than 32 watches. Unwatch before closing fd.
int WatchDescriptor(int fd, int events, WatchFunction fn);
void UnwatchDescriptor(int fd);
// 1 while events wait in the queue or input waits in the device layer: a
// handler that sees more coming can leave slow work (a panel update) to the
// last of a burst of keys, so a back key behind them is reached at once.
int EventsWaiting(void);

/* ======================================================================
 * Screen opening and orientation
 * ====================================================================== */

// Orientation codes of SetOrientation and GetOrientation, named as the
// reader is held: in ORIENTATION_LANDSCAPE_90 the panel's right edge is on
// top, in ORIENTATION_LANDSCAPE_270 its left edge.
enum {
    ORIENTATION_PORTRAIT = 0,
    ORIENTATION_LANDSCAPE_90 = 1,
    ORIENTATION_LANDSCAPE_270 = 2,
    ORIENTATION_PORTRAIT_180 = 3, // portrait upside down
    // GetGlobalOrientation and SetGlobalOrientation: the screen follows the
    // g-sensor; ReadGSensor: the reader lies flat (no position).
    ORIENTATION_GSENSOR = -1,
};

// Opens the screen with the global settings (language, theme, fonts,
// keyboard, orientation); LorvexMain calls it when the program has not.
// 1 on success, 0 when the device cannot show a screen.
int OpenScreen(void);
// The screen's width and height in pixels in the current orientation
// (600 x 800 in portrait, 800 x 600 in landscape).
int ScreenWidth(void);
int ScreenHeight(void);
// Turns the screen and wipes the frame buffer white; the caller redraws.
void SetOrientation(int code);
// The current orientation code 0..3.
int GetOrientation(void);
// The global "orientation" setting minus 1: -1 follows the g-sensor.
int GetGlobalOrientation(void);
// Stores n + 1 as the global "orientation" setting and applies it.
void SetGlobalOrientation(int n);
// The top row of the area an open on-screen keyboard covers; the screen's
// height while none is open. Applications draw above it.
int lx_msgtop(void);
// 1 when the device has a g-sensor that can be read.
int QueryGSensor(void);
// Sets the g-sensor's mode (1 off, 2 reporting), for the device layer.
void SetGSensor(int mode);
// The g-sensor's position 0..3, or -1 when the device lies flat; the raw
// axes go to the pointers that are not null.
int ReadGSensor(int *x, int *y, int *z);

/* ======================================================================
 * Screen updates
 * ====================================================================== */

// Shows the whole frame buffer on the panel with a flash (the cleanest
// picture, the slowest update); nothing drawn reaches the panel before an
// update.
void FullUpdate(void);
// Shows a rectangle of the screen (pixels, clipped to it and widened to
// multiples of 4) without a flash.
void PartialUpdate(int x, int y, int w, int h);
// The same in the fast black-and-white mode, for quick feedback.
void PartialUpdateBW(int x, int y, int w, int h);
// A partial update of the whole screen.
void SoftUpdate(void);
// Re-renders the whole panel with 16 grey levels (after a normal update).
void FineUpdate(void);
// 1 when the panel can show 16 grey levels (FineUpdate does something).
int FineUpdateSupported(void);
// No hourglass when the program ends.
void DisableExitHourglass(void);

/* ======================================================================
 * Key mapping and key actions
 * ====================================================================== */

// Fills act0[key] and act1[key] with the short-press and hold action
// names ("@KA_prev", ...) of each key code from the global settings "key.N.0"
// and "key.N.1", or the device's defaults; Left and Right swap for a
// right-to-left language. The texts belong to the configuration.
void GetKeyMapping(char *act0[32], char *act1[32]);
// The keys the device has: bit k set when key code k exists.
int QueryDeviceButtons(void);

/* ======================================================================
 * Power, battery, USB and key lock
 * ====================================================================== */

// 1 lets the device power off after the "poweroff" inactivity delay, 0
// keeps it on (the delay timer stops).
void SetAutoPowerOff(int on);
// Asks the device to power off.
void PowerOff(void);
// 1 when the device runs in safe mode (the user's fonts, themes and
// languages are skipped).
int SafeMode(void);
// Lets the device sleep for at most ms milliseconds (idle 1: nothing is
// due); non-zero when it really slept. The loop calls it; the desktop
// emulator never sleeps and returns 0.
int GoSleep(int ms, int idle);

/* ======================================================================
 * Device information and player facade
 * ====================================================================== */

// Device information: the model ("Solvarinth" in the emulator), the
// hardware type ("Emulator"), the panel's grey depth in bits (2), the
// serial number (17 characters), the panel's waveform name and the device
// key (10 digits). The strings are the device's; do not free them.
const char *GetDeviceModel(void);
const char *GetHardwareType(void);
int GetHardwareDepth(void);
const char *GetSerialNumber(void);
const char *GetWaveformFilename(void);
const char *GetDeviceKey(void);
// "%s.%s" of the device's "variant" (default "Q418") and "internal", in a
// static buffer that the next call overwrites.
const char *GetSoftwareVersion(void);
// 1 while the music player plays.
int IsPlayingMP3(void);
// Cable, card and key state: 1 while charging, while the USB cable is
// plugged, while a memory card is in, while the reader key code is held.
int IsCharging(void);
int IsUSBconnected(void);
int IsSDinserted(void);
int IsKeyPressed(int key);
// The battery charge in percent (0..100).
int GetBatteryPower(void);
// The device's temperature in degrees Celsius.
int GetTemperature(void);
// Sets the device clock (seconds since the epoch).
void SetRTCtime(time_t t);
// Stores the picture the device shows while it starts; 1 on success.
int WriteStartupLogo(const Bitmap *bm);
// Opens the device's main menu (the default action of KC_MENU).
void OpenMainMenu(void);
// The emulated reader keeps its files (fonts, languages, keyboards,
// settings, the memory card) in a host folder, its device root. A program
// may choose its own before OpenScreen or LorvexMain; null goes back to the
// default: the environment variable LORVEX_DEVICE_ROOT, else the root of
// the prefix the program was built against (see the end of this header),
// else the root installed with the runtime (PREFIX/share/lorvex/device-root;
// in a build folder, the one the build laid out). The folder's name is
// copied. A default root that is missing or incomplete is reported once on
// standard error, naming the folder and what it lacks; nothing is created
// outside it.
void SetDeviceRoot(const char *host_folder);
// The host folder of the device root in use (the runtime's; do not free).
const char *GetDeviceRoot(void);
// The host file of a device path, as the runtime itself opens it, for a
// program's own fopen, open or library call: "/mnt/ext1/notes.txt" names
// the file that OpenConfig or SaveBitmap would read or write there. Every
// absolute path lies inside the device root ("/mnt/ext1/a.txt" is
// ROOT/mnt/ext1/a.txt, "/usr/x" is ROOT/usr/x, ".." stops at the root's
// top); a relative path is the host's, as it stands. Writes at most size
// bytes into out and returns it; "" when the result does not fit.
char *DevicePathToHost(const char *device_path, char *out, size_t size);
// Replaces the file at path (a host path, as for fopen: map a device path
// with DevicePathToHost first) with len bytes of data, whole or not at all:
// the data goes to a temporary file beside it with a name no one can guess,
// reaches the disk, and is then renamed over the old file, and the rename is
// synced too, so a failed write, a full disk or a power cut leaves the old
// file whole. The new file keeps the permissions of a regular file it
// replaces; one made afresh gets new_mode (0644, 0600, ...), umask aside. A
// symbolic link at path is replaced by the file, not followed. 1 on
// success; 0 with errno set when the file could not be written, and then no
// temporary file is left behind.
int ReplaceFile(const char *path, const void *data, size_t len, int new_mode);

// The command numbers of the emulated reader's right-button menu. Each pick
// is echoed as "[cmd=N]" on standard error; tests that drive the offscreen
// device give the same numbers.
enum {
    EMU_CMD_BATTERY_0 = 200, // "Battery" > "Level 0"; EMU_CMD_BATTERY_0 + n is level n
    EMU_CMD_BATTERY_5 = 205, // the full battery (charge 20 percent a level)
    EMU_CMD_SD_INSERTED = 301,
    EMU_CMD_SD_REMOVED = 302,
    EMU_CMD_USB_PLUGGED = 401,
    EMU_CMD_USB_UNPLUGGED = 402,
    EMU_CMD_POSITION_FLAT = 500, // "Position" > "Horizontal": the g-sensor has no position
    EMU_CMD_POSITION_0 = 501,    // EMU_CMD_POSITION_0 + an orientation code: the g-sensor reads it
    EMU_CMD_TOUCH_ON = 601,      // "Touch panel" > "On"
    EMU_CMD_TOUCH_OFF = 602,
    EMU_CMD_VIEW_DEVICE =
        701, // "View" > "As the device holds it": the panel as it is (the default)
    EMU_CMD_VIEW_TURNED = 702, // "View" > "Turned with the screen": the screen shown upright
    EMU_CMD_EXIT = 901,
};

// Music player. Changes of state and track reach the current handler as
// PLAYERSTATE and PLAYERTRACK.
// The player's states (SetPlayerState, GetPlayerState); MP_PREVTRACK and
// MP_NEXTTRACK are commands given through the state.
enum {
    MP_STOPPED = 0,
    MP_PLAYING = 2,
    MP_PAUSED = 3,
    MP_PREVTRACK = 4,
    MP_NEXTTRACK = 5,
};
// Play modes (SetPlayerMode, GetPlayerMode), as the player panel's mode box
// shows them from left to right.
enum {
    MP_ONCE = 0,    // the list once through
    MP_REPEAT = 1,  // the list again and again
    MP_SHUFFLE = 2, // in a random order
};
void PlayFile(const char *path);
// Replaces the play list with copies of a null-terminated list of paths;
// GetPlaylist returns the stored list (the player's, not to be freed).
void LoadPlaylist(char **list);
char **GetPlaylist(void);
// Starts track n (from 0) of the play list; the previous and next track.
void PlayTrack(int n);
void PreviousTrack(void);
void NextTrack(void);
// The current track number, its size and position (bytes).
int GetCurrentTrack(void);
int GetTrackSize(void);
int GetTrackPosition(void);
void SetTrackPosition(int pos);
// The player's state (see above) and its mode (repeat and order).
void SetPlayerState(int state);
int GetPlayerState(void);
void SetPlayerMode(int mode);
int GetPlayerMode(void);
// Clamped to 0..36.
void SetVolume(int v);
// The volume 0..36.
int GetVolume(void);
// The equalizer: 32 ints (GetEqualizer fills 128 bytes).
void SetEqualizer(const int *eq);
void GetEqualizer(int *eq);
// Opens the music player panel over the bottom of the screen (the default
// action of KC_MUSIC); it keeps the input until back, music or (stopped)
// left closes it.
void OpenPlayer(void);
// Starts track 0 when stopped, pauses while playing, plays when paused
// (the default action of holding KC_MUSIC).
void TogglePlaying(void);

/* ======================================================================
 * Canvas and drawing primitives
 * ====================================================================== */

// A rectangle of pixels with its own clip rectangle (inclusive bounds). The
// canvas does not own its pixels. depth is 8 (grey) or 24 (red, green, blue).
typedef struct Canvas {
    int width;             // pixels across
    int height;            // rows of pixels
    int scanline;          // bytes from the start of one row to the next
    int depth;             // bits per pixel: 8 or 24
    int clip_left;         // the clip rectangle's first column
    int clip_right;        // its last column
    int clip_top;          // its first row
    int clip_bottom;       // its last row
    unsigned char *pixels; // the first row's first byte
} Canvas;

// Placement record of theme rectangles and placed drawing.
typedef struct Rect {
    short x;            // the left column
    short y;            // the top row
    short w;            // the width in pixels
    short h;            // the height in pixels
    unsigned int flags; // placement flags (PLACE_* below)
} Rect;

// Colours are 0xRRGGBB; the grey of a colour is (r*77 + g*151 + b*28) >> 8.
// Makes c the canvas every drawing call paints into (null: the screen's).
// Returns the canvas now in use, that is c, or the screen's canvas for
// null; not the previous one: a caller that puts the old canvas back reads
// GetCanvas first. The canvas stays the caller's.
Canvas *SetCanvas(Canvas *c);
// The current canvas.
Canvas *GetCanvas(void);
// Fills the whole current canvas white, ignoring the clip.
void ClearScreen(void);
// Limits drawing on the current canvas to a rectangle (a negative width or
// height extends left or up from x, y).
void SetClip(int x, int y, int w, int h);
// Primitives on the current canvas, within its clip, in pixels and
// 0xRRGGBB colours: a pixel; a filled area; an area inverted (each grey g
// becomes 255 - g); the same with only near-black and near-white swapped;
// every second pixel of an area in color (a checkerboard that dims what is
// under it); a line between two points, both included; a one-pixel
// rectangle outline.
void DrawPixel(int x, int y, int color);
void FillArea(int x, int y, int w, int h, int color);
void InvertArea(int x, int y, int w, int h);
void InvertAreaBW(int x, int y, int w, int h);
void DimArea(int x, int y, int w, int h, int color);
void DrawLine(int x1, int y1, int x2, int y2, int color);
void DrawRect(int x, int y, int w, int h, int color);
// The selection frame of lists and menus: a three-pixel outline of the
// rectangle with rounded corners, drawn inside it.
void DrawSelection(int x, int y, int w, int h, int color);
// Resource name variants: "^name" for landscape, "name:4" for 16 greys.
// Static buffers, valid until the next call of the same function.
char *LAND(const char *name);
char *N4BPP(const char *name);

/* ======================================================================
 * Bitmaps, scaling and dithering
 * ====================================================================== */

// One allocation: this 8-byte header, height * scanline bytes of pixel rows
// and, when bit 15 of depth is set, height rows of (width + 7) / 8 mask bytes
// (1 = drawn). Released with free().
struct Bitmap {
    unsigned short width;    // pixels across
    unsigned short height;   // rows
    short depth;             // bits per pixel (1, 2, 4, 8 or 24), bit 15 set with a mask
    unsigned short scanline; // bytes of one pixel row
    unsigned char data[];    // the pixel rows, then the mask rows
};

// Mirror and turn flags of StretchBitmap, Stretch and MirrorBitmap.
enum {
    ROTATE_CW = 1,        // a quarter turn clockwise
    ROTATE_CCW = 2,       // a quarter turn counter-clockwise
    ROTATE_HALF = 3,      // a half turn
    MIRROR_LEFTRIGHT = 4, // mirrored left-right before turning
    MIRROR_TOPBOTTOM = 8, // mirrored top-bottom before turning
};

// A white 2-bit bitmap without mask; null when w or h is outside 0..65535.
Bitmap *NewBitmap(int w, int h);
// Draws the whole bitmap with its top-left at (x, y); null is ignored.
void DrawBitmap(int x, int y, const Bitmap *bm);
// Draws the w x h part whose top-left is (sx, sy), cut to the bitmap.
void DrawBitmapArea(int x, int y, const Bitmap *bm, int sx, int sy, int w, int h);
// Places the bitmap in the box: PLACE_CENTRE / PLACE_RIGHT horizontally,
// PLACE_MIDDLE / PLACE_BOTTOM vertically; a bitmap larger than the box is
// cut to the same part of it.
void DrawBitmapRect(int x, int y, int w, int h, const Bitmap *bm, int flags);
// DrawBitmapRect with the box and flags of a Rect (from GetThemeRect).
void DrawBitmapRect2(const Rect *r, const Bitmap *bm);
// Draws the bitmap scaled into the box (bilinear when the size differs),
// turned and mirrored by flags.
void StretchBitmap(int x, int y, int w, int h, const Bitmap *bm, int flags);
// A new 2- or 4-bit bitmap of an area of the current canvas, or null.
Bitmap *BitmapFromScreen(int x, int y, int w, int h);
// An independent copy, mask included; null for null.
Bitmap *CopyBitmap(const Bitmap *bm);
// Mirrors in place: MIRROR_LEFTRIGHT, MIRROR_TOPBOTTOM or both.
void MirrorBitmap(Bitmap *bm, int flags);
// A 2-bit bitmap from a 16- or 256-colour uncompressed BMP file, or null.
// Palette colour (128, 128, 64) marks transparent pixels.
Bitmap *LoadBitmap(const char *path);
// Writes a 2- or 4-bit bitmap as a 16-colour BMP file; 1 when written whole.
int SaveBitmap(const char *path, const Bitmap *bm);

// A new 2-bit bitmap of exactly w x h pixels (1..65535 each; null for other
// sizes) from the JPEG file at path, decoded in grey at 1/1, 1/2, 1/4 or 1/8
// scale and scaled into the box: stretched, or with proportional 1 centred
// on white. Brightness and contrast are percentages (100, 100 leave the
// picture as it is). Null on failure, with "can't open %s", "error loading
// image" (not a JPEG, damaged, too many scans) or "cannot allocate memory"
// (also for pictures too large to decode) on standard error. Freed with free().
Bitmap *LoadJPEG(const char *path, int w, int h, int brightness, int contrast, int proportional);

// Draws raw rows (1, 2, 4, 8 or 24 bits per pixel) scaled into the box,
// turned and mirrored by flags.
void Stretch(const unsigned char *src, int bpp, int sw, int sh, int scanline, int x, int y, int w,
             int h, int flags);
// Reduces an area of the current canvas to levels (2..16) greys: method 0
// posterise, 1 ordered 2 x 2 dither, 2 error diffusion.
void DitherArea(int x, int y, int w, int h, int levels, int method);

/* ======================================================================
 * Fonts and text
 * ====================================================================== */

// One open font at one pixel size, returned by OpenFont and closed with
// CloseFont. Fonts of one name share one face; each size has its own caches.
struct Font {
    char *name;                 // the resolved name (after aliases), owned
    char *family;               // the face's family name (the name for "null")
    int size;                   // pixel size asked for
    unsigned char antialias;    // 1: grey-level glyphs, 0: black and white
    unsigned char bold;         // the face declares itself bold
    unsigned char italic;       // the face declares itself italic
    unsigned short encoding_id; // encoding of the selected character map (0: symbol map)
    int color;                  // the font's own colour, used by SetFont(f, -1)
    int height;                 // line height in pixels
    int line_height;            // the same; text blocks advance lines by it
    int ascent;                 // from the top of a line to its baseline
    void *face;                 // the shared face record; null for the null font
};

// Placement flags of text blocks (and of placed bitmaps).
enum {
    PLACE_LEFT = 0x001,
    PLACE_CENTRE = 0x002,
    PLACE_RIGHT = 0x004,   // wins over PLACE_CENTRE
    PLACE_JUSTIFY = 0x008, // wrapped lines stretched at their spaces
    PLACE_MIDDLE = 0x020,  // the block centred vertically (wins over BOTTOM)
    PLACE_BOTTOM = 0x040,
    PLACE_VERTICAL = 0x080,   // lines read upwards, following each other rightwards
    PLACE_ELLIPSIS = 0x200,   // the last line that fits ends with "..." on overflow
    PLACE_RTL_MIRROR = 0x400, // right/left alignment swapped for right-to-left languages
};

// Opens name ("null", an alias "default", "defaultb", "defaulti",
// "defaultbi", a font file name with or without ".ttf", "name:N" for face
// N of a collection, or a full device path) at size pixels. Sizes outside
// 1..512 are refused. Null on failure.
Font *OpenFont(const char *name, int size, int antialias);
// Closes a font from OpenFont or GetThemeFont; null is ignored. A font that
// is current stops being current.
void CloseFont(Font *font);
// Makes font current with colour (0xRRGGBB, or -1 for the font's own).
void SetFont(Font *font, int color);
// Font names OpenFont accepts (null-terminated; valid until the next call).
// The emulated reader has LiberationSans, LiberationSerif and
// LiberationMono, each also with "-Bold", "-Italic" and "-BoldItalic".
char **EnumFonts(void);
// Copies the list; in-text codes 1..count switch to its entries.
void RegisterFontList(Font **list, int count);
// Advance width of a 16-bit character code in the current font.
int CharWidth(unsigned short c);
// Width of a UTF-8 string in the current font.
int StringWidth(const char *s);
// Draws s as one line with the top-left of its line box at (x, y).
void DrawString(int x, int y, const char *s);
// Draws s turned to read upwards from row y; the tops face column x.
void DrawStringR(int x, int y, const char *s);
// Built-in symbol n (1..4 arrows, 5 OK badge, 6 pause, 7 bullet, 8 up/down)
// standing on the baseline of a line at (x, y); returns its size.
int DrawSymbol(int x, int y, int n);
// Lays the UTF-8 text into the box by flags and draws it; returns the first
// character not drawn (the terminator when all fitted).
char *DrawTextRect(int x, int y, int w, int h, const char *s, int flags);
// DrawTextRect with the box and flags of a Rect (from GetThemeRect).
char *DrawTextRect2(const Rect *r, const char *s);
// Height the text needs at width w (a whole number of line heights).
int TextRectHeight(int w, const char *s, int flags);

/* ======================================================================
 * UTF-8, hash tables, escaping, Base64 and dates
 * ====================================================================== */

// Decodes UTF-8 into 16-bit codes; writes at most capacity - 1 codes and a
// terminating 0, and returns the codes written without the terminator. A
// four-byte sequence of a character beyond U+FFFF (emoji) becomes its UTF-16
// surrogate pair, two codes, written whole or not at all; the text functions
// draw and measure a pair as the one character. A byte that starts no
// sequence (0x80..0xBF alone, 0xF5..0xFF, a four-byte form of no such
// character) becomes '?' (0x3F) and consumes one byte. A lead byte whose
// continuation is cut short by the string's terminating 0 never reads past
// that 0: it counts as one character, consumes only the lead byte, and
// becomes '?' (0x3F), so every byte of a string yields at most one code and
// a character walk that steps one byte past such a lead stays in step.
int utf2ucs(const char *s, unsigned short *out, int capacity);
// The same decoding into 32-bit codes (a character beyond U+FFFF is one code).
int utf2ucs4(const char *s, unsigned int *out, int capacity);
// Encodes 0-terminated 16-bit codes as UTF-8 into at most capacity bytes
// (terminator included); a surrogate pair is one four-byte character; a
// character that does not fit whole with the terminator ends the
// conversion. Returns the bytes written without the 0.
int ucs2utf(const unsigned short *codes, char *out, int capacity);
// Compares UTF-8 strings without regard to case (ASCII, Latin-1, Cyrillic),
// looking at no more than n bytes of a: 0 equal, 1 a after b, -1 a before b.
// A null string sorts after any other; a string sorts after its extensions.
int utfncasecmp(const char *a, const char *b, int n);
int utfcasecmp(const char *a, const char *b);
// The first byte offset of haystack where needle matches without regard to
// case, or null; an empty needle matches at the start.
char *utfcasestr(const char *haystack, const char *needle);
// Change the case of a UTF-8 string in place (ASCII, Latin-1, Latin
// Extended-A, Cyrillic); the byte length never changes. Return 0.
int utf_toupper(char *s);
int utf_tolower(char *s);

// Keyed tables with string keys (always copied) and values that the table's
// procedure pair takes in and lets go: hash_new copies and frees strings,
// vhash_new with null procedures stores pointers untouched.
typedef void *(*HashAddProc)(void *value);
typedef void (*HashDelProc)(void *value);
// Orders two entries for hash_enumerate: negative, 0 or positive.
typedef int (*HashCompareProc)(const char *key_a, const void *value_a, const char *key_b,
                               const void *value_b);
// Visits one entry; non-zero stops the enumeration.
typedef int (*HashEnumProc)(const char *key, void *value, void *data);

// One entry of a table: its key, its value and the next entry of its bucket.
typedef struct HashEntry {
    char *key;              // the table's copy of the key
    void *value;            // what addproc gave for the value
    struct HashEntry *next; // the bucket's next entry, or null
} HashEntry;

// A table: its buckets, each a chain of entries, and its procedures.
struct HashTable {
    int size;                // buckets, fixed at creation
    int count;               // entries
    HashAddProc addproc;     // takes a value in
    HashDelProc delproc;     // lets a value go
    HashEntry **items;       // chain heads, null for an empty bucket
    struct HashIndex *index; // the hash module's own lookup aid once chains grow long; null before
};

// Value procedures: def_ keeps the pointer as it is (and frees nothing),
// str_ stores a copy of a string and frees it.
void *def_addproc(void *value);
void def_delproc(void *value);
void *str_addproc(void *value);
void str_delproc(void *value);
// A table of size buckets whose values pass through addproc on the way in
// and delproc on the way out (null procedures: the def_ pair); hash_new
// stores copies of strings. Freed with hash_destroy.
HashTable *vhash_new(int size, HashAddProc addproc, HashDelProc delproc);
HashTable *hash_new(int size);
// Stores value under key (replacing the value stored there, unless it is the
// very same pointer). Returns 1 when a new entry was made, else 0.
int vhash_add(HashTable *t, const char *key, void *value);
int hash_add(HashTable *t, const char *key, const void *value);
// The value stored under key, or null.
void *vhash_find(HashTable *t, const char *key);
void *hash_find(HashTable *t, const char *key);
// Returns 1 when an entry was removed, 0 when the key was absent.
int vhash_delete(HashTable *t, const char *key);
int hash_delete(HashTable *t, const char *key);
// The number of entries; hash_clear removes them all; hash_destroy removes
// them and frees the table (null is ignored).
int hash_count(HashTable *t);
void hash_clear(HashTable *t);
void hash_destroy(HashTable *t);
// Visits the entries in bucket order, or sorted with compare when given.
// Not reentrant with different compare functions.
void hash_enumerate(HashTable *t, HashCompareProc compare, HashEnumProc callback, void *data);

// Backslash escapes of tab, line feed, carriage return and backslash, and
// their inverse (also octal escapes). Both write at most capacity bytes with
// the terminator, never split an escape pair, and return the bytes written.
int escape(const char *src, char *out, int capacity);
int unescape(const char *src, char *out, int capacity);
// Decodes Base64 text into exactly n bytes (zero bytes once the text is used
// up; characters outside the alphabet are skipped). Returns n, 0 for n <= 0.
int base64_decode(const char *text, unsigned char *out, int n);
// The date line in the user's language ("weekday  month day year", or with
// genitive months "weekday  day month year"), in a static 80-byte buffer
// that the next call overwrites.
char *DateStr(time_t t);
// DateStr of the current time.
char *CurrentDateStr(void);

/* ======================================================================
 * On-screen keyboard
 * ====================================================================== */

// Called once when the keyboard closes by OK or Cancel, after the previous
// handler is back: with the caller's buffer holding the accepted text, or
// with null when the user cancelled.
typedef void (*KeyboardHandler)(char *text);

// Loads the layouts of keyboard file name (no directory, no extension) from
// the user's and then the device's "keyboard" folder, or the built-in
// English layout, and selects the configured "layout".
void LoadKeyboard(const char *name);
// Sorted names of the available keyboard files; valid until the next call.
char **EnumKeyboards(void);
// The tag ("EN", "RU", ...) of layout n (from 0) of the keyboard file
// loaded, as the configuration key "layout" names it; null past the last.
const char *GetKeyboardLayout(int n);
// Opens the modal on-screen keyboard at the bottom of the screen to edit the
// UTF-8 text in buffer (maxlen bytes with the terminating 0). title is
// translated and shown above the text line. The buffer always holds the
// current text while the keyboard is open; Cancel puts the text of the
// opening back. flags are stored with the keyboard and change nothing.
// The keyboard takes the input until it closes; lx_msgtop() tells where it
// begins. On a reader with a touch panel and a layout file with touch grids
// its keys are tapped, else they are chosen with the arrows and OK. When it
// closes, the screen under it is drawn back from what it saved, hproc is
// called, and then that area is updated unless hproc updated the screen
// itself (an update inside hproc covers the whole screen). Returns 1 when
// the keyboard opened, 0 for a null buffer or a maxlen below 1.
int OpenKeyboard(const char *title, char *buffer, int maxlen, int flags, KeyboardHandler hproc);
// The same with the layouts of the keyboard file at path (device path);
// the next OpenKeyboard goes back to the standard layouts. Returns 1.
int OpenCustomKeyboard(const char *path, const char *title, char *buffer, int maxlen, int flags,
                       KeyboardHandler hproc);
// Closes an open keyboard without calling its callback or updating the panel.
void CloseKeyboard(void);

// The docked keyboard: a grid of keys that stays open across the bottom of
// the screen while the program runs and draws above it, and hands every key
// to the program as it is typed. Its keys are the current layout of the
// user's keyboard file (its touch grid, or the rows of its key set when the
// layout has none) under a row of the keys terminals need: Esc, Tab, Ctrl,
// the four arrows, Home, End, PgUp, PgDn and a key that hides the keyboard.
// Shift and the layout key work as on the modal keyboard; Ctrl is sticky:
// it stays on for the next key, which then carries DK_CTRL. On a reader
// with a touch panel the keys are tapped and the reader's keys stay the
// program's; without one the arrows choose a key, OK types it (held, it
// repeats) and back hides the keyboard. It never draws above its top row,
// updates only its own area (black-and-white partial updates for a key,
// normal ones for the whole keyboard), and follows the screen's size: after
// a rotation DockedKeyboardTop gives its new top.

// The keys a DockedKeyHandler receives.
enum {
    DK_TEXT = 0,  // a character: text holds its UTF-8 form
    DK_ENTER,     // the layout's enter key
    DK_BACKSPACE, // the layout's backspace key
    DK_ESCAPE,
    DK_TAB,
    DK_UP,
    DK_DOWN,
    DK_LEFT,
    DK_RIGHT,
    DK_HOME,
    DK_END,
    DK_PAGEUP,
    DK_PAGEDOWN,
    DK_CLOSE, // the user hid the keyboard; it is closed already and its
              // rows are the program's again, to be redrawn
};
// Modifier bits of a DockedKeyHandler's key.
#define DK_CTRL 1 // the sticky Ctrl key was on for this key

// Called for every key typed on the docked keyboard: key is a DK_ code,
// text the UTF-8 of one character for DK_TEXT and "" otherwise (valid only
// during the call), modifiers the DK_ bits in force. The handler may draw,
// update and close the keyboard.
typedef void (*DockedKeyHandler)(int key, const char *text, int modifiers);

// Opens the docked keyboard (or gives an open one a new handler), draws it
// at the bottom of the screen and updates its area; messages appear above
// it (lx_msgtop) while it is open. Returns its top row: the program keeps
// to the rows above. Returns -1 for a null handler or a screen too small.
int OpenDockedKeyboard(DockedKeyHandler handler);
// Closes the docked keyboard without calling its handler, drawing or
// updating: its rows are the program's again.
void CloseDockedKeyboard(void);
// The docked keyboard's top row in the current orientation; -1 when closed.
int DockedKeyboardTop(void);
// The program's handler hands every event to this first while the keyboard
// is open; 1 means the keyboard used it and the program leaves it alone.
// It uses the pointer events on its area (and the release of a press that
// began there) and, without a touch panel, the arrows, OK and back; it
// passes on every other event (EVT_ORIENTATION among them: the program
// rotates, asks DockedKeyboardTop and draws). 0 when closed.
int DockedKeyboardEvent(int type, int par1, int par2);
// Draws the whole docked keyboard again (after the program drew over the
// screen, or rotated it) and updates its area with a partial update.
void DrawDockedKeyboard(void);

/* ======================================================================
 * Configuration files, themes and languages
 * ====================================================================== */

// The translation of an "@" key (the text itself when it is not a key).
const char *GetLangText(const char *key);
// A copy of a theme image that the caller frees; for a name the theme lacks,
// the default: a built-in Bitmap as it is, or a new white image for a size
// text "*(W,H".
Bitmap *GetResource(const char *name, const void *deflt);

// The kind of a configuration editor item: a kind code (the low five bits),
// with CFG_HIDDEN added for an item that is not shown but whose default is
// still stored.
enum {
    CFG_END = 0,            // ends a list of items
    CFG_TEXT = 1,           // free text, edited on the on-screen keyboard
    CFG_CHOICE = 2,         // one of the variants, stored as its text
    CFG_INDEX = 3,          // one of the variants, stored as its number (from 0)
    CFG_TIME = 4,           // date and time, stored as seconds since the epoch
    CFG_FONT_WITH_SIZE = 5, // a font and its size, stored as "name,size"
    CFG_FONT = 6,           // a font, stored as its name
    CFG_ACTION = 7,         // no value: choosing it calls the item callback
    CFG_PAGE = 31,          // a nested page: the item's submenu list
    CFG_KIND_MASK = 0x1f,
    CFG_HIDDEN = 0x80,
};
// One setting of a configuration editor page; a list ends with kind
// CFG_END. The kind word is pointer-wide so that a list in the legacy layout
// (ConfigEditorItemOld, whose first word is a text pointer) can be told
// apart by its first word.
typedef struct ConfigEditorItem {
    intptr_t kind;      // CFG_* above, with CFG_HIDDEN
    const Bitmap *icon; // drawn beside the cell, or null
    const char *text;   // the title, or an "@" key to translate
    const char *hint;   // the line under the title, or null
    const char *name;   // the configuration key, or null
    const char *deflt;  // the default value, or null
    // CFG_CHOICE and CFG_INDEX: the variants, an array ended by a null
    // pointer (a variant written ":name" goes into a group under the one
    // before it); null for the other kinds.
    const char *const *variants;
    const struct ConfigEditorItem *submenu; // CFG_PAGE: the nested page's list
} ConfigEditorItem;

// The legacy five-word item layout; passed to OpenConfig and the editor cast
// to ConfigEditorItem *. A list ends with kind 0.
typedef struct ConfigEditorItemOld {
    const char *text;            // as in ConfigEditorItem
    const char *name;            // as in ConfigEditorItem
    intptr_t kind;               // as in ConfigEditorItem
    const char *deflt;           // as in ConfigEditorItem
    const char *const *variants; // ended by a null pointer, as above
} ConfigEditorItemOld;

// A key=value settings file held in memory.
struct Config {
    char *path;         // the file is rewritten here
    HashTable *entries; // unescaped values by key (101 buckets)
    int changed;        // 1 after any write; never cleared
};

// Reads path (missing or unreadable: only the template's defaults). Never
// null; templ may be null or a list in either layout.
Config *OpenConfig(const char *path, const ConfigEditorItem *templ);
// Rewrites the file sorted by key when anything was written: 1 on success
// or when nothing changed, 0 on failure (the old file is then untouched).
int SaveConfig(Config *cfg);
// Saves as SaveConfig does and frees the record (null accepted).
void CloseConfig(Config *cfg);
// The value as a C integer literal (0x.. hex, 0.. octal); default when absent.
int ReadInt(Config *cfg, const char *key, int deflt);
// The stored value (valid until the key is written or the file closed), or
// deflt itself when absent.
const char *ReadString(Config *cfg, const char *key, const char *deflt);
// Stores value as a decimal text under key.
void WriteInt(Config *cfg, const char *key, int value);
// A null value removes the key. Keys holding "=", a line break or leading
// blanks could not be read back and are refused.
void WriteString(Config *cfg, const char *key, const char *value);
// The global configuration opened with the screen (null before).
Config *GetGlobalConfig(void);

// Called once the configuration editor has closed (its Config saved) and the
// handler of its opening is current again; that handler gets no "SHOW".
typedef void (*ConfigEditorHandler)(void);
// Called with the key of a setting about 100 ms after the editor stored a
// new value under it (the list is drawn again by then), and at once with
// the key of an action item (kind 7) when it is chosen.
typedef void (*ConfigItemHandler)(const char *name);
// Shows the settings of items (either layout) in cfg as a full-screen list
// of cells (title, hint, value, icon) and returns at once. OK opens the
// editor of a setting: the on-screen keyboard (255 bytes), a menu of the
// variants (a variant written ":name" goes into a submenu under the one
// before it; 14 to a box, the rest under "@More"), the time editor (the
// value in seconds since the epoch) or the font selector (kind 5 with sizes,
// "name,size", kind 6 names alone; both also store the bold, italic and bold
// italic faces under name + ".b", ".i", ".bi"); kind 7 calls iproc; kind 31
// opens its submenu list as a page (seven deep at most). Each change goes into cfg at once. Keys
// missing from cfg get their defaults at opening. Leaving a nested page goes back to its parent;
// leaving the top page saves cfg (not closed: it stays the caller's, and must stay open until
// hproc) and calls hproc. iproc may be null. Nothing opens without a shown item; a second editor
// replaces the first.
void OpenConfigEditor(const char *title, Config *cfg, const ConfigEditorItem *items,
                      ConfigEditorHandler hproc, ConfigItemHandler iproc);

// Replaces the translations with those of language code (fallback "en").
void LoadLanguage(const char *code);
// printf into 63 bytes, then translated; the untranslated result lives in a
// buffer that the next call overwrites.
const char *GetLangTextF(const char *fmt, ...);
// 1 when the loaded language is written right to left.
int IsRTL(void);
// Adds or replaces the translation of one "@" key.
void AddTranslation(const char *key, const char *text);
// Sorted language codes of the user's and the device's language folders;
// valid until the next call.
char **EnumLanguages(void);

// Makes theme name current (fallback: the device's "default", then none).
void OpenTheme(const char *name);
// Sorted theme names; valid until the next call.
char **EnumThemes(void);
// The theme's value of key as an integer, or deflt when absent.
int GetThemeInt(const char *key, int deflt);
// The theme's string (owned by the theme) or deflt itself.
const char *GetThemeString(const char *key, const char *deflt);
// Fills r from "x,y,w,h,LETTERS" (negative values count from the right and
// bottom edges), or with the defaults.
void GetThemeRect(const char *key, Rect *r, int x, int y, int w, int h, int flags);
// Opens the font of a specification "[#]name[,size[,colour]]" from the
// theme or deflt; the caller closes it. Null when no font opens.
Font *GetThemeFont(const char *key, const char *deflt);

/* ======================================================================
 * Dialogs and widgets
 * ====================================================================== */

// The kind argument of Message and Dialog: an icon in the low 12 bits (any
// other value, or an image the theme lacks, shows none) and flags above.
enum {
    ICON_INFORMATION = 1,   // theme image "icon_information"
    ICON_QUESTION = 2,      // "icon_question"
    ICON_WARNING = 3,       // "icon_warning"
    ICON_ERROR = 4,         // "icon_error"
    DIALOG_SECOND = 0x1000, // Dialog: button 2 is selected at first
};
// Shows a framed message just above the bottom of the screen (title bar,
// icon, text; "@" keys are translated) and returns once it has closed again:
// after timeout ms, counted in steps of 50 ms (below 50: closed at once), or
// earlier when a key is pressed or the screen tapped (not while the keys are
// locked: then only the power key does anything, it unlocks them). The input
// read while it is shown is consumed, never delivered. The screen under it,
// the current handler and the key repeat timing are put back as they were.
// Nothing is shown when five dialogs are open already.
void Message(int kind, const char *title, const char *text, int timeout);
// Receives the answer of a question: 1 or 2, the button chosen.
typedef void (*DialogHandler)(int button);
// Opens a question (a message with two buttons, labels translated) and
// returns at once; it takes the input until it is answered. OK or next page
// answers with the selected button, left and right select the other one,
// back or previous page cancel; a tap on a button answers with it, a tap
// outside the window cancels. hproc receives the answer after the screen,
// the handler and the key timing are back; a cancel calls nothing. With a
// null hproc any key closes the question. Refused, leaving everything as it
// is, while another question is open or when five dialogs are open.
void Dialog(int kind, const char *title, const char *text, const char *button1, const char *button2,
            DialogHandler hproc);
// Closes the top dialog without calling its handler (nothing when none is
// open), for a question whose reason has gone away.
void CloseDialog(void);

// One line of a menu; an array of them ends with an item of kind ITEM_END.
typedef struct MenuItem {
    short kind;                     // ITEM_* below
    short value;                    // given to the handler when chosen; also matched by preselect
    const char *text;               // the line, or an "@" key to translate
    const struct MenuItem *submenu; // ITEM_SUBMENU: the submenu's items
} MenuItem;
enum {
    ITEM_END = 0,
    ITEM_HEADER = 1,    // a title bar line, not selectable
    ITEM_ACTIVE = 2,    // an ordinary line
    ITEM_INACTIVE = 3,  // shown greyed, not selectable
    ITEM_SUBMENU = 5,   // opens its submenu beside the menu
    ITEM_SEPARATOR = 6, // a thin rule, not selectable
    ITEM_BULLET = 7,    // a line with a bullet in its margin
};
// Receives the value of the item chosen, or -1 when the user left the menu.
typedef void (*MenuHandler)(int value);
// Opens a menu over the screen and returns at once; the menu takes the
// input until an item is chosen or the menu is left. The line whose value
// equals preselect (the last of several; 0: none) is highlighted, else the
// first selectable one. Only the menu's own lines are matched: a submenu's
// line can be preselected, the lines inside it cannot, and every submenu
// opens on its first selectable line. x, y place the box's top-left corner (in a
// right-to-left language x is its right edge); -1 centres it; the box is
// kept on the screen. More lines than fit go on pages with a scroll bar.
// Up and down move (wrapping), OK or right open a submenu, OK chooses,
// left closes a submenu (leaves the top menu), back leaves; a tap highlights
// and its release chooses, a release outside leaves. hproc is called once,
// after every open menu has closed and the screen under them is back; its
// first partial update covers the whole screen, and when it makes none the
// whole screen is updated after it. The texts are
// copied; submenu arrays must stay valid while the menu is open. Up to five
// menus nest; a sixth, an empty menu or one without a selectable line is
// not opened.
void OpenMenu(const MenuItem *items, int preselect, int x, int y, MenuHandler hproc);

// Shows the hourglass in the middle of the screen.
void ShowHourglass(void);
// Shows the hourglass centred on (x, y); -1 centres it on the screen in that
// direction. The screen under it is kept until HideHourglass.
void ShowHourglassAt(int x, int y);
// Puts the screen under a shown hourglass back (nothing when none is shown).
void HideHourglass(void);

// Full-screen lists. The callback gets (action, x, y, index, state); x, y
// is the current item's corner unless said otherwise, (0, 0) when that item
// is not on the page shown.
enum {
    LIST_BEGINPAGE = 1,   // before a page's cells: x, y 0, index the page's first item,
                          // state the page's kind (LIST_PAGE_* below)
    LIST_PAINT = 2,       // draw the cell of index at (x, y), its area already cleared;
                          // state 1 for the current item, else 0
    LIST_ENDPAGE = 3,     // after the cells and the tabs: as LIST_BEGINPAGE
    LIST_CHOOSE = 4,      // the current item (index) chosen: a short OK or tap
    LIST_LONGPRESS = 5,   // OK held 500 ms or the pointer held 750 ms on the current item
    LIST_DELETE = 6,      // the delete key on the current item
    LIST_LEAVE = 7,       // the user leaves (back, or left on the first page); nothing
                          // is closed: the callback installs what follows
    LIST_ORIENTATION = 8, // the screen turned: index the new orientation code
    LIST_POINTER = 9,     // every pointer event, before the list handles it: x, y the
                          // point, index the item under it or -1, state the event type
    LIST_KEY = 10,        // a key the list does not use itself (all but the arrows, OK,
                          // KC_DEL, KC_BACK, KC_PREV and KC_NEXT): index the key code,
                          // turned with the screen, state EVT_KEYPRESS, EVT_KEYREPEAT or
                          // EVT_KEYUP
};
// The page kinds of LIST_BEGINPAGE and LIST_ENDPAGE.
enum {
    LIST_PAGE_ONLY = 1,
    LIST_PAGE_FIRST = 2,
    LIST_PAGE_MIDDLE = 3,
    LIST_PAGE_LAST = 4,
};
// The callback's result counts only for LIST_KEY, where non-zero means the
// callback took the key: the runtime's default action for it (the main
// menu on KC_MENU, the player on KC_MUSIC, the volume on KC_PLUS and
// KC_MINUS, the power key's action) then does not run. 0 leaves the key to
// those actions, so a callback that returns 0 for the actions it does not
// know keeps them all.
typedef int (*ListHandler)(int action, int x, int y, int index, int state);
// Opens a list of count cells of width x height pixels in a grid under the
// translated title (may be null; on a touch device the title line holds the
// page buttons and is at least as tall) and above the status panel, with
// current (clamped) selected; becomes the current handler through
// SetEventHandler.
// background (not copied; kept by the caller while the list is open) is
// drawn under everything. Nothing happens for a count or cell size below 1:
// the handler stays as it was, no event follows, and the program shows an
// empty folder itself (OpenDummyList with a text, say).
void OpenList(const char *title, const Bitmap *background, int width, int height, int count,
              int current, ListHandler hproc);
// A list that shows the translated text under the title and the status
// panel; any key or a pointer release gives action 7.
void OpenDummyList(const char *title, const Bitmap *background, const char *text,
                   ListHandler hproc);

// The status panel along the bottom edge: battery, clock, the icon (kept by
// the caller, may be null) and caption, and the title (upper-cased; up to
// 127 bytes like the caption) with a progress bar and " - N %" for a
// percent of 0 or more. Draws into the canvas without updating the screen
// and keeps redrawing itself (clock, player and charging changes) while the
// handler current now stays current. Returns the panel height.
int DrawPanel(const Bitmap *icon, const char *caption, const char *title, int percent);
// The same panel with numbered tabs (current is 0-based) in place of the
// title; returns the panel height.
int DrawTabs(const Bitmap *icon, int current, int total);
// Height in pixels of the status panel.
int PanelHeight(void);
// The index of the tab drawn at x by the last DrawTabs, or -1.
int TabN(int x);

// Receives the chosen font: the face and its bold, italic and bold italic
// faces of the same family (the face itself for a style the family lacks),
// each "name,size" when sizes were offered, else the name alone. The
// strings live until the handler returns.
typedef void (*FontSelectHandler)(char *face, char *bold, char *italic, char *bolditalic);
// Opens the font selector at the bottom of the screen and returns at once:
// a column of the fonts EnumFonts lists, with sizes 10 to 50 in a second
// column when withsize is 1, and a sample of the selected font drawn once
// the user pauses. current ("name" or "name,size") is selected at first.
// Up and down move (wrapping), right and left change the column, OK or
// next page choose, back, previous page or left in the face column cancel;
// a tap selects and a second tap on the selection chooses, a tap above the
// panel cancels. hproc is called after the panel has closed and the screen
// under it is back; a cancel calls nothing. Nothing opens without fonts.
void OpenFontSelector(const char *title, const char *current, int withsize,
                      FontSelectHandler hproc);

// Receives the edited time, in seconds since the epoch.
typedef void (*TimeEditHandler)(time_t t);
// Opens a box at (x, y) (moved in to fit the screen) that edits t as local
// time in six fields (day/month/year hour:minute:second, the year within
// 2000..2099) and returns at once. Left and right mark a field, up and down
// change it by 1 (by 10 while held), wrapping at its bounds; OK confirms,
// back cancels; previous and next page change the field on a touch device,
// else cancel and confirm. A tap marks a field and a second tap on the
// marked field confirms; a tap outside cancels. hproc is called after the
// box has closed and the screen under it is back; a cancel calls nothing.
void OpenTimeEdit(const char *title, int x, int y, time_t t, TimeEditHandler hproc);

/* ======================================================================
 * File access
 * ====================================================================== */

// What a RecurseProc answers besides 0 and 1, which both let the walk go on.
enum {
    RECURSE_SKIP = -1, // for a directory reported before its contents: they are not walked
    RECURSE_STOP = 2,  // (or any result above 1) ends the whole walk
};
// Called for each file and directory of a walk with its path (the path the
// walk started from, then "/" and the names below it: reader paths for a
// walk of "/mnt/ext1/books"), isdir 1 for a directory and 0 for anything
// else, and the walk's data.
typedef int (*RecurseProc)(const char *path, int isdir, void *data);
// Walks the tree at path (a reader path), calling proc for every file and
// directory in it, in the order each directory lists them (not sorted;
// "." and ".." never; entries that cannot be examined or whose path would
// pass 1024 bytes are left out; symbolic links are followed): a directory
// before its contents with before set, after them otherwise; the start
// itself only with self set (a start that is a file: only its own call).
// Returns the greatest result seen, at least 0 (RECURSE_SKIP counts as 0).
// Only a walk with before set can skip a subtree; without it a directory
// is reported after its contents, and even after a stop each directory the
// walk was inside still gets that call.
int recurse_action(const char *path, RecurseProc proc, void *data, int before, int self);

/* ======================================================================
 * Book information and covers
 * ====================================================================== */

// What a file browser shows of a book or folder. One record, returned by
// every GetBookInfo and overwritten by the next call; its strings belong to
// it, the icon to the file-type table.
typedef struct BookDetails {
    int type;           // the file type's code; 255 folders and albums; 0 unknown
    char *type_name;    // copy of the file type's name ("" when it has none)
    char *path;         // copy of the path (the target of a link file)
    char *filetitle;    // the title made from the file name
    char *title;        // the book's own title, else filetitle
    char *author;       // null when unknown
    char *series;       // "name - nn", or the name alone; null when none
    char *genres[10];   // null when absent
    const Bitmap *icon; // the file type's icon, or null
    void *reserved;     // always null
    int size;           // bytes (0 for a folder)
    int time;           // status-change time, seconds since the epoch
} BookDetails;

// Type, titles, author, series and genres of the book, folder or link file
// at path (also of a book inside a zip archive), read from HTML, FB2,
// PRC/MOBI and EPUB books or made from the file name. Text is UTF-8. Never
// null; a missing or damaged file gives what could be found.
BookDetails *GetBookInfo(const char *path);
// The cover of an FB2 or PRC/MOBI book (or a JPEG picture) as a new 2-bit
// bitmap of width x height that the caller frees, or null when there is none.
// EPUB books never give one (their cover is not looked for), nor do the
// other formats.
Bitmap *GetBookCover(const char *path, int width, int height);
// The same cover with its proportions kept: a new 2-bit bitmap as large as
// fits in width x height (one side the box's), which the caller frees; null
// when there is none.
Bitmap *GetBookCoverFit(const char *path, int width, int height);
// The text of len bytes in the encoding a book names ("windows-1251",
// "koi8-r", "iso-8859-5", "cp866", ...) as UTF-8, in a new string that the
// caller frees; undefined bytes become "_". A text in UTF-8, or in an
// encoding not known, is copied as it is (NUL bytes are dropped).
char *ConvertToUTF8(const char *text, size_t len, const char *encoding);

/* ======================================================================
 * Books and media
 * ====================================================================== */

// One file type of the "extensions.cfg" files. The table and its strings
// belong to the runtime.
typedef struct FileTypeEntry {
    char *extension; // without the dot, letter case ignored; "" for folder and album
    char *name;      // display name, may be an "@" key ("@Folder")
    int type;        // 1: books that enter the last-open list; 255: folders and albums
    char *program;   // the reader program, a file name in the device's bin folders
    Bitmap *icon;    // the type's icon (the runtime's; never freed by callers)
} FileTypeEntry;

// Builds the table of file types anew (two built-in entries, folder and
// album, then the device's and the user's "extensions.cfg") and returns it,
// ended by an entry whose extension is null. Entries of an earlier table
// are freed: pointers into it are valid only until the next call.
FileTypeEntry *GetSupportedFileTypes(void);
// The entry for a path (through link files and zip archives), or null when
// the path does not exist or no type matches it.
FileTypeEntry *FileType(const char *path);
// The path of a book's state file for a letter ("a".."z", or a digit given
// as 0..9) under "/mnt/ext1/system/state"; a new string the caller frees.
char *CheckAssociatedFile(const char *path, int letter);
// The same, with the state file's folders created.
char *GetAssociatedFile(const char *path, int letter);
// Marks a book as read (read 1) or as not read (0: started if it was
// ever opened).
void SetReadMarker(const char *path, int read);

// Replaces the program by the reader that the book's file type names, with
// the book's path (a link file's target) and extra (or none) as arguments;
// flags > 0 adds a book of type 1 to the last-open list, flags < 0 keeps the
// error messages quiet. Returns, after a message, only when the book is
// missing, of no known type or names a program that may not start.
// Otherwise the program ends inside the call: its main handler gets "EXIT"
// (no "HIDE", no hourglass), the standard streams are flushed, and the
// process becomes the reader, so nothing after the call runs, nor do the
// program's atexit functions or the destructors of its static objects; save
// what must be kept before calling. When no reader program starts, the
// process ends with status 1. Only the standard streams stay open in the
// reader, which gets this program's device root in LORVEX_DEVICE_ROOT.
void OpenBook(const char *path, const char *extra, int flags);
// The last opened books, most recent first (at most 10, null-terminated);
// the array and its strings belong to the runtime.
char **GetLastOpen(void);
// Puts path first in the last-open list (moving it when listed, dropping the
// tenth otherwise) and rewrites the list's file.
void AddLastOpen(const char *path);
// Opens the list of the books opened last (the default action of a short
// press of KC_POWER).
void OpenLastBooks(void);
// Asked with its path before a book chosen in that list replaces the
// program: 0 keeps the program and opens nothing (the program may open the
// book later with OpenBook), anything else lets the book open. Null, the
// default, opens every book at once.
typedef int (*LastBookCheck)(const char *path);
void SetLastBookCheck(LastBookCheck check);
// Reports the book a reader program shows: its path goes to "/tmp/.current".
void BookReady(const char *path);

/* ======================================================================
 * Touch panel
 * ====================================================================== */

// 0 without a touch panel; 1 with one on default calibration values, 2
// with its calibration loaded.
int QueryTouchpanel(void);
// Starts the calibration screen: the user taps five crosses, and a transform
// that lands the last two within 5 pixels is stored in "tsc.dat" and used
// (five misses or back keep the old one); the previous handler then gets
// the input and "SHOW" back. 0 without a touch panel, else 1.
int CalibrateTouchpanel(void);

#ifdef __cplusplus
}
#endif

/* A program built with the SDK's CMake package or pkg-config file is
   compiled with LORVEX_SDK defined. The header then tells the device layer
   where it was included from, the prefix the program was built against
   where that prefix was at the time, so that the device layer finds that
   prefix's device root. Weak, so that every file of a program may include
   this header. (A block comment: the reference leaves this block out, and
   a line comment would document the next declaration it does show.) */
#if defined(LORVEX_SDK) && defined(__GNUC__)
#ifdef __cplusplus
extern "C" {
#endif
extern const char *lx_sdk_header;
__attribute__((weak)) const char *lx_sdk_header = __FILE__;
#ifdef __cplusplus
}
#endif
#endif

#endif
