// mplayer_test.cpp: the music player panel driven through the event loop on
// the offscreen clock: collecting the storage, keys, winding, volume, modes,
// the pointer, and what reaches the frame buffer and the panel.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "lx_inside.h"
#include "loop_script.h"
#include "lx_popup.h"
#include "screen_assert.h"

namespace {

using namespace lxtest;

// The panel's geometry on the 600 x 800 portrait screen with the built-in
// background (596 x 340) and the default theme rectangles.
const int PX = 0, PY = 456, PW = 596, PH = 340;
// The list starts 8 pixels inside the panel on both axes. Everything below is derived from PX and
// PY, so these positions hold for the portrait screen only; the landscape test works out its own.
const int LIST_X = PX + 8, LIST_Y = PY + 8, LIST_W = 578, LIST_H = 285;
// 14 whole lines fill 280 of the 285 rows. The 5 rows left over belong to no line, which the
// pointer test checks with a tap.
const int ITEM_H = 20, PAGE = 14; // an 18-pixel font + 2; 285 / 20 lines
// The bar starts at y 782. The tests look for updates at y 780, 8 rows high, so the area redrawn
// reaches 2 rows above and 2 below the bar.
const int BAR_X = PX + 120, BAR_Y = PY + 326, BAR_W = 324, BAR_H = 4;
const int MODE_X = PX + 34, MODE_Y = PY + 305, THIRD = 23;
const int VOL_X = PX + 582, VOL_Y = PY + 304, VOL_H = 27;
// Not a multiple of 256: TRACK_SIZE / 256 gives 9765, and the expected bar widths and seek
// positions depend on that rounding.
const int TRACK_SIZE = 2500000; // what the emulated player reports
// Must stay the grey of the colour app_handler fills with, or each check of a closed panel fails.
const int APP_GREY = 0x55;      // the program's screen under the panel

// At file level because app_handler is a plain function and cannot reach the fixture. SetUp
// empties it so that no test sees another's keys.
std::vector<int> app_keys; // "KEYPRESS" codes the program received

// Stands in for the program under the panel. It paints one flat grey, so anything the panel leaves
// behind shows up, and it records key presses, so an empty app_keys means the panel kept them.
int app_handler(int type, int par1, int) {
    if (type == EVT_SHOW) {
        FillArea(0, 0, ScreenWidth(), ScreenHeight(), 0x555555);
        FullUpdate();
    }
    if (type == EVT_KEYPRESS)
        app_keys.push_back(par1);
    return 0;
}

class PlayerTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        app_keys.clear();
    }
    void TearDown() override {
        // The loop ends first, while the runtime it drives is still up; the base class takes that
        // down afterwards.
        loop_.end();
        RuntimeTest::TearDown();
    }

    // Empty music files at device paths.
    void music(const std::vector<std::string> &paths) {
        // The files have no content, so a test that finds them in the playlist shows they were
        // picked by path alone.
        for (const std::string &p : paths)
            root().write(p, "");
    }
    // n tracks "/mnt/ext1/music/track NN.mp3".
    void tracks(int n) {
        std::vector<std::string> paths;
        for (int i = 0; i < n; i++) {
            char name[64];
            // Two digits keep the order by name equal to the order by number, so track i stands on
            // list line i. This holds up to 100 tracks.
            snprintf(name, sizeof name, "/mnt/ext1/music/track %02d.mp3", i);
            paths.push_back(name);
        }
        music(paths);
    }
    // A failed ASSERT here leaves only this helper; the test that called it carries on.
    void start() { ASSERT_TRUE(loop_.begin(app_handler)); }
    void wait(int ms) { loop_.wait(ms); }
    std::vector<int> trace(int ms, const std::function<int()> &probe) {
        return loop_.trace(ms, probe);
    }
    void press(int vk, int hold_ms = 40) { loop_.press(vk, hold_ms); }
    void key_down(int vk) { loop_.key_down(vk); }
    void key_up(int vk) { loop_.key_up(vk); }
    void tap(int x, int y) { loop_.tap(x, y); }
    // The music key, as the user opens the panel.
    void open_player() {
        // Needs a running loop, so start() has to come first.
        press(VK_F1);
        ASSERT_EQ(lx_popups_open(LX_POPUP_PLAYER), 1);
        app_keys.clear(); // the music key's press reached the program first
    }
    std::vector<std::string> playlist() const {
        std::vector<std::string> out;
        // Takes both a null list and one that ends at once as empty.
        for (char **p = GetPlaylist(); p && *p; p++)
            out.push_back(*p);
        return out;
    }
    // Counts the updates of exactly this area made since the count in from, which a test takes
    // from offscreen_update_count() before it acts.
    static int updates_of(int from, int x, int y, int w, int h, int bw) {
        return PartialUpdatesOf(from, x, y, w, h, bw);
    }
    // Dark pixels (grey below 128) in an area of the frame buffer.
    static int ink(int x, int y, int w, int h) {
        int n = 0;
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++)
                n += GreyAt(i, j) < 128;
        return n;
    }
    // The list line i of the page shows the highlight bar (its right end
    // holds no text).
    static bool highlighted(int i) {
        // Probes one pixel halfway down the line, 564 pixels into the panel. Only full black
        // counts as the highlight.
        return GreyAt(LIST_X + 16 + 540, LIST_Y + i * ITEM_H + 10) == 0;
    }
    static int line_y(int i) { return LIST_Y + i * ITEM_H + ITEM_H / 2; }

    LoopScript loop_;
};

