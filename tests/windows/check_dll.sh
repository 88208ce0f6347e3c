#!/usr/bin/env bash
# Cross-compiles the Windows plug-in (Kinetra.dll) with mingw-w64 and checks what a host's
# loader sees of it: exactly the two entry points exported, by their plain names, and only
# DLLs of Windows itself imported (the C++ runtime and winpthreads are linked in).
#
#   check_dll.sh <source dir> <build dir>
#
# The build directory is configured on first use and rebuilt incrementally after. Exit 0:
# the DLL passes; 1: it does not, or the build failed; 77: no cross compiler here (a skip,
# except under CI, where the compiler is always installed and its absence is a failure).
set -euo pipefail

source_dir=$(cd "$1" && pwd)
build_dir=$2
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
