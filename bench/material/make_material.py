#!/usr/bin/env python3
"""Songs with exactly known beats for measuring `kinetra beats`, made from Debian's packages.

    make_material.py OUT [--jobs N]

Renders the MIDI songs of openttd-openmsx and planetblupi-music-midi, and a short song on the
main groove of each of mma's groove libraries (a four-chord progression), with FluidSynth and
the General MIDI sound font to 44.1 kHz WAV files; joins some of them into DJ mixes (end to end
and crossfaded, at other tempos and phases) and loops cut off the beat. Writes beside each
OUT/<name>.wav its truth, OUT/<name>.json:

    {"name", "source", "group", "held_out": bool, "beats": [s...], "downbeats": [s...],
     "tempos": [{"time", "bpm"}...], "bpm": the longest stretch's tempo, "meters": ["4/4"],
     "steady_44": bool (one tempo and 4/4 throughout), "duration": s}

and OUT/index.json, the list of names. One song in five (by a hash of its name) is held out:
it is never looked at while tuning, and its figures are reported apart. No audio is committed;
the packages come from `make bench-deps`.
"""
import argparse
import glob
import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import midi_truth  # noqa: E402

SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
RATE = 44100
MIDI_SETS = {
    "openmsx": "/usr/share/games/openttd/baseset/openmsx/*.mid",
    "blupi": "/usr/share/planetblupi/music/*.mid",
}
MMA_LIBRARY = "/usr/share/mma/lib"
# The longest a song is rendered (some game songs run for half an hour).
MAX_SECONDS = 240
GROOVE_BARS = 24
CHORDS = ["Am", "F", "C", "G"]

# Genre group and the tempo a groove is played at, from words in its library file's name;
# the first match wins. Tempos are those usual for the genre.
GENRES = [
    ("dnb", "electronic", 174), ("house", "electronic", 126), ("techno", "electronic", 132),
    ("trance", "electronic", 138), ("rave", "electronic", 140), ("dance", "electronic", 124),
    ("ambient", "electronic", 100),
    ("hiphop", "hiphop-rnb", 90), ("hip-hop", "hiphop-rnb", 92), ("trip", "hiphop-rnb", 84),
    ("rnb", "hiphop-rnb", 96), ("r+b", "hiphop-rnb", 98), ("rb", "hiphop-rnb", 94), ("funk", "hiphop-rnb", 104),
    ("soul", "hiphop-rnb", 100), ("motown", "hiphop-rnb", 116),
    ("metal", "rock-pop", 150), ("punk", "rock-pop", 170), ("rock", "rock-pop", 128), ("pop", "rock-pop", 118),
    ("beat", "rock-pop", 112), ("twist", "rock-pop", 150), ("shuffle", "rock-pop", 110), ("hrk", "rock-pop", 136),
    ("mtl", "rock-pop", 150),
    ("reggae", "latin", 80), ("ska", "latin", 150), ("samba", "latin", 100), ("bossa", "latin", 130),
    ("salsa", "latin", 180), ("mambo", "latin", 180), ("rhumba", "latin", 110), ("merengue", "latin", 130),
    ("afro", "latin", 110), ("latin", "latin", 120), ("calypso", "latin", 110), ("chacha", "latin", 120),
    ("son", "latin", 100), ("tango", "latin", 120), ("bolero", "latin", 100), ("beguine", "latin", 110),
    ("cuban", "latin", 110), ("zydeco", "latin", 120),
    ("waltz", "waltz-march", 150), ("march", "waltz-march", 116), ("polka", "waltz-march", 120),
    ("swing", "jazz-blues", 140), ("jazz", "jazz-blues", 130), ("bebop", "jazz-blues", 180),
    ("blues", "jazz-blues", 100), ("boogie", "jazz-blues", 130), ("boggie", "jazz-blues", 130),
    ("bigband", "jazz-blues", 140), ("dixie", "jazz-blues", 170), ("ragtime", "jazz-blues", 110),
    ("charleston", "jazz-blues", 200), ("foxtrot", "jazz-blues", 120), ("quickstep", "jazz-blues", 200),
    ("ballad", "ballad-folk", 72), ("lullaby", "ballad-folk", 70), ("hymn", "ballad-folk", 80),
    ("spiritual", "ballad-folk", 80), ("folk", "ballad-folk", 100), ("country", "ballad-folk", 110),
    ("cntry", "ballad-folk", 110), ("bluegrass", "ballad-folk", 160), ("western", "ballad-folk", 120),
]
# Library files that are not a groove to play: click tracks, empty patterns, intros and endings.
SKIP = re.compile(r"^(metronome|none|ending|intro|count)")


def held_out(name):
    return int(hashlib.sha1(name.encode()).hexdigest(), 16) % 5 == 0


def run(args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kw)


def render(midi, wav, seconds):
    """The MIDI file as a 44.1 kHz stereo WAV, cut at `seconds`."""
    with tempfile.NamedTemporaryFile(suffix=".wav") as raw:
        run(["fluidsynth", "-ni", "-q", "-g", "0.6", "-r", str(RATE), "-T", "wav", "-F", raw.name, SOUND_FONT, midi])
        run(["ffmpeg", "-y", "-v", "error", "-i", raw.name, "-t", "%.3f" % seconds, "-c:a", "pcm_s16le", wav])


