#!/usr/bin/env bash
# The bash completion of kinetra, sourced as bash-completion sources it: what it offers for
# a command line, case by case.
#
#   completion_test.sh <completion script> <kinetra> <scratch dir>
set -uo pipefail

script=$1
tool=$2
work=$3
rm -rf "$work"
mkdir -p "$work/clips"
touch "$work/clips/song.mp3" "$work/clips/clip one.mp4"
failures=0

# What completing the last word of a command line offers, one a line, sorted.
offers() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _kinetra; printf "%s\n" "${COMPREPLY[@]}"' \
    _ "$script" "$@" | LC_ALL=C sort
}

# check "<what it is>" <expected, one a line> <words of the command line...>
check() {
  local what=$1 expected=$2
  shift 2
  local actual
  actual=$(offers "$@")
  if [ "$actual" != "$(LC_ALL=C sort <<<"$expected")" ]; then
    echo "FAIL: $what: kinetra ${*:2}"
    diff <(LC_ALL=C sort <<<"$expected") <(echo "$actual")
    failures=$((failures + 1))
  fi
}

presets=$(seq 1 "$("$tool" presets --markdown | grep -c '^| [0-9]')")
groups=$("$tool" words --help | sed -n 's/.*Groups: \(.*\)\./\1/p' | tr ' ' '\n')

check "commands" $'beats\neval\nparameters\npresets\nread\nrender\nwords\n--help\n--version' kinetra ""
check "a command by its start" $'parameters\npresets' kinetra p
check "options of read" $'--help\n--json\n--lang' kinetra read --
check "options by their start" $'--bars\n--beat-offset\n--bpm\n--bpm-range' kinetra render --b
check "sizes" $'1080p\n4k\n720p\nsquare\nvertical' kinetra render --size ""
check "sizes after =" $'1080p\n4k\n720p\nsquare\nvertical' kinetra render --size = ""
check "codecs a .mov holds, by their start" $'hap\nhap-alpha\nhap-q' kinetra render --out x.mov --codec h
check "codecs a .webm holds, after =" "vp9" kinetra render --out = clip.WEBM --codec ""
check "codecs of the default output" "h264" kinetra render --codec ""
check "codecs of frames: none" "" kinetra render --out frames/ --codec ""
check "languages" $'en\nplain\nvi' kinetra read --lang ""
check "languages, long name" $'en\nplain\nvi' kinetra render --language ""
check "presets" "$presets" kinetra render --preset ""
check "a parameter's words" $'host\nmanual' kinetra render --sync ""
check "edges" $'auto\nfill\nmirror\nrepeat\ntransparent' kinetra render --edges ""
check "groups of words" "$groups" kinetra words ""
check "a number: nothing" "" kinetra render --fps ""
clips="$work/clips/clip one.mp4"$'\n'"$work/clips/song.mp3"
check "files for a FILE option" "$clips" kinetra render --audio "$work/clips/"
check "files for beats" "$clips" kinetra beats "$work/clips/"
check "the prompt: nothing" "" kinetra read zoo
check "an unknown command: nothing" "" kinetra bogus --

[ $failures -eq 0 ] && echo "completion: every case offers what it should"
exit $((failures > 0))
