#!/usr/bin/env bash
# Cross-compiles the Windows plug-in (Kinetra.dll) with mingw-w64 and checks what a host's
# loader sees of it: exactly the two entry points exported, by their plain names, and only
# DLLs of Windows itself imported (the C++ runtime and winpthreads are linked in). Then, with
# Wine and Xvfb installed, a small Windows host (smoke_host.cpp) loads the DLL and draws a
# few frames in an OpenGL 4.1 core context, so the GL loader runs for real.
#
#   check_dll.sh <source dir> <build dir>
#
# The build directory is configured on first use and rebuilt incrementally after. Exit 0:
# the DLL passes; 1: it does not, or the build failed; 77: no cross compiler here (a skip,
# except under CI, where the compiler is always installed and its absence is a failure).
# Without Wine or Xvfb the run is left out with a message, and under CI that is a failure.
set -euo pipefail

source_dir=$(cd "$1" && pwd)
mkdir -p "$2"
build_dir=$(cd "$2" && pwd)
jobs=${KNT_CHECK_JOBS:-3}

cxx=x86_64-w64-mingw32-g++-posix
objdump=x86_64-w64-mingw32-objdump
if ! command -v "$cxx" >/dev/null || ! command -v "$objdump" >/dev/null; then
  echo "check_dll: $cxx or $objdump is not installed (Debian: g++-mingw-w64-x86-64-posix)"
  if [ -n "${CI:-}" ]; then exit 1; fi
  exit 77
fi

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  cmake -S "$source_dir" -B "$build_dir" \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DKNT_WERROR=ON >/dev/null
fi
cmake --build "$build_dir" --target Kinetra -j "$jobs"

dll="$build_dir/Kinetra.dll"
headers=$("$objdump" -p "$dll")

failed=0

# The export table's names, from the "[Ordinal/Name Pointer] Table" section.
exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
               inside && /^[[:space:]]*$/ { exit }
               inside { print $NF }' <<<"$headers" | sort)
echo "exports:" $exports
if [ "$exports" != $'SetLogCallback\nplugMain' ]; then
  echo "check_dll: FAIL: the DLL must export exactly plugMain and SetLogCallback"
  failed=1
fi

# Imported DLLs: Windows' own only. msvcrt or the UCRT (ucrtbase, api-ms-win-crt-*) is the C
# runtime every Windows has; anything else (libstdc++-6, libgcc_s_seh-1, libwinpthread-1...)
# would have to be shipped beside the plug-in.
imports=$(awk '/DLL Name:/ { print $3 }' <<<"$headers")
echo "imports:" $imports
for name in $imports; do
  case "${name,,}" in
    kernel32.dll | opengl32.dll | user32.dll | gdi32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll) ;;
    *)
      echo "check_dll: FAIL: imports $name, which is not part of Windows"
      failed=1
      ;;
  esac
done
if ! grep -qi '^opengl32\.dll$' <<<"$imports"; then
  echo "check_dll: FAIL: does not import OPENGL32.dll"
  failed=1
fi

if [ "$failed" -ne 0 ]; then exit 1; fi
echo "check_dll: $dll exports plugMain and SetLogCallback and imports only Windows DLLs"

# The run under Wine. Debian's wine64 package keeps its loader out of PATH.
wine=$(command -v wine64 || true)
if [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ]; then wine=/usr/lib/wine/wine64; fi
if [ -z "$wine" ] || ! command -v Xvfb >/dev/null; then
  echo "check_dll: the DLL was not run: wine64 or Xvfb is not installed (Debian: wine64 xvfb)"
  if [ -n "${CI:-}" ]; then exit 1; fi
  exit 0
fi

host="$build_dir/smoke_host.exe"
"$cxx" -std=c++17 -O1 -Wall -Wextra -Werror -I"$source_dir" \
  "$source_dir/tests/windows/smoke_host.cpp" -o "$host" -static -lopengl32 -lgdi32 -luser32

# A Wine prefix kept in the build directory, made (or mended) in a step of its own, then a
# private X server on a free display.
prefix="$build_dir/wine-prefix"
bash "$source_dir/tests/windows/wine_prefix.sh" "$prefix"
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 320x240x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
cleanup() {
  WINEPREFIX="$prefix" "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -f "$display_file"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
if [ ! -s "$display_file" ]; then
  echo "check_dll: FAIL: Xvfb did not start"
  exit 1
fi

echo "check_dll: running the DLL in a Windows host under Wine"
# Wine's drive Z: is the root of the Linux file system. Without its debugger (winedbg.exe
# disabled) a crash ends the run at once instead of waiting for someone to debug it.
windows_dll="Z:${dll//\//\\}"
DISPLAY=":$(head -n1 "$display_file")" WINEPREFIX="$prefix" WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" timeout 120 "$wine" "$host" "$windows_dll" ||
  {
    echo "check_dll: FAIL: the Windows host did not pass (exit status $?)"
    exit 1
  }
