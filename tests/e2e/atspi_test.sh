#!/bin/sh
# The real tolvane binary as a screen reader sees it: on a private Xvfb display under openbox,
# with a D-Bus session bus and an AT-SPI bus of the test's own, the program started with Qt's
# accessibility on, and atspi_check.py reading its windows through AT-SPI while it types the
# keys with xdotool: the main window's list and buttons by name and role, the command keys
# (Ctrl+N, Insert, F2, Ctrl+Enter, Delete, Ctrl+F, F5, F1, Ctrl+Q), the dialogs' keys
# (Ctrl+Enter is Ok, Ctrl+W and Alt+F4 close, Escape closes nothing), the list's menu on
# Shift+F10 and the Menu key, each window's names, texts and focus (the Information window's
# values read once as "Field: value", its link with a Press action; the Confirmation an alert
# with its question; Find's count and the Sync Setup's refusal told as they change).
# Afterwards: the program ended with status 0 and info.dat is unchanged.
#
# Usage: atspi_test.sh PATH_TO_TOLVANE
x_tools="openbox xprop dbus-daemon dbus-send cmp"
. "$(dirname "$0")/x_session.sh"
bus_pid=""
launcher_pid=""
stop_apps() {
  for pid in "$app_pid" "$launcher_pid" "$bus_pid"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  done
}
show_logs() {
  for log in app launcher bus; do
    if [ -s "$work/$log.log" ]; then
      echo "$log.log:" >&2
      sed 's/^/  /' "$work/$log.log" >&2
    fi
  done
}

# The Python that has pyatspi (Debian's, which a Python of another installation may hide).
python=""
for p in /usr/bin/python3 python3; do
  if "$p" -c 'import pyatspi' 2>/dev/null; then python=$p; break; fi
done
[ -n "$python" ] || fail "no python3 with pyatspi (python3-pyatspi) is installed"
launcher=""
for l in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  if [ -x "$l" ]; then launcher=$l; break; fi
done
[ -n "$launcher" ] || fail "at-spi-bus-launcher (at-spi2-core) is not installed"

start_display 1024x768
start_window_manager

step "the session bus and the AT-SPI bus"
# The session bus, on a socket in the test's runtime folder; its address on descriptor 3.
dbus-daemon --session --nofork --address="unix:path=$work/runtime/bus" --print-address=3 \
  3>"$work/bus_address" >"$work/bus.log" 2>&1 &
bus_pid=$!
bus_up() { [ -s "$work/bus_address" ]; }
poll bus_up || fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus_address")
export DBUS_SESSION_BUS_ADDRESS
# The AT-SPI bus beside it; the launcher owns org.a11y.Bus on the session bus and starts the
# registry on the AT-SPI bus when the first program asks for it.
"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
launcher_pid=$!
# Asked whether the name is owned yet, the session bus does not start a launcher of its own.
launcher_up() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
poll launcher_up || fail "the AT-SPI bus launcher did not start"
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
  2>/dev/null | grep -q 'string "unix:' || fail "the AT-SPI bus has no address"

# --- the program -----------------------------------------------------------------------

# A Person with the last name, first name, city, country, phone and e-mail address given, and
# one line of notes; its 19 field lines in the order of the kind's fields.
person_record() {
  printf '!\3771\r\n'
  printf '%s\r\n' Lovelace Ada "" "" "" "" "" "" London "" England "" "555 0100" "" "" "" "" \
    ada@example.org "" "first programmer"
}
site_record() {
  printf '!\3773\r\n%s\r\n%s\r\n%s\r\n' manuals.example http://manuals.example/ "the manuals"
}

mkdir "$work/run"
{ person_record; site_record; } >"$work/run/info.dat"
cp "$work/run/info.dat" "$work/before.dat"

step "tolvane through AT-SPI"
(cd "$work/run" && QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec "$tolvane") \
  >>"$work/app.log" 2>&1 &
app_pid=$!
wait_window Tolvane
xdotool windowactivate "$window_id" 2>/dev/null || true

"$python" "$(dirname "$0")/atspi_check.py" || fail "the AT-SPI checks failed"

wait_app_exit Ctrl+Q
cmp -s "$work/run/info.dat" "$work/before.dat" || fail "info.dat was changed"

echo "PASS: the program seen and driven through AT-SPI, in $(($(date +%s) - started)) s"