TEST_F(PlayerTest, WithoutMusicItSaysSoAndAnyKeyClosesIt) {
    for (int vk : {VK_DOWN, VK_ENTER, VK_ADD}) {
        SCOPED_TRACE(vk);
        // SetUp runs once for the whole test, not for each key, so from the second key on the
        // runtime, the screen and the emulator are reset by hand. The first pass skips this
        // because nothing is open yet.
        if (lxstate.core.opened) {
            loop_.end();
            lx_reset_runtime();
            offscreen_reset();
            emulator_reset();
            app_keys.clear();
        }
        start();
        open_player();
        EXPECT_TRUE(playlist().empty());
        // The note sits centred in the list rectangle, alone there.
        int note = ink(LIST_X, LIST_Y, LIST_W, LIST_H);
        EXPECT_GT(note, 50);
        // The inner area is 278 x 45 pixels. An equal count means no dark pixel of the list
        // rectangle lies outside it.
        EXPECT_EQ(note, ink(LIST_X + 150, LIST_Y + 120, LIST_W - 300, LIST_H - 240));
        int before = offscreen_update_count();
        press(vk);
        EXPECT_EQ(lx_popups_open(LX_POPUP_PLAYER), 0);
        EXPECT_EQ(GetEventHandler(), app_handler);
        EXPECT_TRUE(
            lxtest::AreaIs("closed-" + std::to_string(vk), PX, PY, PW + 4, PH + 4, APP_GREY));
        // The area updated is 600 x 344, 4 pixels wider and higher than the 596 x 340 background.
        EXPECT_EQ(updates_of(before, PX, PY, 600, 344, 0), 1);
        EXPECT_TRUE(app_keys.empty()) << "the closing key stays with the panel";
        press(VK_DOWN);
        EXPECT_EQ(app_keys, std::vector<int>{KC_DOWN}) << "the keys are the program's again";
    }
}

