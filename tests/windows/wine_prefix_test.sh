#!/usr/bin/env bash
# The Wine prefix the Windows check runs in: a creation cut short by its limit fails clearly
# and leaves no prefix behind, and a broken prefix (its system32 without kernel32.dll) is made
# again, after which a Windows program runs in it.
#
#   wine_prefix_test.sh <source dir> <scratch dir>
set -uo pipefail

source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
make_prefix() { bash "$source_dir/tests/windows/wine_prefix.sh" "$@"; }

prefix=$work/prefix
out=$(KNT_WINE_PREFIX_SECONDS=1 make_prefix "$prefix" 2>&1)
code=$?
[ $code -eq 77 ] && { echo "$out"; exit 77; }
[ $code -eq 1 ] || fail "a creation cut short exited with $code: $out"
grep -q "took more than 1 s (KNT_WINE_PREFIX_SECONDS)" <<<"$out" || fail "the cut is not explained: $out"
[ -z "$(ls -A "$work")" ] || fail "a creation cut short left $(ls -A "$work")"

# A broken prefix, as a creation killed from outside leaves it.
mkdir -p "$prefix/drive_c/windows/system32"
echo "WINE REGISTRY Version 2" >"$prefix/system.reg"
out=$(make_prefix "$prefix" 2>&1) || fail "the broken prefix was not made again: $out"
grep -q "is broken (no kernel32.dll in its system32): making it again" <<<"$out" || fail "no word of the repair: $out"
[ -s "$prefix/drive_c/windows/system32/kernel32.dll" ] || fail "the prefix still has no kernel32.dll"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
said=$(WINEPREFIX=$prefix WINEDEBUG=-all timeout 300 "$wine" cmd.exe /c echo whole 2>&1 | tr -d '\r')
WINEPREFIX=$prefix "$(dirname "$wine")/wineserver" -k 2>/dev/null
[ "$said" = whole ] || fail "a Windows program does not run in the mended prefix: $said"
out=$(make_prefix "$prefix" 2>&1) || fail "a whole prefix was refused: $out"
[ -z "$out" ] || fail "a whole prefix was made again: $out"

rm -rf "$work"
[ $failures -eq 0 ] && echo "wine prefix: all hold"
exit $((failures > 0))
