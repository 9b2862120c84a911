#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""The quality table: each clean reference damaged each way (damage.py), and
for each damaged file four candidates: the file itself, ffmpeg's own remux
(-fflags +discardcorrupt -c copy -f dvd), pellicor repair, and pellicor
repair --salvage. Each candidate is measured with ffmpeg:

  err    lines ffmpeg prints at -v error decoding it (-f null)
  frames video frames of its decode identical to a frame of the reference
         decode (-f framemd5, matched by content, each reference frame once);
         video only: the AC-3 audio is not compared
  dur    ffprobe's duration less the played length (decoded video frames
         times the frame duration), in seconds: a clock jump left in the
         file shows here

    quality.py --pellicor CMD --refs DIR --work DIR [--jobs N] [--seed N]

DIR of --refs holds ntsc-a.vob ntsc-b.vob pal-a.vob pal-b.vob (run-quality.sh
makes them): each -a file is damaged, and the -b file is what joins add.
"""
import argparse
import collections
import concurrent.futures
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # the source tree stays as it is
import damage  # noqa: E402

FORMATS = {"ntsc": 30000 / 1001, "pal": 25.0}
CANDIDATES = ["damaged", "ffmpeg", "repair", "salvage"]
TITLES = {"damaged": "damaged file", "ffmpeg": "ffmpeg -c copy", "repair": "pellicor repair",
          "salvage": "repair --salvage"}


def run(cmd):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)


def frame_hashes(path):
    p = run(["ffmpeg", "-nostdin", "-v", "quiet", "-i", path, "-map", "0:v:0", "-fps_mode", "passthrough",
             "-f", "framemd5", "-"])
    return [line.rsplit(b",", 1)[1].strip().decode() for line in p.stdout.splitlines()
            if line and not line.startswith(b"#")]


def error_lines(path):
    p = run(["ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-i", path, "-f", "null", "-"])
    return sum(1 for line in p.stderr.replace(b"\r", b"\n").splitlines() if line.strip())


def duration(path):
    p = run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path])
    try:
        return float(p.stdout.decode().strip())
    except ValueError:
        return None


def measure(path, reference, fps):
    """(err, frames, dur) of a candidate, or None when there is none."""
    if not os.path.isfile(path) or os.path.getsize(path) == 0:
        return None
    hashes = frame_hashes(path)
    left = collections.Counter(reference)
    matched = 0
    for h in hashes:
        if left[h] > 0:
            left[h] -= 1
            matched += 1
    d = duration(path)
    return error_lines(path), matched, None if d is None else d - len(hashes) / fps


def one_case(args, fmt, kind, reference_of):
    work = os.path.join(args.work, f"{fmt}-{kind}")
    os.makedirs(work, exist_ok=True)
    clean = os.path.join(args.refs, f"{fmt}-a.vob")
    other = os.path.join(args.refs, f"{fmt}-b.vob")
    src = os.path.join(work, "damaged.vob")
    data, clips = damage.KINDS[kind](open(clean, "rb").read(), open(other, "rb").read(),
                                     damage.random.Random(f"{kind}:{args.seed}"))
    with open(src, "wb") as f:
        f.write(data)
    # The reference: every clip the damaged file was made of, decoded clean.
    reference = [h for c in clips for h in reference_of[clean if c == "clean" else other]]
    outs = {"damaged": src}
    for name, cmd in [("ffmpeg", ["ffmpeg", "-nostdin", "-v", "quiet", "-y", "-fflags", "+discardcorrupt", "-i", src,
                                  "-c", "copy", "-f", "dvd", os.path.join(work, "ffmpeg.vob")]),
                      ("repair", [args.pellicor, "repair", "-q", "-f", src, os.path.join(work, "repair.vob")]),
                      ("salvage", [args.pellicor, "repair", "-q", "-f", "--salvage", src,
                                   os.path.join(work, "salvage.vob")])]:
        out = cmd[-1]
        if os.path.exists(out):
            os.remove(out)
        run(cmd)
        outs[name] = out
    return {c: measure(outs[c], reference, FORMATS[fmt]) for c in CANDIDATES}, len(reference)


def cell(m):
    if m is None:
        return f"{'-':>4} {'-':>5} {'-':>6}"
    e, fr, d = m
    return f"{e:>4} {fr:>5} {'?' if d is None else format(d, '.2f'):>6}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pellicor", required=True)
    ap.add_argument("--refs", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    ap.add_argument("--seed", default="1")
    args = ap.parse_args()

    clips = [os.path.join(args.refs, f"{fmt}-{v}.vob") for fmt in FORMATS for v in "ab"]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        reference_of = dict(zip(clips, pool.map(frame_hashes, clips)))
        cases = [(fmt, kind) for fmt in FORMATS for kind in damage.KINDS]
        results = list(pool.map(lambda c: one_case(args, c[0], c[1], reference_of), cases))

    width = 26
    head = f"{'case':<{width}} {'ref':>6} |" + "|".join(f" {TITLES[c]:<18}" for c in CANDIDATES)
    sub = f"{'':<{width}} {'frames':>6} |" + "|".join(f" {'err':>4} {'frames':>5} {'dur':>6}  " for _ in CANDIDATES)
    print(head)
    print(sub)
    print("-" * len(sub))
    totals = {c: [0, 0, 0.0, 0] for c in CANDIDATES}
    all_ref = 0
    for (fmt, kind), (row, nref) in zip(cases, results):
        all_ref += nref
        print(f"{fmt + ' ' + kind:<{width}} {nref:>6} |" + "|".join(f" {cell(row[c])}  " for c in CANDIDATES))
        for c in CANDIDATES:
            m = row[c]
            if m is None:
                totals[c][3] += 1
                continue
            totals[c][0] += m[0]
            totals[c][1] += m[1]
            totals[c][2] += abs(m[2]) if m[2] is not None else 0
    print("-" * len(sub))
    print(f"{'total':<{width}} {all_ref:>6} |" +
          "|".join(f" {t[0]:>4} {t[1]:>5} {t[2]:>6.2f}  " for t in (totals[c] for c in CANDIDATES)))
    print()
    for c in CANDIDATES:
        t = totals[c]
        print(f"{TITLES[c]:<18} error lines {t[0]:>5}, identical frames {t[1]:>6} of {all_ref} "
              f"({100.0 * t[1] / all_ref:5.1f} %), sum of |duration - played| {t[2]:8.2f} s"
              + (f", no output for {t[3]} files" if t[3] else ""))


if __name__ == "__main__":
    main()
