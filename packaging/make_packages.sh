#!/usr/bin/env bash
# Makes the three packages of a release from built trees, with CPack:
#
#   make_packages.sh <linux build dir> <windows build dir> <output dir>
#
# <linux build dir> holds the tool and the module (a native build), <windows build dir>
# Kinetra.dll (a mingw-w64 build). Every entry of every package is dated SOURCE_DATE_EPOCH,
# which must be set. The packages land in <output dir>, which is made afresh; their names are
# printed, one a line.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: make_packages.sh <linux build dir> <windows build dir> <output dir>" >&2
  exit 2
fi
: "${SOURCE_DATE_EPOCH:?make_packages: set SOURCE_DATE_EPOCH (seconds since 1970) to date the packages}"
linux_build=$(cd "$1" && pwd)
windows_build=$(cd "$2" && pwd)
out=$3

rm -rf "$out"
mkdir -p "$out/cpack"
out=$(cd "$out" && pwd)

cpack --config "$linux_build/CPackConfig.cmake" -G "External;DEB" -B "$out/cpack/linux" >"$out/cpack/linux.log" ||
  { cat "$out/cpack/linux.log" >&2; exit 1; }
cpack --config "$windows_build/CPackConfig.cmake" -G External -B "$out/cpack/windows" >"$out/cpack/windows.log" ||
  { cat "$out/cpack/windows.log" >&2; exit 1; }

shopt -s nullglob
packages=("$out"/cpack/linux/Kinetra-*-linux-x86_64.tar.gz "$out"/cpack/linux/kinetra_*_amd64.deb
          "$out"/cpack/windows/Kinetra-*-windows-x64.zip)
if [ ${#packages[@]} -ne 3 ]; then
  echo "make_packages: CPack made ${#packages[@]} of the three packages: ${packages[*]}" >&2
  exit 1
fi
mv "${packages[@]}" "$out/"
rm -rf "$out/cpack"
for p in "${packages[@]}"; do basename "$p"; done
