#!/usr/bin/env python3
"""Two builds of Kinetra beside the peers, from the scores of run_peers.py: the tables of
docs/performance.md (Beat tracking, against peers).

    compare_runs.py BEFORE AFTER [--labels main,new]

BEFORE and AFTER are folders that hold, for each song set, the RESULTS folder of a run_peers.py
run (its scores.json), under the same names: e.g. BEFORE/development and BEFORE/check. The
peers' scores are BEFORE's (they do not change between Kinetra's builds). Prints the totals per
part (development, held out, check), the share of songs per group with beats F >= 0.9 and with
the octave right, and the check set song by song.
"""
import argparse
import json
import os
import statistics

PARTS = ("development", "held out", "check")


def load(before, after, labels):
    rows = []
    for folder in sorted(os.listdir(before)):
        path = os.path.join(before, folder, "scores.json")
        if not os.path.exists(path):
            continue
        later = {r["name"]: r for r in json.load(open(os.path.join(after, folder, "scores.json")))}
        for r in json.load(open(path)):
            r[labels[0]] = r.pop("kinetra")
            r[labels[1]] = later[r["name"]]["kinetra"]
            rows.append(r)
    return rows


def stats(rows, tracker):
    scored = [r[tracker] for r in rows]
    n = len(scored)
    f = sorted(x["beats_f"] for x in scored)
    minutes = sum(r["duration"] or 0 for r in rows) / 60
    seconds = sum(x.get("seconds") or 0 for x in scored)
    bars = [x["bars_f"] for x in scored if x["bars_f"] is not None]
    return {
        "songs": n, "refused": sum(x["refused"] for x in scored), "median": f[n // 2], "mean": statistics.mean(f),
        "f90": 100 * sum(v >= 0.9 for v in f) / n, "octave": 100 * sum(x["octave"] == "right" for x in scored) / n,
        "bars": 100 * sum(v >= 0.8 for v in bars) / n if bars else None,
        "per_minute": seconds / minutes if minutes else None,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--labels", default="main,new", help="the two builds' names in the tables")
    args = parser.parse_args()
    labels = ["Kinetra (%s)" % x for x in args.labels.split(",")]
    rows = load(args.before, args.after, labels)
    trackers = [(labels[0], labels[0]), (labels[1], labels[1]), ("aubio", "aubiotrack"), ("essentia", "essentia.js")]
    parts = [p for p in PARTS if any(r["part"] == p for r in rows)]

    print("| set | songs | tracker | refused | beats F median | beats F mean | beats F >= 0.9 | octave right "
          "| bars F >= 0.8 | s per min of audio |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for part in parts:
        in_part = [r for r in rows if r["part"] == part]
        for key, title in trackers:
            s = stats(in_part, key)
            print("| %s | %d | %s | %d | %.3f | %.3f | %.0f %% | %.0f %% | %s | %.2f |" % (
                part, s["songs"], title, s["refused"], s["median"], s["mean"], s["f90"], s["octave"],
                "-" if s["bars"] is None else "%.0f %%" % s["bars"], s["per_minute"]))

    print("\n| set | group | songs | " + " | ".join(t for _, t in trackers) + " |")
    print("|---|---|---|" + "---|" * len(trackers))
    for part in parts:
        in_part = [r for r in rows if r["part"] == part]
        for group in sorted({r["group"] for r in in_part}):
            picked = [r for r in in_part if r["group"] == group]
            cells = ["%.0f %% / %.0f %%" % (s["f90"], s["octave"]) for s in (stats(picked, k) for k, _ in trackers)]
            print("| %s | %s | %d | %s |" % (part, group, len(picked), " | ".join(cells)))

    check = [r for r in rows if r["part"] == "check"]
    if check:
        print("\n| song | tempo | " + " | ".join(t for _, t in trackers) + " |")
        print("|---|---|" + "---|" * len(trackers))
        for r in check:
            cells = []
            for key, _ in trackers:
                x = r[key]
                if x["refused"]:
                    cells.append("refused")
                    continue
                cell = "%.3f" % x["beats_f"] + ("" if x["octave"] == "right" else ", " + x["octave"])
                cells.append(cell + (", bars %.3f" % x["bars_f"] if x["bars_f"] is not None else ""))
            print("| %s%s | %g | %s |" % (r["name"], "" if r["counted"] else " *", r["truth_bpm"], " | ".join(cells)))


if __name__ == "__main__":
    main()