TEST_F(PlayerTest, FirstOpeningCollectsTheStorageSortedAndSkipsTheSystemFolder) {
    // Covers an upper-case ending, a subfolder, a second storage, a hidden file, a hidden folder,
    // a file that is not music and the system folder. Four of the eight are expected in the list.
    music({"/mnt/ext1/music/b.MP3", "/mnt/ext1/music/A.wav", "/mnt/ext1/music/sub/c.mp3",
           "/mnt/ext1/music/.hidden.mp3", "/mnt/ext1/music/notes.txt", "/mnt/ext1/system/x.mp3",
           "/mnt/ext2/d.wav", "/mnt/ext1/.secret/e.mp3"});
    // A link back up the tree is not followed round.
    std::filesystem::create_directory_symlink(root().path("/mnt/ext1/music"),
                                              root().path("/mnt/ext1/music/sub/loop"));
    // Following this link would lead back to the whole storage, and list the same tracks again
    // under longer paths.
    std::filesystem::create_directory_symlink(root().path("/mnt/ext1"),
                                              root().path("/mnt/ext1/music/sub/top"));
    start();
    open_player();
    EXPECT_EQ(playlist(),
              (std::vector<std::string>{"/mnt/ext1/music/A.wav", "/mnt/ext1/music/b.MP3",
                                        "/mnt/ext1/music/sub/c.mp3", "/mnt/ext2/d.wav"}));
    EXPECT_EQ(GetPlayerMode(), 1);
    EXPECT_EQ(GetVolume(), 16);
    EXPECT_TRUE(highlighted(0));
    EXPECT_FALSE(highlighted(1));
    // Two updates of the box while opening: the search note, then the list.
    EXPECT_EQ(updates_of(0, PX, PY, 600, 344, 0), 2);
}

TEST_F(PlayerTest, SecondOpeningDoesNotCollectAgainAndKeepsTheSettings) {
    tracks(3);
    start();
    open_player();
    press(VK_DOWN);
    press(VK_F3);
    ASSERT_EQ(lx_popups_open(LX_POPUP_PLAYER), 0);
    // Adds two files to the three already there. A second collection would give 5, so the 3
    // expected below shows the first list was kept.
    tracks(5);
    SetVolume(7);
    SetPlayerMode(0);
    lxstate.graphics.full_next = 1; // as a closing keyboard leaves it
    int before = offscreen_update_count();
    open_player();
    EXPECT_EQ(updates_of(before, 0, 0, 600, 800, 0), 1) << "the whole screen cleaned once";
    EXPECT_EQ(playlist().size(), 3u);
    EXPECT_EQ(GetVolume(), 7);
    EXPECT_EQ(GetPlayerMode(), 0);
    EXPECT_TRUE(highlighted(0)) << "the highlight starts on the current track";
}

TEST_F(PlayerTest, ArrowsMoveTheHighlightAndOkPlaysPausesAndResumes) {
    tracks(3);
    start();
    open_player();
    press(VK_UP);
    EXPECT_TRUE(highlighted(0)) << "no wrapping at the top";
    press(VK_DOWN);
    press(VK_DOWN);
    press(VK_DOWN);
    EXPECT_TRUE(highlighted(2)) << "no wrapping at the bottom";
    EXPECT_FALSE(highlighted(0));
    press(VK_ENTER);
    EXPECT_EQ(GetCurrentTrack(), 2);
    // The emulated player only remembers; it plays when told so.
    SetPlayerState(2);
    wait(100);
    // The mark stands in the leftmost 15 pixels of the line, so the highlight has to be told apart
    // by its right end.
    EXPECT_GT(ink(LIST_X, LIST_Y + 2 * ITEM_H, 15, ITEM_H), 10) << "the playing mark";
    press(VK_ENTER);
    EXPECT_EQ(GetPlayerState(), 3);
    press(VK_ENTER);
    EXPECT_EQ(GetPlayerState(), 2);
    press(VK_UP);
    press(VK_ENTER);
    EXPECT_EQ(GetCurrentTrack(), 1) << "OK on another line plays that one";
}

TEST_F(PlayerTest, ATrackChangeWhilePlayingMovesTheHighlightThere) {
    tracks(5);
    start();
    open_player();
    SetPlayerState(2);
    wait(100);
    PlayTrack(3); // the player went on to another track by itself
    wait(100);
    EXPECT_TRUE(highlighted(3));
    EXPECT_FALSE(highlighted(0));
    EXPECT_GT(ink(LIST_X, LIST_Y + 3 * ITEM_H, 15, ITEM_H), 10) << "the playing mark";
}

