#!/usr/bin/env bash
# The three release packages, made from this build as `make dist` makes them (without its
# refusal of uncommitted changes), read as a VJ meets them: their names and file lists, modes,
# owners and dates; the module's exported symbols; the .deb's fields and dependencies; the
# .deb unpacked into a scratch root (dpkg -x: the files as dpkg installs them, without
# touching this system's package database) with the installed tool and module run, the
# manual page read with man and the completion sourced; and the same packages made a second
# time, byte for byte.
#
#   packages_test.sh <source dir> <build dir> <windows build dir> <scratch dir>
set -uo pipefail

source_dir=$1
build=$2
windows_build=$3
work=$4
rm -rf "$work"
mkdir -p "$work"
export SOURCE_DATE_EPOCH=1700000000 TZ=UTC LC_ALL=C.UTF-8
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# same "<what>" <expected> <actual>
same() {
  if [ "$2" != "$3" ]; then
    fail "$1"
    diff <(echo "$2") <(echo "$3")
  fi
}

version=$(sed -n 's/^#define KNT_VERSION "\(.*\)"$/\1/p' "$build/generated/kinetra_version.h")
make_packages() { bash "$source_dir/packaging/make_packages.sh" "$build" "$windows_build" "$1"; }
names=$(make_packages "$work/packages") || { echo "FAIL: the packages were not made"; exit 1; }
tarball=Kinetra-$version-linux-x86_64.tar.gz
deb=kinetra_${version}_amd64.deb
zip=Kinetra-$version-windows-x64.zip
same "package names" "$(printf '%s\n' "$tarball" "$deb" "$zip")" "$names"
cd "$work/packages" || exit 1

# The files of the Linux packages, under their root, in name order: mode, then path.
guides=$(cd "$source_dir/docs" && ls -- *.md)
linux_files() {
  local root=$1 doc=$1share/doc/kinetra
  {
    printf 'drwxr-xr-x %s\n' "$root" "${root}bin/" "${root}lib/" "${root}lib/ffgl/" "${root}share/" \
      "${root}share/bash-completion/" "${root}share/bash-completion/completions/" "${root}share/doc/" "$doc/" \
      "$doc/docs/" "${root}share/man/" "${root}share/man/man1/"
    printf -- '-rwxr-xr-x %s\n' "${root}bin/kinetra"
    printf -- '-rw-r--r-- %s\n' "${root}lib/ffgl/Kinetra.so" "${root}share/bash-completion/completions/kinetra" \
      "$doc/README.md" "$doc/changelog.gz" "$doc/copyright" "${root}share/man/man1/kinetra.1.gz"
    for g in $guides; do printf -- '-rw-r--r-- %s\n' "$doc/docs/$g"; done
  } | LC_ALL=C sort -k2
}
date_of_epoch=$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M')

# The tarball: one top folder named as the package, entries owned by root and dated the commit.
listing=$(tar --full-time -tvzf "$tarball")
same "tarball files and modes" "$(linux_files "Kinetra-$version-linux-x86_64/")" "$(awk '{print $1, $6}' <<<"$listing")"
same "tarball owners" "root/root" "$(awk '{print $2}' <<<"$listing" | sort -u)"
same "tarball dates" "$date_of_epoch" "$(awk '{print $4, substr($5, 1, 5)}' <<<"$listing" | sort -u)"
mkdir -p "$work/tar"
tar -xzf "$tarball" -C "$work/tar"
exports=$(nm -D --defined-only "$work/tar/Kinetra-$version-linux-x86_64/lib/ffgl/Kinetra.so" | awk '$2 ~ /^[TW]$/ {print $3}' | sort)
same "the module's exported symbols" $'SetLogCallback\nplugMain' "$exports"

# The .deb: the same files under /usr, its fields and what it depends on.
listing=$(dpkg-deb --contents "$deb")
same ".deb files and modes" "$(linux_files ./usr/)" "$(awk '{print $1, $6}' <<<"$listing")"
same ".deb owners" "root/root" "$(awk '{print $2}' <<<"$listing" | sort -u)"
same ".deb dates" "$date_of_epoch" "$(awk '{print $4, $5}' <<<"$listing" | sort -u)"
for field in "Package kinetra" "Version $version" "Architecture amd64" "Section video"; do
  same ".deb field ${field%% *}" "${field#* }" "$(dpkg-deb --field "$deb" "${field%% *}")"
