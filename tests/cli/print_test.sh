#!/bin/sh
# export --pdf through the real tolvane binary, without a display, in a temporary folder: the
# benchmark generator's 400 records as the printed phone and address list, checked by its page
# count (pdfinfo) and its text (pdftotext): every entry once, in the order of `tolvane list`,
# its address below it, the heading and "Page N of M" on each page; TEXT, usage errors and -o.
#
# Usage: print_test.sh PATH_TO_TOLVANE PATH_TO_GENERATE_CONTACTS
set -eu
tolvane=$1
generate=$2
. "$(dirname "$0")/binary_run.sh"
pages() { pdfinfo "$1" | sed -n 's/^Pages: *//p'; }

mkdir "$work/Green Book"
book="$work/Green Book"
"$generate" 400 7 "$book/info.dat" >/dev/null
cp "$book/info.dat" "$work/before.dat"

echo "export --pdf: 400 entries on several pages"
run 0 -C "$book" export --pdf -o "$work/list.pdf"
[ ! -s "$work/out" ] && [ ! -s "$work/err" ] || fail "export --pdf wrote to stdout or stderr"
[ "$(head -c 5 "$work/list.pdf")" = "%PDF-" ] || fail "list.pdf is no PDF"
n=$(pages "$work/list.pdf")
[ "$n" -gt 3 ] || fail "400 entries on $n pages"
cmp -s "$book/info.dat" "$work/before.dat" || fail "export --pdf changed info.dat"

pdftotext -layout "$work/list.pdf" "$work/list.txt"
today=$(date +%Y-%m-%d)
[ "$(tr -d '\f' <"$work/list.txt" | grep -c "^Green Book  *$today$" )" -eq "$n" ] || fail "not every page has the heading"
for p in $(seq 1 "$n"); do
  grep -q "Page $p of $n" "$work/list.txt" || fail "no \"Page $p of $n\""
done

# The labels as the list sorts them, in the same order. pdftotext gives a label's two blanks
# before a nick name as one, and a label too long for its column ends in an ellipsis there.
run 0 -C "$book" list
tr -s ' ' <"$work/out" >"$work/labels"
[ "$(wc -l <"$work/labels")" -eq 400 ] || fail "list gave $(wc -l <"$work/labels") labels"
# An entry's line is one that is neither the heading, an address (indented) nor a page number;
# its label is what comes before the first run of blanks.
tr -d '\f' <"$work/list.txt" | grep -v -e "^ " -e "^$" -e "^Green Book " |
  awk -F '   +' '{ print $1 }' >"$work/printed"
awk 'NR == FNR { label[FNR] = $0; next }
     { want = label[FNR]; got = $0
       if (sub(/\xe2\x80\xa6$/, "", got)) want = substr(want, 1, length(got))
       if (got != want) { print FNR ": printed \"" $0 "\", listed \"" label[FNR] "\""; bad = 1 } }
     END { if (FNR != length(label)) { print "printed " FNR " entries"; bad = 1 }; exit bad }' \
  "$work/labels" "$work/printed" >"$work/err" || fail "the printed entries are not the list's, in its order"

# Each person's and company's address lies on the line below its entry, with its city.
run 0 -C "$book" list --tsv
first=$(awk -F'\t' '$2 == "Person" && $5 != "" { print $1; exit }' "$work/out")
phone=$(awk -F'\t' '$2 == "Person" && $5 != "" { print $5; exit }' "$work/out")
grep -F -A1 "$first" "$work/list.txt" | head -n 1 | grep -qF "$phone" || fail "$first: no phone $phone on its line"
run 0 -C "$book" show "$first"
city=$(sed -n 's/^City: //p' "$work/out" | head -n 1)
if [ -n "$city" ]; then
  grep -F -A1 "$first" "$work/list.txt" | sed -n 2p | grep -qF "$city" || fail "$first: no $city on the line below"
fi

echo "export --pdf TEXT: only the entries that hold TEXT"
run 0 -C "$book" export --pdf -o "$work/one.pdf" "$phone"
[ "$(pages "$work/one.pdf")" -eq 1 ] || fail "one entry on more than one page"
pdftotext -layout "$work/one.pdf" - | grep -qF "$first" || fail "the entry of TEXT is not printed"
run 0 -C "$book" export --pdf -o "$work/none.pdf" "no such text anywhere"
[ "$(pages "$work/none.pdf")" -eq 1 ] || fail "an empty list is not one page"
pdftotext -layout "$work/none.pdf" - | grep -q "Page 1 of 1" || fail "an empty list has no page number"

echo "export --pdf: usage errors and files it does not write"
run 2 -C "$book" export --pdf
grep -q "needs -o FILE" "$work/err" || fail "export --pdf without -o: $(cat "$work/err")"
run 2 -C "$book" export --pdf --csv -o "$work/x.pdf"
[ ! -e "$work/x.pdf" ] || fail "export --pdf --csv wrote a file"
run 1 -C "$book" export --pdf -o "$book/info.dat"
cmp -s "$book/info.dat" "$work/before.dat" || fail "export --pdf -o info.dat changed info.dat"
run 1 -C "$book" export --pdf -o "$work/no/such/folder/list.pdf"
mkdir "$work/empty"
run 0 -C "$work/empty" export --pdf -o "$work/empty.pdf"
[ "$(pages "$work/empty.pdf")" -eq 1 ] || fail "a folder without info.dat is not one page"
[ ! -e "$work/empty/info.dat" ] || fail "export --pdf made an info.dat"
echo "print_test: all passed"
