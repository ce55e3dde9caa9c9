#!/bin/sh
# Start-ups that must not go wrong, on the real tolvane binary, each in a fresh temporary folder.
#
#   - No display: without DISPLAY and WAYLAND_DISPLAY, and with DISPLAY naming a display that
#     does not exist, the program writes exactly one line to stderr, nothing to stdout, and
#     exits with status 1.
#   - On a private Xvfb display, driven with xdotool, with files that are not what they seem:
#       a FIFO named info.dat, a unix socket named info.dat: the program does not block on
#         it; an error box says "File access denied.", then the main window appears with an
#         empty list, and the FIFO or socket is left as it was;
#       a FIFO named info.dat.undo beside a good info.dat: a box tells that the note
#         info.dat.undo was set aside, the main window lists the good file's entries, the
#         FIFO is now info.dat.undo.stale, and info.dat is unchanged byte for byte.
#     The text of a box is read by selecting it with a triple click and fetching the primary
#     selection with xclip. Each program is ended with Exit, which must give status 0.
#
# Usage: hostile_start_test.sh PATH_TO_TOLVANE
x_tools="xclip perl timeout"
. "$(dirname "$0")/x_session.sh"
stop_apps() {
  if [ -n "$app_pid" ]; then kill -KILL "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
}

# --- no display ------------------------------------------------------------------------

# Runs the program in a fresh folder with the environment changes $@ (for env), and checks
# that it exits with status 1 after exactly one line on stderr and nothing on stdout.
no_display() {
  what=$1
  shift
  dir=$work/nodisplay-$(echo "$what" | tr -c 'a-z\n' '-')
  mkdir "$dir"
  code=0
  (cd "$dir" && exec timeout 60 env "$@" "$tolvane") >"$work/out" 2>"$work/err" || code=$?
  [ "$code" -ne 124 ] || fail "$what: the program was still running after 60 s"
  [ "$code" -eq 1 ] || fail "$what: the program exited with status $code, not 1"
  [ ! -s "$work/out" ] || fail "$what: the program wrote to stdout: $(cat "$work/out")"
  lines=$(wc -l <"$work/err")
  [ "$lines" -eq 1 ] && [ "$(tail -c 1 "$work/err" | od -A n -t x1 | tr -d ' ')" = 0a ] || {
    sed 's/^/  /' "$work/err" >&2
    fail "$what: the program wrote $lines lines to stderr, not one"
  }
  echo "  $what: status 1, stderr: $(cat "$work/err")"
}

step "start-up without a display"
no_display "no DISPLAY, no WAYLAND_DISPLAY" -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM

# A display number that no X server has: neither its socket nor its lock file exists.
n=1987
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
no_display "DISPLAY=:$n, a display that does not exist" -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  DISPLAY=:$n
no_display "DISPLAY=:$n with QT_QPA_PLATFORM=xcb" -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb \
  DISPLAY=:$n

# --- the display -----------------------------------------------------------------------

start_display 1024x768

# --- windows ---------------------------------------------------------------------------

about_id=""
has_about() {
  about_id=$(visible_window About | head -n 1)
  [ -n "$about_id" ]
}
info_or_about() { has_window Information || has_about; }

# Starts the program in folder $1; then, within $poll_secs seconds, a box must appear (its
# text is left in $box_text, and it is closed), and then the main window.
start_with_box() {
  (cd "$1" && exec "$tolvane") >>"$work/app.log" 2>&1 &
  app_pid=$!
  t0=$(now_ms)
  poll has_box || fail "$2: no box appeared within $poll_secs s (does the program block?)"
  to_box=$(($(now_ms) - t0))
  read_box "$box"
  close_box "$box"
  poll has_main || fail "$2: the main window did not appear after the box"
  to_main=$(($(now_ms) - t0))
  echo "  the box after $to_box ms, the main window $to_main ms after the start"
  xdotool windowfocus "$main"
  wait_focus "$main" Tolvane
}

# Ends the program with Exit and checks that it ends by itself, with status 0.
exit_app() {
  press Exit
  app_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
  poll app_ended || fail "the program is still running after Exit"
  code=0
  wait "$app_pid" || code=$?
  app_pid=""
  [ "$code" -eq 0 ] || fail "the program ended with status $code after Exit"
}

