#!/bin/sh
# A contact file with a notes line of 700 MB, worked on by the engine inside an address space
# of 3 GB: nothing may need the whole line at once but a View of that very record.
#
# Usage: long_line_test.sh PATH_TO_LONG_LINE_DRIVER
set -eu
driver=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prlimit --as=3221225472 -- "$driver" "$work" 734003200
test -z "$(find "$work" -name '*.tmp-*')" || { echo "FAILED: a temporary file was left" >&2; exit 1; }