TEST_F(PlayerTest, HeldArrowsWindSevenStepsThenThreeTimesFasterAndResumeOnRelease) {
    tracks(2);
    start();
    open_player();
    SetPlayerState(2);
    SetTrackPosition(50000);
    wait(100);
    int before = offscreen_update_count();
    key_down(VK_RIGHT);
    // The 480 ms stop just short of the first tick at 500 ms. The next trace runs 4800 ms, to
    // about 5280 ms, and so takes in the ten ticks from 500 to 5000 ms but not the one at 5500.
    std::vector<int> states = trace(480, GetPlayerState);
    EXPECT_TRUE(states.empty()) << "nothing before the first half second";
    std::vector<int> seen = trace(10 * 500 - 200, GetTrackPosition);
    // Seven steps of 100000 lead from 50000 to 750000, then steps of 300000 lead to 1650000.
    EXPECT_EQ(seen, (std::vector<int>{150000, 250000, 350000, 450000, 550000, 650000, 750000,
                                      1050000, 1350000, 1650000}));
    EXPECT_EQ(GetPlayerState(), 3) << "paused while winding";
    // Every tick shows the bar at once, in black and white.
    EXPECT_GE(updates_of(before, 120, 780, 324, 8, 1), 10);
    // Whole-number division at each step: 6445 * 324 / 9765 gives 213 black pixels, which leaves
    // 111 white ones.
    int fill = (1650000 / 256) * BAR_W / (TRACK_SIZE / 256);
    EXPECT_TRUE(lxtest::AreaIs("bar-filled", BAR_X, BAR_Y, fill, BAR_H, 0));
    EXPECT_TRUE(lxtest::AreaIs("bar-rest", BAR_X + fill, BAR_Y, BAR_W - fill, BAR_H, 0xFF));
    key_up(VK_RIGHT);
    wait(100);
    EXPECT_EQ(GetPlayerState(), 2) << "playing again";
    EXPECT_EQ(GetCurrentTrack(), 0) << "no change of track after winding";
    // Long enough for two more ticks, had the winding gone on.
    wait(1000);
    EXPECT_EQ(GetTrackPosition(), 1650000) << "winding stopped";

    // Rewinding stops at the start, and winding at the end.
    key_down(VK_LEFT);
    // Eleven ticks already cover 700000 + 4 * 300000 = 1900000, more than the 1650000 to go back,
    // so the position must be held at 0.
    wait(500 * 12);
    key_up(VK_LEFT);
    wait(100);
    EXPECT_EQ(GetTrackPosition(), 0);
    key_down(VK_RIGHT);
    // Fifteen ticks cover 700000 + 8 * 300000 = 3100000, past the 2500000 of the track, so the end
    // must hold too.
    wait(500 * 16);
    key_up(VK_RIGHT);
    wait(100);
    EXPECT_EQ(GetTrackPosition(), TRACK_SIZE);
    EXPECT_TRUE(lxtest::AreaIs("bar-full", BAR_X, BAR_Y, BAR_W, BAR_H, 0));
}

TEST_F(PlayerTest, ShortArrowPressesChangeTracksOrClose) {
    struct Case {
        int state, vk;
        int after; // player state afterwards
        bool open; // the panel stays open
    };
    const Case cases[] = {
        {2, VK_RIGHT, 5, true}, // next track
        {2, VK_LEFT, 4, true},  // previous track
        {3, VK_LEFT, 4, true},  {0, VK_RIGHT, 5, true},
        {0, VK_LEFT, 0, false}, // stopped: left closes
    };
    tracks(2);
    start();
    // Only the last case closes the panel, so the player opens once, on the first pass. A closing
    // case placed earlier would have it opened again for the next one.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.vk));
        if (!lx_popups_open(LX_POPUP_PLAYER))
            open_player();
        SetPlayerState(c.state);
        wait(100);
        // 100 ms is well under the half second after which a held arrow starts winding.
        press(c.vk, 100);
        EXPECT_EQ(GetPlayerState(), c.after);
        EXPECT_EQ(lx_popups_open(LX_POPUP_PLAYER) != 0, c.open);
    }
}

