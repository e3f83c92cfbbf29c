#!/usr/bin/env bash
# last_books_window.sh: the terminal in a real GTK window under Xvfb; the
# power key (Escape) opens the last-open list of the sample books, Enter
# chooses the first, and the process becomes lorvex_reader, whose window
# shows the book's cover, title and author; back (F3) closes the reader.
# Screenshots of the menu and of the reader go to <build>/e2e-screens/.
# Usage: last_books_window.sh <build folder>. Exit 77 skips (no Xvfb/xdotool).
set -u
. "$(dirname "$0")/xvfb_session.bash"
build=${1:?usage: last_books_window.sh <build folder>}
build=$(cd "$build" && pwd)
program="$build/vantrel"
root="$build/device-root"
skip_without Xvfb xdotool import convert compare
[ -x "$program" ] || { echo "FAIL: $program was not built"; exit 1; }
[ -x "$root/ebrmain/bin/lorvex_reader" ] || { echo "FAIL: lorvex_reader is not in the device root"; exit 1; }
book=/mnt/ext1/books/orchard.fb2
[ -f "$root$book" ] || { echo "FAIL: the sample books were not written"; exit 1; }
list="$root/mnt/ext1/system/state/lastopen.txt"
shots="$build/e2e-screens"
mkdir -p "$shots"

work=$(mktemp -d)
saved_list=
# The run rewrites the last-open list: the user's comes back.
restore() { [ -n "$saved_list" ] && cp "$saved_list" "$list"; }
trap cleanup EXIT
fail_logs=("output=$work/out" "errors=$work/err")

# The list holds the samples, the book with the cover first.
if [ -f "$list" ]; then saved_list="$work/lastopen.saved"; cp "$list" "$saved_list"; fi
mkdir -p "$(dirname "$list")"
printf '%s\n' "$book" /mnt/ext1/books/lighthouse.txt /mnt/ext1/books/harbour.fb2.zip \
  /mnt/ext1/books/gone.txt /mnt/ext1/books/slow_river.epub >"$list"
# The reader's remembered place from an earlier run does not matter here.
rm -f "$root/mnt/ext1/system/state/books/orchard.fb2.af0"

start_xvfb || fail "Xvfb did not start"
printf 'Orientation: 0\n' >"$work/vantrel.ini"
(cd "$work" && HOME="$work" exec "$program" >"$work/out" 2>"$work/err") &
program_pid=$!
find_window || fail "no window titled ' Solvarinth'"

shot() { import -window "$win" "$work/shot.png" 2>/dev/null; }
# Dark pixels in a rectangle (w h x y) of the last screenshot.
ink() { convert "$work/shot.png" -crop "$1x$2+$3+$4" +repage -colorspace gray -threshold 50% \
          -format '%[fx:round(w*h*(1-mean))]' info:; }
press() {
  focus_window
  xdotool key "$1"
}

# Wait for the terminal's first page, then the power key.
sleep 2
press Escape
ok=
for _ in $(seq 50); do
  sleep 0.2
  shot || continue
  # The menu: a box in the middle of the screen with the header bar.
  [ "$(ink 300 200 150 300)" -gt 500 ] && ok=1 && break
done
[ -n "$ok" ] || fail "the power key opened no last-open menu"
sleep 1
shot
cp "$work/shot.png" "$shots/last_books_menu.png"

# The first book is highlighted: Enter opens it in lorvex_reader, which
# takes the place of the terminal (the same process) in a new window.
press Return
ok=
for _ in $(seq 100); do
  sleep 0.1
  grep -q "BookReady($book)" "$work/err" && ok=1 && break
done
[ -n "$ok" ] || fail "lorvex_reader did not report the book"
kill -0 "$program_pid" 2>/dev/null || fail "the process ended instead of becoming the reader"
# The report reaches the standard error stream before the file is written.
for _ in $(seq 50); do
  [ "$(cat "$root/tmp/.current" 2>/dev/null)" = "$book" ] && break
  sleep 0.1
done
[ "$(cat "$root/tmp/.current" 2>/dev/null)" = "$book" ] || fail "/tmp/.current does not name the book"
head -n1 "$list" | grep -qx "$book" || fail "the book is not first in the last-open list"
grep -q '/mnt/ext1/books/gone.txt' "$list" || fail "the missing book was dropped from the list"

# The reader's window (the X server may give it the terminal's old id).
sleep 1
find_window || fail "no reader window"
sleep 1.5
shot || fail "no screenshot of the reader"
cp "$work/shot.png" "$shots/last_books_reader.png"
# The cover (a dark orchard at its foot) in the upper half, the title and
# the author below it, centred, and the rest of the page white.
[ "$(ink 300 80 150 330)" -gt 3000 ] || fail "no cover in the upper half"
[ "$(ink 500 40 50 470)" -gt 300 ] || fail "no title below the cover"
[ "$(ink 500 30 50 515)" -gt 100 ] || fail "no author below the title"
[ "$(ink 20 400 2 100)" -eq 0 ] || fail "ink at the left margin"

# Down turns to the first page of the text: the picture changes.
press Down
sleep 1.5
shot
cp "$work/shot.png" "$shots/last_books_page.png"
changed=$(compare -metric AE "$shots/last_books_reader.png" "$work/shot.png" null: 2>&1 | cut -d' ' -f1)
[ "${changed%.*}" -gt 20000 ] 2>/dev/null || fail "the down key turned to no text page ($changed pixels changed)"
[ "$(ink 500 300 50 80)" -gt 1500 ] || fail "the first page shows no text"

press F3
expect_clean_exit "$program_pid" "the back key in the reader"
program_pid=
echo "PASS: power key menu of the last books, the reader's title page with cover, title and author, a text page"
