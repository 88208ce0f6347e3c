#!/usr/bin/env python3
"""Kinetra's beat tracker side by side with two peers, aubio's `aubiotrack` and Essentia's
RhythmExtractor2013 (essentia.js), on a folder of songs with known beats.

    run_peers.py MATERIAL RESULTS --kinetra BUILD/kinetra [--node-modules DIR] [--jobs 2]
                 [--trackers kinetra,aubio,essentia] [--every N] [--reuse] [--scorer beats_score.py]

MATERIAL holds <name>.wav with its truth <name>.json beside it (bench/material/make_material.py
or make_check_set.py here); its index.json lists the songs, else every truth with a WAV is one.
Each tracker's output for a song goes to RESULTS/<tracker>/<name>.json, shaped like
`kinetra beats --json` ({"bpm", "beats", ...} plus "seconds" of wall time, or {"refused": true}
when it fails). All three are scored by the same scorer, bench/material/beats_score.py (beats
F within 70 ms, the tempo octave; bars F for Kinetra, the only one that finds bars), and the
tables go to stdout and RESULTS/tables.md, the scores to RESULTS/scores.json.

The peers run with their own defaults: they are measured as a user would get them.
RhythmExtractor2013 takes about a third of a song's length on a busy machine; --every N keeps
about one development song in N (all held-out and check songs stay), the same songs for all
three trackers.
"""
import argparse
import hashlib
import importlib.util
import json
import os
import statistics
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
TRACKERS = ["kinetra", "aubio", "essentia"]
TITLES = {"kinetra": "Kinetra", "aubio": "aubiotrack", "essentia": "essentia.js"}
TIMEOUT = 900


