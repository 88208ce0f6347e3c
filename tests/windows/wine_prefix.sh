#!/usr/bin/env bash
# Makes sure that a Wine prefix is whole before a Windows program runs in it: creates it when it
# is missing, and creates it again when it is broken (a creation cut short leaves a prefix
# without Windows' own DLLs, in which every program fails with "could not load kernel32.dll").
#
#   wine_prefix.sh <prefix>
#
# Creating a prefix takes seconds on an idle machine and minutes on a loaded one, so it is a
# step of its own with a generous limit, KNT_WINE_PREFIX_SECONDS (default 900). It is made
# under a temporary name and renamed into place once checked, so a creation that is cut short
# never leaves a prefix behind. Exit 0: the prefix is whole; 1: it could not be made; 77: Wine
# is not installed.
set -euo pipefail

prefix=${1:?usage: wine_prefix.sh <prefix>}
# Debian's wine64 package keeps its loader out of PATH.
wine=$(command -v wine64 || true)
if [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ]; then wine=/usr/lib/wine/wine64; fi
if [ -z "$wine" ]; then
  echo "wine_prefix: wine64 is not installed (Debian: wine64)"
  exit 77
fi
limit=${KNT_WINE_PREFIX_SECONDS:-900}
wineserver=$(dirname "$wine")/wineserver

whole() { [ -s "$1/drive_c/windows/system32/kernel32.dll" ] && [ -s "$1/system.reg" ]; }

if whole "$prefix"; then exit 0; fi
if [ -e "$prefix" ]; then
  echo "wine_prefix: $prefix is broken (no kernel32.dll in its system32): making it again"
  rm -rf "$prefix"
fi

fresh=$prefix.new
rm -rf "$fresh"
mkdir -p "$(dirname "$prefix")"
echo "wine_prefix: making the Wine prefix $prefix (at most $limit s)"
# No display: wineboot shows nothing. Mono and Gecko are not installed (their prompts would
# wait for an answer); the programs run here need neither. What wineboot says is kept for a
# failure only: on a 64-bit-only Wine it always says that it "failed to open
# C:\windows\syswow64\rundll32.exe" (the 32-bit half, which nothing here uses), and goes on.
log=$prefix.log
status=0
WINEPREFIX="$fresh" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= \
  timeout "$limit" "$wine" wineboot --init >"$log" 2>&1 || status=$?
# wineboot returns before the server has written the registry: wait for it (or end it when the
# limit was reached).
if [ $status -eq 0 ]; then
  WINEPREFIX="$fresh" timeout "$limit" "$wineserver" -w || status=$?
fi
WINEPREFIX="$fresh" "$wineserver" -k 2>/dev/null || true
if [ $status -ne 0 ] || ! whole "$fresh"; then
  rm -rf "$fresh"
  if [ $status -eq 124 ]; then
    echo "wine_prefix: FAIL: creating the Wine prefix took more than $limit s (KNT_WINE_PREFIX_SECONDS)"
  else
    echo "wine_prefix: FAIL: wineboot (exit status $status) left no kernel32.dll in the prefix's system32:"
    cat "$log"
  fi
  rm -f "$log"
  exit 1
fi
rm -f "$log"
mv "$fresh" "$prefix"
echo "wine_prefix: $prefix is ready"
