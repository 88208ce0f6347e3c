#!/usr/bin/env bash
# What `make dist` refuses: a checkout with uncommitted changes or a release without its
# maintainer (before it builds anything), and replacing a package already in dist/ with
# different contents.
#
#   release_rules_test.sh <source dir> <scratch dir>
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

# publish.sh: a package of the same name and bytes stays, one with other bytes stops the whole
# move, a new one moves in.
mkdir -p "$work/new" "$work/dist"
echo tar >"$work/new/Kinetra-1.0.0-linux-x86_64.tar.gz"
echo deb >"$work/new/kinetra_1.0.0_amd64.deb"
echo tar >"$work/dist/Kinetra-1.0.0-linux-x86_64.tar.gz"
echo "other deb" >"$work/dist/kinetra_1.0.0_amd64.deb"
if out=$(bash "$source_dir/packaging/publish.sh" "$work/new" "$work/dist" 2>&1); then
  fail "publish replaced a package with different contents: $out"
fi
grep -q "refusing to replace kinetra_1.0.0_amd64.deb" <<<"$out" || fail "the refusal does not name the package: $out"
[ "$(cat "$work/dist/kinetra_1.0.0_amd64.deb")" = "other deb" ] || fail "the old package was touched"
[ -e "$work/new/kinetra_1.0.0_amd64.deb" ] || fail "the refused package was moved"

rm "$work/dist/kinetra_1.0.0_amd64.deb"
echo zip >"$work/new/Kinetra-1.0.0-windows-x64.zip"
bash "$source_dir/packaging/publish.sh" "$work/new" "$work/dist" >/dev/null || fail "publish refused new packages"
[ "$(cat "$work/dist/kinetra_1.0.0_amd64.deb")" = deb ] || fail "the new .deb did not move in"
[ "$(cat "$work/dist/Kinetra-1.0.0-windows-x64.zip")" = zip ] || fail "the new .zip did not move in"
[ -z "$(ls "$work/new")" ] || fail "publish left packages behind: $(ls "$work/new")"

# dist.sh on a small checkout: every kind of uncommitted change is refused before any build
# (a build would fail here, as the checkout holds no project).
repo=$work/repo
git init -q "$repo"
echo one >"$repo/file"
git -C "$repo" add file
git -C "$repo" -c user.name=t -c user.email=t@t commit -qm one
for change in "echo two >file" "echo new >untracked" "git rm -q file" "echo staged >file && git add file"; do
  git -C "$repo" reset -q --hard
  git -C "$repo" clean -qfd
  (cd "$repo" && eval "$change")
  out=$(bash "$source_dir/packaging/dist.sh" "$repo" 2>&1)
  code=$?
  if [ $code -eq 0 ] || ! grep -q "refusing to package a tree with uncommitted changes" <<<"$out"; then
    fail "dist.sh did not refuse ($change): exit $code, $out"
  fi
done
# A release names its maintainer: none, or the placeholder of development builds, is refused
# before any build.
git -C "$repo" reset -q --hard
git -C "$repo" clean -qfd
for maintainer in "" " <>" "The Kinetra developers <kinetra@invalid>" "nobody@example.org" \
  'A "B" <a@example.org>'; do
  out=$(KNT_MAINTAINER=$maintainer bash "$source_dir/packaging/dist.sh" "$repo" 2>&1)
  code=$?
  if [ $code -eq 0 ] || ! grep -q "dist: the .deb needs a maintainer" <<<"$out"; then
    fail "dist.sh took the maintainer \"$maintainer\": exit $code, $out"
  fi
done

mkdir -p "$work/not-a-checkout"
bash "$source_dir/packaging/dist.sh" "$work/not-a-checkout" >/dev/null 2>&1 && fail "dist.sh packaged a folder outside git"

[ $failures -eq 0 ] && echo "release rules: all hold"
exit $((failures > 0))
