#!/usr/bin/env python3
"""Runs a beat tracker over the material of make_material.py and scores it against the truth.

    beats_score.py run KINETRA MATERIAL RESULTS [--jobs N]
        `KINETRA beats --json` on every song of MATERIAL; RESULTS/<name>.json is its output,
        or {"refused": true, "message": ...} when it exits 1, plus "seconds" of wall time.
    beats_score.py score MATERIAL RESULTS [--table] [--out FILE]
        Scores RESULTS/<name>.json against MATERIAL/<name>.json. Any tracker's results score:
        a result needs "beats" (seconds) and "bpm"; "downbeats" when it finds bars.

Per song: beats F and bars F (F-measure within 70 ms, each truth beat matched at most once),
the tempo octave (right when the tempo is within 4 % of the truth's main tempo, the one a
listener taps; else "half", "double", ... or "other"), whether it refused, and the wall time
of the run as a share of the song's length (ffmpeg's decoding included). The goals count
the songs in 4/4 at one tempo and the mixes; songs in other meters or with tempo changes are
listed apart.
"""
import argparse
import json
import os
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor

WINDOW = 0.07
OCTAVES = {0.25: "quarter", 1 / 3: "third", 0.5: "half", 2 / 3: "two thirds", 1.5: "three halves", 2: "double",
           3: "triple", 4: "four times"}
GOAL_BEATS_F, GOAL_BARS_F, GOAL_SHARE = 0.9, 0.8, 0.9


def f_measure(estimated, reference):
    if not reference and not estimated:
        return 1.0
    if not reference or not estimated:
        return 0.0
    est = sorted(estimated)
    matched, j = 0, 0
    for r in sorted(reference):
        while j < len(est) and est[j] < r - WINDOW:
            j += 1
        if j < len(est) and est[j] <= r + WINDOW:
            matched += 1
            j += 1
    precision, recall = matched / len(est), matched / len(reference)
    return 0.0 if matched == 0 else 2 * precision * recall / (precision + recall)


def octave(bpm, truth_bpm):
    if not bpm:
        return "none"
    ratio = bpm / truth_bpm
    if abs(ratio - 1) <= 0.04:
        return "right"
    for r, word in OCTAVES.items():
        if abs(ratio / r - 1) <= 0.04:
            return word
    return "other"


def run_one(kinetra, material, results, name):
    started = time.time()
    p = subprocess.run([kinetra, "beats", "--json", os.path.join(material, name + ".wav")], capture_output=True,
                       text=True)
    seconds = time.time() - started
    if p.returncode == 0:
        result = json.loads(p.stdout)
        result["note"] = p.stderr.strip()
    else:
        result = {"refused": True, "message": p.stderr.strip(), "exit": p.returncode}
    result["seconds"] = round(seconds, 3)
    with open(os.path.join(results, name + ".json"), "w") as f:
        json.dump(result, f)


def run(args):
    os.makedirs(args.results, exist_ok=True)
    names = json.load(open(os.path.join(args.material, "index.json")))
    with ThreadPoolExecutor(args.jobs) as pool:
        list(pool.map(lambda n: run_one(args.kinetra, args.material, args.results, n), names))


def score_song(truth, result):
    row = {"name": truth["name"], "group": truth["group"], "held_out": truth["held_out"],
           "counted": truth["steady_44"] or truth["group"] == "mix", "truth_bpm": round(truth["bpm"], 2)}
    if result is None or result.get("refused"):
        row.update({"refused": True, "bpm": None, "beats_f": 0.0, "bars_f": 0.0, "octave": "none",
                    "message": (result or {}).get("message", "no result")})
        return row
    row.update({"refused": False, "bpm": result.get("bpm"),
                "beats_f": round(f_measure(result.get("beats", []), truth["beats"]), 3),
                "bars_f": round(f_measure(result["downbeats"], truth["downbeats"]), 3)
                if "downbeats" in result else None,
                "octave": octave(result.get("bpm"), truth["bpm"]),
                "confidence": result.get("confidence"), "tempos": len(result.get("tempos", [])),
                "seconds": result.get("seconds"),
                "cost_pct": round(100 * result["seconds"] / truth["duration"], 3) if result.get("seconds") else None})
    return row


