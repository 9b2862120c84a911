#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Prints the table of a run-bench.sh run from its results file: one line
per case and command with the median wall time, throughput and peak RSS,
then the ratios against their goals. Lines of the results file:
case, command, microseconds, peak RSS in KiB, exit status, input bytes."""
import statistics
import sys
from collections import OrderedDict


def load(path):
    runs = OrderedDict()
    with open(path) as f:
        for line in f:
            case, name, usec, rss, status, size = line.rstrip("\n").split("\t")
            r = runs.setdefault((case, name), {"t": [], "rss": [], "status": set(), "bytes": int(size)})
            r["t"].append(int(usec) / 1e6)
            r["rss"].append(int(rss) if rss.isdigit() else 0)
            r["status"].add(int(status))
    return runs


def main(path):
    runs = load(path)
    med = {k: statistics.median(v["t"]) for k, v in runs.items()}
    print()
    print("%-12s %-13s %5s %9s %9s %9s %10s %6s" %
          ("case", "command", "runs", "median s", "min s", "MB/s", "peak RSS", "exit"))
    print("-" * 81)
    for (case, name), r in runs.items():
        t = med[(case, name)]
        print("%-12s %-13s %5d %9.3f %9.3f %9.0f %7.1f MiB %6s" %
              (case, name, len(r["t"]), t, min(r["t"]), r["bytes"] / t / 1e6,
               max(r["rss"]) / 1024, ",".join(str(s) for s in sorted(r["status"]))))

    goals = []

    def ratio(label, num, den, goal, higher_is_better=True):
        if num not in med or den not in med:
            return
        value = med[num] / med[den]
        ok = value >= goal if higher_is_better else value <= goal
        goals.append((label, value, ("≥ " if higher_is_better else "≤ ") + "%g" % goal, ok))

    # Throughput ratios over the same input are time ratios turned over.
    ratio("clean: repair / dd throughput", ("clean", "dd"), ("clean", "repair"), 0.85)
    ratio("damaged: repair / dd throughput", ("damaged", "dd"), ("damaged", "repair"), 0.8)
    ratio("random 1 GiB: search / cat>/dev/null", ("random", "cat-null"), ("random", "repair"), 0.6)
    ratio("search: this / first version speed", ("search", "repair-first"), ("search", "repair"), 1)
    ratio("search: this / cat>/dev/null speed", ("search", "cat-null"), ("search", "repair"), 0.6)
    ratio("clean: ffmpeg time / repair time", ("clean", "ffmpeg"), ("clean", "repair"), 4)
    ratio("damaged: ffmpeg time / repair time", ("damaged", "ffmpeg"), ("damaged", "repair"), 4)
    ratio("clean, one clock: repair / cat copy time", ("copy", "repair"), ("copy", "cat-copy"), 0.95, False)
    ratio("reflink: repair / cat copy time", ("reflink", "repair"), ("reflink", "cat-copy"), 0.5, False)
    rss = [max(r["rss"]) / 1024 for (c, n), r in runs.items() if n.startswith("repair") and n != "repair-j4"]
    if rss:
        goals.append(("peak RSS of one repair, MiB", max(rss), "≤ 8", max(rss) <= 8))
    ratio("adversarial: time 2x / time 1x", ("adversarial", "repair-2x"), ("adversarial", "repair-1x"), 2.2, False)
    ratio("4 files -j 4 / 1 file alone", ("batch", "repair-j4"), ("batch", "repair-1"), 1.6, False)
    ratio("title: image / one file throughput", ("title", "repair-file"), ("title", "repair-image"), 0.9)
    ratio("title: folder / one file throughput", ("title", "repair-file"), ("title", "repair-folder"), 0.9)
    ratio("dvd: --dvd / DISC DIR throughput", ("dvd", "repair-disc"), ("dvd", "repair-dvd"), 0.8)
    if ("dvd", "repair-dvd") in runs and ("dvd", "repair-dvd-half") in runs:
        full = max(runs[("dvd", "repair-dvd")]["rss"])
        half = max(runs[("dvd", "repair-dvd-half")]["rss"])
        if half:
            goals.append(("dvd: peak RSS, set x2 / set x1", full / half, "≤ 1.1", full / half <= 1.1))
    ratio("titles: one file per title / per set", ("titles", "repair-sets"), ("titles", "repair-titles"), 0.9)
    ratio("decode: scan --decode / ffmpeg -f null", ("decode", "scan-decode"), ("decode", "ffmpeg-null"), 1.2, False)
    # Context, no goal.
    info = []
    for label, num, den in (("clean: repair time / cat copy time", ("clean", "repair"), ("clean", "cat-copy")),
                            ("clean: dd time / cat copy time", ("clean", "dd"), ("clean", "cat-copy")),
                            ("copy: cp time / cat copy time", ("copy", "cp"), ("copy", "cat-copy")),
                            ("copy: repair time / dd copy time", ("copy", "repair"), ("copy", "dd")),
                            ("copy: repair time / cat>/dev/null", ("copy", "repair"), ("copy", "cat-null")),
                            ("reflink: repair time / dd copy time", ("reflink", "repair"), ("reflink", "dd")),
                            ("reflink: repair / cat>/dev/null time", ("reflink", "repair"), ("reflink", "cat-null")),
                            ("junk-front: repair / dd throughput", ("junk", "dd"), ("junk", "repair")),
                            ("4 dd at once / 1 dd alone", ("batch", "dd-j4"), ("batch", "dd-1")),
                            ("repair -j 4 / 4 dd at once", ("batch", "repair-j4"), ("batch", "dd-j4")),
                            ("junk-front: ffmpeg time / repair time", ("junk", "ffmpeg"), ("junk", "repair"))):
        if num in med and den in med:
            info.append((label, med[num] / med[den]))

    print()
    print("%-40s %9s %7s  %s" % ("ratio (medians)", "value", "goal", "met"))
    print("-" * 66)
    for label, value, goal, ok in goals:
        print("%-40s %9.2f %7s  %s" % (label, value, goal, "yes" if ok else "NO"))
    for label, value in info:
        print("%-40s %9.2f %7s" % (label, value, "-"))
    for key in (("adversarial", "repair-1x"), ("adversarial", "repair-2x")):
        if key in med:
            print("%-40s %9.0f %7s" % ("adversarial %s: MB/s" % key[1][-2:], runs[key]["bytes"] / med[key] / 1e6, "-"))
    return 0 if all(ok for _, _, _, ok in goals) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
