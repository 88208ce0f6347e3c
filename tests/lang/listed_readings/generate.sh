#!/bin/bash
# Regenerates listed_readings.tsv: the prompts of generate.cpp (listed vocabulary only) and their
# programs as the parser of COMMIT, with PATCH applied, compiles them.
#
# The committed snapshot is the parser as it stood before the everyday extension, with its one
# departure from the listed rules put right (a negated action word in a clause without another
# action passes its phrase's settings to the step):
#   tests/lang/listed_readings/generate.sh 2b1b869 tests/lang/listed_readings/negated_action_rule.patch
#
# Usage: generate.sh COMMIT [PATCH] [OUTPUT]   (PATCH may be "-" for none)
set -euo pipefail
commit=${1:?usage: generate.sh COMMIT [PATCH] [OUTPUT]}
patch=${2:--}
here=$(cd "$(dirname "$0")" && pwd)
root=$(git -C "$here" rev-parse --show-toplevel)
out=${3:-$here/listed_readings.tsv}
[ "$patch" = - ] || patch=$(cd "$(dirname "$patch")" && pwd)/$(basename "$patch")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The parser as it was at COMMIT; the generator and its line format as they are now.
git -C "$root" archive "$commit" lang motion | tar -x -C "$work"
[ "$patch" = - ] || patch -s -d "$work" -p1 < "$patch"
mkdir -p "$work/tests/lang/listed_readings"
cp "$here/program_line.h" "$here/generate.cpp" "$work/tests/lang/listed_readings/"
( cd "$work" && g++ -std=c++17 -O1 -I. lang/*.cpp motion/*.cpp \
    tests/lang/listed_readings/generate.cpp -o generate )
"$work/generate" > "$out"
echo "wrote $(wc -l < "$out") prompts to $out"
