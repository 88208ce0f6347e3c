#!/usr/bin/env bash
# What the Makefile's targets build, read from `make -n` (nothing is run): `make demo` builds
# the tool alone, `make test` every target.
#
#   make_targets_test.sh <source dir>
set -uo pipefail

source_dir=$1
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The build commands a target runs in the build folder "b".
builds() { make -n -C "$source_dir" "$1" BUILD=b JOBS=1 2>&1 | grep -E '^cmake --build b( |$)'; }

demo=$(builds demo)
[ "$demo" = "cmake --build b -j 1 --target kinetra" ] || fail "make demo builds more than the tool: $demo"
test=$(builds test)
[ "$test" = "cmake --build b -j 1" ] || fail "make test does not build every target: $test"

[ $failures -eq 0 ] && echo "make targets: all hold"
exit $((failures > 0))
