# xvfb_session.bash: what the window tests share, sourced by them: a display
# of their own under Xvfb, the emulator window found by its title, and pixels
# read from a screenshot, and the scripts' cleanup and fail. The sourcing
# script sets `work` (its temporary folder) before calling these.

# The processes a script starts: cleanup ends each one set.
xvfb_pid= program_pid= term_pid= demo_pid= drain_pid= saved_global=
# The logs fail shows, as "label=path" entries; a script fills it in.
fail_logs=()
fail_context=

# cleanup: the scripts' EXIT trap. Ends the processes above, waits for
# them, runs the script's restore function when it has one (to put back
# files of the build's device root that the run changed), puts back the
# global configuration set_aside_layout set aside, and removes $work.
cleanup() {
  local pid
  for pid in "$program_pid" "$term_pid" "$demo_pid" "$drain_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done
  wait 2>/dev/null
  if declare -F restore >/dev/null; then restore; fi
  [ -n "$saved_global" ] && cp "$saved_global" "$global"
  rm -rf "$work"
}

# fail MESSAGE: reports a failure ("FAIL (context): MESSAGE" when the script
# set fail_context), runs the script's on_fail function when it has one
# (to keep a screenshot), shows the last 40 lines of each of fail_logs and
# ends the script with status 1.
fail() {
  echo "FAIL${fail_context:+ ($fail_context)}: $*"
  if declare -F on_fail >/dev/null; then on_fail; fi
  local entry
  for entry in "${fail_logs[@]}"; do
    echo "--- ${entry%%=*}:"
    tail -n 40 "${entry#*=}" 2>/dev/null | tr -d '\000'
  done
  exit 1
}

# skip_without TOOL...: ends the test as skipped (status 77) when one of the
# tools is not installed.
skip_without() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
  done
}

# set_aside_layout: the tests that type on the English layout (the keyboard
# file's first) set aside a layout the user chose in the build's global
# configuration ($global); saved_global names the copy, which the test's
# cleanup puts back.
set_aside_layout() {
  if [ -f "$global" ] && grep '^layout=' "$global" | grep -qiv '^layout=EN$'; then
    saved_global="$work/global.cfg.saved"
    cp "$global" "$saved_global"
    grep -v '^layout=' "$saved_global" >"$global"
  fi
}

# Starts Xvfb on a free display number (Xvfb writes it to fd 3) and points
# GTK at it; sets xvfb_pid. The number written is not always a display a
# client can open yet: on a busy machine a server of the same number still
# going down may answer the first connections. So the display is opened
# once before it counts, and a server that gives none within 10 s is ended
# and another started (three tries). Fails when none came up. The server
# does not reset when its last client leaves (-noreset): a reset refuses
# the connections that come meanwhile, so the program started next after
# a test's check, or after the program before it, found no display about
# once in thirty starts on a busy machine.
start_xvfb() {
  local try
  for try in 1 2 3; do
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 1024x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    if [ -s "$work/display" ]; then
      export DISPLAY=":$(head -n1 "$work/display")"
      unset WAYLAND_DISPLAY
      export GDK_BACKEND=x11
      for _ in $(seq 100); do
        display_opens && return 0
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
      done
    fi
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
  done
  return 1
}

# display_opens: true when a client can open $DISPLAY now.
display_opens() {
  python3 - <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(1)
x.XCloseDisplay(d)
PY
}

# Sets win to the id of the window titled " Solvarinth"; fails when none
# appeared within 10 s.
find_window() {
  win=
  for _ in $(seq 100); do
    win=$(xdotool search --name '^ Solvarinth$' 2>/dev/null | head -n1)
    [ -n "$win" ] && return 0
    sleep 0.1
  done
  return 1
}

# focus_window: gives $win the keyboard focus, so that typed keys reach it.
focus_window() {
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowactivate "$win" 2>/dev/null
}

# pixel X Y: the colour of one pixel of $work/shot.png as six hex digits.
pixel() {
  convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tail -n1
}

# expect_clean_exit PID WHAT: waits up to 5 s for the program to end after
# WHAT asked it to, and fails (through the script's own fail) when it does
# not end or ends with a status other than 0.
expect_clean_exit() {
  local pid=$1 status
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then fail "$2 did not end the program"; fi
  wait "$pid"; status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# close_window WIN: what the title bar's close button does: asks the window
# to close with the WM_DELETE_WINDOW message of the window-manager protocol
# (Xvfb runs no window manager, and xdotool's windowclose destroys the window
# instead of asking).
close_window() {
  python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
d = x.XOpenDisplay(None)
if not d:
    sys.exit("no display")
ev = ClientMessage()
ev.type = 33  # ClientMessage
ev.window = int(sys.argv[1])
ev.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
ev.format = 32
ev.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
ev.data[1] = 0  # CurrentTime
x.XSendEvent(d, ev.window, 0, 0, ctypes.byref(ev))
x.XFlush(d)
x.XCloseDisplay(d)
PY
}