def load_scorer(path):
    spec = importlib.util.spec_from_file_location("beats_score", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def song_names(material):
    index = os.path.join(material, "index.json")
    if os.path.exists(index):
        return json.load(open(index))
    return sorted(f[:-5] for f in os.listdir(material)
                  if f.endswith(".json") and os.path.exists(os.path.join(material, f[:-5] + ".wav")))


def every_nth(material, names, n):
    """About one development song in n, picked by a hash of its name (so the pick does not
    move as songs are added), and every held-out or check song."""
    kept = []
    for name in names:
        truth = json.load(open(os.path.join(material, name + ".json")))
        picked = int(hashlib.sha1(("peers " + name).encode()).hexdigest(), 16) % n == 0
        if truth["held_out"] or truth.get("check") or picked:
            kept.append(name)
    return kept


def timed(args, env=None):
    started = time.time()
    try:
        p = subprocess.run(args, capture_output=True, text=True, timeout=TIMEOUT, env=env, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return None, "timed out after %d s" % TIMEOUT, time.time() - started
    if p.returncode != 0:
        return None, (p.stderr.strip() or "exit %d" % p.returncode)[-300:], time.time() - started
    return p.stdout, None, time.time() - started


def tempo_of(beats):
    """The tempo of a list of beat times: 60 over the mean of the intervals within 10 % of the
    median one. aubiotrack's beats fall on its 256-sample hops, so any one interval is off by
    up to 6 ms; the mean evens that out, where the median alone reads 1 to 2 % fast or slow."""
    gaps = [b - a for a, b in zip(beats, beats[1:]) if b > a]
    if not gaps:
        return None
    middle = statistics.median(gaps)
    return round(60 / statistics.mean(g for g in gaps if abs(g - middle) <= 0.1 * middle), 2)


def run_aubio(wav, _args):
    out, error, seconds = timed(["aubiotrack", "-i", wav])
    if error:
        return {"refused": True, "message": error, "seconds": round(seconds, 3)}
    beats = [round(float(line), 4) for line in out.split() if line.strip()]
    # aubiotrack prints only the beats; its tempo is read off them.
    return {"bpm": tempo_of(beats), "beats": beats, "seconds": round(seconds, 3)}


def run_essentia(wav, args):
    env = dict(os.environ)
    if args.node_modules:
        env["NODE_PATH"] = os.path.abspath(args.node_modules)
    out, error, seconds = timed(["node", os.path.join(HERE, "essentia_beats.js"), wav], env=env)
    if error:
        return {"refused": True, "message": error, "seconds": round(seconds, 3)}
    try:
        result = json.loads(out)
    except ValueError:
        return {"refused": True, "message": "not JSON: " + out[:200], "seconds": round(seconds, 3)}
    result["seconds"] = round(seconds, 3)
    return result


def run_song(args, scorer, tracker, name):
    folder = os.path.join(args.results, tracker)
    path = os.path.join(folder, name + ".json")
    if args.reuse and os.path.exists(path):
        return
    if tracker == "kinetra":
        # The scorer's own runner: the same command line and refusal rules as the development
        # figures.
        scorer.run_one(args.kinetra, args.material, folder, name)
        return
    wav = os.path.join(args.material, name + ".wav")
    result = (run_aubio if tracker == "aubio" else run_essentia)(wav, args)
    with open(path, "w") as f:
        json.dump(result, f)


def part_of(truth):
    if truth.get("check"):
        return "check"
    return "held out" if truth["held_out"] else "development"


def score(args, scorer, names, trackers):
    """One row per song: its truth and, for each tracker, the scorer's row."""
    rows = []
    for name in names:
        truth = json.load(open(os.path.join(args.material, name + ".json")))
        row = {"name": name, "group": truth["group"], "part": part_of(truth), "truth_bpm": round(truth["bpm"], 2),
               "counted": truth.get("steady_44") or truth["group"] == "mix", "duration": truth.get("duration")}
        for tracker in trackers:
            path = os.path.join(args.results, tracker, name + ".json")
            result = json.load(open(path)) if os.path.exists(path) else None
            row[tracker] = scorer.score_song(truth, result)
            if result and result.get("refused"):
                row[tracker]["seconds"] = result.get("seconds")
        rows.append(row)
    return rows


def fmt(value, digits=3):
    return "-" if value is None else ("%.*f" % (digits, value))


def song_table(rows, trackers):
    head = ["song", "group", "part", "tempo"]
    for t in trackers:
        head += ["%s bpm" % TITLES[t], "beats F", "octave"] + (["bars F"] if t == "kinetra" else []) + ["s"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    for r in rows:
        cells = [r["name"], r["group"], r["part"] + ("" if r["counted"] else " *"), fmt(r["truth_bpm"], 2)]
        for t in trackers:
            s = r[t]
            cells += ["refused" if s["refused"] else fmt(s["bpm"], 2), fmt(s["beats_f"]), s["octave"]]
            if t == "kinetra":
                cells.append(fmt(s["bars_f"]))
            cells.append(fmt(s.get("seconds"), 1))
        lines.append("| " + " | ".join(cells) + " |")
    return lines


def summary(rows, tracker, scorer):
    scored = [r[tracker] for r in rows]
    if not scored:
        return None
    s = scorer.summary(scored)
    f = [x["beats_f"] for x in scored]
    s["beats_f_mean"] = statistics.mean(f)
    seconds = [x.get("seconds") for x in scored]
    minutes = sum(r["duration"] or 0 for r in rows) / 60
    s["seconds_per_minute"] = sum(seconds) / minutes if minutes and None not in seconds else None
    return s


def summary_table(rows, trackers, scorer):
    head = ["part", "group", "songs", "tracker", "refused", "beats F median", "beats F mean", "beats F >= 0.9",
            "octave right", "bars F >= 0.8", "s per min of audio"]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]

    def add(part, group, picked):
        for t in trackers:
            s = summary(picked, t, scorer)
            if not s:
                return
            bars = "%.0f %%" % (100 * s["bars_f_at_least_0.8"]) if s["bars_f_at_least_0.8"] is not None else "-"
            lines.append("| %s | %s | %d | %s | %d | %.3f | %.3f | %.0f %% | %.0f %% | %s | %s |" % (
                part, group, s["songs"], TITLES[t], s["refused"], s["beats_f_median"], s["beats_f_mean"],
                100 * s["beats_f_at_least_0.9"], 100 * s["octave_right"], bars, fmt(s["seconds_per_minute"], 2)))

    parts = [p for p in ("development", "held out", "check") if any(r["part"] == p for r in rows)]
    for part in parts:
        in_part = [r for r in rows if r["part"] == part]
        for group in sorted({r["group"] for r in in_part}):
            add(part, group, [r for r in in_part if r["group"] == group])
    for part in parts:
        in_part = [r for r in rows if r["part"] == part]
        add("**%s**" % part, "**all**", in_part)
        counted = [r for r in in_part if r["counted"]]
        if counted and len(counted) < len(in_part):
            add("**%s**" % part, "**4/4 at one tempo, mixes**", counted)
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("material")
    parser.add_argument("results")
    parser.add_argument("--kinetra", help="the kinetra program (needed when it runs)")
    parser.add_argument("--node-modules", help="the node_modules folder that holds essentia.js")
    parser.add_argument("--scorer", default=os.path.join(HERE, "..", "material", "beats_score.py"))
    parser.add_argument("--trackers", default=",".join(TRACKERS))
    parser.add_argument("--jobs", type=int, default=2, help="songs analysed at once")
    parser.add_argument("--every", type=int, default=1, help="about one development song in N")
    parser.add_argument("--reuse", action="store_true", help="keep outputs already in RESULTS")
    parser.add_argument("--score-only", action="store_true", help="run nothing, score what RESULTS holds")
    args = parser.parse_args()
    trackers = [t for t in args.trackers.split(",") if t]
    unknown = set(trackers) - set(TRACKERS)
    if unknown:
        parser.error("unknown tracker: " + ", ".join(sorted(unknown)))
    if "kinetra" in trackers and not args.kinetra and not args.score_only:
        parser.error("--kinetra is needed to run Kinetra")
    if not os.path.exists(args.scorer):
        parser.error("no scorer at %s (--scorer names it)" % args.scorer)
    scorer = load_scorer(args.scorer)
    names = song_names(args.material)
    if args.every > 1:
        names = every_nth(args.material, names, args.every)
    if not names:
        sys.exit("no songs in " + args.material)
    if not args.score_only:
        for t in trackers:
            os.makedirs(os.path.join(args.results, t), exist_ok=True)
        with ThreadPoolExecutor(args.jobs) as pool:
            jobs = [pool.submit(run_song, args, scorer, t, n) for n in names for t in trackers]
            for job in jobs:
                job.result()
    # Score every tracker that has outputs here, so a run of one tracker with --reuse still
    # shows the others beside it.
    shown = [t for t in TRACKERS if t in trackers or os.path.isdir(os.path.join(args.results, t))]
    rows = score(args, scorer, names, shown)
    title = "Songs in %s%s (* not 4/4 at one tempo)" % (
        args.material, ", about one development song in %d" % args.every if args.every > 1 else "")
    lines = [title, ""] + song_table(rows, shown) + [""]
    lines += summary_table(rows, shown, scorer)
    text = "\n".join(lines) + "\n"
    sys.stdout.write(text)
    with open(os.path.join(args.results, "tables.md"), "w") as f:
        f.write(text)
    with open(os.path.join(args.results, "scores.json"), "w") as f:
        json.dump(rows, f, indent=1)


if __name__ == "__main__":
    main()
