# What every end-to-end test shares: the binary named on the command line, a temporary work
# folder removed at the end, polling, a private Xvfb display, and the windows of the program
# found by their titles and driven with xdotool.
#
# Sourced by a test as `. "$(dirname "$0")/x_session.sh" TOOL...` with the test's own
# arguments still in "$@" (POSIX keeps them for a dot script given no arguments of its own):
# the TOOLs named in $x_tools are checked besides Xvfb, xdotool, xdpyinfo and xwininfo.
# A test may define stop_apps (run when it ends, to kill what it started) and show_logs (run
# by fail, to show what helps to find the fault); by default fail shows $work/app.log.
#
# There is no window manager unless a test starts one (start_window_manager), so windows have
# no title bar: each window is found by its title, and the pointer is moved to a control's
# place inside the window's client area. Keys go to the window that holds the X input focus,
# which Qt gives to each dialog it shows; a main window is given the focus by the test, as a
# window manager would give it.
set -eu

[ $# -eq 1 ] || { echo "usage: $0 PATH_TO_TOLVANE" >&2; exit 2; }
case $1 in
  /*) tolvane=$1 ;;
  *) tolvane=$(pwd)/$1 ;;
esac
[ -x "$tolvane" ] || { echo "FAIL: $tolvane is not an executable" >&2; exit 1; }
for tool in Xvfb xdotool xdpyinfo xwininfo ${x_tools-}; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

LC_ALL=C
export LC_ALL
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""

stop_apps() { :; }
show_logs() {
  if [ -s "$work/app.log" ]; then
    echo "tolvane's output:" >&2
    sed 's/^/  /' "$work/app.log" >&2
  fi
}

cleanup() {
  status=$?
  stop_apps
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; wait "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

started=$(date +%s)
step() { echo "--- [$(($(date +%s) - started)) s] $*"; }

fail() {
  echo "FAIL: $*" >&2
  show_logs
  exit 1
}

# Polls `$@` every 0.05 s for up to $poll_secs seconds; true as soon as it succeeds.
poll_secs=20
poll() {
  tries=$((poll_secs * 20))
  while [ $tries -gt 0 ]; do
    if "$@"; then return 0; fi
    sleep 0.05
    tries=$((tries - 1))
  done
  return 1
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# A home and a runtime folder of the test's own, so that no setting of the user's is read.
mkdir -m 700 "$work/runtime" "$work/home"
XDG_RUNTIME_DIR=$work/runtime
HOME=$work/home
export XDG_RUNTIME_DIR HOME
unset SESSION_MANAGER 2>/dev/null || true

# Starts Xvfb with a screen of $1 (WIDTHxHEIGHT) on a display that it picks itself and writes
# to the file behind -displayfd, and points Qt at it.
start_display() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  display_written() { [ -s "$work/display" ]; }
  poll display_written || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
  server_up() { xdpyinfo >/dev/null 2>&1; }
  poll server_up || fail "Xvfb on $DISPLAY does not answer"
  echo "Xvfb is on display $DISPLAY"
  QT_QPA_PLATFORM=xcb
  export QT_QPA_PLATFORM
  unset WAYLAND_DISPLAY 2>/dev/null || true
}

# Starts openbox on the display, with its default settings (none of the user's), and waits
# until it runs its event loop: a window mapped while it is still starting is framed as one
# found already there, not as a new one. It is asked for 3 desktops (its default is 4), which
# it does only from its event loop; the request is sent again until it is done, as one sent
# before openbox listens on the root window is lost.
start_window_manager() {
  command -v openbox >/dev/null 2>&1 || fail "openbox is not installed"
  XDG_CONFIG_HOME=$work/home/.config openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  poll wm_running || { cat "$work/openbox.log" >&2; fail "openbox did not start"; }
  wm_ready() {
    xdotool set_num_desktops 3 2>/dev/null || true
    [ "$(xdotool get_num_desktops 2>/dev/null)" = 3 ]
  }
  poll wm_ready || { cat "$work/openbox.log" >&2; fail "openbox does not answer"; }
}

# --- windows ---------------------------------------------------------------------------

# The ids of the visible windows titled exactly $2, of process $1 or, when $1 is empty, of
# any process (xdotool takes a regular expression, so the title's special characters are
# escaped).
windows_titled() {
  # shellcheck disable=SC2016 # the $ is part of the sed expression
  pattern=$(printf '%s' "$2" | sed 's/[]\\.?*+^$(){}|[]/\\&/g')
  xdotool search --all --onlyvisible ${1:+--pid "$1"} --name "^$pattern\$" 2>/dev/null || true
}

size_of() { xdotool getwindowgeometry "$1" | sed -n 's/^ *Geometry: *//p'; }

is_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# Waits until window $1 (named $2 in the message) is no longer shown.
wait_gone() {
  poll is_gone "$1" || fail "the window \"$2\" is still open"
}

# Waits for window $1 (named $2) to hold the input focus; keys typed before would go elsewhere.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
wait_focus() {
  poll has_focus "$1" || fail "the window \"$2\" never got the input focus"
}

# Clicks at (x, y) of the client area of window $1.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# The main window is 561 x 241; its buttons, 113 x 33 at x = 440, from y = 24 in steps of 32,
# by the centre of each. Its list stands at (8, 8) with a one-pixel border, and every row is
# 16 pixels high.
main_size=561x241
button_y() {
  case $1 in
    Add) echo 40 ;; Delete) echo 72 ;; Edit) echo 104 ;;
    View) echo 136 ;; About) echo 168 ;; Exit) echo 200 ;;
  esac
}
click_button() { click "$1" 496 "$(button_y "$2")"; }
click_list_row() { click "$1" 100 $((8 + 1 + 16 * $2 + 8)); }