def summary(rows):
    n = len(rows)
    if n == 0:
        return None
    share = lambda pred: sum(1 for r in rows if pred(r)) / n  # noqa: E731
    bars = [r for r in rows if r["bars_f"] is not None]
    beats_sorted = sorted(r["beats_f"] for r in rows)
    costs = [r["cost_pct"] for r in rows if r.get("cost_pct") is not None]
    return {
        "songs": n,
        "refused": sum(1 for r in rows if r["refused"]),
        "beats_f_median": beats_sorted[n // 2],
        "beats_f_at_least_0.9": round(share(lambda r: r["beats_f"] >= GOAL_BEATS_F), 3),
        "bars_f_at_least_0.8": round(sum(1 for r in bars if r["bars_f"] >= GOAL_BARS_F) / n, 3) if bars else None,
        "octave_right": round(share(lambda r: r["octave"] == "right"), 3),
        "cost_pct_median": (sorted(costs)[len(costs) // 2] if costs else None),
    }


def score(args):
    names = json.load(open(os.path.join(args.material, "index.json")))
    rows = []
    for name in names:
        truth = json.load(open(os.path.join(args.material, name + ".json")))
        path = os.path.join(args.results, name + ".json")
        rows.append(score_song(truth, json.load(open(path)) if os.path.exists(path) else None))
    groups = sorted({r["group"] for r in rows})
    report = {"songs": rows, "summary": {}}
    for part, pick in (("tuned", lambda r: not r["held_out"]), ("held out", lambda r: r["held_out"])):
        counted = [r for r in rows if pick(r) and r["counted"]]
        report["summary"][part] = {"all": summary(counted)}
        for g in groups:
            report["summary"][part][g] = summary([r for r in counted if r["group"] == g])
        report["summary"][part]["not 4/4 at one tempo"] = summary([r for r in rows if pick(r) and not r["counted"]])
    if args.out:
        with open(args.out, "w") as f:
            json.dump(report, f, indent=1)
    if args.table:
        print("| part | group | songs | refused | beats F median | beats F >= 0.9 | bars F >= 0.8 | octave right |"
              " time (% of length) |")
        print("|---|---|---|---|---|---|---|---|---|")
        for part, groups_summary in report["summary"].items():
            for g, s in groups_summary.items():
                if s:
                    bars = "%.0f %%" % (100 * s["bars_f_at_least_0.8"]) if s["bars_f_at_least_0.8"] is not None else "-"
                    cost = "%.2f %%" % s["cost_pct_median"] if s["cost_pct_median"] is not None else "-"
                    print("| %s | %s | %d | %d | %.3f | %.0f %% | %s | %.0f %% | %s |" % (
                        part, g, s["songs"], s["refused"], s["beats_f_median"], 100 * s["beats_f_at_least_0.9"], bars,
                        100 * s["octave_right"], cost))
    if args.songs:
        for r in rows:
            print("%-45s %-12s %s %6s bpm %-8s truth %6.2f beatsF %.3f barsF %s %s" % (
                r["name"], r["group"], "H" if r["held_out"] else " ", r["bpm"], r["octave"], r["truth_bpm"],
                r["beats_f"], r["bars_f"], "REFUSED " + r.get("message", "")[-80:] if r["refused"] else ""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("run")
    p.add_argument("kinetra")
    p.add_argument("material")
    p.add_argument("results")
    p.add_argument("--jobs", type=int, default=3)
    p = sub.add_parser("score")
    p.add_argument("material")
    p.add_argument("results")
    p.add_argument("--table", action="store_true")
    p.add_argument("--songs", action="store_true", help="one line per song")
    p.add_argument("--out", help="the scores as JSON")
    args = parser.parse_args()
    run(args) if args.command == "run" else score(args)


if __name__ == "__main__":
    main()
