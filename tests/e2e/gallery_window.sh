#!/usr/bin/env bash
# gallery_window.sh: the widget gallery in a real GTK window under Xvfb: its
# first screen is the menu of widgets; a question is opened from a submenu
# and answered with the keys; the list of 200 cells is paged with a held
# right key; back leaves the list and the menu, and ends the gallery. Each
# step keeps a screenshot in <build>/e2e-screens/ and is checked on the
# gallery's own report lines (standard output) and on the screenshot.
# Usage: gallery_window.sh <build folder>. Exit 77 skips (no Xvfb/xdotool).
set -u
. "$(dirname "$0")/xvfb_session.bash"
build=${1:?usage: gallery_window.sh <build folder>}
build=$(cd "$build" && pwd)
program="$build/lorvex_gallery"
skip_without Xvfb xdotool import convert
[ -x "$program" ] || { echo "FAIL: $program was not built"; exit 1; }
shots="$build/e2e-screens"
mkdir -p "$shots"

work=$(mktemp -d)
trap cleanup EXIT
fail_logs=("gallery output=$work/out" "gallery errors=$work/err")

start_xvfb || fail "Xvfb did not start"
(cd "$work" && exec "$program" >"$work/out" 2>"$work/err") &
program_pid=$!
find_window || fail "no window titled ' Solvarinth'"
focus_window

# wait_for LINE: waits up to 10 s for a line of the gallery's output that
# matches the pattern.
wait_for() {
  for _ in $(seq 100); do grep -q -- "$1" "$work/out" && return 0; sleep 0.1; done
  fail "no output line matching '$1'"
}
# settled NAME: a screenshot once two in a row, 0.3 s apart, are the same
# (the fade has ended), kept as <shots>/gallery-NAME.png.
settled() {
  import -window "$win" "$work/a.png" 2>/dev/null
  for _ in $(seq 30); do
    sleep 0.3
    import -window "$win" "$work/b.png" 2>/dev/null || continue
    if cmp -s <(convert "$work/a.png" -depth 8 rgb:-) <(convert "$work/b.png" -depth 8 rgb:-); then
      cp "$work/b.png" "$shots/gallery-$1.png"
      cp "$work/b.png" "$work/shot.png"
      return 0
    fi
    mv "$work/b.png" "$work/a.png"
  done
  fail "the screen did not settle for $1"
}
# count COLOUR X Y W H: pixels of one colour in an area of the last shot.
count() {
  convert "$work/shot.png" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- | grep -ci "#$1"
}
key() { xdotool key --delay 200 "$@"; sleep 0.3; }

# The first screen: the menu of widgets over the gallery's page.
wait_for '^gallery: ready$'
settled menu
[ "$(count 000000 100 150 400 500)" -gt 300 ] || fail "no menu text in the middle of the screen"

# Questions (the second line), its submenu, the first form: the question
# opens with its first button selected; Right selects the other, OK
# answers with it.
key Down Right Return
settled question
key Right Return
wait_for '^question: button 2$'

# The menu is back with Questions preselected; two lines down (the
# right-to-left entry is inactive) is the list of 200 cells.
settled menu-again
key Down Down Return
wait_for '^list: page from cell 1$'
settled list
# Held right: the press turns one page, the repeats jump to every fifth page
# and then to the last.
xdotool keydown Right; sleep 3.2; xdotool keyup Right
sleep 0.5
pages=$(grep -c '^list: page from cell ' "$work/out")
[ "$pages" -ge 4 ] || fail "the held key showed $pages pages"
last=$(grep '^list: page from cell ' "$work/out" | tail -n1 | sed 's/.* //')
[ "$last" -gt 150 ] || fail "the held key stopped at the page from cell $last"
settled list-paged
# The status panel at the bottom: dark grey with the tabs in light grey and white.
[ "$(count 555555 0 776 600 24)" -gt 1000 ] || fail "no status panel at the bottom"
[ "$(count AAAAAA 0 776 600 24)" -gt 200 ] || fail "no page tabs in the panel"

# Back leaves the list (the menu opens again), back leaves the menu, back ends.
key F3
wait_for '^list: left at cell '
settled menu-last
key F3
wait_for '^menu: left'
key F3
expect_clean_exit "$program_pid" "the back key"
program_pid=
wait_for '^gallery: exit$'
echo "PASS: menu, question answered with keys, list paged with a held key"
