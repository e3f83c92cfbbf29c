// media.cpp: device information and the music player, forwarded to the
// device layer with the few rules of the runtime's own (volume range,
// single-file playing, play/pause toggling, the software version text).
#include "lx_internal.h"
#include "lx_pixels.h"
#include "core/core_internal.h"
#include "books/books_internal.h"
#include "settings/settings_internal.h"

#include "hw.h"

#include <stdio.h>

namespace {

// Passes the program's calls on to the hw_ layer, many of them unchanged, and keeps two small
// pieces of state beside them. media holds the version text and the function that opens the
// player, and lx_media_reset clears both; book_functions holds the two replaceable book functions.
// Playing a single file and toggling go through the same playlist, track, state and mode calls
// that a program uses.
struct MediaState {
    char version[32];         // GetSoftwareVersion's result
    void (*openplayer)(void); // what OpenPlayer opens; installed with the screen
};

MediaState media;

// The book information functions GetBookInfo and GetBookCover forward to;
// the screen's opening installs the defaults again.
struct BookFunctions {
    LxBookInfoProc info = def_getbookinfo;
    LxBookCoverProc cover = def_getbookcover;
};

// Kept apart from media, so lx_media_reset leaves installed functions in place. Neither pointer is
// ever null, which is why GetBookInfo and GetBookCover call through them unchecked.
BookFunctions book_functions;

} // namespace

extern "C" {

const char *GetDeviceModel(void) { return hw_getmodel(); }
const char *GetHardwareType(void) { return hw_getplatform(); }
int GetHardwareDepth(void) { return hw_depth(); }
const char *GetSerialNumber(void) { return hw_serialnumber(); }
const char *GetWaveformFilename(void) { return hw_waveform_filename(); }
const char *GetDeviceKey(void) { return hw_password(); }
int IsPlayingMP3(void) { return hw_isplaying(); }
int IsCharging(void) { return hw_ischarging(); }
int IsUSBconnected(void) { return hw_isusbconnected(); }
int IsSDinserted(void) { return hw_issdinserted(); }
int IsKeyPressed(int key) { return hw_keystate(key); }
int GetBatteryPower(void) { return hw_power(); }
int GetTemperature(void) { return hw_temperature(); }
void SetRTCtime(time_t t) { hw_settime(t); }
int WriteStartupLogo(const Bitmap *bm) { return hw_writelogo(bm); }
void OpenMainMenu(void) { hw_restart(1); }

void SetDeviceRoot(const char *host_folder) { hw_set_device_root(host_folder); }

const char *GetDeviceRoot(void) { return hw_get_device_root(); }

char *DevicePathToHost(const char *device_path, char *out, size_t size) {
    return hw_device_path(device_path, out, size);
}

// The text is built again in media.version on each call, so an earlier result changes with it. A
// variant of Q418 gives Q418.internal; the 32 bytes hold 22 characters of variant before the end
// is cut off.
const char *GetSoftwareVersion(void) {
    snprintf(media.version, sizeof media.version, "%s.%s", cfg_read_string("variant", "Q418"),
             "internal");
    return media.version;
}

// Stops the player before its playlist is replaced and sets the mode before the start. The list is
// the one path and the null that ends it, so the file is track 0.
void PlayFile(const char *path) {
    SetPlayerState(MP_STOPPED);
    SetPlayerMode(MP_ONCE);
    char *list[2] = {(char *)path, NULL};
    LoadPlaylist(list);
    PlayTrack(0);
}

void LoadPlaylist(char **list) { hw_mp_loadplaylist(list); }
char **GetPlaylist(void) { return hw_mp_getplaylist(); }
void PlayTrack(int n) { hw_mp_playtrack(n); }
void PreviousTrack(void) { SetPlayerState(MP_PREVTRACK); }
void NextTrack(void) { SetPlayerState(MP_NEXTTRACK); }
int GetCurrentTrack(void) { return hw_mp_currenttrack(); }
int GetTrackSize(void) { return hw_mp_tracksize(); }
int GetTrackPosition(void) { return hw_mp_trackposition(); }
void SetTrackPosition(int pos) { hw_mp_settrackposition(pos); }
void SetPlayerState(int state) { hw_mp_setstate(state); }
int GetPlayerState(void) { return hw_mp_getstate(); }
void SetPlayerMode(int mode) { hw_mp_setmode(mode); }
int GetPlayerMode(void) { return hw_mp_getmode(); }

// The device layer is given only 0 to 36: -5 becomes 0 and 40 becomes 36.
void SetVolume(int v) {
    if (v < 0)
        v = 0;
    if (v > 36)
        v = 36;
    hw_mp_setvolume(v);
}

int GetVolume(void) { return hw_mp_getvolume(); }
void SetEqualizer(const int *eq) { hw_mp_setequalizer(eq); }
void GetEqualizer(int *eq) { hw_mp_getequalizer(eq); }

void lx_set_openplayer(void (*open)(void)) { media.openplayer = open; }

// Does nothing until lx_set_openplayer has installed a function, and again after lx_media_reset.
void OpenPlayer(void) {
    if (media.openplayer)
        media.openplayer();
}

// Asks the device layer for the state instead of keeping a flag. From stopped it starts at track
// 0, not at the current track; a state outside these three is left alone.
void TogglePlaying(void) {
    switch (hw_mp_getstate()) {
    case MP_STOPPED:
        fputs("start playing 0\n", stderr);
        PlayTrack(0);
        break;
    case MP_PLAYING:
        fputs("pause\n", stderr);
        SetPlayerState(MP_PAUSED);
        break;
    case MP_PAUSED:
        fputs("play\n", stderr);
        SetPlayerState(MP_PLAYING);
        break;
    default: break;
    }
}

void lx_set_book_functions(LxBookInfoProc info, LxBookCoverProc cover) {
    book_functions.info = info ? info : def_getbookinfo;
    book_functions.cover = cover ? cover : def_getbookcover;
}

BookDetails *GetBookInfo(const char *path) { return book_functions.info(path); }

Bitmap *GetBookCover(const char *path, int width, int height) {
    return book_functions.cover(path, width, height);
}

void lx_media_reset(void) { media = MediaState(); }

} // extern "C"