done
depends=$(dpkg-deb --field "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | sort -u)
for package in ffmpeg libaubio5 libc6 libegl1 libegl-mesa0 libgl1-mesa-dri libopengl0 libstdc++6; do
  grep -qx "$package" <<<"$depends" || fail ".deb does not depend on $package: $depends"
done
same ".deb summary" "real-time video effect for VJs: prompt-driven motion on the beat" \
  "$(dpkg-deb --field "$deb" Description | head -n1)"
same ".deb recommends" "bash-completion" "$(dpkg-deb --field "$deb" Recommends)"
# Nothing runs when it is installed or removed: a plug-in needs no ldconfig.
same ".deb control files" $'./control\n./md5sums' "$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -vx './' | sort)"
same ".deb changelog" "kinetra ($version) unstable; urgency=medium" \
  "$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/kinetra/changelog.gz | gunzip | head -n1)"

# Debian's own checks of a package: no error or warning, and the tool and the module built
# hardened. This build names the placeholder maintainer, which make dist replaces.
lint=$(lintian --info --tag-display-limit 0 --suppress-tags bogus-mail-host,bogus-mail-host-in-debian-changelog "$deb" 2>&1 | grep -v "^running with root")
grep -E '^(E|W): ' <<<"$lint" && fail "lintian finds errors or warnings in the .deb"
grep -E ' hardening-' <<<"$lint" && fail "lintian finds the tool or the module not hardened"

# The .deb installed into a scratch root: the tool runs, drives the installed module, and its
# manual page and completion work.
root=$work/root
dpkg -x "$deb" "$root"
kinetra=$root/usr/bin/kinetra
same "installed kinetra --version" "kinetra $version" "$("$kinetra" --version | head -n1)"
same "installed kinetra read" "Zoom in · on every beat" "$("$kinetra" read --lang en "zoom đập theo nhịp")"
"$kinetra" render --module "$root/usr/lib/ffgl/Kinetra.so" --size 64x64 --bars 1 --fps 8 \
  --out "$work/sheet.png" "zoom đập theo nhịp" >"$work/render.log" 2>&1 ||
  fail "the installed tool did not render with the installed module: $(cat "$work/render.log")"
[ -s "$work/sheet.png" ] || fail "no contact sheet from the installed module"

page=$(MANPAGER=cat MANWIDTH=100 man --warnings -l "$root/usr/share/man/man1/kinetra.1.gz" 2>"$work/man.err")
[ -s "$work/man.err" ] && fail "man warns about the page: $(cat "$work/man.err")"
for text in "kinetra - see what a Kinetra prompt means without a VJ host" "SYNOPSIS" "kinetra render [OPTIONS] PROMPT..." \
  "--codec C" "zoom nhẹ theo nhịp" "Kinetra $version"; do
  grep -qF -- "$text" <<<"$page" || fail "the manual page shows no \"$text\""
done

commands=$(bash -c 'source "$1"; COMP_WORDS=(kinetra ""); COMP_CWORD=1; _kinetra; printf "%s\n" "${COMPREPLY[@]}"' \
  _ "$root/usr/share/bash-completion/completions/kinetra" | grep -v '^-' | sort)
same "commands the installed completion lists" $'beats\neval\nparameters\npresets\nread\nrender\nwords' "$commands"

# The Windows zip: the DLL with its install note, the documents and the notices of what is
# linked into it, exporting the two entry points.
listing=$(zipinfo "$zip" | sed -n 's/^\([-d][rwx-]*\) .* \(Kinetra-.*\)$/\1 \2/p')
top=Kinetra-$version-windows-x64/
expected=$({
  printf 'drwxr-xr-x %s\n' "$top" "${top}docs/" "${top}licences/"
  printf -- '-rw-r--r-- %s\n' "${top}INSTALL.txt" "${top}Kinetra.dll" "${top}LICENSE" "${top}README.md" \
    "${top}copyright" "${top}licences/mingw-w64.txt"
  for g in $guides; do printf -- '-rw-r--r-- %s\n' "${top}docs/$g"; done
} | LC_ALL=C sort -k2)
same "zip files and modes" "$expected" "$listing"
mkdir -p "$work/zip"
unzip -q "$zip" -d "$work/zip"
exports=$(x86_64-w64-mingw32-objdump -p "$work/zip/${top}Kinetra.dll" |
  awk '/^\[Ordinal\/Name Pointer\] Table/ { inside = 1; next } inside && /^[[:space:]]*$/ { exit } inside { print $NF }' | sort)
same "the DLL's exported symbols" $'SetLogCallback\nplugMain' "$exports"

# Reproducible: the same tree makes the same bytes.
make_packages "$work/again" >/dev/null || fail "the packages were not made a second time"
for p in $names; do cmp -s "$p" "$work/again/$p" || fail "$p differs when made again"; done

[ $failures -eq 0 ] && echo "packages: $names" && echo "packages: all checks pass"
exit $((failures > 0))
