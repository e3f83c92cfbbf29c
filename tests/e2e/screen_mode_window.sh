#!/usr/bin/env bash
# screen_mode_window.sh: screen mode in a real GTK window under Xvfb, as its
# user meets it. bash runs on a pseudo-terminal and, at every prompt, says
# the size it was told, the size the emulation reports when asked with the
# terminal type's own sequences, and the type; screenshots show a grid of
# that size filling the text area, before and after OK (Return) opens the
# docked keyboard; "tty" clicked on the keyboard's keys reaches the shell,
# which answers with its pty; the screen shows the rows the log holds; the
# close button ends the program cleanly and the shell's session with it.
# Usage: screen_mode_window.sh <build folder>. Exit 77 skips (no Xvfb/xdotool).
set -u
. "$(dirname "$0")/xvfb_session.bash"
build=${1:?usage: screen_mode_window.sh <build folder>}
build=$(cd "$build" && pwd)
vantrel="$build/vantrel"
[ -x "$vantrel" ] || { echo "FAIL: $vantrel was not built"; exit 1; }
skip_without Xvfb xdotool import convert python3
global="$build/device-root/mnt/ext1/system/config/global.cfg"
layout="$build/device-root/ebrmain/language/keyboard/EN-RU-UA.kbd"
[ -f "$layout" ] || { echo "FAIL: the device root has no EN-RU-UA.kbd"; exit 1; }
shots="$build/e2e-screens"
mkdir -p "$shots"

work=$(mktemp -d)
trap cleanup EXIT
fail_logs=("log=$work/vantrel.log" "errors=$work/err")
on_fail() { [ -f "$work/shot.png" ] && cp "$work/shot.png" "$shots/screen_mode_failed.png"; }
# The keys are those of the file's first (English) layout.
set_aside_layout

# Portrait: window points are screen points.
W=600 H=800
printf 'Orientation: 0\nMode: screen\n' >"$work/vantrel.ini"
cat >"$work/.bashrc" <<'EOF'
PS1='vt$ '
unset HISTFILE
# The size the emulation holds: the cursor sent far past the bottom right
# corner stops in the last cell, whose position the emulation reports (as
# xterm's resize asks). The sequences are the terminal type's own.
vtsize() {
  local rows cols
  tput sc; tput cup 9999 9999; tput u7
  IFS='[;' read -rs -d R -t 5 _ rows cols
  tput rc
  echo "size $(stty size) grid $rows $cols $TERM"
}
# Then a line in a file for each prompt, which the test waits for.
PROMPT_COMMAND='vtsize; echo >>"$HOME/prompts"'
# A job left running, which must end with the shell.
sleep 300 &
EOF

