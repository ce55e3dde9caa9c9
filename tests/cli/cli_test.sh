#!/bin/sh
# Every command of the command line through the real tolvane binary, without a display, in a
# temporary folder: the bytes of stdout and stderr, the exit status, and that a command that
# reads changes nothing in the folder.
#
# No QApplication is made: there is no DISPLAY nor WAYLAND_DISPLAY and Qt is asked for the xcb
# platform, so that the desktop program cannot start (checked below), and every command must
# still give its output with nothing on stderr.
#
# Usage: cli_test.sh PATH_TO_TOLVANE
set -eu
tolvane=$1
. "$(dirname "$0")/binary_setup.sh"
person() {  # last name, first name, e-mail, notes line
  record 1 "$1" "$2" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "" "$3" "" "$4"
}
company() { record 2 "$1" "" "" "" "" "" "" "" "" "" "$2" ""; }

# The folder the desktop program would leave: info.dat and its lock file.
mkdir "$work/book"
{
  person Smith John john@example.com "Likes TEA and Caf$(printf '\351')"
  company "$(printf 'B\344ckerei \200 Stra\337e')" baker@example.de
  record 3 "apple pages" "http://a.example"
} >"$work/book/info.dat"
: >"$work/book/info.lck"
state() { (cd "$1" && ls -A && cksum info.dat 2>/dev/null || true); }

# Runs tolvane with the arguments $3... and checks its exit status against $1; $2 names the
# folder that must stay as it was. Leaves stdout in $work/out and stderr in $work/err.
run() {
  want=$1 dir=$2
  shift 2
  before=$(state "$dir")
  code=0
  "$tolvane" "$@" >"$work/out" 2>"$work/err" || code=$?
  [ "$code" -eq "$want" ] || { cat "$work/err" >&2; fail "tolvane $*: status $code, not $want"; }
  [ "$(state "$dir")" = "$before" ] || fail "tolvane $*: the folder $dir changed"
}
out_is() { printf "$1" >"$work/expected"; cmp -s "$work/out" "$work/expected" || { od -c "$work/out" >&2; fail "$2: stdout"; }; }
err_is() { printf "$1" >"$work/expected"; cmp -s "$work/err" "$work/expected" || { cat "$work/err" >&2; fail "$2: stderr"; }; }
err_has() { grep -q -F -- "$1" "$work/err" || { cat "$work/err" >&2; fail "$2: stderr lacks $1"; }; }
out_has() { grep -q -F -- "$1" "$work/out" || { cat "$work/out" >&2; fail "$2: stdout lacks $1"; }; }

echo "list, in UTF-8, in the current folder and with -C"
list='apple pages\nB\303\244ckerei \342\202\254 Stra\303\237e\nSmith, John\n'
run 0 "$work/book" -C "$work/book" list
out_is "$list" "list"; err_is "" "list"
(cd "$work/book" && run 0 . list)
out_is "$list" "list in the current folder"
run 0 "$work/book" -C "$work/book" list "caf$(printf '\303\211')"
out_is 'Smith, John\n' "list with a notes line's text in other case"; err_is "" "list TEXT"
run 0 "$work/book" -C "$work/book" list --tsv tea
out_is 'Smith, John\tPerson\t1\tjohn@example.com\t\t\n' "list --tsv"

echo "show"
run 0 "$work/book" -C "$work/book" show "apple pages"
out_is 'Name: apple pages.\nAddress: http://a.example.\n' "show"; err_is "" "show"
run 1 "$work/book" -C "$work/book" show Nobody
out_is "" "show of nobody"; err_is 'tolvane: No entry has the label "Nobody".\n' "show of nobody"

echo "query"
run 0 "$work/book" -C "$work/book" query EXAMPLE
out_is "Tolvane: 2 entries matching EXAMPLE\nbaker@example.de\tB\303\244ckerei \342\202\254 Stra\303\237e\tB\303\244ckerei \342\202\254 Stra\303\237e\njohn@example.com\tJohn Smith\tSmith, John\n" "query"
run 1 "$work/book" -C "$work/book" query zzz
out_is 'Tolvane: no entries matching zzz\n' "query of nothing"; err_is "" "query of nothing"
bakery='baker@example.de\tB\303\244ckerei \342\202\254 Stra\303\237e\tB\303\244ckerei \342\202\254 Stra\303\237e\n'
for text in BACKEREI strasse "B$(printf '\303\204')CKEREI"; do  # as Find: no case, no accents, "ss"
  run 0 "$work/book" -C "$work/book" query "$text"
  out_is "Tolvane: 1 entry matching $text\n$bakery" "query $text"