TEST_F(PlayerTest, VolumeStepsByThreeWithinItsBoundsOnTheGauge) {
    tracks(1);
    start();
    open_player();
    press(VK_ADD);
    EXPECT_EQ(GetVolume(), 19) << "one step for one press";
    // Eight more steps from 19 would reach 43; the volume stops at 36.
    for (int i = 0; i < 8; i++)
        press(VK_ADD);
    EXPECT_EQ(GetVolume(), 36);
    EXPECT_TRUE(lxtest::AreaIs("gauge-full", VOL_X, VOL_Y, 7, VOL_H, 0));
    // Twelve steps of 3 bring 36 down to 0, and the last two try to go below it.
    for (int i = 0; i < 14; i++)
        press(VK_SUBTRACT);
    EXPECT_EQ(GetVolume(), 0);
    // Empty: every second row cleared from the top.
    EXPECT_TRUE(lxtest::AreaMatches("gauge-empty", VOL_X, VOL_Y, 7, VOL_H,
                                    [](int, int y) { return (y - VOL_Y) % 2 ? 0 : 0xFF; }));
    EXPECT_TRUE(app_keys.empty());
}

TEST_F(PlayerTest, MenuKeyCyclesTheModeShownInverted) {
    tracks(1);
    start();
    open_player();
    // Looks one pixel inside the corner of each of the three cells. It gives -1 when none is black
    // and 9 when several are, so a valid mode comes back only when exactly one cell is inverted.
    auto shown_mode = [] {
        int m = -1;
        for (int i = 0; i < 3; i++)
            if (GreyAt(MODE_X + i * THIRD + 1, MODE_Y + 1) == 0)
                m = m == -1 ? i : 9;
        return m;
    };
    EXPECT_EQ(shown_mode(), 1);
    for (int expected : {2, 0, 1}) {
        press(VK_F2);
        EXPECT_EQ(GetPlayerMode(), expected);
        EXPECT_EQ(shown_mode(), expected);
    }
    SetPlayerMode(7);
    press(VK_F2);
    EXPECT_EQ(GetPlayerMode(), 0) << "an unknown mode starts the cycle again";
}

TEST_F(PlayerTest, ProgressIsRedrawnEveryTwoSecondsWhilePlaying) {
    tracks(1);
    start();
    open_player();
    int before = offscreen_update_count();
    wait(4100);
    EXPECT_EQ(updates_of(before, 120, 780, 324, 8, 1), 0) << "stopped: nothing to show";
    SetPlayerState(2);
    SetTrackPosition(TRACK_SIZE / 2);
    wait(100);
    // Counted again after the 100 ms in which the new state is taken up, so that only the timer's
    // redraws are left: two in 4000 ms.
    before = offscreen_update_count();
    wait(4000);
    EXPECT_EQ(updates_of(before, 120, 780, 324, 8, 1), 2);
    // The position fills 4882 * 324 / 9765 = 161 pixels, one short of half the bar, hence the - 1.
    EXPECT_TRUE(lxtest::AreaIs("half", BAR_X, BAR_Y, BAR_W / 2 - 1, BAR_H, 0));
    press(VK_F3);
    before = offscreen_update_count();
    wait(4000);
    EXPECT_EQ(offscreen_update_count(), before) << "closed: the timer is gone";
}

