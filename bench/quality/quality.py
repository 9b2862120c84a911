#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""The quality table: each clean reference damaged each way (damage.py), and
for each damaged file four candidates: the file itself, ffmpeg's own remux
(-fflags +discardcorrupt -c copy -f dvd), pellicor repair, and pellicor
repair --salvage. Each candidate is measured with ffmpeg:

  err    lines ffmpeg prints at -v error decoding it (-f null); the
         totals also compare salvage with each other candidate over the
         cases where both have an output (no output has no errors)
  vid    video frames of its decode identical to a frame of the reference
         decode (-f framemd5, matched by content, each reference frame once)
  aud    the same for audio frames; AC-3 is decoded with -cons_noisegen 1,
         or its dither makes every frame after a loss differ
  dur    ffprobe's duration less the played length (decoded video frames
         times the frame duration), in seconds: a clock jump left in the
         file shows here
  sync   lip-sync in ms: for matched frames, how far video moved against
         the reference less how far audio did, audio frames paired with the
         picture nearest them in the reference; the played time is cut into
         ten windows, and the worst window's median is shown
  seek   of seeks to 25, 50 and 75 % of the duration, how many land within
         one second of the picture linear playback shows at that time (the
         last one due by then); "-" with no picture decoded, not counted
  dec    (in the totals) pictures pellicor scan --decode finds damaged:
         failing to decode, concealed, lost, or predicted from a damaged
         one; salvage's gains told in pictures, not only in packs

    quality.py --pellicor CMD --refs DIR --work DIR [--jobs N] [--seed N]

DIR of --refs holds FORMAT-a.vob and FORMAT-b.vob of each of FORMATS
(run-quality.sh makes them): each -a file is damaged, and the -b file is
what joins add.
The last column says, for each case, whether salvage kept at least as many
identical frames (video and audio together) as the damaged file and as the
remux; the lines after the table give the totals against the targets, and
in how many cases the plain repair gives salvage's output back unchanged.
"""
import argparse
import bisect
import collections
import json
import concurrent.futures
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # the source tree stays as it is
import damage  # noqa: E402

# Streams of ffmpeg's DVD muxer, and PAL ones authored with dvdauthor (its
# navigation packs filled in, its own pack layout).
FORMATS = {"ntsc": 30000 / 1001, "pal": 25.0, "pal-dvdauthor": 25.0}
CANDIDATES = ["damaged", "ffmpeg", "repair", "salvage"]
TITLES = {"damaged": "damaged file", "ffmpeg": "ffmpeg -c copy", "repair": "pellicor repair",
          "salvage": "repair --salvage"}
SEEKS = (0.25, 0.5, 0.75)
WINDOWS = 10
# An audio frame is paired with a picture this close to it in the reference.
PAIR_S = 0.1
# The targets the totals are held against.
SYNC_MS = 10.0
DUR_S = 0.5


def run(cmd):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)


def framemd5(lines):
    """{stream index: [(seconds, hash)]} of framemd5 output."""
    tb, out = {}, collections.defaultdict(list)
    for line in lines:
        if line.startswith(b"#tb "):
            idx, frac = line[4:].split(b":")
            num, den = frac.strip().split(b"/")
            tb[int(idx)] = int(num) / int(den)
        elif line and not line.startswith(b"#"):
            f = [x.strip() for x in line.split(b",")]
            out[int(f[0])].append((int(f[2]) * tb[int(f[0])], f[5].decode()))
    return out


def decode(path):
    """(error lines, video [(s, hash)], audio [(s, hash)]) of one decode."""
    p = run(["ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-cons_noisegen", "1", "-i", path,
             "-map", "0:v:0?", "-map", "0:a:0?", "-fps_mode", "passthrough", "-enc_time_base:v", "1/90000",
             "-f", "framemd5", "-"])
    errors = sum(1 for line in p.stderr.replace(b"\r", b"\n").splitlines() if line.strip())
    s = framemd5(p.stdout.splitlines())
    # With no video mapped the audio is stream 0.
    has_video = b"#media_type 0: video" in p.stdout
    return errors, s[0] if has_video else [], s[1] if has_video else s[0]


def duration(path):
    p = run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path])
    try:
        return float(p.stdout.decode().strip())
    except ValueError:
        return None


def seek_frame(path, at):
    """(s, hash) of the picture a seek to at shows, on the time line of
    the linear decode."""
    p = run(["ffmpeg", "-nostdin", "-v", "quiet", "-ss", f"{at:.3f}", "-copyts", "-start_at_zero", "-i", path,
             "-map", "0:v:0", "-frames:v", "1", "-enc_time_base:v", "1/90000", "-f", "framemd5", "-"])
    frames = framemd5(p.stdout.splitlines()).get(0, [])
    return frames[0] if frames else None


def match(frames, reference):
    """[(candidate s, reference s)] of the frames identical to a reference
    frame, each reference frame used once, in the order they come."""
    left = collections.defaultdict(collections.deque)
    for t, h in reference:
        left[h].append(t)
    return [(t, left[h].popleft()) for t, h in frames if left.get(h)]


def lip_sync(video, audio):
    """Worst of the windows' median (video shift - audio shift), in ms: each
    matched audio frame against the matched picture nearest it in the
    reference, when one is near (a cut takes different stretches of each
    stream, and a pair across it would measure the cut, not the sync)."""
    by_ref = sorted((r, t - r) for t, r in video)
    refs = [r for r, _ in by_ref]
    pairs = []
    for t, r in audio:
        i = bisect.bisect_left(refs, r)
        near = [j for j in (i - 1, i) if 0 <= j < len(refs) and abs(refs[j] - r) <= PAIR_S]
        if near:
            j = min(near, key=lambda j: abs(refs[j] - r))
            pairs.append((t, by_ref[j][1] - (t - r)))
    if not pairs:
        return None
    lo, hi = pairs[0][0], pairs[-1][0]
    span = (hi - lo) / WINDOWS or 1.0
    windows = [[] for _ in range(WINDOWS)]
    for t, d in pairs:
        windows[min(int((t - lo) / span), WINDOWS - 1)].append(d)
    return max(abs(statistics.median(w)) * 1000 for w in windows if w)


def seeks_landed(path, video, length):
    """How many of the SEEKS land within a second of linear playback: of
    the picture it shows at that time (the last one due by then), where
    the seek's picture is in the linear decode (a picture the seek decoded
    differently, from damaged references, is placed by its time)."""
    if not video:
        return None  # no picture to land on
    if not length:
        return 0
    times = [t for t, _ in video]
    where = collections.defaultdict(list)
    for t, h in video:
        where[h].append(t)
    landed = 0
    for share in SEEKS:
        at = share * length
        target = times[max(bisect.bisect_right(times, at) - 1, 0)]
        got = seek_frame(path, at)
        if got:
            shown = where.get(got[1]) or [got[0]]
            landed += min(abs(t - target) for t in shown) <= 1.0
    return landed


# The command whose decode check judges every candidate (set by main).
PELLICOR = "pellicor"


def pictures_damaged(path):
    """What the decode check finds in path: pictures damaged, of all."""
    p = run([PELLICOR, "scan", "--json", "--decode", path])
    try:
        found = json.loads(p.stdout)["files"][0]["decode"]
        return found["pictures_damaged"], found["pictures"]
    except (ValueError, KeyError, IndexError):
        return None, None


def measure(path, ref_video, ref_audio, fps):
    """The row of a candidate, or None when there is none."""
    if not os.path.isfile(path) or os.path.getsize(path) == 0:
        return None
    errors, video, audio = decode(path)
    damaged, _ = pictures_damaged(path)
    mv, ma = match(video, ref_video), match(audio, ref_audio)
    d = duration(path)
    return {"err": errors, "vid": len(mv), "aud": len(ma),
            "dur": None if d is None else d - len(video) / fps,
            "sync": lip_sync(mv, ma), "seek": seeks_landed(path, video, d), "dec": damaged}


def reference_of(parts, clips):
    """The reference decode of the clips in order, on one time line: each
    clip after the previous one's last frame, its streams moved together."""
    video, audio, at = [], [], 0.0
    for c in clips:
        _, v, a = parts[c]
        start = v[0][0] if v else 0.0
        video += [(t - start + at, h) for t, h in v]
        audio += [(t - start + at, h) for t, h in a]
        at = max(video[-1][0] if video else at, audio[-1][0] if audio else at) + 1.0
    return video, audio