# For a test that runs one program at a time, its process id in $app_pid: its visible window
# titled exactly $1; its main window, titled "Tolvane" like its message boxes, told from them
# by its size; its buttons and rows.
app_pid=""
visible_window() { windows_titled "$app_pid" "$1"; }
window_id=""
has_window() {
  window_id=$(visible_window "$1" | head -n 1)
  [ -n "$window_id" ]
}
wait_window() {
  poll has_window "$1" || fail "no window \"$1\" appeared"
}
main=""
has_main() {
  main=""
  for w in $(visible_window Tolvane); do
    if [ "$(size_of "$w")" = "$main_size" ]; then main=$w; fi
  done
  [ -n "$main" ]
}
box=""
has_box() {
  box=""
  for w in $(visible_window Tolvane); do
    if [ "$(size_of "$w")" != "$main_size" ]; then box=$w; fi
  done
  [ -n "$box" ]
}
press() { click_button "$main" "$1"; }

# Waits until the program $app_pid, told to end by $1 (e.g. "Exit"), has ended by itself, and
# checks that its status is 0.
wait_app_exit() {
  app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
  poll app_ended || fail "the program is still running after $1"
  code=0
  wait "$app_pid" || code=$?
  app_pid=""
  [ "$code" -eq 0 ] || fail "the program ended with status $code after $1"
}
click_row() { click_list_row "$main" "$1"; }

# Opens the Site form of Add: the kind chooser, its third kind, Ok. Leaves the form's id in
# $site once it holds the focus.
open_site_form() {
  press Add
  wait_window 'Add What?'
  chooser=$window_id
  click "$chooser" 56 80              # RadioButton3 at (48, 72), 161 x 17
  click "$chooser" 128 136            # Ok at (72, 120), 113 x 33
  wait_gone "$chooser" 'Add What?'
  wait_window 'Web Site, Ftp Site...'
  site=$window_id
  wait_focus "$site" 'Web Site, Ftp Site...'
}

# Reads the text of message box $1 into $box_text: the primary selection is set to a
# sentinel, the text is selected with a triple click (the box's label lets the mouse select
# its text) and then fetched with xclip.
sentinel="(nothing selected)"
selection_read() {
  selected=$(timeout 5 xclip -o -selection primary 2>/dev/null || true)
  [ -n "$selected" ] && [ "$selected" != "$sentinel" ]
}
read_box() {
  printf '%s' "$sentinel" | xclip -i -selection primary >/dev/null 2>&1
  selected=""
  tries=0
  while :; do
    xdotool mousemove --window "$1" 80 20 click --repeat 3 --delay 60 1
    if poll_secs=2 poll selection_read; then break; fi
    tries=$((tries + 1))
    [ $tries -lt 3 ] || fail "the text of a box could not be selected"
  done
  box_text=$selected
}

# Clicks the Ok button of message box $1, at its lower right corner, and waits until it closes.
close_box() {
  geometry=$(size_of "$1")
  click "$1" $((${geometry%x*} - 45)) $((${geometry#*x} - 22))
  wait_gone "$1" "the box"
}
