#!/bin/sh
# Drives the real tolvane binary on a private Xvfb display, in an empty temporary directory,
# and checks the bytes it leaves in info.dat and info.bak.
#
# There is no window manager, so windows have no title bar: each window is found by its title
# with xdotool, and the pointer is moved to a control's place inside the window's client area.
# Keys go to the window that holds the X input focus, which Qt gives to each dialog it shows;
# the main window is given the focus by the test, as a window manager would give it.
#
# Usage: e2e_test.sh PATH_TO_TOLVANE
. "$(dirname "$0")/x_session.sh"
stop_apps() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
}

start_display 1024x768

# --- windows ---------------------------------------------------------------------------

no_window() { [ -z "$(visible_window "$1")" ]; }
# Waits until no window titled $1 is shown.
wait_closed() {
  poll no_window "$1" || fail "the window \"$1\" is still open"
}

# Checks the client size of window $1 against $2 (WIDTHxHEIGHT), naming the window as $3.
check_size() {
  size=$(size_of "$1")
  [ "$size" = "$2" ] || fail "$3 is $size pixels, not $2"
}

# Clicks into a field at (x, y) of window $1 and types $4 into it.
type_into() {
  click "$1" "$2" "$3"
  xdotool type --delay 15 "$4"
}

app_alive() { kill -0 "$app_pid" 2>/dev/null; }

start_app() {
  (cd "$work/run" && exec "$tolvane") >>"$work/app.log" 2>&1 &
  app_pid=$!
  wait_window Tolvane
  main=$window_id
  check_size "$main" "$main_size" "the main window"
  # Activate the main window as a window manager would when it first appears. The list then
  # becomes the focused control, which starts View with nothing selected: no window opens.
  xdotool windowfocus "$main"
  wait_focus "$main" Tolvane
  sleep 0.5
  no_window Information || fail "the list taking the focus at start-up opened a window"
  app_alive || fail "the program died at start-up"
}

# Ends the program with Exit and checks that it ends by itself, with status 0.
exit_app() {
  press Exit
  ended() { ! app_alive; }
  poll ended || fail "the program is still running after Exit"
  code=0
  wait "$app_pid" || code=$?
  app_pid=""
  [ "$code" -eq 0 ] || fail "the program ended with status $code after Exit"
}

# --- expected file contents ------------------------------------------------------------

# A Person with the last name $1, the first name $2 and every other field empty: the marker
# line, 19 field lines and one empty notes line.
person_record() {
  printf '!\3771\r\n%s\r\n%s\r\n' "$1" "$2"
  n=3
  while [ $n -le 19 ]; do printf '\r\n'; n=$((n + 1)); done
  printf '\r\n'
}

# A Site with the name $1, the address $2 and the two notes lines $3 and $4.
site_record() {
  printf '!\3773\r\n%s\r\n%s\r\n%s\r\n%s\r\n' "$1" "$2" "$3" "$4"
}

same_bytes() { cmp -s "$1" "$2"; }

# Waits until file $1 holds exactly the bytes of file $2; on a mismatch shows both.
expect_file() {
  if ! poll same_bytes "$work/run/$1" "$2"; then
    echo "expected bytes of $1:" >&2
    od -A d -t x1 -c "$2" | sed 's/^/  /' >&2
    if [ -e "$work/run/$1" ]; then
      echo "actual bytes of $1:" >&2
      od -A d -t x1 -c "$work/run/$1" | sed 's/^/  /' >&2
    else
      echo "$1 does not exist" >&2
    fi
    fail "$1 does not hold the expected bytes ($3)"
  fi
}

person_last=Smith
person_first=John
site_name=ftp.example.org
site_address=ftp://ftp.example.org/pub
site_note1="Mirror of the manuals"
site_note2="Login: anonymous"