def clipped(truth, seconds):
    """The truth of a song cut at `seconds`."""
    t = dict(truth)
    t["beats"] = [b for b in truth["beats"] if b <= seconds]
    t["downbeats"] = [b for b in truth["downbeats"] if b <= seconds]
    t["tempos"] = [x for x in truth["tempos"] if x["time"] <= seconds] or truth["tempos"][:1]
    t["end"] = min(truth["end"], seconds)
    return t


def main_bpm(tempos, end):
    """The tempo of the longest stretch."""
    best, longest = tempos[0]["bpm"], -1
    for i, x in enumerate(tempos):
        until = tempos[i + 1]["time"] if i + 1 < len(tempos) else end
        if until - x["time"] > longest:
            best, longest = x["bpm"], until - x["time"]
    return best


def finish_truth(name, source, group, truth, duration):
    truth = clipped(truth, duration)
    steady = len({round(x["bpm"], 2) for x in truth["tempos"]}) == 1 and truth["meters"] == ["4/4"]
    return {
        "name": name, "source": source, "group": group, "held_out": held_out(name),
        "beats": truth["beats"], "downbeats": truth["downbeats"], "tempos": truth["tempos"],
        "bpm": main_bpm(truth["tempos"], truth["end"]), "meters": truth["meters"], "steady_44": steady,
        "duration": round(duration, 4),
    }


def write_truth(out, truth):
    with open(os.path.join(out, truth["name"] + ".json"), "w") as f:
        json.dump(truth, f)


def midi_song(out, set_name, midi):
    name = set_name + "-" + os.path.splitext(os.path.basename(midi))[0]
    truth = midi_truth.truth(midi)
    seconds = min(truth["end"] + 1, MAX_SECONDS)
    render(midi, os.path.join(out, name + ".wav"), seconds)
    write_truth(out, finish_truth(name, midi, "game-" + set_name, truth, seconds))
    return name


def main_groove(path):
    """The first groove a library file defines, unless it is an intro, an ending or a fill."""
    for line in open(path, errors="replace"):
        m = re.match(r"\s*DefGroove\s+(\S+)", line, re.I)
        if m and not re.search(r"(intro|end|fill|break)", m.group(1), re.I):
            return m.group(1)
    return None


def genre_of(stem):
    for word, group, bpm in GENRES:
        if word in stem.lower():
            return group, bpm
    return None, None


def groove_song(out, library, path, groove, group, bpm, work):
    name = "mma-%s-%s" % (library, groove.lower())
    mma = os.path.join(work, name + ".mma")
    midi = os.path.join(work, name + ".mid")
    with open(mma, "w") as f:
        f.write("Tempo %d\nGroove %s\n" % (bpm, groove))
        for bar in range(GROOVE_BARS):
            f.write("%d %s\n" % (bar + 1, CHORDS[bar % len(CHORDS)]))
    run(["mma", "-f", midi, mma], cwd=work)
    truth = midi_truth.truth(midi)
    seconds = truth["end"] + 1
    render(midi, os.path.join(out, name + ".wav"), seconds)
    write_truth(out, finish_truth(name, "mma %s groove %s at %d bpm" % (library, groove, bpm), group, truth, seconds))
    return name


def grooves():
    """(library, file, groove, genre group, bpm) of each library file with a genre and a groove."""
    found, seen = [], set()
    for path in sorted(glob.glob(os.path.join(MMA_LIBRARY, "*", "*.mma"))):
        library, stem = path.split("/")[-2], os.path.splitext(os.path.basename(path))[0]
        if SKIP.match(stem):
            continue
        group, bpm = genre_of(stem)
        groove = main_groove(path) if group else None
        if groove and groove.lower() not in seen:
            seen.add(groove.lower())
            found.append((library, path, groove, group, bpm))
    return found


# Mixes: (name, [(song, from s, to s)...], crossfade s). Songs are named by a stem; the parts
# play one after the other, each crossfaded into the next over the crossfade (0: butt-joined).
def mixes(truths):
    by_name = {t["name"]: t for t in truths}

    def pick(prefix, bpm=None):
        for name in sorted(by_name):
            t = by_name[name]
            if name.startswith(prefix) and t["steady_44"] and (bpm is None or abs(t["bpm"] - bpm) < 1):
                return t
        return None

    house, techno, trance = pick("mma-casio-house"), pick("mma-casio-techno"), pick("mma-casio-trance1")
    rock, hiphop, dnb = pick("mma-casio-rock1"), pick("mma-casio-hip-hop"), pick("mma-zoom-dnb01")
    plan = []
    if house and techno:
        # Butt-joined at another tempo; the second part starts on an off-beat moment.
        plan.append(("mix-house-techno-joined", [(house, 0, house["duration"] - 1), (techno, 0.21, None)], 0))
        plan.append(("mix-house-techno-crossfade", [(house, 0, None), (techno, 0, None)], 8))
    if rock and hiphop:
        plan.append(("mix-rock-hiphop-joined", [(rock, 0, rock["downbeats"][-2]), (hiphop, 0.1, None)], 0))
    if house and trance and techno and dnb:
        plan.append(("mix-four-crossfaded", [(house, 0, None), (trance, 0, None), (techno, 0.3, None),
                                             (dnb, 0, None)], 6))
    for song, beats in ((house, 4 * 4 + 1.37), (rock, 4 * 4 + 0.5), (hiphop, 2 * 4 + 2.71)):
        if song:
            # A loop of whole bars and a bit, played eight times: its phase jumps at every join.
            period = 60 / song["bpm"]
            start = song["downbeats"][2]
            plan.append(("loop-" + song["name"] + "-off-beat", [(song, start, start + beats * period)] * 8, 0))
    return plan


