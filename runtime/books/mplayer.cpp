// mplayer.cpp: the music player panel at the bottom of the screen: the play
// list collected from the storage, the track list, progress, mode and volume,
// winding by held keys, and the pointer on the list, the bar and the mode.
#include "lx_internal.h"
#include "lx_pixels.h"
#include "books/books_internal.h"
#include "graphics/graphics_internal.h"
#include "files/files_internal.h"
#include "widgets/widgets_internal.h"
#include "lx_popup.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

const int kMaxTracks = 1023;  // paths collected from the storage
const size_t kPathMax = 1024; // longest path the collection follows
const int kScanDepth = 32;    // folders below a storage root
const int kWindStep = 100000; // track position per "FW" tick
const int kWindFastAfter = 7; // ticks before the step is tripled
const int kWindMs = 500;
const int kProgressMs = 2000;
const int kMaxVolume = 36;
const int kVolumeStep = 3;
const int kModes = 3;      // play modes MP_ONCE, MP_REPEAT, MP_SHUFFLE
const int kScrollZone = 6; // rightmost pixels of the list
const int kShadow = 4;     // the panel's shadow, right and below
const int kBlack = 0x000000;
const int kWhite = 0xFFFFFF;

// The folders collected for the play list, in this order.
const char *const kMusicRoots[] = {"/mnt/ext1", "/mnt/ext2"};
const char kSystemFolder[] = "/mnt/ext1/system";

struct Player {
    int firstcall = 1;          // until the panel has been opened once
    Bitmap *mpbitmap = nullptr; // the background image
    int px = 0, py = 0, pw = 0, ph = 0;
    Rect listrect{}, barrect{}, inforect{}, moderect{}, volrect{};
    Font *list_font_n = nullptr, *list_font_a = nullptr, *info_font = nullptr;
    int sel_color = 0;
    int itemh = 20, maxn = 1;
    int plcount = 0;      // tracks in the device layer's play list
    char **id3 = nullptr; // per track, the name after the last "/"
    int pos = 0;          // the highlighted line
    int fwdir = 0, fwcount = 0, prevstate = 0;
    int winding = 0; // a winding key is held
    int pressed = 0, ppos = 0;
    LxPopup popup{}; // open while the panel is; the screen, handler and key timing under it
};

Player pl;

/* ---- The built-in background ---- */

// Draws what a theme's "mplayer_bitmap" shows around the live parts: the
// frame, the three mode marks and the full volume gauge (which the panel
// clears down to the volume).
void draw_default_background(int w, int h) {
    FillArea(0, 0, w, h, kWhite);
    DrawRect(0, 0, w, h, kBlack);
    DrawRect(1, 1, w - 2, h - 2, kBlack);
    const Rect &m = pl.moderect;
    int tw = m.w / kModes;
    for (int i = 0; i < kModes; i++) {
        int x = m.x + i * tw, cx = x + tw / 2, cy = m.y + m.h / 2;
        switch (i) {
        case MP_ONCE: // an arrow to a stop line
            DrawLine(x + 4, cy, x + tw - 7, cy, kBlack);
            DrawLine(x + tw - 10, cy - 3, x + tw - 7, cy, kBlack);
            DrawLine(x + tw - 10, cy + 3, x + tw - 7, cy, kBlack);
            DrawLine(x + tw - 5, cy - 5, x + tw - 5, cy + 5, kBlack);
            break;
        case MP_REPEAT: // a loop with an arrow head
            DrawRect(x + 4, cy - 5, tw - 8, 11, kBlack);
            DrawLine(cx - 2, cy - 8, cx + 1, cy - 5, kBlack);
            DrawLine(cx - 2, cy - 2, cx + 1, cy - 5, kBlack);
            break;
        default: // MP_SHUFFLE: two crossing paths
            DrawLine(x + 4, cy - 5, x + tw - 5, cy + 5, kBlack);
            DrawLine(x + 4, cy + 5, x + tw - 5, cy - 5, kBlack);
            DrawLine(x + tw - 8, cy + 5, x + tw - 5, cy + 5, kBlack);
            DrawLine(x + tw - 8, cy - 5, x + tw - 5, cy - 5, kBlack);
            break;
        }
    }
    DrawRect(m.x - 1, m.y - 1, m.w + 2, m.h + 2, kBlack);
    const Rect &v = pl.volrect;
    FillArea(v.x, v.y, v.w, v.h, kBlack);
    DrawRect(pl.barrect.x - 1, pl.barrect.y - 1, pl.barrect.w + 2, pl.barrect.h + 2, kBlack);
}

