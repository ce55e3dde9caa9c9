# Sourced by the shell tests of the real binary: no display, so that the desktop program cannot
# start; a temporary folder $work, removed at exit; fail; and record, which writes a record of
# the contact file from the format alone.
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A record: the marker line of kind $1, then the lines $2...
record() { kind=$1; shift; printf '!\377%s\r\n' "$kind"; for line in "$@"; do printf '%s\r\n' "$line"; done; }