def build_mix(out, name, parts, crossfade):
    inputs, filters, labels = [], [], []
    truth = {"beats": [], "downbeats": [], "tempos": []}
    offset, previous_cut = 0.0, 0.0
    lengths = []
    for i, (song, start, end) in enumerate(parts):
        end = song["duration"] if end is None else end
        lengths.append(end - start)
        inputs += ["-i", os.path.join(out, song["name"] + ".wav")]
        filters.append("[%d:a]atrim=%.4f:%.4f,asetpts=PTS-STARTPTS[p%d]" % (i, start, end, i))
        labels.append("[p%d]" % i)
    # Each part plays from `offset`; its beats count from the middle of the crossfade into it
    # to the middle of the crossfade out of it.
    offsets = []
    for i, length in enumerate(lengths):
        offsets.append(offset)
        offset += length - (crossfade if i + 1 < len(lengths) else 0)
    duration = offset
    for i, (song, start, end) in enumerate(parts):
        end = song["duration"] if end is None else end
        begin = offsets[i] + (crossfade / 2 if i > 0 else 0)
        until = offsets[i] + lengths[i] - (crossfade / 2 if i + 1 < len(parts) else 0)
        shift = offsets[i] - start
        first = True
        for b in song["beats"]:
            t = b + shift
            if begin - 1e-6 <= t < until - 1e-6:
                truth["beats"].append(round(t, 4))
                if first:
                    truth["tempos"].append({"time": round(t, 4), "bpm": song["bpm"]})
                    first = False
        truth["downbeats"] += [round(b + shift, 4) for b in song["downbeats"] if begin - 1e-6 <= b + shift < until - 1e-6]
    chain = labels[0]
    for i in range(1, len(labels)):
        tag = "[m%d]" % i
        if crossfade > 0:
            filters.append("%s%sacrossfade=d=%.3f:c1=tri:c2=tri%s" % (chain, labels[i], crossfade, tag))
        else:
            filters.append("%s%sconcat=n=2:v=0:a=1%s" % (chain, labels[i], tag))
        chain = tag
    run(["ffmpeg", "-y", "-v", "error"] + inputs + ["-filter_complex", ";".join(filters), "-map", chain,
                                                     "-c:a", "pcm_s16le", "-ar", str(RATE), os.path.join(out, name + ".wav")])
    truth.update({"meters": ["4/4"], "end": duration})
    t = finish_truth(name, "mix of " + ", ".join(p[0]["name"] for p in parts), "mix", truth, duration)
    t["steady_44"] = False
    t["bpm"] = main_bpm(truth["tempos"], duration)
    write_truth(out, t)
    return name


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--mixes-only", action="store_true", help="keep the songs of OUT, make the mixes again")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    names = []
    if args.mixes_only:
        names = [n for n in json.load(open(os.path.join(args.out, "index.json"))) if not n.startswith(("mix-", "loop-"))]
    with tempfile.TemporaryDirectory() as work, ThreadPoolExecutor(args.jobs) as pool:
        jobs = []
        for set_name, pattern in ([] if args.mixes_only else MIDI_SETS.items()):
            jobs += [pool.submit(midi_song, args.out, set_name, m) for m in sorted(glob.glob(pattern))]
        for library, path, groove, group, bpm in ([] if args.mixes_only else grooves()):
            jobs.append(pool.submit(groove_song, args.out, library, path, groove, group, bpm, work))
        for job in jobs:
            try:
                names.append(job.result())
            except (subprocess.CalledProcessError, midi_truth.MidiError, ValueError, IndexError) as e:
                detail = e.stderr.decode(errors="replace")[-300:] if hasattr(e, "stderr") and e.stderr else str(e)
                print("skipped a song:", detail.strip(), file=sys.stderr)
    truths = [json.load(open(os.path.join(args.out, n + ".json"))) for n in names]
    for name, parts, crossfade in mixes(truths):
        names.append(build_mix(args.out, name, parts, crossfade))
    with open(os.path.join(args.out, "index.json"), "w") as f:
        json.dump(sorted(names), f, indent=0)
    print("%d songs in %s" % (len(names), args.out))


if __name__ == "__main__":
    main()