# Checks that the list holds exactly the names $@: each name typed into the list selects an
# entry that View shows, and the row after the last one is empty.
typed_at=0
check_list() {
  count=0
  for n in "$@"; do
    # The list takes keys typed within the keyboard interval (0.4 s) as one text.
    pause=$((600 - ($(now_ms) - typed_at)))
    if [ $pause -gt 0 ]; then sleep "$(printf '0.%03d' "$pause")"; fi
    click_row 13                      # below the last entry: nothing selected
    xdotool type --delay 10 "$n"
    typed_at=$(now_ms)
    press View
    poll has_window Information || fail "\"$n\" is not in the list"
    info=$window_id
    click "$info" 264 173             # Ok at (192, 145) in the panel at (8, 8), 129 x 41
    wait_gone "$info" Information
    count=$((count + 1))
  done
  # A click on the row after the last clears the selection: View then opens nothing, which
  # shows when the About button works right after it.
  click_row "$count"
  press View
  press About
  poll info_or_about || fail "neither View nor About opened a window"
  if has_window Information; then fail "the list holds more than $count entries"; fi
  click "$about_id" 200 192           # Ok at (88, 176), 225 x 33
  wait_gone "$about_id" About
  echo "  the list holds $count entries"
}

site_record() {
  printf '!\3773\r\n%s\r\n%s\r\n%s\r\n' "$1" "$2" "$3"
}

# --- info.dat a FIFO or a socket -------------------------------------------------------

denied="File access denied."

# Checks a start-up in folder $1, whose info.dat is not a regular file ($2 names it; $3 is
# the test operator that it must still pass afterwards).
unreadable_start() {
  start_with_box "$1" "$2"
  [ "$box_text" = "$denied" ] || fail "$2: the box says \"$box_text\", not \"$denied\""
  echo "  the box says \"$box_text\""
  check_list
  exit_app
  test "$3" "$1/info.dat" || fail "$2: info.dat is no longer the $2 it was"
  [ ! -e "$1/info.bak" ] || fail "$2: info.bak was written"
  left=$(ls -A "$1" | grep -v -x -e info.dat -e info.lck || true)
  [ -z "$left" ] || fail "$2: files were left: $left"
}

step "a FIFO named info.dat"
dir=$work/fifo
mkdir "$dir"
mkfifo "$dir/info.dat"
unreadable_start "$dir" FIFO -p

step "a unix socket named info.dat"
dir=$work/socket
mkdir "$dir"
(cd "$dir" && perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Local => "info.dat", Listen => 1) or die "socket: $!"')
[ -S "$dir/info.dat" ] || fail "the socket was not made"
unreadable_start "$dir" socket -S

# --- a FIFO named info.dat.undo --------------------------------------------------------

step "a FIFO named info.dat.undo beside a good info.dat"
dir=$work/undo
mkdir "$dir"
{
  site_record alpha.example http://alpha.example/ "first"
  site_record beta.example http://beta.example/ "second"
  site_record gamma.example http://gamma.example/ "third"
} >"$work/good.dat"
cp "$work/good.dat" "$dir/info.dat"
mkfifo "$dir/info.dat.undo"
start_with_box "$dir" "a FIFO as info.dat.undo"
case $box_text in
  *info.dat.undo*) echo "  the box says \"$box_text\"" ;;
  *) fail "the box does not mention info.dat.undo: \"$box_text\"" ;;
esac
check_list alpha.example beta.example gamma.example
cmp -s "$dir/info.dat" "$work/good.dat" || fail "info.dat was changed"
[ -p "$dir/info.dat.undo.stale" ] || fail "the FIFO is not info.dat.undo.stale"
[ ! -e "$dir/info.dat.undo" ] && [ ! -L "$dir/info.dat.undo" ] || fail "info.dat.undo is still there"
exit_app
cmp -s "$dir/info.dat" "$work/good.dat" || fail "info.dat was changed after Exit"
[ -p "$dir/info.dat.undo.stale" ] || fail "info.dat.undo.stale is gone after Exit"
left=$(ls -A "$dir" | grep -v -x -e info.dat -e info.lck -e info.dat.undo.stale || true)
[ -z "$left" ] || fail "files were left: $left"

echo "PASS: hostile start-ups, in $(($(date +%s) - started)) s"