person_record "$person_last" "$person_first" >"$work/person.bytes"
site_record "$site_name" "$site_address" "$site_note1" "$site_note2" >"$work/site.bytes"
cat "$work/person.bytes" "$work/site.bytes" >"$work/both.bytes"
[ "$(wc -c <"$work/person.bytes")" -eq $((5 + 7 + 6 + 17 * 2 + 2)) ] ||
  fail "the Person fixture has the wrong length"

# --- the run ---------------------------------------------------------------------------

mkdir "$work/run"
started=$(date +%s)

step "start-up in an empty directory creates an empty info.dat"
start_app
[ -f "$work/run/info.dat" ] || fail "start-up did not create info.dat"
[ ! -s "$work/run/info.dat" ] || fail "the info.dat created at start-up is not empty"
[ ! -e "$work/run/info.bak" ] || fail "start-up created info.bak"

step "Add a Person"
press Add
wait_window 'Add What?'
chooser=$window_id
check_size "$chooser" 257x162 "the kind chooser"
click "$chooser" 128 136            # Ok; "Add a Person" is selected when the chooser opens
wait_closed 'Add What?'
wait_window Person
person=$window_id
wait_focus "$person" Person
check_size "$person" 609x401 "the Person dialog"
type_into "$person" 200 26 "$person_last"     # lastname1 at (104, 16), 193 x 21
type_into "$person" 496 26 "$person_first"    # firstname1 at (400, 16), 193 x 21
click "$person" 168 372                       # Ok at (96, 352), 145 x 41
wait_closed Person
expect_file info.dat "$work/person.bytes" "the Person just added"
app_alive || fail "the program died after adding a Person"

step "Add a Site with two lines of notes"
open_site_form
check_size "$site" 609x233 "the Site dialog"
type_into "$site" 300 26 "$site_name"         # Name1 at (104, 16), 489 x 21
type_into "$site" 300 50 "$site_address"      # Address1 at (88, 40), 505 x 21
type_into "$site" 300 128 "$site_note1"       # notes1 at (16, 88), 577 x 81
xdotool key Return
xdotool type --delay 15 "$site_note2"
click "$site" 168 204                         # Ok at (96, 184), 145 x 41
wait_closed 'Web Site, Ftp Site...'
expect_file info.dat "$work/both.bytes" "the Person and then the Site"
[ ! -e "$work/run/info.bak" ] || fail "Add wrote info.bak"

step "Delete the Person, the second row of the list"
# The list ignores case, so "ftp.example.org" stands before "Smith, John".
click_row 1
press Delete
wait_window Confirmation
confirm=$window_id
check_size "$confirm" 409x129 "the confirmation dialog"
click "$confirm" 112 100            # Yes at (48, 80), 129 x 41
wait_closed Confirmation
expect_file info.dat "$work/site.bytes" "the Site alone, after deleting the Person"
expect_file info.bak "$work/both.bytes" "both records, as before the delete"

step "nothing is selected after the delete: View shows nothing"
press View
sleep 1
no_window Information || fail "View showed a window although no entry was selected"

step "Exit, and start again"
exit_app
expect_file info.dat "$work/site.bytes" "unchanged by Exit"
start_app

step "the Site is listed: View on the first row shows its information window"
click_row 0
sleep 0.5
no_window Information || fail "a single click on a row opened a window"
press View
wait_window Information
info=$window_id
check_size "$info" 530x210 "the Site's information window"
click "$info" 264 173               # Ok at (192, 145) in the panel at (8, 8), 129 x 41
wait_closed Information
app_alive || fail "the program died after View"

step "the list holds nothing more: the second row is empty"
click_row 1                         # a click below the last entry clears the selection
press View
sleep 1
no_window Information || fail "the list has a second entry after the restart"
app_alive || fail "the program died"

exit_app
expect_file info.dat "$work/site.bytes" "unchanged by viewing"
expect_file info.bak "$work/both.bytes" "unchanged by viewing"

echo "PASS: tolvane end to end, in $(($(date +%s) - started)) s"