TEST_F(PlayerTest, PointerPicksLinesScrollsPagesSeeksAndSetsTheMode) {
    tracks(20);
    start();
    open_player();
    tap(200, line_y(3));
    EXPECT_TRUE(highlighted(3));
    EXPECT_EQ(GetCurrentTrack(), 0) << "the first tap only highlights";
    tap(200, line_y(3));
    EXPECT_EQ(GetCurrentTrack(), 3) << "a tap on the highlighted line plays it";
    // Lands 282 rows down, inside the list rectangle but under its 14 lines.
    tap(200, LIST_Y + PAGE * ITEM_H + 2);
    EXPECT_TRUE(highlighted(3)) << "below the last whole line is no line";

    // The scroll zone: the thumb is near the top, so a tap low down goes to
    // the next page, and one above the thumb back to the previous page.
    const int zone_x = LIST_X + LIST_W - 3;
    // Paging moves the highlight and leaves the current track alone; the OK key that follows then
    // shows which track the highlighted line stands for.
    tap(zone_x, LIST_Y + 250);
    EXPECT_TRUE(highlighted(0));
    EXPECT_EQ(GetCurrentTrack(), 3);
    press(VK_ENTER);
    EXPECT_EQ(GetCurrentTrack(), PAGE) << "the first line of the next page";
    tap(zone_x, LIST_Y + 5);
    press(VK_ENTER);
    EXPECT_EQ(GetCurrentTrack(), PAGE - 1) << "the last line of the previous page";

    tap(BAR_X + BAR_W / 2, BAR_Y + 1);
    // The tap gives 162 * 9765 / 324 = 4882 units of 256, so 1249792 and not the exact half,
    // 1250000.
    EXPECT_EQ(GetTrackPosition(), (BAR_W / 2) * (TRACK_SIZE / 256) / BAR_W * 256);
    tap(BAR_X, BAR_Y + 1);
    EXPECT_NE(GetTrackPosition(), 0) << "the bar's edge is outside it";

    // The mode is 1 at this point, so in this order each tap has to change it. Ending on 1 also
    // sets up the check after the tap above the panel.
    for (int third : {0, 2, 1}) {
        tap(MODE_X + third * THIRD + 5, MODE_Y + 10);
        EXPECT_EQ(GetPlayerMode(), third);
    }
    tap(300, 100); // above the panel
    EXPECT_EQ(lx_popups_open(LX_POPUP_PLAYER), 1);
    EXPECT_EQ(GetPlayerMode(), 1);
}

TEST_F(PlayerTest, PanelSitsAtTheBottomOfTheScreenAsItIsAtEachOpening) {
    tracks(2);
    start();
    open_player();
    press(VK_F3);
    // The 600 x 344 box is centred and rests on the bottom edge: (800 - 600) / 2 = 100 and 600 -
    // 344 = 256.
    SetOrientation(1); // 800 x 600: the box moves to (100, 256)
    // Repaints the program's grey over the turned screen before the panel opens, since the last
    // check expects it on all 800 x 600 pixels.
    app_handler(EVT_SHOW, 0, 0);
    open_player();
    const int x = 100, y = 256;
    // highlighted() is tied to the portrait position, so the same pixel is worked out here from
    // the new corner.
    EXPECT_EQ(GreyAt(x + 8 + 16 + 540, y + 8 + 10), 0) << "the highlight on the first line";
    EXPECT_EQ(GreyAt(x + 8 + 16 + 540, y + 8 + 30), 0xFF);
    int before = offscreen_update_count();
    press(VK_F3);
    EXPECT_EQ(updates_of(before, x, y, 600, 344, 0), 1);
    EXPECT_TRUE(AreaIs("closed-landscape", 0, 0, 800, 600, APP_GREY));
}

TEST_F(PlayerTest, PanelMatchesItsGoldenPicture) {
    music({"/mnt/ext1/music/A4 440 Hz.wav", "/mnt/ext1/music/C5 523 Hz.wav",
           "/mnt/ext1/music/E5 659 Hz.wav"});
    start();
    open_player();
    // These steps leave the second track playing and the highlight on the first line, so the
    // picture shows the mark and the highlight apart, with the bar a third full and the volume at
    // 19.
    press(VK_DOWN);
    press(VK_ENTER);
    SetPlayerState(2);
    SetTrackPosition(TRACK_SIZE / 3);
    press(VK_ADD);
    press(VK_UP);
    EXPECT_TRUE(MatchesGolden("player-panel", PX, PY, 600, 344));
}

