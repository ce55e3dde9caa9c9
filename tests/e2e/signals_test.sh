#!/bin/sh
# SIGTERM, SIGINT and SIGHUP sent to the real tolvane binary on a private Xvfb display, each
# case in a fresh temporary folder.
#
# The program ends in order on each of them: a command that is writing finishes first, then
# every event loop ends, the dialogs' included, and the process exits with the status 128 + the
# signal's number. The status is taken from a small perl launcher that tells an exit with a
# status (WIFEXITED) from a death by the signal itself, which a shell's `wait` reports alike.
#
#   - A Delete of the first of 250,000 Sites (a 50 MB info.dat), SIGTERM 0.05 to 0.3 s after
#     its Yes: status 143; info.dat is byte for byte the file before or the file without that
#     record, and the latter whenever a file being written was seen beside it when the signal
#     was sent; info.bak is the old backup or the whole old file (the whole old file whenever
#     the record is gone); no temporary file is left.
#   - SIGTERM while a dialog is open (the kind chooser, the Site form with a name typed, the
#     Confirmation of a Delete, the Information window): status 143, nothing written.
#   - SIGINT, SIGHUP and SIGTERM on an idle window: status 130, 129 and 143.
#   - SIGTERM while the box about an unreadable info.dat is open at start-up: status 143.
#
# Usage: signals_test.sh PATH_TO_TOLVANE
x_tools="perl"
. "$(dirname "$0")/x_session.sh"
launcher_pid=""

stop_app() {
  if [ -n "$app_pid" ]; then kill -KILL "$app_pid" 2>/dev/null || true; fi
  if [ -n "$launcher_pid" ]; then wait "$launcher_pid" 2>/dev/null || true; fi
  app_pid=""
  launcher_pid=""
}
stop_apps() { stop_app; }

start_display 1024x768

# --- the program -----------------------------------------------------------------------

# Starts tolvane in folder $1 through the launcher, which writes the program's process id to
# $work/pid and, when it has ended, "exit N" or "signal N" to $work/status.
launch() {
  rm -f "$work/pid" "$work/status"
  (cd "$1" && exec perl -e '
      my $pid = fork;
      defined $pid or die "fork: $!";
      if ($pid == 0) { exec @ARGV or die "exec: $!" }
      open(my $f, ">", "$ENV{TEST_WORK}/pid.new") or die; print $f "$pid\n"; close $f;
      rename("$ENV{TEST_WORK}/pid.new", "$ENV{TEST_WORK}/pid") or die;
      waitpid($pid, 0) == $pid or die "waitpid: $!";
      my $s = $?;
      open(my $g, ">", "$ENV{TEST_WORK}/status.new") or die;
      print $g (($s & 127) ? "signal " . ($s & 127) : "exit " . ($s >> 8)), "\n"; close $g;
      rename("$ENV{TEST_WORK}/status.new", "$ENV{TEST_WORK}/status") or die;
    ' "$tolvane") >>"$work/app.log" 2>&1 &
  launcher_pid=$!
  pid_written() { [ -s "$work/pid" ]; }
  poll pid_written || fail "the program was not started"
  app_pid=$(cat "$work/pid")
}
TEST_WORK=$work
export TEST_WORK

# Starts the program in folder $1 and waits for its main window, then gives it the focus as
# a window manager would.
start_app() {
  launch "$1"
  poll has_main || fail "the main window did not appear"
  xdotool windowfocus "$main"
  wait_focus "$main" Tolvane
}

ended() { [ -s "$work/status" ]; }

# Sends signal $1 to the program and checks that it ends with the status $2 within
# $poll_secs seconds; leaves the milliseconds it took in $took.
signal_and_expect() {
  t0=$(now_ms)
  kill -s "$1" "$app_pid"
  poll ended || fail "the program was still running $poll_secs s after SIG$1"
  took=$(($(now_ms) - t0))
  wait "$launcher_pid" || true
  launcher_pid=""
  app_pid=""
  got=$(cat "$work/status")
  [ "$got" = "exit $2" ] || fail "after SIG$1 the program ended with \"$got\", not \"exit $2\""
}

leftovers() { ls -A "$1" | grep -e '\.tmp-' -e '^info\.dat\.undo' || true; }

site_record() {
  printf '!\3773\r\n%s\r\n%s\r\n%s\r\n' "$1" "$2" "$3"
}

# --- a Delete on a 50 MB file, interrupted ---------------------------------------------

step "a Delete of the first of 250,000 Sites, SIGTERM shortly after its Yes"
awk 'BEGIN {
  for (i = 0; i < 250000; i++)
    printf "!\3773\r\nsite%06d.example.org\r\nhttp://site%06d.example.org/a/rather/long/path/to/make/the/record/larger/index.html\r\nNotes on site %06d: mirror of the manuals, login anonymous, open at night.......\r\n", i, i, i
}' >"$work/big.dat"
[ "$(wc -c <"$work/big.dat")" -eq 50000000 ] || fail "the 50 MB file was not made"
site_record site000000.example.org \
  http://site000000.example.org/a/rather/long/path/to/make/the/record/larger/index.html \
  "Notes on site 000000: mirror of the manuals, login anonymous, open at night......." \
  >"$work/first.dat"
