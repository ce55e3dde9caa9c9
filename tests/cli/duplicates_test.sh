#!/bin/sh
# tolvane duplicates through the real binary, in a temporary folder: the groups of a file of
# near-copies as labels and as columns, the exit status, and a folder left as it was.
#
# Usage: duplicates_test.sh PATH_TO_TOLVANE
set -eu
tolvane=$1
. "$(dirname "$0")/binary_setup.sh"
person() {  # last name, first name, phone 1, e-mail, notes
  record 1 "$1" "$2" "" "" "" "" "" "" "" "" "" "" "$3" "" "" "" "" "$4" "" "$5"
}
company() { record 2 "$1" "" "" "" "" "" "" "$2" "" "" "" ""; }

mkdir "$work/book"
{
  person "Schr$(printf '\366')der" "Zo$(printf '\353')" "030 1234567" "" "met in Lund"  # 1
  company "Acme" ""                                                                # 2
  person "SCHRODER," "zoe" "" "" ""                                                # 3: the name
  person "Berg" "Al" "+49 30 1234567" "" ""                                        # 4: 1's phone
  person "Berg" "Alma" "" "al@x.org" ""                                            # 5
  company "ACME." "030 999999"                                                     # 6: the name
  person "Ek" "" "" "AL@X.ORG" ""                                                  # 7: 5's e-mail
  company "Bolaget" "030 1234567"                                                  # 8: a Company
} >"$work/book/info.dat"
: >"$work/book/info.lck"  # as the desktop program leaves it
state() { (cd "$1" && ls -A && cksum info.dat 2>/dev/null || true); }

run() {  # status wanted, then the arguments
  want=$1
  shift
  before=$(state "$work/book")
  code=0
  "$tolvane" -C "$work/book" "$@" >"$work/out" 2>"$work/err" || code=$?
  [ "$code" -eq "$want" ] || { cat "$work/err" >&2; fail "tolvane $*: status $code, not $want"; }
  [ "$(state "$work/book")" = "$before" ] || fail "tolvane $*: the folder changed"
}
out_is() { printf "$1" >"$work/expected"; cmp -s "$work/out" "$work/expected" || { od -c "$work/out" >&2; fail "$2: stdout"; }; }

echo "duplicates: each group's labels, the kept one first, groups apart by an empty line"
run 0 duplicates
out_is 'Schr\303\266der, Zo\303\253\nSCHRODER,, zoe\nBerg, Al\n\nAcme\nACME.\n\nBerg, Alma\nEk\n' "duplicates"
[ ! -s "$work/err" ] || fail "duplicates: stderr"

echo "duplicates --tsv: kind, number and every field after the label"
run 0 duplicates --tsv
tab=$(printf '\t')
e12="$tab$tab$tab$tab$tab$tab$tab$tab$tab$tab$tab"  # ten empty fields from the first name to phone 1
line1="Schr$(printf '\303\266')der, Zo$(printf '\303\253')${tab}Person${tab}1${tab}Schr$(printf '\303\266')der${tab}Zo$(printf '\303\253')${e12}030 1234567${tab}${tab}${tab}${tab}${tab}${tab}${tab}met in Lund"
[ "$(sed -n 1p "$work/out")" = "$line1" ] || { sed -n 1p "$work/out" | od -c >&2; fail "--tsv: first line"; }
[ "$(sed -n 6p "$work/out" | cut -f 1-4)" = "ACME.${tab}Company${tab}6${tab}ACME." ] || fail "--tsv: a Company"
[ "$(wc -l <"$work/out")" -eq 9 ] || fail "--tsv: the lines"
[ "$(sed -n 4p "$work/out")" = "" ] || fail "--tsv: the empty line between groups"

echo "none: exit status 1 and no output"
{ person "Lind" "Mo" "" "" ""; company "Lind" ""; } >"$work/book/info.dat"
run 1 duplicates
out_is '' "no duplicates"

echo "usage"
run 2 duplicates extra
run 2 duplicates --csv
echo "PASS"
