#!/usr/bin/env bash
# Runs every bench_* program of a build folder once (its figures side by side
# with their references in the same run) and prints each figure's ratio.
#   bench/run.sh [build-folder]     (default: build/test)
# To add a figure, add one line to FIGURES: program, figure, reference, label.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$top/build/test}

FIGURES=(
  "bench_loop|BM_LoopPass|BM_MemsetScreen|one loop pass (empty queue, no input) / memset of the 600 x 800 screen"
  "bench_loop|BM_FillScreen|BM_MemsetScreen|FillArea of the 600 x 800 screen / memset of the same bytes"
  "bench_text|BM_DrawString|BM_CairoShowText|DrawString of an 80-character line, warm caches / cairo_show_text of it (target < 1)"
  "bench_text|BM_DrawString|BM_FreeTypeRender|DrawString of the line / FreeType loading and rendering every glyph (target <= 0.1)"
  "bench_text|BM_DrawStringFallback|BM_DrawString|DrawString of 80 characters from the fallback chain's faces / of 80 the font has, warm caches"
  "bench_text|BM_StringWidth|BM_CairoTextExtents|StringWidth of the line, warm caches / cairo_text_extents of it"
  "bench_text|BM_StringWidth|BM_FreeTypeAdvance|StringWidth of the line / FreeType loading every glyph for its advance"
  "bench_emulator|BM_RefreshPass/0/manual_time|BM_PassSleep/iterations:50|one refresh pass over the whole screen / its 10 ms pause"
  "bench_emulator|BM_IdleEmulator/iterations:1/manual_time|BM_OneCore/iterations:1/manual_time|processor time of the idle emulator / one busy core"
  "bench_terminal|BM_DrainIntoLines/0/iterations:5|BM_DrainPlainRead/1024/iterations:3|terminal: 200 MB of shell output drained into lines / plain 1024-byte reads of the same pipe"
  "bench_program|BM_ProgramDrain/iterations:1/manual_time|BM_CatToDevNull/iterations:3/manual_time|terminal, whole program headless: 1,000,000 lines of 60 bytes from bash's cat into the buffer / cat of the file to /dev/null"
  "bench_program|BM_ProgramDrain/iterations:1/manual_time|BM_StCat/iterations:1/manual_time|terminal, whole program headless / st running the same cat under Xvfb (target at most 1)"
  "bench_program|BM_ProgramDrain/iterations:1/manual_time|BM_XtermCat/iterations:1/manual_time|terminal, whole program headless / xterm running the same cat under Xvfb"
  "bench_program|BM_WindowDrain/iterations:1/manual_time|BM_StCat/iterations:1/manual_time|terminal in the GTK window under Xvfb / st running the same cat (target at most 1)"
  "bench_program|BM_ScreenWindowDrain/iterations:1/manual_time|BM_StCat/iterations:1/manual_time|terminal in screen mode in the GTK window: the same cat until the grid has taken in its last line / st (target at most 1)"
  "bench_program|BM_ScreenProgramDrain/iterations:1/manual_time|BM_ProgramDrain/iterations:1/manual_time|terminal headless: screen mode / line mode, the same cat"
  "bench_program|BM_ScreenEchoDrawn/iterations:1/manual_time|BM_PanelRowRefresh/iterations:1/manual_time|screen mode in the window: a typed key until its echo's update reaches the panel / the panel's own partial update of a row"
  "bench_program|BM_ScreenEchoSettled/iterations:1/manual_time|BM_PanelRowRefresh/iterations:1/manual_time|the same until the panel has settled / the panel's own partial update of a row (target: at most that plus 20 ms)"
  "bench_program|BM_FirstPrompt/iterations:1/manual_time|BM_XtermFirstPrompt/iterations:1/manual_time|terminal: start to the first prompt drawn / xterm: start to bash's first prompt"
  "bench_program|BM_IdleAtPrompt/iterations:1/manual_time|BM_OneCoreSecond/iterations:1/manual_time|terminal at its prompt in the window: processor time / one busy core (target under 0.002)"
  "bench_program|BM_FloodDrain/iterations:1/manual_time|BM_FloodCatToFile/iterations:3/manual_time|terminal in the window: 610 MB from ten cats until the last line is in the buffer / the same cats into a file on the same disk (target at most 3)"
  "bench_program|BM_FloodResident/iterations:1/manual_time|BM_StResident/iterations:1/manual_time|terminal: resident memory after the 610 MB / st's after the file (target: at most 40 MB)"
  "bench_program|BM_FloodResident/iterations:1/manual_time|BM_XtermResident/iterations:1/manual_time|terminal: resident memory after the 610 MB / xterm's after the file"
  "bench_program|BM_EchoDrawn/iterations:1/manual_time|BM_StEchoDrawn/iterations:1/manual_time|terminal in the window, \`echo x\` accepted on the keyboard until its answer's page reaches the panel / st from Return to the answer on screen"
  "bench_program|BM_EchoDrawn/iterations:1/manual_time|BM_XtermEchoDrawn/iterations:1/manual_time|the same / xterm's"
  "bench_program|BM_EchoSettled/iterations:1/manual_time|BM_StEchoSettled/iterations:1/manual_time|the same until the panel has settled (the fade included) / st until its last change"
  "bench_program|BM_TickerWakeups/iterations:1/manual_time|BM_StTickerWakeups/iterations:1/manual_time|terminal in the window running a line a second: wake-ups a second / st's"
  "bench_program|BM_TickerWakeups/iterations:1/manual_time|BM_XtermTickerWakeups/iterations:1/manual_time|terminal in the window running a line a second: wake-ups a second / xterm's"
  "bench_program|BM_TickerShare/iterations:1/manual_time|BM_StTickerShare/iterations:1/manual_time|terminal in the window running a line a second: share of a core / st's"
  "bench_program|BM_TickerShare/iterations:1/manual_time|BM_XtermTickerShare/iterations:1/manual_time|terminal in the window running a line a second: share of a core / xterm's"
  "bench_program|BM_TickerOwnShare/iterations:1/manual_time|BM_StTickerShare/iterations:1/manual_time|the same, without the emulated panel's refreshes (the terminal's own work) / st's share"
  "bench_program|BM_ScreenTickerWakeups/iterations:1/manual_time|BM_StTickerWakeups/iterations:1/manual_time|screen mode in the window running a line a second: wake-ups a second / st's"
  "bench_program|BM_ScreenTickerShare/iterations:1/manual_time|BM_StTickerShare/iterations:1/manual_time|screen mode in the window running a line a second: share of a core / st's"
  "bench_program|BM_ScreenIdleShare/iterations:1/manual_time|BM_StIdleShare/iterations:1/manual_time|screen mode idle at its prompt in the window: share of a core / st's idle"
  "bench_keyboard|BM_TextLineRedraw|BM_KeyboardRedraw|keyboard: redrawing the text line (cursor moves, taps) / redrawing the whole key-navigated keyboard"
  "bench_keyboard|BM_KeyboardRedraw|BM_FillKeyboardArea|keyboard: the whole key-navigated keyboard drawn / one FillArea of its rectangle"
  "bench_bitmap|BM_DrawBitmap/0|BM_MemcpyScreen|DrawBitmap of a 600 x 800 2-bit bitmap / memcpy of the screen's bytes"
  "bench_bitmap|BM_DrawBitmap/1|BM_DrawBitmap/0|DrawBitmap of it with a mask / without"
  "bench_bitmap|BM_StretchBitmap/0|BM_DrawBitmap/0|StretchBitmap at the same size / DrawBitmap"
  "bench_bitmap|BM_StretchBitmap/1|BM_StretchBitmap/0|StretchBitmap bilinear from half size / at the same size"
  "bench_bitmap|BM_StretchBitmap/2|BM_StretchBitmap/0|StretchBitmap turned a quarter / unturned"
  "bench_bitmap|BM_DitherArea/2|BM_MemcpyScreen|DitherArea of the screen by error diffusion / memcpy of its bytes"
  "bench_menu|BM_MenuMoveInPage|BM_MenuPageRedraw|menu: moving the highlight within a page (two lines redrawn, box updated black-and-white) / a move that redraws the whole page"
  "bench_list|BM_ListMoveInPage|BM_ListPageRedraw|list: moving the highlight within a page (two cells, band update) / drawing the whole page again"
  "bench_player|BM_PlayerProgress|BM_PlayerPanel|music player: one progress bar redraw / a full redraw of the panel"
  "bench_player|BM_PlayerProgressShown|BM_PlayerPanelShown|music player: the progress bar with its update / the panel with its update"
  "bench_jpeg|BM_LoadJPEG|BM_DjpegScale8|LoadJPEG of a 3000 x 4000 picture into a 150 x 200 box / djpeg -scale 1/8 of the same file (target <= 1.2)"
  "bench_bookinfo|BM_GetBookInfoZippedFb2|BM_MinizipRead|GetBookInfo of an FB2 inside a zip / reading the same bytes with minizip alone"
)