// A blank 596 x 340 picture with the decoration above, drawn on a canvas of
// its own and captured.
Bitmap *default_background(void) {
    const int w = 596, h = 340;
    Canvas c{};
    c.width = w;
    c.height = h;
    c.scanline = w;
    c.depth = 8;
    c.clip_right = w - 1;
    c.clip_bottom = h - 1;
    c.pixels = static_cast<unsigned char *>(lx_malloc((size_t)w * h));
    Canvas *prev = GetCanvas();
    SetCanvas(&c);
    draw_default_background(w, h);
    Bitmap *bm = BitmapFromScreen(0, 0, w, h);
    SetCanvas(prev);
    lx_free(c.pixels);
    return bm ? bm : NewBitmap(w, h);
}

// Theme values, read once; the background's decoration needs the rects.
void load_theme(void) {
    GetThemeRect("mplayer.list.position", &pl.listrect, 8, 8, 578, 285, 0);
    GetThemeRect("mplayer.progress.position", &pl.barrect, 120, 326, 324, 4, 0);
    GetThemeRect("mplayer.info.position", &pl.inforect, 120, 306, 324, 20,
                 PLACE_CENTRE | PLACE_MIDDLE | PLACE_ELLIPSIS);
    GetThemeRect("mplayer.mode.position", &pl.moderect, 34, 305, 69, 24, 0);
    GetThemeRect("mplayer.volume.position", &pl.volrect, 582, 304, 7, 27, 0);
    pl.list_font_n = GetThemeFont("mplayer.list.font.normal", "#defaultb,18,0");
    pl.list_font_a = GetThemeFont("mplayer.list.font.active", "#defaultb,18,0xffffff");
    pl.info_font = GetThemeFont("mplayer.info.font", "default,14");
    pl.sel_color = GetThemeInt("mplayer.color.selected", 0);
    pl.mpbitmap = GetResource("mplayer_bitmap", nullptr);
    if (!pl.mpbitmap)
        pl.mpbitmap = default_background();
    pl.pw = pl.mpbitmap ? pl.mpbitmap->width : 596;
    pl.ph = pl.mpbitmap ? pl.mpbitmap->height : 340;
    pl.itemh = (pl.list_font_a ? pl.list_font_a->size : 18) + 2;
    pl.maxn = pl.listrect.h / pl.itemh;
    if (pl.maxn < 1)
        pl.maxn = 1;
}

// The box follows the screen as it is at each opening.
void place_box(void) {
    pl.px = (ScreenWidth() - pl.pw) / 2 - 2;
    pl.py = ScreenHeight() - pl.ph - kShadow;
}

/* ---- Collecting music files ---- */

bool music_name(const char *name) {
    return lx_has_suffix(name, ".mp3") || lx_has_suffix(name, ".wav");
}

// The entries of a folder not starting with ".", sorted without regard to
// case, as a null-terminated array (lx_free the names and the array).
char **sorted_entries(const char *path) {
    DIR *d = lx_opendir(path);
    if (!d)
        return nullptr;
    int n = 0, cap = 16;
    char **names = static_cast<char **>(lx_malloc(sizeof(char *) * (size_t)cap));
    struct dirent *e;
    while ((e = lx_readdir(d)) != nullptr) {
        if (e->d_name[0] == '.')
            continue;
        if (n + 1 >= cap) {
            cap *= 2;
            names = static_cast<char **>(lx_realloc(names, sizeof(char *) * (size_t)cap));
        }
        names[n++] = lx_strdup(e->d_name);
    }
    lx_closedir(d);
    qsort(names, (size_t)n, sizeof(char *), cmp_files);
    names[n] = nullptr;
    return names;
}

