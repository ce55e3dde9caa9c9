#!/bin/sh
# Windows of the real tolvane binary stand centred on the screen by their frame under a real
# window manager: openbox on a private Xvfb display; each has a fixed dialog frame that can
# be neither resized nor maximized and has no minimize or maximize box.
#
# A window's frame is its client area (xwininfo) grown by the extents that openbox gives it
# (_NET_FRAME_EXTENTS); its margins to the screen's edges, left and right, top and bottom,
# must be equal within 2 pixels. Checked, each in a fresh temporary folder:
#   - info.dat a folder: the error box shown before the main window exists, then the main
#     window, then About. The box is the first window framed, the main window the first one
#     after it.
#   - an empty folder: the main window as the first window framed, then the kind chooser of
#     Add and About.
# The error box's caption is not cut: the text "Tolvane" that openbox draws in the main
# window's title bar, where there is room enough, is found pixel for pixel in the box's title
# bar (both taken while the window is active). A cut caption ends in an ellipsis instead.
#
# Usage: centring_test.sh PATH_TO_TOLVANE
x_tools="openbox xprop import python3"
. "$(dirname "$0")/x_session.sh"
stop_apps() {
  if [ -n "$app_pid" ]; then kill -KILL "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
}

start_display 1024x768
start_window_manager
screen_w=1024
screen_h=768

# --- frames ----------------------------------------------------------------------------

# The frame of window $1 in fx, fy, fw, fh and its top extent in ft; false until openbox has
# framed the window.
frame_of() {
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^.* = //p' | tr -d ' ')
  [ -n "$extents" ] || return 1
  IFS=, read -r el er et eb <<EOF
$extents
EOF
  info=$(xwininfo -id "$1") || return 1
  field() { echo "$info" | sed -n "s/^ *$1: *//p"; }
  fx=$(($(field 'Absolute upper-left X') - el))
  fy=$(($(field 'Absolute upper-left Y') - et))
  fw=$(($(field Width) + el + er))
  fh=$(($(field Height) + et + eb))
  ft=$et
}

abs() { if [ "$1" -lt 0 ]; then echo $((-$1)); else echo "$1"; fi; }

# True when the frame of window $1 is framed and centred within 2 pixels; its margins are
# left in $margins.
centred() {
  frame_of "$1" || return 1
  left=$fx right=$((screen_w - fx - fw)) top=$fy bottom=$((screen_h - fy - fh))
  margins="left $left, right $right, top $top, bottom $bottom"
  [ "$(abs $((left - right)))" -le 2 ] && [ "$(abs $((top - bottom)))" -le 2 ]
}

# Waits until window $1 (named $2) stands centred by its frame.
check_centred() {
  poll centred "$1" || fail "$2 is not centred by its frame: $margins (frame ${fw}x$fh+$fx+$fy)"
  echo "  $2: frame ${fw}x$fh, margins $margins"
}

# The fixed dialog frame of window $1 (named $2): openbox offers to maximize or resize it in
# no way (_NET_WM_ALLOWED_ACTIONS), and the window asks for no minimize or maximize box nor
# function of its own (_MOTIF_WM_HINTS: flags, functions, decorations; bit 1 of each is "all").
check_fixed_frame() {
  actions=$(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)
  case $actions in
    *MAXIMIZE* | *RESIZE*) fail "$2 can be maximized or resized: $actions" ;;
  esac
  hints=$(xprop -id "$1" _MOTIF_WM_HINTS 2>/dev/null | sed -n 's/^.* = //p' | tr -d ' ')
  IFS=, read -r flags functions decorations rest <<EOF
$hints
EOF
  [ -n "$decorations" ] || fail "$2 has no _MOTIF_WM_HINTS"
  [ $((flags & 3)) -eq 3 ] || fail "$2 leaves its functions or decorations to the window manager: $hints"
  [ $((functions & 0x19)) -eq 0 ] || fail "$2 asks to be minimized or maximized: $hints"
  [ $((decorations & 0x61)) -eq 0 ] || fail "$2 asks for a minimize or maximize box: $hints"
  echo "  $2: a fixed frame without minimize or maximize box"
}