# ---- The docked keyboard's keys ----
# Its first row is the terminal keys; below it the first touch grid of the
# layout file, laid out as the docked keyboard does: columns of
# min((W - 8) / widest row, 100) pixels centred, rows of 40 pixels (the
# keyboard takes at most half the screen), the last row 4 pixels above the
# bottom. key_at[CHAR] is the centre of a key ("sp" space, "ok" Enter).
declare -A key_at
read_keys() {
  local grid key col row width widest rows u x0 y0
  # "key column row width" for each key of the grid (lines 14 up to "--":
  # the header and the twelve key-set lines come first).
  grid=$(awk 'NR < 14 { next } /^--/ { exit }
              { col = 0
                for (i = 1; i <= NF; i++) {
                  n = split($i, p, ":"); w = n > 1 && p[2] > 0 ? p[2] : 1
                  print (p[1] == "" ? ":" : p[1]), col, NR - 14, w; col += w }
                if (col > widest) widest = col }
              END { print "size", widest + 0, NR - 14 }' "$layout")
  read -r _ widest rows <<<"$(tail -n1 <<<"$grid")"
  [ "$widest" -gt 0 ] && [ "$rows" -gt 0 ] || fail "no touch grid in $layout"
  u=$(((W - 8) / widest))
  [ "$u" -gt 100 ] && u=100
  x0=$(((W - widest * u) / 2))
  y0=$((H - (rows + 1) * 40 - 4 + 40))
  while read -r key col row width; do
    [ "$key" = size ] && continue
    key_at[$key]="$((x0 + col * u + width * u / 2)) $((y0 + row * 40 + 20))"
  done <<<"$grid"
}
# type_line TEXT: taps every character of TEXT, then Enter.
type_line() {
  local i key at
  for ((i = 0; i <= ${#1}; i++)); do
    key=${1:i:1}
    [ "$key" = " " ] && key=sp
    [ "$i" -eq "${#1}" ] && key=ok
    at=${key_at[$key]:-}
    [ -n "$at" ] || fail "no key '$key' on the layout"
    xdotool mousemove --window "$win" ${at% *} ${at#* } click 1
  done
}
read_keys

# ---- Watching the screen ----
shot() { import -window "$win" "$work/shot.png" 2>/dev/null; }
prompts() { if [ -f "$work/prompts" ]; then wc -l <"$work/prompts"; else echo 0; fi; }
# await_prompt N: waits (at most 20 s) until the shell has shown its Nth prompt.
await_prompt() {
  for _ in $(seq 200); do [ "$(prompts)" -ge "$1" ] && return 0; sleep 0.1; done
  fail "the shell did not show prompt $1"
}
# still: no update is fading in on the screenshot. The emulated panel moves
# each pixel from one of its levels to the next in steps of 20, so between
# two levels (multiples of 17) a pixel shows a grey that is none of them.
still() {
  convert "$work/shot.png" -colorspace gray -depth 8 -format %c histogram:info:- |
    awk '{ sub(/.*gray\(/, ""); if ($0 + 0 != int($0 + 0) || ($0 + 0) % 17) moving = 1 }
         END { exit moving }'
}
# settled_shot TEST WHAT: screenshots until one is still and TEST holds
# for it, at most 20 s.
settled_shot() {
  for _ in $(seq 100); do
    shot && still && eval "$1" && return 0
    sleep 0.2
  done
  fail "the screen did not settle showing $2"
}
# Percent of the keyboard's grey (between its keys) in a band above the
# help line, which is grey too.
keyboard_grey() {
  convert "$work/shot.png" -crop "${W}x200+0+$((H - 250))" +repage -depth 8 txt:- |
    awk 'NR > 1 { n++; if (tolower($3) == "#aaaaaa") g++ } END { print n ? int(100 * g / n) : 0 }'
}
# read_cells ROW: the grid as the screenshot shows it, with the block cursor
# in column 4 of ROW (after the prompt "vt$ "), into $work/cells. The text
# area is the white up to the frame, the scroll bar and the help line or
# keyboard; the cursor is one cell, its bottom right corner the lowest dark
# pixel's rightmost one. The first line is "grid ROWS COLS" (the cells that
# fit the area), then each row's cells with ink ("x") or without (".").
read_cells() {
  convert "$work/shot.png" -colorspace gray -depth 8 -compress none pgm:- |
    tr -s ' \n' '\n\n' | awk -v prow="$1" -v pcol=4 '
    NR == 2 { w = $1 } NR == 3 { h = $1 } NR <= 4 { next }
    { g[NR - 5] = $1 }
    END {
      x0 = 0; while (x0 < w && g[(int(h / 2)) * w + x0] != 255) x0++
      y0 = 0; while (y0 < h && g[y0 * w + w - 20] != 255) y0++
      right = x0; while (right < w && g[(int(h / 2)) * w + right] == 255) right++
      bottom = y0; while (bottom < h && g[bottom * w + w - 20] == 255) bottom++
      yb = -1
      for (y = y0; y < bottom; y++) for (x = x0; x < right; x++) if (g[y * w + x] < 128) yb = y
      xr = -1
      for (x = x0; x < right; x++) if (g[yb * w + x] < 128) xr = x
      cw = (xr + 1 - x0) / (pcol + 1); ch = (yb + 1 - y0) / (prow + 1)
      if (yb < 0 || cw < 1 || ch < 1 || cw != int(cw) || ch != int(ch)) { print "no cursor"; exit }
      for (y = y0 + prow * ch; y <= yb; y++) for (x = x0 + pcol * cw; x <= xr; x++)
        if (g[y * w + x] >= 128) { print "no cursor"; exit }
      rows = int((bottom - y0) / ch); cols = int((right - x0) / cw)
      print "grid", rows, cols
      for (r = 0; r < rows; r++) {
        line = ""
        for (c = 0; c < cols; c++) {
          ink = 0
          for (y = y0 + r * ch; y < y0 + (r + 1) * ch; y++)
            for (x = x0 + c * cw; x < x0 + (c + 1) * cw; x++) ink += 255 - g[y * w + x]
          line = line (ink >= 2 * 255 ? "x" : ".")
        }
        sub(/\.+$/, "", line); print line
      }
    }' >"$work/cells"
}
cells_grid() { read_cells "$1" && [ "$(head -c4 "$work/cells")" = grid ]; }
# The processes of session $1 that are alive (not zombies).
session_alive() { ps -e -o sid=,stat= | awk -v s="$1" '$1 == s && $2 !~ /^Z/' | wc -l; }

start_xvfb || fail "Xvfb did not start"
started=$(date +%s%N)
(cd "$work" && HOME="$work" exec "$vantrel" >"$work/out" 2>"$work/err") &
term_pid=$!
find_window || fail "no window titled ' Solvarinth'"

# ---- The first prompt, on the whole screen ----
await_prompt 1
settled_shot 'cells_grid 1' "the first prompt"
read -r _ full_rows full_cols <"$work/cells"

# ---- OK opens the docked keyboard; "tty" typed on it ----
focus_window
xdotool key Return
settled_shot '[ "$(keyboard_grey)" -ge 5 ]' "the docked keyboard"
type_line tty
await_prompt 2
settled_shot 'cells_grid 4' "the answer"
cp "$work/shot.png" "$shots/screen_mode_answer.png"

# The shell leads a session of its own, with the job it started.
shell_pid=$(ps -o pid= --ppid "$term_pid" | head -n1 | tr -d ' ')
[ -n "$shell_pid" ] || fail "the terminal has no shell"
[ "$(session_alive "$shell_pid")" -ge 2 ] || fail "the shell's session lacks its job"

# ---- The close button ends it all ----
close_window "$win" || fail "could not ask the window to close"
expect_clean_exit "$term_pid" "the close button"
term_pid=
for _ in $(seq 50); do [ "$(session_alive "$shell_pid")" -eq 0 ] && break; sleep 0.1; done
left=$(session_alive "$shell_pid")
[ "$left" -eq 0 ] || fail "$left processes of the shell's session outlived the terminal"
took=$((($(date +%s%N) - started) / 1000000))

# ---- What the shell said: the log, complete once the terminal ended ----
# It ends with the screen, which holds the whole session: nothing scrolled
# off the top.
mapfile -t rows < <(sed 's/ *$//' "$work/vantrel.log")
[ "${#rows[@]}" -eq 5 ] || fail "the log holds ${#rows[@]} lines, not the 5 of the screen"
# Each prompt's line: the size the shell was told is the size the emulation
# holds, and TERM the type whose sequences moved the cursor and asked.
said() { [[ ${rows[$1]} =~ ^size\ ([0-9]+)\ ([0-9]+)\ grid\ ([0-9]+)\ ([0-9]+)\ xterm-256color$ ]] &&
  [ "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}" = "${BASH_REMATCH[3]} ${BASH_REMATCH[4]}" ] ||
  fail "the shell told its size, asked the emulation's and its type as '${rows[$1]}'"; }
said 0
said 3
read -r _ told_rows told_cols _ <<<"${rows[0]}"
read -r _ docked_rows docked_cols _ <<<"${rows[3]}"
[ "${rows[1]}" = 'vt$ tty' ] || fail "the typed command reads '${rows[1]}'"
[[ ${rows[2]} =~ ^/dev/pts/[0-9]+$ ]] || fail "the shell's input is not a pty: '${rows[2]}'"
[ "${rows[4]}" = 'vt$' ] || fail "the last row is '${rows[4]}', not the prompt"

# ---- What the screen showed ----
# The grid fills the text area in whole cells, and the program was told
# so, on the whole screen and above the keyboard.
[ "$full_rows $full_cols" = "$told_rows $told_cols" ] ||
  fail "the screen fits $full_rows x $full_cols cells; the shell was told $told_rows x $told_cols"
read -r _ fit_rows fit_cols <"$work/cells"
[ "$fit_rows $fit_cols" = "$docked_rows $docked_cols" ] ||
  fail "above the keyboard $fit_rows x $fit_cols cells fit; the shell was told $docked_rows x $docked_cols"
[ "$docked_rows" -lt "$told_rows" ] || fail "the keyboard took no rows from the grid"
# The rows the log holds: a character's cell has ink, a blank none; and the
# block cursor after the prompt.
expect=$(for ((r = 0; r < docked_rows; r++)); do
  text=${rows[r]:-}
  [ "$r" -eq 4 ] && text="$text c"
  sed 's/[^ ]/x/g; s/ /./g' <<<"$text"
done)
if [ "$(tail -n +2 "$work/cells")" != "$expect" ]; then
  diff <(echo "$expect") <(tail -n +2 "$work/cells") | head -20
  fail "the screen's cells are not the log's rows (< expected, > shown)"
fi

echo "PASS: screen mode in the window: a pty told the grid's size ($told_rows x $told_cols," \
  "$docked_rows x $docked_cols above the keyboard), xterm-256color answering, tty typed," \
  "the screen as logged, a clean end (${took} ms)"
