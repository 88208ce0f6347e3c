#!/usr/bin/env bash
# Moves freshly made packages into the release folder, refusing to replace a package that is
# already there with different contents (a version is packaged once):
#
#   publish.sh <new packages dir> <release dir>
#
# A package already there with the same bytes is left as it is. Nothing is moved unless every
# package can be; exit 1 names the packages that differ.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: publish.sh <new packages dir> <release dir>" >&2
  exit 2
fi
new=$1
release=$2
mkdir -p "$release"

differ=()
for package in "$new"/*; do
  name=$(basename "$package")
  if [ -e "$release/$name" ] && ! cmp -s "$package" "$release/$name"; then differ+=("$name"); fi
done
if [ ${#differ[@]} -ne 0 ]; then
  echo "dist: refusing to replace ${differ[*]} in $release/: already packaged with different contents." >&2
  echo "dist: raise the version in CMakeLists.txt for a new release, or remove the old package." >&2
  exit 1
fi
for package in "$new"/*; do
  name=$(basename "$package")
  if [ -e "$release/$name" ]; then
    echo "$release/$name (already packaged, identical)"
    rm "$package"
  else
    mv "$package" "$release/$name"
    echo "$release/$name"
  fi
done