TEST_F(PlayerTest, MusicAndBackClose) {
    tracks(1);
    start();
    for (int vk : {VK_F3, VK_F1}) {
        open_player();
        press(vk);
        EXPECT_EQ(lx_popups_open(LX_POPUP_PLAYER), 0) << vk;
        EXPECT_TRUE(lxtest::AreaIs("closed", PX, PY, PW + 4, PH + 4, APP_GREY));
        EXPECT_EQ(GetEventHandler(), app_handler);
        EXPECT_TRUE(app_keys.empty()) << "the closing key stays with the panel";
    }
}

TEST_F(PlayerTest, EventsLeftForTheClosedPanelDrawNothing) {
    tracks(2);
    start();
    open_player();
    // Taken while the panel is open, because closing puts app_handler back. The events below are
    // sent straight to this handler, as if they had been waiting when the panel closed.
    EventHandler panel = GetEventHandler();
    press(VK_F3);
    ASSERT_EQ(lx_popups_open(LX_POPUP_PLAYER), 0);
    int before = offscreen_update_count();
    SendEvent(panel, EVT_SHOW, 0, 0);
    SendEvent(panel, EVT_PLAYERSTATE, 2, 0);
    wait(100);
    EXPECT_EQ(offscreen_update_count(), before);
    EXPECT_TRUE(lxtest::AreaIs("still-closed", PX, PY, PW + 4, PH + 4, APP_GREY));
}

} // namespace

namespace {

// The sample tones the build lays into the device root: PCM files whose
// samples cross zero twice per period of the tone in their name.
TEST(SampleTones, BuiltRootHoldsAToneInEachFile) {
    // The file names round the pitch; the frequencies here are the ones measured against.
    const struct {
        const char *name;
        double hz;
    } tones[] = {{"A4 440 Hz.wav", 440}, {"C5 523 Hz.wav", 523.25}, {"E5 659 Hz.wav", 659.25}};
    for (const auto &tone : tones) {
        SCOPED_TRACE(tone.name);
        std::ifstream in(std::string(VANTREL_DEVICE_ROOT) + "/mnt/ext1/music/" + tone.name,
                         std::ios::binary);
        std::string wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened reads as empty and stops here. The check also keeps the
        // header reads below, up to offset 43, inside the data.
        ASSERT_GT(wav.size(), 44u);
        auto u32 = [&](size_t at) { return lx_get_le32((const unsigned char *)wav.data() + at); };
        auto u16 = [&](size_t at) { return lx_get_le16((const unsigned char *)wav.data() + at); };
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        // The RIFF size leaves out its own 8 bytes, the tag and the size field.
        EXPECT_EQ(u32(4), wav.size() - 8);
        EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(u16(20), 1u) << "PCM";
        EXPECT_EQ(u16(22), 1u) << "mono";
        EXPECT_EQ(u16(34), 16u) << "bits";
        uint32_t rate = u32(24);
        ASSERT_EQ(wav.substr(36, 4), "data");
        uint32_t bytes = u32(40);
        // The samples must run exactly to the end of the file, which also keeps the loop's reads
        // in bounds.
        ASSERT_EQ(bytes, wav.size() - 44);
        int crossings = 0;
        int16_t prev = 0;
        for (uint32_t i = 0; i < bytes / 2; i++) {
            int16_t s = (int16_t)u16(44 + 2 * i);
            // Zero counts as positive, so a sample of exactly 0 between the two halves of a wave
            // is not counted twice.
            if ((prev < 0 && s >= 0) || (prev >= 0 && s < 0))
                crossings++;
            prev = s;
        }
        double seconds = bytes / 2.0 / rate;
        // Two crossings make one period: one second of 440 Hz has about 880. The 2 percent margin,
        // 8.8 Hz there, is far smaller than the gap between the tones.
        EXPECT_NEAR(crossings / 2.0 / seconds, tone.hz, tone.hz * 0.02);
    }
}

} // namespace
