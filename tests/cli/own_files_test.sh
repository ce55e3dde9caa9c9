#!/bin/sh
# export -o never writes one of the folder's own files: not by its name, not through a
# symbolic link, not as a second (hard) link of it. Each is refused with a message naming the
# file, exit status 1, and every file of the folder and outside it stays as it was.
#
# Usage: own_files_test.sh PATH_TO_TOLVANE
set -eu
tolvane=$1
unset DISPLAY WAYLAND_DISPLAY
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

book=$work/book
mkdir "$book" "$work/out"
printf '!\3771\r\nSmith\r\nJohn\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n' >"$book/info.dat"
printf 'old book\r\n' >"$book/info.bak"
: >"$book/info.lck"
printf 'tolvane sync state 1\n' >"$book/info.syn"
ln -s "$book/info.bak" "$work/out/link-to-bak"
ln -s ../book/info.lck "$work/out/link-to-lck"
ln "$book/info.dat" "$work/out/hard-dat"
ln "$book/info.syn" "$work/out/hard-syn"
ln -s "$book" "$work/book-link"
state() { (cd "$work" && find book out book-link | sort && find book out -type f -exec cksum {} + | sort); }
before=$(state)

# The target as given, and the own file the message names.
while read -r target own; do
  code=0
  "$tolvane" -C "$book" export -o "$target" >"$work/stdout" 2>"$work/err" || code=$?
  [ "$code" -eq 1 ] || fail "export -o $target: status $code"
  [ ! -s "$work/stdout" ] || fail "export -o $target printed on stdout"
  case $target in */"$own") which="" ;; *) which=" $own" ;; esac
  want="tolvane: $target is the address book's own file$which: choose another file."
  [ "$(cat "$work/err")" = "$want" ] || fail "export -o $target: $(cat "$work/err")"
  [ "$(state)" = "$before" ] || fail "export -o $target changed a file"
done <<EOF_CASES
$book/info.dat info.dat
$book/info.bak info.bak
$book/info.lck info.lck
$book/info.syn info.syn
$book/info.dat.undo info.dat.undo
$book/./info.dat info.dat
$work/book-link/info.bak info.bak
$work/out/link-to-bak info.bak
$work/out/link-to-lck info.lck
$work/out/hard-dat info.dat
$work/out/hard-syn info.syn
EOF_CASES

# In the folder itself, the names as the user types them.
(cd "$book" && code=0 && "$tolvane" export --csv -o info.dat 2>"$work/err" || code=$?
 [ "$code" -eq 1 ] || fail "export -o info.dat in the folder: status $code")
[ "$(cat "$work/err")" = "tolvane: info.dat is the address book's own file: choose another file." ] ||
  fail "export -o info.dat in the folder: $(cat "$work/err")"
[ "$(state)" = "$before" ] || fail "export -o info.dat in the folder changed a file"
# A second export is refused the same way: nothing was ever emptied.
(cd "$book" && ! "$tolvane" export -o info.dat 2>/dev/null)
"$tolvane" -C "$book" check >/dev/null || fail "check after the refused exports"

# Any other name is written.
"$tolvane" -C "$book" export -o "$work/out/all.vcf" || fail "export to another file"
grep -q '^N:Smith;John' "$work/out/all.vcf" || fail "the export holds no Smith"
echo PASS
