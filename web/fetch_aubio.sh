#!/bin/sh
# aubio's source for the playground's beat listener: the upstream tarball (.orig) of the
# Debian source package of the aubio the tool links, fetched with apt from the archive the
# machine already uses, its SHA-256 checked against the signed source index, and unpacked
# into DEST (DEST/src is the library's C source). Nothing else is fetched; a DEST that holds
# the source already is left as it is.
#
# Usage: fetch_aubio.sh DEST
set -eu
dest=$1
[ -f "$dest/src/tempo/tempo.c" ] && exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/sources"
# A scratch apt: the machine's Debian sources as source indexes, in a state of its own, so
# that the machine's apt configuration is neither read for packages nor changed.
for file in /etc/apt/sources.list.d/*.sources; do
  [ -f "$file" ] && sed 's/^Types:.*/Types: deb-src/' "$file" > "$work/sources/$(basename "$file")"
done
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$work/sources/main.list"
fi
cat > "$work/apt.conf" <<CONF
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$work/sources";
Dir::State::Lists "$work/lists";
Dir::Cache "$work/cache";
APT::Sandbox::User "root";
CONF
export APT_CONFIG="$work/apt.conf"
apt-get -qq update
# The version the tool is built with, so that the page listens with the same tracker.
version=$(dpkg-query -W -f='${source:Version}' libaubio-dev 2>/dev/null || true)
line=$(apt-get -qq source --print-uris "aubio${version:+=$version}" | grep "\.orig\.tar\.[a-z0-9]*' " | head -n 1)
[ -n "$line" ] || { echo "fetch_aubio: the archive lists no aubio source" >&2; exit 1; }
uri=$(echo "$line" | cut -d"'" -f2)
file=$(echo "$line" | cut -d' ' -f2)
hash=$(echo "$line" | cut -d' ' -f4)
/usr/lib/apt/apt-helper -qq download-file "$uri" "$work/$file" "$hash"
mkdir -p "$work/unpacked"
tar -xf "$work/$file" -C "$work/unpacked"
mkdir -p "$(dirname "$dest")"
rm -rf "$dest"
mv "$work/unpacked"/aubio-* "$dest"
echo "aubio source: $file ($hash) in $dest"
