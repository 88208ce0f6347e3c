#!/usr/bin/env python3
"""The independent check set for beat tracking: the demo songs that LMMS and Hydrogen ship in
Debian, rendered by the programs themselves, with their beats known from the project files.

    make_check_set.py OUT [--jobs N]

Never used to tune anything: it measures Kinetra and its peers on music that nobody here
chose or made. Writes OUT/<name>.wav (44.1 kHz, 16-bit stereo) and beside it OUT/<name>.json
in the format of the development material (bench/material/make_material.py):

    {"name", "source", "group", "held_out": true, "check": true, "beats": [s...],
     "downbeats": [s...], "tempos": [{"time", "bpm"}], "bpm", "meters", "steady_44",
     "duration", "start", "end"}

and OUT/index.json, the list of names; OUT/skipped.json lists the projects left out and why.

The truth. Both programs play the song's first bar from 0 s when they render a whole song, and
count their tempo in quarter notes (LMMS: 48 ticks a quarter whatever the time signature;
Hydrogen: 48 ticks a quarter, a pattern's <size> in those ticks). So the beats are every
60/bpm s from 0 and the bars start every bar's length from 0: LMMS's time signature from its
<head> element; Hydrogen's bars are the columns of its pattern sequence, each as long as its
longest pattern (192 ticks when empty). Only projects at one tempo are kept: LMMS saves the
tempo as an attribute of <head> unless something automates or controls it (then as a <bpm>
element), and Hydrogen lists tempo changes in <BPMTimeLine>. Where the song sounds is read
from the rendered audio (from the first to the last 50 ms within 40 dB of the loudest),
like the development material keeps the beats where notes sound: a beat counts from half a
beat before the first sound to the last.
"""
import argparse
import glob
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import wave
import zlib
import xml.etree.ElementTree as ET
from array import array
from concurrent.futures import ThreadPoolExecutor

RATE = 44100
MAX_SECONDS = 240
TICKS_PER_QUARTER = 48
LMMS_PROJECTS = ["/usr/share/lmms/projects/demos", "/usr/share/lmms/projects/shorties"]
HYDROGEN_SONGS = "/usr/share/hydrogen/data/demo_songs/*.h2song"
RENDER_TIMEOUT = 900
# The song sounds where a 50 ms window's RMS is within this of the loudest window's.
SOUND_DB = 40.0
WINDOW = 0.05


class Skip(Exception):
    """A project the check set leaves out, with the reason."""


def slug(text):
    return re.sub(r"[^a-z0-9]+", "-", text.lower()).strip("-")


# --- LMMS -----------------------------------------------------------------------------------

def lmms_xml(path):
    data = open(path, "rb").read()
    if path.endswith(".mmpz"):
        data = zlib.decompress(data[4:])  # a 4-byte big-endian length, then zlib
    return ET.fromstring(data)


def lmms_truth(path):
    """(bpm, beats per bar, meter) of an LMMS project at one tempo."""
    head = lmms_xml(path).find("head")
    if head is None:
        raise Skip("no <head> element")
    if "bpm" not in head.attrib:
        raise Skip("tempo automated or controlled (<bpm> element)")
    bpm = float(head.get("bpm"))
    numerator = int(head.get("timesig_numerator", 4))
    denominator = int(head.get("timesig_denominator", 4))
    return bpm, bar_quarters(numerator, denominator), "%d/%d" % (numerator, denominator)


def bar_quarters(numerator, denominator):
    return numerator * 4.0 / denominator


def render_lmms(path, wav):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    with tempfile.TemporaryDirectory() as home:
        # A home of its own: LMMS writes its settings there on a first start.
        env["HOME"] = home
        run(["lmms", "--allowroot", "render", path, "-f", "wav", "-s", str(RATE), "-o", wav], env=env)


# --- Hydrogen -------------------------------------------------------------------------------

def hydrogen_truth(path):
    """(bpm, bar starts in quarters, the sequence's end in quarters, meters) of a Hydrogen
    song at one tempo."""
    song = ET.parse(path).getroot()
    bpm = float(song.findtext("bpm"))
    timeline = song.find("BPMTimeLine")
    if timeline is not None and len(timeline):
        raise Skip("tempo changes in <BPMTimeLine>")
    if (song.findtext("mode") or "song") != "song":
        raise Skip("saved in pattern mode")
    patterns = {}
    for p in song.iter("pattern"):
        name = p.findtext("name")
        if name is not None and p.find("size") is not None:
            patterns[name] = (int(p.findtext("size")), int(p.findtext("denominator") or 4))
    bars, meters, at = [], set(), 0.0
    for group in song.find("patternSequence").findall("group"):
        sizes = [patterns[i.text] for i in group.findall("patternID") if i.text in patterns]
        size, denominator = max(sizes) if sizes else (192, 4)
        bars.append(at)
        at += size / TICKS_PER_QUARTER
        meters.add("%d/%d" % (round(size * denominator / (4 * TICKS_PER_QUARTER)), denominator))
    if not bars:
        raise Skip("empty pattern sequence")
    return bpm, bars, at, sorted(meters)


def render_hydrogen(path, wav):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    with tempfile.TemporaryDirectory() as home:
        env["HOME"] = home
        run(["h2cli", "-s", path, "-o", wav, "-r", str(RATE), "-b", "16"], env=env)