shopt -s nullglob
programs=("$dir"/bench/bench_* "$dir"/bench_*)
if [ ${#programs[@]} -eq 0 ]; then
  echo "no bench_* programs in $dir (configure with -DVANTREL_BENCH=ON and build)" >&2
  exit 1
fi

results=$(mktemp)
output=$(mktemp)
trap 'rm -f "$results" "$output"' EXIT
failed=0
for prog in "${programs[@]}"; do
  [ -x "$prog" ] || continue
  name=$(basename "$prog")
  echo "== $name"
  status=0
  "$prog" --benchmark_format=csv > "$output" 2>/dev/null || status=$?
  # CSV rows go to the results (as "program,row"); everything else the
  # program prints, its own ratio lines included, is shown as it is.
  while IFS= read -r line; do
    case "$line" in
      \"BM_*) echo "$name,$line" >> "$results" ;;
      name,iterations,*) ;;
      hwnd=*) ;; # the emulator announces its window on every opening
      *) echo "$line" ;;
    esac
  done < "$output"
  if [ "$status" -ne 0 ]; then
    echo "$name failed with status $status"
    failed=1
  fi
done

echo "== ratios"
for entry in "${FIGURES[@]}"; do
  IFS='|' read -r prog figure reference label <<< "$entry"
  awk -F, -v prog="$prog" -v fig="$figure" -v ref="$reference" -v label="$label" '
    # real_time in nanoseconds, whatever unit the benchmark reported in
    function ns(t, unit) {
      if (unit == "us") return t * 1e3
      if (unit == "ms") return t * 1e6
      if (unit == "s") return t * 1e9
      return t
    }
    $1 == prog {
      n = $2; gsub(/"/, "", n)
      if (n == fig) f = ns($4, $6)
      if (n == ref) r = ns($4, $6)
    }
    END {
      if (f > 0 && r > 0) printf "%s: %.4f\n", label, f / r
      else printf "%s: not measured\n", label
    }' "$results"
done
exit $failed
