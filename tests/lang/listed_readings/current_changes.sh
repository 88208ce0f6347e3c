#!/bin/bash
# Prints "prompt<TAB>line" for every snapshot prompt that the working tree's parser reads
# differently from listed_readings.tsv: the candidates for documented_changes.tsv, each to be
# reviewed and filed under the change that explains it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(git -C "$here" rev-parse --show-toplevel)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
( cd "$root" && g++ -std=c++17 -O1 -I. lang/*.cpp motion/*.cpp \
    tests/lang/listed_readings/generate.cpp -o "$work/generate" )
"$work/generate" > "$work/now.tsv"
paste "$here/listed_readings.tsv" "$work/now.tsv" | awk -F'\t' '$2 != $4 { print $1 "\t" $4 }'
