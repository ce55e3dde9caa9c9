#!/bin/sh
# export and import through the real tolvane binary, without a display, in a temporary folder:
# the benchmark generator's 1,000 records go out as vCard 3.0, vCard 4.0, CSV and LDIF and come back
# into an empty folder as the same info.dat, byte for byte; what was imported exports again as
# the same bytes; Outlook's CSV keeps every contact and e-mail address and, once read back,
# gives its own bytes again; a dry run, a missing file, duplicates, usage errors and -o.
#
# Usage: exchange_test.sh PATH_TO_TOLVANE PATH_TO_GENERATE_CONTACTS
set -eu
tolvane=$1
generate=$2
. "$(dirname "$0")/binary_run.sh"

mkdir "$work/book"
"$generate" 1000 11 "$work/book/info.dat" >/dev/null

for format in vcard3 vcard4 csv ldif; do
  echo "info.dat -> $format -> info.dat"
  run 0 -C "$work/book" export --$format -o "$work/all.$format"
  [ -s "$work/all.$format" ] || fail "export --$format -o wrote nothing"
  run 0 -C "$work/book" export --$format
  cmp -s "$work/out" "$work/all.$format" || fail "export --$format to stdout and to -o differ"
  mkdir "$work/$format"
  run 0 -C "$work/$format" import --allow-duplicates "$work/all.$format"
  [ "$(cat "$work/out")" = "1000 contacts imported." ] || fail "import of $format: $(cat "$work/out")"
  [ ! -s "$work/err" ] || fail "import of $format wrote to stderr"
  cmp "$work/$format/info.dat" "$work/book/info.dat" || fail "the $format round trip changed info.dat"
  run 0 -C "$work/$format" export --$format
  cmp -s "$work/out" "$work/all.$format" || fail "exporting what was imported from $format gave other bytes"
done

echo "info.dat -> Outlook's CSV -> info.dat: every contact and e-mail address comes back"
run 0 -C "$work/book" export --csv=outlook -o "$work/outlook.csv"
[ "$(head -c 20 "$work/outlook.csv" | od -An -c | tr -d ' \n')" = "357273277Title,FirstName," ] ||
  fail "export --csv=outlook: no byte-order mark and Outlook's header: $(head -c 20 "$work/outlook.csv")"
[ "$(head -n 1 "$work/outlook.csv" | tail -c 2 | od -An -c | tr -d ' \n')" = '\r\n' ] || fail "export --csv=outlook: no CR LF"
mkdir "$work/outlook"
run 0 -C "$work/outlook" import --allow-duplicates "$work/outlook.csv"
[ "$(cat "$work/out")" = "1000 contacts imported." ] || fail "import of outlook.csv: $(cat "$work/out")"
run 0 -C "$work/book" export --vcard4
grep -c '^EMAIL' "$work/out" >"$work/emails" || true
run 0 -C "$work/outlook" export --vcard4
[ "$(grep -c '^EMAIL' "$work/out")" = "$(cat "$work/emails")" ] || fail "e-mail addresses lost in Outlook's CSV"
# What came back once goes out and comes back the same.
run 0 -C "$work/outlook" export --csv=outlook -o "$work/outlook2.csv"
mkdir "$work/outlook2"
run 0 -C "$work/outlook2" import --allow-duplicates "$work/outlook2.csv"
run 0 -C "$work/outlook2" export --csv=outlook
cmp -s "$work/out" "$work/outlook2.csv" || fail "Outlook's CSV of what was imported from it gave other bytes"

echo "the generator's file has exact duplicates: skipped unless allowed"
mkdir "$work/dups"
run 0 -C "$work/dups" import "$work/all.vcard3"
grep -q '^skipped: all.vcard3, line [0-9]*: .*: the same contact is stored already$' "$work/out" ||
  fail "no duplicate named: $(head -3 "$work/out")"
run 0 -C "$work/dups" import "$work/all.vcard3"
tail -n 1 "$work/out" | grep -q '^0 contacts imported, 1000 skipped as duplicates\.$' || fail "a second import: $(tail -n 1 "$work/out")"

echo "a dry run and an export of a missing file write nothing"
mkdir "$work/empty"
run 0 -C "$work/empty" import --dry-run "$work/all.csv"
tail -n 1 "$work/out" | grep -q 'would be imported' || fail "dry run: $(tail -n 1 "$work/out")"
run 0 -C "$work/empty" export
[ ! -s "$work/out" ] || fail "export of no info.dat printed something"
run 0 -C "$work/empty" export --csv
[ "$(head -c 5 "$work/out")" = "Kind," ] || fail "export --csv of no info.dat: no header"
[ -z "$(ls -A "$work/empty")" ] || fail "the empty folder now holds $(ls -A "$work/empty")"

echo "a file that cannot be read: named, and nothing imported"
cp "$work/book/info.dat" "$work/before"
run 1 -C "$work/book" import "$work/all.vcard3" "$work/missing.vcf"
[ "$(cat "$work/err")" = "tolvane: $work/missing.vcf does not exist." ] || fail "missing file: $(cat "$work/err")"
cmp -s "$work/book/info.dat" "$work/before" || fail "a failed import changed info.dat"

echo "export TEXT: only the entries that hold it"
run 0 -C "$work/book" list example.com
entries=$(wc -l <"$work/out")
run 0 -C "$work/book" export --vcard4 example.com
got=$(grep -c "^BEGIN:VCARD" "$work/out" || true)
[ "$got" -eq "$entries" ] && [ "$got" -gt 0 ] || fail "export TEXT gave $got cards, list TEXT $entries entries"

echo "an export whose reader goes away early, into a missing folder, and into a full disk"
{ "$tolvane" -C "$work/book" export 2>"$work/err"; echo $? >"$work/status"; } | head -n 1 >/dev/null
[ "$(cat "$work/status")" = 0 ] && [ ! -s "$work/err" ] || fail "export | head: status $(cat "$work/status")"
run 1 -C "$work/book" export -o "$work/no such folder/all.vcf"
[ "$(cat "$work/err")" = "tolvane: $work/no such folder does not exist." ] || fail "export -o into a missing folder: $(cat "$work/err")"
code=0
"$tolvane" -C "$work/book" export >/dev/full 2>"$work/err" || code=$?
[ "$code" = 1 ] && [ "$(cat "$work/err")" = "tolvane: The disk that holds the standard output is full." ] || fail "export >/dev/full: status $code"

echo "usage errors"
run 2 -C "$work/book" export --vcard3 --csv
run 2 -C "$work/book" export --csv --csv=google
run 2 -C "$work/book" export --csv=excel
run 2 -C "$work/book" export -o
run 2 -C "$work/book" import
run 2 -C "$work/book" import --bogus x.vcf
echo "PASS: export and import through the binary"