def one_case(args, fmt, kind, parts):
    work = os.path.join(args.work, f"{fmt}-{kind}")
    os.makedirs(work, exist_ok=True)
    clean = os.path.join(args.refs, f"{fmt}-a.vob")
    other = os.path.join(args.refs, f"{fmt}-b.vob")
    src = os.path.join(work, "damaged.vob")
    data, clips = damage.KINDS[kind](open(clean, "rb").read(), open(other, "rb").read(),
                                     damage.random.Random(f"{fmt}:{kind}:{args.seed}"))
    with open(src, "wb") as f:
        f.write(data)
    ref_video, ref_audio = reference_of(parts, [clean if c == "clean" else other for c in clips])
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
    row = {c: measure(outs[c], ref_video, ref_audio, FORMATS[fmt]) for c in CANDIDATES}
    return row, len(ref_video), len(ref_audio), plain_keeps(args.pellicor, outs["salvage"], work)


def plain_keeps(pellicor, path, work):
    """Whether the plain repair of salvage's output gives it back byte for
    byte: every pack whole and well-formed, the clock without a jump."""
    if not os.path.isfile(path):
        return False
    again = os.path.join(work, "salvage-repaired.vob")
    run([pellicor, "repair", "-q", "-f", path, again])
    same = os.path.isfile(again) and open(path, "rb").read() == open(again, "rb").read()
    if os.path.exists(again):
        os.remove(again)
    return same