# Saves the title bar of window $1, as drawn on the screen, to the PPM file $2.
grab_title() {
  frame_of "$1" || fail "window $1 has no frame"
  import -window root -crop "${fw}x$ft+$fx+$fy" +repage -depth 8 "ppm:$2" ||
    fail "the screen could not be taken"
}

# True when the caption that openbox draws in the title bar saved in $1 (the run of drawn
# columns nearest its middle, the icon and buttons being at its ends) stands whole, pixel for
# pixel, in the title bar saved in $2.
same_caption() {
  python3 - "$1" "$2" <<'EOF'
import re
import sys
from collections import Counter


def columns(path):
    data = open(path, "rb").read()
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    width, height = int(header[1]), int(header[2])
    pixels = data[header.end():]
    return [b"".join(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3] for y in range(height))
            for x in range(width)]


wide, narrow = columns(sys.argv[1]), columns(sys.argv[2])
background = Counter(wide).most_common(1)[0][0]
# Runs of drawn columns, letters less than 5 blank columns apart counted as one run.
runs, start, last = [], None, None
for x, column in enumerate(wide):
    if column != background:
        if start is None or x - last > 5:
            if start is not None:
                runs.append((start, last + 1))
            start = x
        last = x
if start is not None:
    runs.append((start, last + 1))
middle = len(wide) / 2
a, b = min(runs, key=lambda r: abs((r[0] + r[1]) / 2 - middle))
if len(runs) < 3 or a == 0 or b == len(wide):
    sys.exit(f"  no caption apart from the icon and buttons in the main window's title bar: {runs}")
caption = wide[a - 1:b + 1]  # with a blank column on each side
found = any(narrow[x:x + len(caption)] == caption for x in range(len(narrow) - len(caption) + 1))
print(f"  the caption is {b - a} pixels wide; {'found' if found else 'not found'} in the box")
sys.exit(0 if found else 1)
EOF
}

# --- the program -----------------------------------------------------------------------

start_app() {
  (cd "$1" && exec "$tolvane") >>"$work/app.log" 2>&1 &
  app_pid=$!
}

# Gives window $1 (named $2) the focus and waits until it is active.
activate() {
  xdotool windowactivate "$1" 2>/dev/null || true
  wait_focus "$1" "$2"
}

wait_main() {
  poll has_main || fail "the main window did not appear"
  activate "$main" Tolvane
}

# Opens About, checks it is centred and closes it with its Ok button.
check_about() {
  press About
  wait_window About
  about=$window_id
  check_centred "$about" About
  check_fixed_frame "$about" About
  click "$about" 200 192              # Ok at (88, 176), 225 x 33
  wait_gone "$about" About
}

exit_app() {
  activate "$main" Tolvane
  press Exit
  wait_app_exit Exit
}

# --- info.dat a folder -----------------------------------------------------------------

step "info.dat a folder: the error box before the main window"
mkdir -p "$work/folder/info.dat"
start_app "$work/folder"
poll has_box || fail "no error box appeared"
activate "$box" "the error box"
check_centred "$box" "the error box"
check_fixed_frame "$box" "the error box"
grab_title "$box" "$work/box_title.ppm"
box_title="${fw}x$ft"
close_box "$box"
wait_main
check_centred "$main" "the main window after the box"
grab_title "$main" "$work/main_title.ppm"
same_caption "$work/main_title.ppm" "$work/box_title.ppm" ||
  fail "the error box's caption is cut (its title bar: $box_title)"
check_about
exit_app

# --- an empty folder -------------------------------------------------------------------

step "an empty folder: the main window first"
mkdir "$work/empty"
start_app "$work/empty"
wait_main
check_centred "$main" "the main window"
check_fixed_frame "$main" "the main window"
press Add
wait_window 'Add What?'
chooser=$window_id
check_centred "$chooser" "the kind chooser"
check_fixed_frame "$chooser" "the kind chooser"
wait_focus "$chooser" 'Add What?'
xdotool key ctrl+w
wait_gone "$chooser" 'Add What?'
check_about
exit_app

echo "PASS: windows centred by their frames under openbox, in $(($(date +%s) - started)) s"
