#!/usr/bin/env bash
# `make dist`: the release packages of the checked-out commit, into dist/.
#
#   dist.sh <source dir>
#
# Refuses a tree with changes that are not committed (untracked files included: they could
# end up in a package). Builds the tool and the module (Release, in build-dist/) and
# Kinetra.dll (in build-dist-windows/, checked as `make windows` checks it), makes the
# packages dated at the commit, and moves them into dist/ unless a package of the same name is
# there with other contents. Paths of the checkout are mapped out of the binaries, so another
# checkout of the same commit builds the same bytes. KNT_DIST_JOBS: parallel build jobs;
# KNT_MAINTAINER: the maintainer the .deb names, "Name <address>" (make dist's MAINTAINER).
set -euo pipefail

source_dir=$(cd "${1:?usage: dist.sh <source dir>}" && pwd)
jobs=${KNT_DIST_JOBS:-2}

if ! git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
  echo "dist: $source_dir is not a git checkout; a release is made from a commit" >&2
  exit 1
fi
changes=$(git -C "$source_dir" status --porcelain --untracked-files=normal)
if [ -n "$changes" ]; then
  echo "dist: refusing to package a tree with uncommitted changes:" >&2
  echo "$changes" >&2
  exit 1
fi
maintainer=${KNT_MAINTAINER:-}
# A name, then an address with a dotted host; no quotes, backslashes, "$" or ";", which the
# build would have to escape.
address='^[^<>"\\$;]*[^<>"\\$; ] <[^<>@ "\\$;]+@[^<>@ "\\$;]+\.[^<>@ "\\$;]+>$'
if ! [[ $maintainer =~ $address ]]; then
  echo "dist: the .deb needs a maintainer, \"Name <address>\", not \"$maintainer\":" \
    "make dist MAINTAINER=\"Your Name <you@example.org>\" (or set git's user.name and user.email)" >&2
  exit 1
fi
SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct)
export SOURCE_DATE_EPOCH
echo "dist: packaging commit $(git -C "$source_dir" rev-parse --short HEAD), dated $(date -u -d "@$SOURCE_DATE_EPOCH" +%FT%TZ)"

linux_build=$source_dir/build-dist
windows_build=$source_dir/build-dist-windows
prefix_map="-ffile-prefix-map=$source_dir/=  -ffile-prefix-map=$linux_build/=build/ -ffile-prefix-map=$windows_build/=build/"

cmake -S "$source_dir" -B "$linux_build" -DCMAKE_BUILD_TYPE=Release -DKNT_WERROR=ON -DKNT_BUILD_TESTS=OFF \
  -DCMAKE_C_FLAGS="$prefix_map" -DCMAKE_CXX_FLAGS="$prefix_map" -DCPACK_PACKAGE_CONTACT="$maintainer"
cmake --build "$linux_build" -j "$jobs"

cmake -S "$source_dir" -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKNT_WERROR=ON -DCMAKE_C_FLAGS="$prefix_map" -DCMAKE_CXX_FLAGS="$prefix_map"
KNT_CHECK_JOBS=$jobs bash "$source_dir/tests/windows/check_dll.sh" "$source_dir" "$windows_build"

bash "$source_dir/packaging/make_packages.sh" "$linux_build" "$windows_build" "$linux_build/packages" >/dev/null
bash "$source_dir/packaging/publish.sh" "$linux_build/packages" "$source_dir/dist"