def cell(m):
    if m is None:
        return f"{'-':>4} {'-':>4} {'-':>4} {'-':>5} {'-':>5} {'-':>1}"
    dur = "?" if m["dur"] is None else format(m["dur"], ".2f")
    sync = "-" if m["sync"] is None else format(m["sync"], ".0f")
    seek = "-" if m["seek"] is None else m["seek"]
    return f"{m['err']:>4} {m['vid']:>4} {m['aud']:>4} {dur:>5} {sync:>5} {seek:>1}"


def identical(m):
    return 0 if m is None else m["vid"] + m["aud"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pellicor", required=True)
    ap.add_argument("--refs", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    ap.add_argument("--seed", default="1")
    args = ap.parse_args()
    global PELLICOR
    PELLICOR = args.pellicor

    clips = [os.path.join(args.refs, f"{fmt}-{v}.vob") for fmt in FORMATS for v in "ab"]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        parts = dict(zip(clips, pool.map(decode, clips)))
        cases = [(fmt, kind) for fmt in FORMATS for kind in damage.KINDS]
        results = list(pool.map(lambda c: one_case(args, c[0], c[1], parts), cases))

    width = 34
    head = f"{'case':<{width}} {'ref':>9} |" + "|".join(f" {TITLES[c]:<28}" for c in CANDIDATES) + "| salvage"
    sub = (f"{'':<{width}} {'vid':>4} {'aud':>4} |" +
           "|".join(f" {'err':>4} {'vid':>4} {'aud':>4} {'dur':>5} {'sync':>5} {'s':>1} " for _ in CANDIDATES) +
           "| >= both")
    print(f"seed {args.seed}")
    print(head)
    print(sub)
    print("-" * len(sub))
    totals = {c: collections.Counter() for c in CANDIDATES}
    worst_sync = {c: 0.0 for c in CANDIDATES}
    ref_v = ref_a = 0
    short = []
    unchanged = 0
    for (fmt, kind), (row, nv, na, same) in zip(cases, results):
        unchanged += same
        ref_v += nv
        ref_a += na
        s = identical(row["salvage"])
        behind = [c for c in ("damaged", "ffmpeg") if identical(row[c]) > s]
        if behind:
            short.append(f"{fmt} {kind}")
        print(f"{fmt + ' ' + kind:<{width}} {nv:>4} {na:>4} |" + "|".join(f" {cell(row[c])} " for c in CANDIDATES) +
              "| " + ("yes" if not behind else "no: " + ", ".join(behind)))
        for c in CANDIDATES:
            m = row[c]
            t = totals[c]
            if m is None:
                t["none"] += 1
                continue
            t["err"] += m["err"]
            t["dec"] += m["dec"] or 0
            t["vid"] += m["vid"]
            t["aud"] += m["aud"]
            if m["seek"] is not None:
                t["seek"] += m["seek"]
                t["seeks"] += len(SEEKS)
            t["dur bad"] += m["dur"] is None or abs(m["dur"]) > DUR_S
            t["sync bad"] += m["sync"] is not None and m["sync"] > SYNC_MS
            t["sync none"] += m["sync"] is None
            if m["sync"] is not None:
                worst_sync[c] = max(worst_sync[c], m["sync"])
    print("-" * len(sub))
    print(f"{'total':<{width}} {ref_v:>4} {ref_a:>4} |" +
          "|".join(f" {totals[c]['err']:>4} {totals[c]['vid']:>4} {totals[c]['aud']:>4} {'':>5} {'':>5} {'':>1} "
                   for c in CANDIDATES) + "|")
    print()
    ncases = len(cases)
    for c in CANDIDATES:
        t = totals[c]
        print(f"{TITLES[c]:<17} err {t['err']:>5} | identical: video {100.0 * t['vid'] / ref_v:5.1f} %, "
              f"audio {100.0 * t['aud'] / ref_a:5.1f} %, both {100.0 * (t['vid'] + t['aud']) / (ref_v + ref_a):5.1f} % "
              f"| sync > {SYNC_MS:.0f} ms in {t['sync bad']:>2} cases (worst {worst_sync[c]:.0f} ms"
              + (f", {t['sync none']} not measurable" if t["sync none"] else "") + ") "
              f"| |dur| > {DUR_S} s in {t['dur bad']:>2} cases | seeks landed {t['seek']:>3}/{t['seeks']} "
              f"({100.0 * t['seek'] / max(t['seeks'], 1):5.1f} %) | decode check: {t['dec']:>5} pictures damaged"
              + (f" | no output for {t['none']}" if t["none"] else ""))
    pairs = []
    for c in CANDIDATES[:-1]:
        both = [row for row, *_ in results if row[c] is not None and row["salvage"] is not None]
        pairs.append(f"{sum(r['salvage']['err'] for r in both)} against {sum(r[c]['err'] for r in both)} of the "
                     f"{c} candidate in the {len(both)} cases both have")
    print("salvage's error lines: " + "; ".join(pairs))
    print(f"salvage's output given back unchanged by the plain repair in {unchanged} of {ncases} cases")
    print(f"salvage >= damaged and >= remux in {ncases - len(short)} of {ncases} cases"
          + (": short in " + ", ".join(short) if short else ""))


if __name__ == "__main__":
    main()