// The folders being walked, so that a link back to one of them is not
// followed round and round.
struct ScanStack {
    dev_t dev[kScanDepth + 1];
    ino_t ino[kScanDepth + 1];
    int depth;
};

void scan_folder(const char *path, char **list, int *count, ScanStack *stack);

void scan_entry(const char *full, char **list, int *count, ScanStack *stack) {
    struct stat st;
    if (lx_stat(full, &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        if (stack->depth >= kScanDepth)
            return;
        for (int i = 0; i < stack->depth; i++)
            if (stack->dev[i] == st.st_dev && stack->ino[i] == st.st_ino)
                return;
        stack->dev[stack->depth] = st.st_dev;
        stack->ino[stack->depth] = st.st_ino;
        stack->depth++;
        scan_folder(full, list, count, stack);
        stack->depth--;
    } else if (S_ISREG(st.st_mode) && music_name(full)) {
        list[(*count)++] = lx_strdup(full);
    }
}

void scan_folder(const char *path, char **list, int *count, ScanStack *stack) {
    if (strncasecmp(path, kSystemFolder, sizeof kSystemFolder - 1) == 0)
        return;
    char **names = sorted_entries(path);
    if (!names)
        return;
    char full[kPathMax];
    for (char **p = names; *p && *count < kMaxTracks; p++) {
        if ((size_t)snprintf(full, sizeof full, "%s/%s", path, *p) < sizeof full)
            scan_entry(full, list, count, stack);
    }
    for (char **p = names; *p; p++)
        lx_free(*p);
    lx_free(names);
}

// Adds the music files under path to list[0..*count), at most kMaxTracks.
void scan_directory(const char *path, char **list, int *count) {
    ScanStack stack{};
    struct stat st;
    if (lx_stat(path, &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    stack.dev[0] = st.st_dev;
    stack.ino[0] = st.st_ino;
    stack.depth = 1;
    scan_folder(path, list, count, &stack);
}

/* ---- Play list ---- */

void free_names(void) {
    for (int i = 0; pl.id3 && i < pl.plcount; i++)
        lx_free(pl.id3[i]);
    lx_free(pl.id3);
    pl.id3 = nullptr;
}

// Takes the device layer's play list and caches every track's name.
void take_playlist(void) {
    free_names();
    char **list = GetPlaylist();
    pl.plcount = 0;
    while (list && list[pl.plcount])
        pl.plcount++;
    pl.id3 = static_cast<char **>(lx_malloc(sizeof(char *) * (size_t)(pl.plcount + 1)));
    for (int i = 0; i < pl.plcount; i++) {
        const char *slash = strrchr(list[i], '/');
        pl.id3[i] = lx_strdup(slash ? slash + 1 : list[i]);
    }
    pl.id3[pl.plcount] = nullptr;
}

int current_track(void) {
    int t = GetCurrentTrack();
    return t >= 0 && t < pl.plcount ? t : -1;
}

/* ---- Drawing ---- */

int64_t bar_fill(int w) {
    int64_t position = GetTrackPosition(), size = GetTrackSize();
    if (position <= 0 || size < 256)
        return 0;
    int64_t fill = (position / 256) * w / (size / 256);
    return fill < w ? fill : w;
}

} // namespace

// Redraws the progress bar into the frame buffer.
extern "C" void draw_progressbar(void) {
    int x = pl.px + pl.barrect.x, y = pl.py + pl.barrect.y;
    FillArea(x, y, pl.barrect.w, pl.barrect.h, -1);
    int fill = (int)bar_fill(pl.barrect.w);
    if (fill > 0)
        FillArea(x, y, fill, pl.barrect.h, kBlack);
}

namespace {

void draw_list(int state, int cur) {
    const Rect &l = pl.listrect;
    int x = pl.px + l.x, y0 = pl.py + l.y;
    int top = pl.maxn * (pl.pos / pl.maxn);
    for (int i = 0; i < pl.maxn && top + i < pl.plcount; i++) {
        int n = top + i, y = y0 + i * pl.itemh;
        Font *font = pl.list_font_n;
        if (n == pl.pos) {
            FillArea(x + 16, y, l.w - 26, pl.itemh, pl.sel_color);
            font = pl.list_font_a;
        }
        SetFont(font, -1);
        DrawTextRect(x + 18, y + 1, l.w - 28, pl.itemh, pl.id3[n], PLACE_LEFT | PLACE_ELLIPSIS);
        if (n == cur && (state == MP_PLAYING || state == MP_PAUSED)) {
            // Left of the bar, so in the colour of the plain lines.
            SetFont(pl.list_font_n, -1);
            DrawSymbol(x, y, state == MP_PLAYING ? 2 : 6);
        }
    }
    if (pl.plcount > 1)
        lx_scrollbar(x + l.w - kScrollZone, y0, 5, l.h, pl.pos * 100 / (pl.plcount - 1));
    const char *note = pl.firstcall ? "@Searching_music" : pl.plcount == 0 ? "@No_songs" : nullptr;
    if (note) {
        SetFont(pl.info_font, -1);
        DrawTextRect(x, y0, l.w, l.h, GetLangText(note), PLACE_CENTRE | PLACE_MIDDLE);
    }
}

void draw_volume(void) {
    const Rect &v = pl.volrect;
    int volume = GetVolume();
    if (volume < 0)
        volume = 0;
    if (volume > kMaxVolume)
        volume = kMaxVolume;
    int cleared = (kMaxVolume - volume) * v.h / kMaxVolume;
    for (int i = 0; i < cleared; i += 2)
        FillArea(pl.px + v.x, pl.py + v.y + i, v.w, 1, kWhite);
}

} // namespace

extern "C" void update_player(int mode) {
    Canvas *prev = lx_draw_on_screen();
    DimArea(pl.px + kShadow, pl.py + kShadow, pl.pw, pl.ph, kBlack);
    DrawBitmap(pl.px, pl.py, pl.mpbitmap);
    int state = GetPlayerState(), cur = current_track();
    draw_list(state, cur);
    const Rect &m = pl.moderect;
    int third = m.w / kModes, mode_now = GetPlayerMode();
    if (mode_now >= 0 && mode_now < kModes)
        InvertArea(pl.px + m.x + mode_now * third, pl.py + m.y, third, m.h);
    if (pl.plcount > 0) {
        if (cur >= 0) {
            SetFont(pl.info_font, -1);
            const Rect &r = pl.inforect;
            DrawTextRect(pl.px + r.x, pl.py + r.y, r.w, r.h, pl.id3[cur], (int)r.flags);
        }
        if (state == MP_PLAYING || state == MP_PAUSED)
            draw_progressbar();
    }
    draw_volume();
    SetCanvas(prev);
    if (mode == 1)
        PartialUpdateBW(pl.px, pl.py, pl.pw + kShadow, pl.ph + kShadow);
    else if (mode == 2)
        PartialUpdate(pl.px, pl.py, pl.pw + kShadow, pl.ph + kShadow);
}

namespace {

// The bar is redrawn only while no other popup lies over the panel.
void update_bar(void) {
    if (!lx_popup_on_top(&pl.popup))
        return;
    Canvas *prev = lx_draw_on_screen();
    draw_progressbar();
    SetCanvas(prev);
    PartialUpdateBW(pl.px + pl.barrect.x, pl.py + pl.barrect.y, pl.barrect.w, pl.barrect.h);
}

/* ---- Timers ---- */

// Both timers re-arm first, so that the time the panel takes to show the
// bar does not stretch their period.
void progress_timer(void) {
    SetWeakTimer("PROGRESS", progress_timer, kProgressMs);
    if (GetPlayerState() == MP_PLAYING)
        update_bar();
}

void fw_timer(void) {
    SetWeakTimer("FW", fw_timer, kWindMs);
    SetPlayerState(MP_PAUSED);
    int64_t position = (int64_t)GetTrackPosition() + pl.fwdir, size = GetTrackSize();
    if (position > size)
        position = size;
    if (position < 0)
        position = 0;
    SetTrackPosition((int)position);
    update_bar();
    if (++pl.fwcount == kWindFastAfter)
        pl.fwdir *= 3;
}

/* ---- Input ---- */

void close_player(void) {
    if (!pl.popup.open)
        return;
    ClearTimer(progress_timer);
    ClearTimer(fw_timer);
    pl.winding = 0;
    pl.pressed = 0;
    lx_popup_close(&pl.popup, 1);
}

// A popup below is closing: the panel goes as the back key takes it.
void dismiss_player(LxPopup *) { close_player(); }

void start_winding(int dir) {
    pl.prevstate = GetPlayerState();
    pl.fwdir = dir;
    pl.fwcount = 0;
    pl.winding = 1;
    SetWeakTimer("FW", fw_timer, kWindMs);
}

void redraw_player(void) { update_player(1); }

// A key press or repeat; 1 when the panel acted on the key.
int player_key(int type, int key) {
    if (pl.plcount == 0) {
        close_player();
        return 1;
    }
    int state = GetPlayerState();
    switch (key) {
    case KC_OK:
        if (pl.pos == current_track() && state == MP_PLAYING)
            SetPlayerState(MP_PAUSED);
        else if (pl.pos == current_track() && state == MP_PAUSED)
            SetPlayerState(MP_PLAYING);
        else
            PlayTrack(pl.pos);
        break;
    case KC_UP:
        if (pl.pos > 0)
            pl.pos--;
        break;
    case KC_DOWN:
        if (pl.pos < pl.plcount - 1)
            pl.pos++;
        break;
    case KC_LEFT:
        if (state == MP_STOPPED) {
            close_player();
            return 1;
        }
        if (type == EVT_KEYPRESS)
            start_winding(-kWindStep);
        return 1;
    case KC_RIGHT:
        if (type == EVT_KEYPRESS)
            start_winding(kWindStep);
        return 1;
    case KC_MINUS:
    case KC_NEXT: SetVolume(GetVolume() - kVolumeStep); break;
    case KC_PLUS:
    case KC_PREV: SetVolume(GetVolume() + kVolumeStep); break;
    case KC_MENU: {
        int mode = GetPlayerMode() + 1;
        SetPlayerMode(mode >= 0 && mode < kModes ? mode : MP_ONCE);
        break;
    }
    case KC_BACK:
    case KC_MUSIC: close_player(); return 1;
    default: return 0;
    }
    // Under a flood of keys the panel is drawn once they have been taken.
    if (!lx_redraw_later(redraw_player))
        update_player(1);
    return 1;
}

int player_keyup(int key) {
    if (!pl.winding || (key == KC_LEFT) != (pl.fwdir < 0) || (key != KC_LEFT && key != KC_RIGHT))
        return 0;
    ClearTimer(fw_timer);
    pl.winding = 0;
    if (pl.fwcount == 0) {
        if (key == KC_LEFT)
            PreviousTrack();
        else
            NextTrack();
    } else {
        SetPlayerState(pl.prevstate);
    }
    return 1;
}

enum Area { AREA_NONE, AREA_LIST, AREA_SCROLL, AREA_BAR, AREA_MODE };

bool inside(const Rect &r, int x, int y) {
    int rx = pl.px + r.x, ry = pl.py + r.y;
    return x > rx && x < rx + r.w && y > ry && y < ry + r.h;
}

Area area_at(int x, int y) {
    if (inside(pl.listrect, x, y))
        return x >= pl.px + pl.listrect.x + pl.listrect.w - kScrollZone ? AREA_SCROLL : AREA_LIST;
    if (inside(pl.barrect, x, y))
        return AREA_BAR;
    if (inside(pl.moderect, x, y))
        return AREA_MODE;
    return AREA_NONE;
}

// The track on the list line under y, or -1.
int line_at(int y) {
    int row = (y - pl.py - pl.listrect.y) / pl.itemh;
    int line = pl.maxn * (pl.pos / pl.maxn) + row;
    return row < pl.maxn && line < pl.plcount ? line : -1;
}

void scroll_to(int y) {
    if (pl.plcount == 0)
        return;
    int top = pl.maxn * (pl.pos / pl.maxn);
    int thumb = pl.py + pl.listrect.y +
                (pl.pos * 100 / pl.plcount) * (pl.itemh * pl.maxn - 24) / 100;
    if (y > thumb + 10)
        pl.pos = top + pl.maxn < pl.plcount ? top + pl.maxn : pl.plcount - 1;
    else if (y < thumb)
        pl.pos = top > 0 ? top - 1 : 0;
}

void player_pointer(int type, int x, int y) {
    Area area = area_at(x, y);
    if (type == EVT_POINTERUP) {
        if (pl.pressed && area == AREA_LIST && line_at(y) == pl.ppos)
            SendEvent(GetEventHandler(), EVT_KEYPRESS, KC_OK, 0);
        pl.pressed = 0;
        return;
    }
    if (type == EVT_POINTERDOWN)
        pl.pressed = 0;
    switch (area) {
    case AREA_LIST: {
        int line = line_at(y);
        if (line < 0)
            return;
        if (type == EVT_POINTERDOWN) {
            pl.ppos = pl.pos;
            pl.pressed = line == pl.pos;
        }
        pl.pos = line;
        break;
    }
    case AREA_SCROLL: scroll_to(y); break;
    case AREA_BAR: {
        if (type != EVT_POINTERDOWN || pl.plcount == 0 || pl.barrect.w <= 0)
            return;
        int64_t position = (int64_t)(x - pl.barrect.x - pl.px) * (GetTrackSize() / 256) /
                           pl.barrect.w;
        SetTrackPosition((int)(position * 256));
        break;
    }
    case AREA_MODE: {
        int third = pl.moderect.w / kModes;
        if (third <= 0)
            return;
        int mode = (x - pl.moderect.x - pl.px) / third;
        SetPlayerMode(mode < kModes ? mode : kModes - 1);
        break;
    }
    case AREA_NONE: return;
    }
    update_player(1);
}

int player_handler(int type, int par1, int par2) {
    if (!lx_popup_on_top(&pl.popup))
        return 0; // an event queued before the panel closed, or under another popup
    switch (type) {
    case EVT_SHOW:
    case EVT_PLAYERSTATE: update_player(2); break;
    case EVT_PLAYERTRACK:
        if (current_track() >= 0)
            pl.pos = current_track();
        update_player(2);
        break;
    case EVT_KEYPRESS:
    case EVT_KEYREPEAT: return player_key(type, par1);
    case EVT_KEYUP: return player_keyup(par1);
    case EVT_POINTERDOWN:
    case EVT_POINTERPAUSE:
    case EVT_POINTERUP: player_pointer(type, par1, par2); break;
    default: break;
    }
    return 0;
}

} // namespace

extern "C" void def_openplayer(void) {
    if (pl.popup.open)
        return;
    if (pl.firstcall)
        load_theme();
    place_box();

    lx_popup_open(&pl.popup, LX_POPUP_PLAYER, pl.px, pl.py, pl.pw + kShadow, pl.ph + kShadow,
                  player_handler, dismiss_player);
    if (pl.firstcall) {
        pl.plcount = 0; // nothing is listed before the collection has run
        pl.pos = 0;
    } else {
        take_playlist(); // another program may have loaded a list since
        pl.pos = current_track() >= 0 ? current_track() : 0;
    }
    if (lxstate.graphics.full_next) {
        update_player(0);
        SoftUpdate();
    } else {
        update_player(2);
    }

    if (pl.firstcall && GetPlayerState() != MP_PLAYING) {
        char **list = static_cast<char **>(lx_malloc(sizeof(char *) * (kMaxTracks + 1)));
        int count = 0;
        for (const char *root : kMusicRoots)
            scan_directory(root, list, &count);
        list[count] = nullptr;
        LoadPlaylist(list);
        for (int i = 0; i < count; i++)
            lx_free(list[i]);
        lx_free(list);
        SetPlayerMode(MP_REPEAT);
        SetVolume(16);
    }

    pl.firstcall = 0;
    take_playlist();
    pl.pos = current_track() >= 0 ? current_track() : 0;
    pl.winding = 0;
    pl.pressed = 0;
    update_player(2);
    SetWeakTimer("PROGRESS", progress_timer, kProgressMs);
}

extern "C" void lx_player_reset(void) {
    free_names();
    free(pl.mpbitmap);
    lx_popup_discard(&pl.popup);
    CloseFont(pl.list_font_n);
    CloseFont(pl.list_font_a);
    CloseFont(pl.info_font);
    pl = Player();
}
