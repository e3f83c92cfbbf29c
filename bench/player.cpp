// player.cpp: what the music player panel's drawing costs: the progress bar
// that its timer redraws every two seconds while playing, against a redraw
// of the whole panel, each alone and with the panel update it ends with.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include "hw.h"
#include "lx_inside.h"
#include "lx_popup.h"
#include "offscreen.h"

namespace {

// The default bar rectangle of the panel on the portrait screen.
const int kBarX = 120, kBarY = 456 + 326, kBarW = 324, kBarH = 4;

// A runtime on the offscreen device (the build's device root, with its
// sample tones) with the panel open, a track half played.
void open_player(void) {
    winsys_select(&winsys_offscreen);
    offscreen_reset();
    emulator_reset();
    lx_reset_runtime();
    OpenScreen();
    OpenPlayer();
    if (!lx_popups_open(LX_POPUP_PLAYER) || !GetPlaylist() || !GetPlaylist()[0])
        abort();
    PlayTrack(0);
    SetPlayerState(2);
    SetTrackPosition(GetTrackSize() / 2);
}

void BM_PlayerProgress(benchmark::State &state) {
    open_player();
    for (auto _ : state) {
        draw_progressbar();
        benchmark::ClobberMemory();
    }
    lx_reset_runtime();
}

void BM_PlayerPanel(benchmark::State &state) {
    open_player();
    for (auto _ : state) {
        update_player(0);
        benchmark::ClobberMemory();
    }
    lx_reset_runtime();
}

// As the progress timer shows it: the bar and a black-and-white update of it.
void BM_PlayerProgressShown(benchmark::State &state) {
    open_player();
    for (auto _ : state) {
        draw_progressbar();
        PartialUpdateBW(kBarX, kBarY, kBarW, kBarH);
    }
    lx_reset_runtime();
}

// As a change of the player state shows it: the panel and its partial update.
void BM_PlayerPanelShown(benchmark::State &state) {
    open_player();
    for (auto _ : state)
        update_player(2);
    lx_reset_runtime();
}

} // namespace

BENCHMARK(BM_PlayerProgress);
BENCHMARK(BM_PlayerPanel);
BENCHMARK(BM_PlayerProgressShown);
BENCHMARK(BM_PlayerPanelShown);
BENCHMARK_MAIN();