head -c 200 "$work/big.dat" | cmp -s - "$work/first.dat" || fail "the first record is not 200 bytes"
tail -c +201 "$work/big.dat" >"$work/big-after.dat"
site_record old.example "http://old.example/" "the backup of an earlier day" >"$work/old.bak"

rounds=0 before=0 after=0 writing=0
for delay in 0.05 0.1 0.15 0.2 0.25 0.3; do
  rounds=$((rounds + 1))
  dir=$work/round$rounds
  mkdir "$dir"
  cp "$work/big.dat" "$dir/info.dat"
  cp "$work/old.bak" "$dir/info.bak"
  start_app "$dir"
  click_row 0                         # site000000.example.org, the first record of the file
  press Delete
  wait_window Confirmation
  confirm=$window_id
  click "$confirm" 112 100            # Yes at (48, 80), 129 x 41
  sleep "$delay"
  seen=$(ls -A "$dir" | grep -c '\.tmp-' || true)
  signal_and_expect TERM 143
  if cmp -s "$dir/info.dat" "$work/big.dat"; then
    outcome=before
    before=$((before + 1))
    [ "$seen" -eq 0 ] ||
      fail "SIGTERM during the Delete's writing (a file being written was there) left info.dat as before"
  elif cmp -s "$dir/info.dat" "$work/big-after.dat"; then
    outcome=after
    after=$((after + 1))
    cmp -s "$dir/info.bak" "$work/big.dat" ||
      fail "the first record is gone, but info.bak is not the whole old file"
  else
    fail "after SIGTERM $delay s into the Delete, info.dat is neither the file before nor the file after it"
  fi
  [ "$seen" -eq 0 ] || writing=$((writing + 1))
  if [ -e "$dir/info.bak" ] && ! cmp -s "$dir/info.bak" "$work/old.bak" &&
    ! cmp -s "$dir/info.bak" "$work/big.dat"; then
    fail "after SIGTERM $delay s into the Delete, info.bak is neither the old backup nor the old file"
  fi
  left=$(leftovers "$dir")
  [ -z "$left" ] || fail "after SIGTERM $delay s into the Delete, files were left: $left"
  while_writing=""
  [ "$seen" -eq 0 ] || while_writing=" (a file was being written when the signal was sent)"
  echo "  SIGTERM $delay s after Yes: status 143 in $took ms, info.dat as $outcome the Delete$while_writing"
  rm -rf "$dir"
done
echo "  $rounds rounds: $before ended before the Delete, $after after it ($writing while it was writing)"

# --- SIGTERM while a dialog is open ----------------------------------------------------

small=$work/small.dat
{
  site_record alpha.example http://alpha.example/ "first"
  site_record beta.example http://beta.example/ "second"
  site_record gamma.example http://gamma.example/ "third"
} >"$small"

# Checks that folder $1 holds info.dat as $small left it and nothing else of the program's
# but the lock file.
unchanged() {
  cmp -s "$1/info.dat" "$small" || fail "$2: info.dat was changed"
  [ ! -e "$1/info.bak" ] || fail "$2: info.bak was written"
  left=$(leftovers "$1")
  [ -z "$left" ] || fail "$2: files were left: $left"
}

dialog_case() {
  dir=$work/dialog-$1
  mkdir "$dir"
  cp "$small" "$dir/info.dat"
  start_app "$dir"
}

step "SIGTERM while the kind chooser of Add is open"
dialog_case chooser
press Add
wait_window 'Add What?'
signal_and_expect TERM 143
unchanged "$dir" "SIGTERM with the kind chooser open"
echo "  status 143 in $took ms"

step "SIGTERM while the Site form of Add is open, a name typed"
dialog_case form
open_site_form
click "$site" 300 26                  # Name1 at (104, 16), 489 x 21
xdotool type --delay 10 "delta.example"
signal_and_expect TERM 143
unchanged "$dir" "SIGTERM with the Site form open"
echo "  status 143 in $took ms"

step "SIGTERM while the Confirmation of a Delete is open"
dialog_case confirm
click_row 0
press Delete
wait_window Confirmation
signal_and_expect TERM 143
unchanged "$dir" "SIGTERM with the Confirmation open"
echo "  status 143 in $took ms"

step "SIGTERM while the Information window of View is open"
dialog_case view
click_row 1
press View
wait_window Information
signal_and_expect TERM 143
unchanged "$dir" "SIGTERM with the Information window open"
echo "  status 143 in $took ms"

# --- idle windows ----------------------------------------------------------------------

for sig in INT:130 HUP:129 TERM:143; do
  step "SIG${sig%:*} on an idle window"
  dialog_case "idle-${sig%:*}"
  signal_and_expect "${sig%:*}" "${sig#*:}"
  unchanged "$dir" "SIG${sig%:*} on an idle window"
  echo "  status ${sig#*:} in $took ms"
done

# --- a box at start-up -----------------------------------------------------------------

step "SIGTERM while the start-up box about an unreadable info.dat is open"
dir=$work/startup-box
mkdir "$dir"
mkfifo "$dir/info.dat"
launch "$dir"
poll has_box || fail "no box about the FIFO named info.dat appeared"
signal_and_expect TERM 143
[ -p "$dir/info.dat" ] || fail "the FIFO named info.dat was replaced"
echo "  status 143 in $took ms"

echo "PASS: tolvane ends in order on SIGTERM, SIGINT and SIGHUP, in $(($(date +%s) - started)) s"
