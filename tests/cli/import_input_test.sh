#!/bin/sh
# import through the real tolvane binary of what files really hold: a program, an empty file,
# text without a card, UTF-16 and UTF-32, a NUL, bytes that are not UTF-8, two exports joined,
# one long line, a CSV row of very many fields under a small address-space limit, and our CSV
# with values a spreadsheet would run, out and in again byte for byte.
#
# Usage: import_input_test.sh PATH_TO_TOLVANE [SANITIZED]
# With SANITIZED 1 the wide row is read without the limit, which AddressSanitizer's shadow
# memory could never keep to.
set -eu
tolvane=$1
sanitized=${2:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb LC_ALL=C
fail() { echo "FAIL: $*" >&2; [ -s "$work/err" ] && sed 's/^/  /' "$work/err" >&2; exit 1; }
limit=  # a command that runs tolvane under a limit

# tolvane -C book with the arguments $2..., run in $work, must end with the status $1; its
# stdout is in $work/out, its stderr in $work/err.
run() {
  want=$1; shift
  status=0; (cd "$work" && $limit "$tolvane" -C book "$@" >out 2>err) || status=$?
  [ "$status" -eq "$want" ] || fail "tolvane $*: status $status, not $want"
}
fresh() { rm -rf "$work/book"; mkdir "$work/book"; }
crlf() { printf '%s\r\n' "$@"; }

card() { crlf BEGIN:VCARD VERSION:3.0 "N:Doe;Jane;;;" "EMAIL:jane@example.org" END:VCARD; }
card >"$work/jane.vcf"
fresh
run 0 import jane.vcf
cp "$work/book/info.dat" "$work/jane.dat"

echo "files that hold no contact: named as given, status 1, nothing written"
: >"$work/empty.vcf"
printf 'Dear Jane,\r\nsee you soon.\r\n' >"$work/letter.txt"
head -c 20000000 /dev/zero | tr '\0' x >"$work/line.vcf"
cp "$work/line.vcf" "$work/line.txt"
card | iconv -f UTF-8 -t UTF-32LE >"$work/wide.vcf"  # UTF-32 without its mark is not told
for f in /bin/ls empty.vcf letter.txt line.vcf line.txt wide.vcf; do
  fresh
  run 1 import "$f"
  [ "$(cat "$work/err")" = "tolvane: $f holds no contact that Tolvane can read." ] || fail "$f: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$f: printed $(cat "$work/out")"
  [ ! -s "$work/book/info.dat" ] || fail "$f: info.dat written"
done

echo "UTF-16 and UTF-32, with and without the mark: the same record"
for form in UTF-16 UTF-16LE UTF-16BE UTF-32; do
  card | iconv -f UTF-8 -t $form >"$work/$form.vcf"
  fresh
  run 0 import "$form.vcf"
  [ "$(cat "$work/out")" = "1 contact imported." ] || fail "$form: $(cat "$work/out")"
  cmp -s "$work/book/info.dat" "$work/jane.dat" || fail "$form: another record"
done

echo "two exports joined, each with its byte-order mark"
{ printf '\357\273\277'; card; printf '\357\273\277'; card | sed 's/Doe;Jane/Roe;Rick/'; } >"$work/joined.vcf"
fresh
run 0 import joined.vcf
[ "$(cat "$work/out")" = "2 contacts imported." ] || fail "joined: $(cat "$work/out")"

echo "a NUL and bytes that are not UTF-8: refused and named, status 1"
crlf BEGIN:VCARD VERSION:3.0 "N:Doe;Ja" | head -c -2 >"$work/nul.vcf"
printf '\000ne;;;\r\nEND:VCARD\r\n' >>"$work/nul.vcf"
fresh
run 1 import nul.vcf
[ "$(head -n 1 "$work/out")" = "refused: nul.vcf, line 1: Doe, Ja?ne: it holds the control character 0x00, which the contact file does not take" ] ||
  fail "nul: $(cat "$work/out")"
[ "$(tail -n 1 "$work/out")" = "0 contacts imported, 1 refused." ] || fail "nul: $(tail -n 1 "$work/out")"
[ ! -s "$work/book/info.dat" ] || fail "nul: info.dat written"
{ crlf BEGIN:VCARD VERSION:3.0; printf 'N;CHARSET=UTF-8:M\303\274\377ller;;;;\r\n'; crlf END:VCARD; card; } >"$work/bad.vcf"
fresh
run 1 import bad.vcf  # one contact refused, and the good one imported all the same
[ "$(head -n 1 "$work/out")" = "refused: bad.vcf, line 3: N holds bytes that are not UTF-8" ] || fail "bad: $(cat "$work/out")"
[ "$(tail -n 1 "$work/out")" = "1 contact imported, 1 refused." ] || fail "bad: $(tail -n 1 "$work/out")"
cmp -s "$work/book/info.dat" "$work/jane.dat" || fail "bad: another record"

echo "exit status: 0 when every contact was imported or skipped as a duplicate, 1 when any was refused or unreadable"
card | sed 's/Doe;Jane/Roe;Rick/; s/jane@/rick@/' >"$work/rick.vcf"
cat "$work/jane.vcf" "$work/rick.vcf" >"$work/both.vcf"
{ card; crlf BEGIN:VCARD VERSION:3.0 "N:$(printf '\320\237\321\221\321\202\321\200');;;;" END:VCARD; } >"$work/refused.vcf"
{ card; crlf BEGIN:VCARD VERSION:3.0 "N:Roe;Rick;;;"; } >"$work/cut.vcf"  # no END:VCARD
fresh
run 0 import both.vcf
cp "$work/book/info.dat" "$work/both.dat"
# status | the book before (empty or jane) | arguments | the summary | the book after
while IFS='|' read -r want before args summary after; do
  fresh
  [ "$before" = empty ] || cp "$work/$before.dat" "$work/book/info.dat"
  run "$want" import $args
  [ "$(tail -n 1 "$work/out")" = "$summary" ] || fail "import $args: $(cat "$work/out")"
  if [ "$after" = empty ]; then
    [ ! -s "$work/book/info.dat" ] || fail "import $args: info.dat written"
  else
    cmp -s "$work/book/info.dat" "$work/$after.dat" || fail "import $args: another info.dat"
  fi
done <<'CASES'
0|empty|jane.vcf|1 contact imported.|jane
0|jane|jane.vcf|0 contacts imported, 1 skipped as a duplicate.|jane
0|jane|both.vcf|1 contact imported, 1 skipped as a duplicate.|both
1|empty|refused.vcf|1 contact imported, 1 refused.|jane
1|jane|refused.vcf|0 contacts imported, 1 skipped as a duplicate, 1 refused.|jane
1|empty|cut.vcf|1 contact imported, 1 refused.|jane
0|empty|--dry-run jane.vcf|1 contact would be imported.|empty
0|jane|--dry-run jane.vcf|0 contacts would be imported, 1 skipped as a duplicate.|jane
1|empty|--dry-run refused.vcf|1 contact would be imported, 1 refused.|empty
1|empty|--dry-run cut.vcf|1 contact would be imported, 1 refused.|empty
CASES

echo "a CSV row of 20 million fields, refused within a 256 MiB address space"
{ crlf Kind,lastname1; printf 'Person,'; head -c 20000000 /dev/zero | tr '\0' ,; printf '\r\n'; crlf Person,Roe; } >"$work/wide.csv"
fresh
[ "$sanitized" = 1 ] || limit="prlimit --as=268435456"
run 1 import wide.csv
limit=
[ "$(cat "$work/out")" = "refused: wide.csv, line 2: the row has over 4096 fields
1 contact imported, 1 refused." ] || fail "wide.csv: $(cat "$work/out")"

echo "our CSV: what a spreadsheet would run is marked as text, and comes back as it was"
fresh
{ printf '!\377'; crlf 1 =1+2 @me "+cmd|' /C calc'!A0" -Smith "'quoted" "" "" "" "" "" "" "" "+41 44 000 00 00" "" "" "" "" "" "" "=notes"; } >"$work/book/info.dat"
cp "$work/book/info.dat" "$work/formulas.dat"
run 0 export --csv -o formulas.csv
grep -q "^Person,'=1+2,'@me,'+cmd|' /C calc'!A0,'-Smith,''quoted,.*,+41 44 000 00 00,.*,'=notes" "$work/formulas.csv" ||
  fail "export: $(cat "$work/formulas.csv")"
fresh
run 0 import formulas.csv
cmp -s "$work/book/info.dat" "$work/formulas.dat" || fail "the CSV round trip changed info.dat"
echo "PASS: import of what files really hold"
