#!/usr/bin/env bash
# settings_window.sh: the gallery's "Settings" entry edits the emulated
# reader's global configuration in a real GTK window under Xvfb: the
# keyboard layout is changed to RU in the configuration editor's menu of
# layouts and saved on leaving; the terminal started next opens its keyboard
# in that layout. Before, the gallery's font selector, time editor and
# configuration editor are each opened and answered. Runs on a copy of the
# build's device root; screenshots of the terminal's keyboard before and
# after and of each editor are kept in <build>/e2e-screens/.
# Usage: settings_window.sh <build folder>. Exit 77 skips (no Xvfb/xdotool).
set -u
. "$(dirname "$0")/xvfb_session.bash"
build=${1:?usage: settings_window.sh <build folder>}
build=$(cd "$build" && pwd)
gallery="$build/lorvex_gallery"
terminal="$build/vantrel"
skip_without Xvfb xdotool import convert
for p in "$gallery" "$terminal"; do
  [ -x "$p" ] || { echo "FAIL: $p was not built"; exit 1; }
done
shots="$build/e2e-screens"
mkdir -p "$shots"

work=$(mktemp -d)
trap cleanup EXIT
fail_logs=("gallery output=$work/out" "errors=$work/err" "global.cfg=$work/root/mnt/ext1/system/config/global.cfg")

# A reader of its own: the build's root copied, with the first layout of
# the keyboard file (English) configured.
cp -a "$build/device-root" "$work/root" || fail "cannot copy the device root"
export LORVEX_DEVICE_ROOT="$work/root"
global="$work/root/mnt/ext1/system/config/global.cfg"
[ -f "$work/root/ebrmain/language/keyboard/EN-RU-UA.kbd" ] || fail "the device root has no EN-RU-UA.kbd"
if [ -f "$global" ]; then
  grep -v '^layout=' "$global" >"$work/global.tmp"
  mv "$work/global.tmp" "$global"
fi

start_xvfb || fail "Xvfb did not start"

wait_for() { # LINE: waits up to 10 s for a line of the gallery's output
  for _ in $(seq 100); do grep -q -- "$1" "$work/out" && return 0; sleep 0.1; done
  fail "no output line matching '$1'"
}
# settled NAME: a screenshot once two in a row, 0.3 s apart, are the same
# (the fade has ended), kept as <shots>/settings-NAME.png.
settled() {
  import -window "$win" "$work/a.png" 2>/dev/null
  for _ in $(seq 30); do
    sleep 0.3
    import -window "$win" "$work/b.png" 2>/dev/null || continue
    if cmp -s <(convert "$work/a.png" -depth 8 rgb:-) <(convert "$work/b.png" -depth 8 rgb:-); then
      cp "$work/b.png" "$shots/settings-$1.png"
      cp "$work/b.png" "$work/$1.png"
      return 0
    fi
    mv "$work/b.png" "$work/a.png"
  done
  fail "the screen did not settle for $1"
}
key() { xdotool key --delay 200 "$@"; sleep 0.3; }
focus() {
  find_window || fail "no window titled ' Solvarinth'"
  focus_window
}

# terminal_keyboard NAME: starts the terminal, opens its keyboard with Enter,
# keeps a settled screenshot of it, cancels it and ends the terminal.
terminal_keyboard() {
  mkdir -p "$work/term-$1"
  (cd "$work/term-$1" && exec "$terminal" >"$work/term-$1.out" 2>"$work/err") &
  program_pid=$!
  focus
  sleep 1
  key Return
  settled "$1"
  key F3
  key F3
  expect_clean_exit "$program_pid" "the back key"
  program_pid=
}

# The terminal's keyboard in the configured English layout.
terminal_keyboard keyboard-en

# The gallery: up from the first line of its menu wraps to Quit; above it
# (the separator is passed over) are Settings, the configuration editor, the
# time editor and the font selector. Each is opened once and answered with
# OK; the menu comes back with the entry last used preselected.
(cd "$work" && exec "$gallery" >"$work/out" 2>"$work/err") &
program_pid=$!
focus
wait_for '^gallery: ready$'
settled gallery-menu
key Up Up Up Up Up Return
settled font-selector
key Return
wait_for '^font: LiberationSans,24 | LiberationSans-Bold,24 | LiberationSans-Italic,24 | LiberationSans-BoldItalic,24$'
settled gallery-font-chosen
key Down Return
settled time-editor
key Up Return
wait_for '^time: '
settled gallery-time-set
# The configuration editor on its own file: the second setting's variants,
# Medium preselected, chosen with OK; back saves the file.
key Down Return
settled config-editor
key Down Return
settled config-variants
key Return
wait_for '^config: size = Medium$'
key F3
wait_for '^config: saved$'
grep -qx 'size=Medium' "$work/root/mnt/ext1/system/config/gallery.cfg" || fail "gallery.cfg holds no size=Medium"
settled gallery-config-saved
key Down Return
settled editor
# The fourth setting is the keyboard layout: its menu lists the layouts of
# the keyboard file with the current one (EN) selected; down picks RU.
key Down Down Down Return
settled layouts
key Down Return
wait_for '^settings: layout = RU$'
settled editor-changed
# Back leaves the editor, which saves the global configuration.
key F3
wait_for '^settings: saved$'
grep -qx 'layout=RU' "$global" || fail "global.cfg holds no layout=RU"
# The gallery's menu is back; back leaves it, back ends the gallery.
settled gallery-again
key F3
wait_for '^menu: left'
key F3
expect_clean_exit "$program_pid" "the back key"
program_pid=
wait_for '^gallery: exit$'

# The terminal started next opens its keyboard in the Russian layout.
terminal_keyboard keyboard-ru
if cmp -s <(convert "$work/keyboard-en.png" -depth 8 rgb:-) <(convert "$work/keyboard-ru.png" -depth 8 rgb:-); then
  fail "the terminal's keyboard looks the same after the layout changed"
fi
# Only the keyboard changed: its keys (the lower part of the screen) differ,
# the terminal's frame above does not matter here.
diff_px=$(compare -metric AE "$work/keyboard-en.png" "$work/keyboard-ru.png" null: 2>&1 || true)
[ "${diff_px%% *}" -gt 200 ] 2>/dev/null || fail "only $diff_px pixels differ between the two keyboards"
echo "PASS: the settings editor changed the keyboard layout and the terminal's next keyboard uses it"
