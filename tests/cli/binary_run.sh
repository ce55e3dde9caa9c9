# Sourced by the tests of the real tolvane binary ($tolvane): no display, the C locale, a
# temporary folder $work removed at the end, fail, and run.
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; [ -s "$work/err" ] && sed 's/^/  /' "$work/err" >&2; exit 1; }

# Runs tolvane with the arguments $2... and checks its exit status against $1; stdout in
# $work/out, stderr in $work/err.
run() {
  want=$1
  shift
  code=0
  "$tolvane" "$@" >"$work/out" 2>"$work/err" || code=$?
  [ "$code" -eq "$want" ] || fail "tolvane $*: status $code, not $want"
}
