#!/bin/sh
# The benchmark at its smallest: 1,000 records, one repetition. Passes when every figure was
# printed; how fast does not count here.
# Usage: smoke_test.sh GENERATOR BENCHMARK FOLDER
set -eu
generator=$1 bench=$2 folder=$3

rm -rf "$folder"
mkdir -p "$folder/data"
"$generator" 1000 1 "$folder/data/contacts-1000-1.dat"
QT_QPA_PLATFORM=offscreen "$bench" --sizes 1000 --reps 1 --large-reps 1 --seed 1 \
  --data "$folder/data" --results "$folder/results" --work "$folder/work" >"$folder/output.txt"
cat "$folder/output.txt"

missing=""
for line in "ratio load" "ratio load-process" "ratio startup" "ratio view-last" "ratio find" \
            "ratio delete-first" "ratio edit-first" "ratio flush" "ratio delete-desktop" \
            "ratio add" "ratio export" "ratio import" "bytes rss"; do
  grep -Eq "^$line 1000 [0-9]+(\.[0-9]+)?\$" "$folder/output.txt" || missing="$missing, $line"
done
if [ -n "$missing" ]; then
  echo "bench_smoke: no figure line for${missing#,}" >&2
  exit 1
fi
echo "bench_smoke: every figure was printed"