done
mkdir "$work/mail"
{ person "$(printf 'M\374ller')" Anna anna@m.example "E-mail (work): anna@work.example"
  printf 'E-mail (home, pref): anna@home.example\r\nE-mail addresses: none\r\n'; } >"$work/mail/info.dat"
: >"$work/mail/info.lck"
run 0 "$work/mail" -C "$work/mail" query muller
anna='\tAnna M\303\274ller\tM\303\274ller, Anna\n'
out_is "Tolvane: 1 entry matching muller\nanna@m.example$anna""anna@work.example$anna""anna@home.example$anna" "query of every address"

echo "check"
run 0 "$work/book" -C "$work/book" check
out_has "Records: 3" "check"; out_has "info.dat is sound." "check"; err_is "" "check"
fault() {  # a folder whose info.dat is the output of "$@"; check must name $1
  what=$1
  shift
  rm -rf "$work/faulty" && mkdir "$work/faulty" && : >"$work/faulty/info.lck"
  "$@" >"$work/faulty/info.dat"
  run 1 "$work/faulty" -C "$work/faulty" check
  out_has "$what" "check of a file with $what"; out_has "info.dat is not sound." "check"
}
cut_short() { record 3 "a" "b"; record 1 Smith; }
unknown_kind() { record 3 "a" "b"; record 8 "x"; }
text_before() { printf 'stray\r\n'; record 3 "a" "b"; }
after_mark() { record 3 "a" "b"; printf '\032'; record 3 "c" "d"; }
fault "record 2 (Person): 1 of 19 field lines" cut_short
fault 'record 2: kind "8"' unknown_kind
fault "Text before the first record: 1 lines" text_before
fault "Bytes after the end-of-file mark: 11 (the mark is byte 11)" after_mark
rm -rf "$work/faulty" && mkdir "$work/faulty" && record 3 a b >"$work/faulty/info.dat"
: >"$work/faulty/info.lck" && echo note >"$work/faulty/info.dat.undo"
run 1 "$work/faulty" -C "$work/faulty" check
out_has "(info.dat.undo): left behind" "check with a note left behind"

echo "an empty folder stays empty"
mkdir "$work/empty"
run 0 "$work/empty" -C "$work/empty" list; out_is "" "list of nothing"; err_is "" "list of nothing"
run 1 "$work/empty" -C "$work/empty" query x; out_is 'Tolvane: no entries matching x\n' "query of no file"
run 1 "$work/empty" -C "$work/empty" show x; err_has "No entry has the label" "show of no file"
run 1 "$work/empty" -C "$work/empty" check; err_is "tolvane: $work/empty/info.dat does not exist.\n" "check of no file"
[ -z "$(ls -A "$work/empty")" ] || fail "the empty folder is no longer empty"
# The desktop program on that folder: without a display it says so and writes nothing.
run 1 "$work/empty" -C "$work/empty"
err_has "cannot open a display" "the desktop program with -C"
[ -z "$(ls -A "$work/empty")" ] || fail "the desktop program wrote into the folder"

echo "usage errors"
for args in "bogus" "list a b" "show" "query" "check x" "list --csv" "-C" "-x list"; do
  # shellcheck disable=SC2086
  run 2 "$work/book" $args
  out_is "" "tolvane $args"; err_has "Usage: tolvane" "tolvane $args"
done
run 0 "$work/book" --help; out_has "  query TEXT" "--help"; err_is "" "--help"
out_has "[--quiet]" "--help: sync --quiet"
run 2 "$work/book" -C "$work/book" sync setup https://dav.example.org/ --quiet
err_has "sync setup takes no option --quiet" "sync setup --quiet"
run 0 "$work/book" --version; out_has "Tolvane " "--version"

echo "output that stops early or fails"
mkdir "$work/big"
awk 'BEGIN { for (i = 0; i < 50000; i++) printf "!\3773\r\nsite %06d\r\nhttp://x\r\n", i }' >"$work/big/info.dat"
: >"$work/big/info.lck"
first=$( { "$tolvane" -C "$work/big" list 2>"$work/err"; echo $? >"$work/status"; } | head -1)
[ "$first" = "site 000000" ] || fail "list | head -1 gave $first"
[ "$(cat "$work/status")" = 0 ] || fail "list | head -1: status $(cat "$work/status")"
err_is "" "list | head -1"
code=0
"$tolvane" -C "$work/book" list >/dev/full 2>"$work/err" || code=$?
[ "$code" -eq 1 ] || fail "list >/dev/full: status $code"
err_is "tolvane: The disk that holds the standard output is full.\n" "list >/dev/full"
echo "PASS"
