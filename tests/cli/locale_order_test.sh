#!/bin/sh
# `tolvane list` sorts in the order of the user's locale, named by LC_ALL, LC_COLLATE or LANG:
# Å, Ä and Ö after Z in Swedish, Ä as A in German, numbers by their value, and C as ever.
#
# Usage: locale_order_test.sh PATH_TO_TOLVANE
set -eu
tolvane=$1
unset DISPLAY WAYLAND_DISPLAY LC_ALL LC_COLLATE LANG
export QT_QPA_PLATFORM=xcb
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Companies, one record each: the marker line of kind 2, the name and eleven empty lines.
company() { printf '!\3772\r\n%s\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n' "$1"; }
{
  for name in Zorn "$(printf '\326berg')" "$(printf '\304rger')" Arm "Band 10" "Band 9" Abel "$(printf '\305berg')"; do
    company "$name"
  done
} >"$work/info.dat"
: >"$work/info.lck"

# The labels that `list` gives with the environment $1..., one a line (UTF-8), in $work/out.
list_with() {
  env "$@" "$tolvane" -C "$work" list >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; fail "list with $*"; }
  [ ! -s "$work/err" ] || { cat "$work/err" >&2; fail "list with $*: stderr"; }
}
expect() {
  printf "$1" >"$work/expected"
  cmp -s "$work/out" "$work/expected" || { cat "$work/out" >&2; fail "$2"; }
}

swedish='Abel\nArm\nBand 9\nBand 10\nZorn\n\303\205berg\n\303\204rger\n\303\226berg\n'
german='Abel\n\303\205berg\n\303\204rger\nArm\nBand 9\nBand 10\n\303\226berg\nZorn\n'
root='Abel\n\303\205berg\n\303\204rger\nArm\nBand 10\nBand 9\n\303\226berg\nZorn\n'

list_with LC_ALL=sv_SE.UTF-8; expect "$swedish" "LC_ALL=sv_SE.UTF-8"
list_with LC_ALL=sv_SE.UTF-8 LC_COLLATE=de_DE.UTF-8 LANG=C; expect "$swedish" "LC_ALL first"
list_with LC_COLLATE=de_DE.UTF-8 LANG=sv_SE.UTF-8; expect "$german" "LC_COLLATE before LANG"
list_with LANG=de_DE.UTF-8; expect "$german" "LANG"
list_with LC_ALL= LANG=sv_SE.UTF-8; expect "$swedish" "an empty LC_ALL is not set"
for c in C POSIX C.UTF-8; do
  list_with LC_ALL=$c LANG=sv_SE.UTF-8; expect "$root" "LC_ALL=$c: the root order, digits one by one"
done
list_with; expect "$root" "no locale: the root order"
echo "locale order: all passed"