# --- shared ---------------------------------------------------------------------------------

def run(args, **kw):
    subprocess.run(args, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                   timeout=RENDER_TIMEOUT, **kw)


def normalise(raw, wav):
    """The render as 44.1 kHz 16-bit stereo WAV, cut at MAX_SECONDS; its duration."""
    run(["ffmpeg", "-y", "-v", "error", "-i", raw, "-t", str(MAX_SECONDS), "-ar", str(RATE), "-ac", "2",
         "-c:a", "pcm_s16le", wav])
    with wave.open(wav) as w:
        return w.getnframes() / w.getframerate()


def sounding_span(wav):
    """(first, last) second where the song sounds, or None when it is silent."""
    with wave.open(wav) as w:
        channels, rate, frames = w.getnchannels(), w.getframerate(), w.getnframes()
        samples = array("h", w.readframes(frames))
    if sys.byteorder == "big":
        samples.byteswap()
    step = int(WINDOW * rate) * channels
    levels = []
    for i in range(0, len(samples), step):
        chunk = samples[i:i + step]
        levels.append(math.sqrt(sum(s * s for s in chunk) / max(len(chunk), 1)))
    loudest = max(levels, default=0)
    if loudest <= 0:
        return None
    floor = loudest * 10 ** (-SOUND_DB / 20)
    loud = [i for i, level in enumerate(levels) if level >= floor]
    return loud[0] * WINDOW, (loud[-1] + 1) * WINDOW


def grid_truth(name, source, group, bpm, bar_starts, meters, duration, end, span):
    """The truth JSON of a song at one tempo whose first bar starts at 0 s: bar_starts in
    quarters from the song's start, end the last second that can hold a beat."""
    period = 60.0 / bpm
    first, last = span
    begin, until = first - period / 2, min(last, end)
    beats = [round(i * period, 4) for i in range(int(until / period) + 1) if begin <= i * period <= until]
    downbeats = [round(q * period, 4) for q in bar_starts if begin <= q * period <= until]
    return {
        "name": name, "source": source, "group": group, "held_out": True, "check": True,
        "beats": beats, "downbeats": downbeats, "tempos": [{"time": beats[0] if beats else 0.0, "bpm": bpm}],
        "bpm": bpm, "meters": meters, "steady_44": meters == ["4/4"], "duration": round(duration, 4),
        "start": round(first, 4), "end": round(until, 4),
    }


def bars_every(quarters, duration, bpm):
    n = int(duration * bpm / 60 / quarters) + 2
    return [i * quarters for i in range(n)]


def make_song(out, kind, path):
    stem = os.path.splitext(os.path.basename(path))[0]
    name = "%s-%s" % (kind, slug(stem))
    wav = os.path.join(out, name + ".wav")
    if kind == "lmms":
        bpm, quarters, meter = lmms_truth(path)
        meters = [meter]
    else:
        bpm, bar_starts, end_quarters, meters = hydrogen_truth(path)
    with tempfile.TemporaryDirectory() as work:
        raw = os.path.join(work, "render.wav")
        (render_lmms if kind == "lmms" else render_hydrogen)(path, raw)
        duration = normalise(raw, wav)
    span = sounding_span(wav)
    if span is None:
        os.remove(wav)
        raise Skip("renders silent")
    if kind == "lmms":
        bar_starts, end = bars_every(quarters, duration, bpm), duration
    else:
        # What sounds past the sequence's end is the last notes dying away, not beats.
        end = min(duration, end_quarters * 60.0 / bpm)
    truth = grid_truth(name, path, "check-" + kind, bpm, bar_starts, meters, duration, end, span)
    with open(os.path.join(out, name + ".json"), "w") as f:
        json.dump(truth, f)
    return name


def projects():
    found = []
    for folder in LMMS_PROJECTS:
        found += [("lmms", p) for p in sorted(glob.glob(os.path.join(folder, "**", "*.mmp*"), recursive=True))]
    found += [("hydrogen", p) for p in sorted(glob.glob(HYDROGEN_SONGS))]
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out")
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    names, skipped = [], []
    with ThreadPoolExecutor(args.jobs) as pool:
        jobs = [(path, pool.submit(make_song, args.out, kind, path)) for kind, path in projects()]
        for path, job in jobs:
            try:
                names.append(job.result())
            except Skip as e:
                skipped.append({"source": path, "reason": str(e)})
            except (subprocess.CalledProcessError, subprocess.TimeoutExpired, ET.ParseError, zlib.error,
                    ValueError, KeyError, TypeError) as e:
                detail = getattr(e, "stderr", None)
                detail = detail.decode(errors="replace")[-300:].strip() if detail else str(e)
                skipped.append({"source": path, "reason": "failed: " + detail})
    for s in skipped:
        print("skipped %s: %s" % (s["source"], s["reason"]), file=sys.stderr)
    with open(os.path.join(args.out, "index.json"), "w") as f:
        json.dump(sorted(names), f, indent=0)
    with open(os.path.join(args.out, "skipped.json"), "w") as f:
        json.dump(skipped, f, indent=1)
    print("%d songs in %s, %d skipped" % (len(names), args.out, len(skipped)))


if __name__ == "__main__":
    main()
