#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""How heavy the damage map page is for a title with 10,000 damaged
stretches: the time the command takes to write it, its size and marks, and
how long chromium (headless, offline) takes to load it.

    bench/map-page.py                 10,000 stretches, 5 rounds
    MAP_STRETCHES=20000 MAP_RUNS=9 bench/map-page.py

The title is an ffmpeg-made NTSC clip repeated, with 13 bytes of junk after
every pack after the first: one damaged stretch per pack. The load time is
what the page's own script reads from performance.now() at the load event
(parsing, style, the script), written into the DOM that --dump-dom prints;
the screenshot time is chromium's whole run, start-up included, beside the
same run on an empty page.

Settings (environment): PELLICOR (default build/native/cli/pellicor),
MAP_STRETCHES (10000), MAP_RUNS (5), MAP_DIR (a temporary folder).
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PELLICOR = os.environ.get("PELLICOR", os.path.join(ROOT, "build", "native", "cli", "pellicor"))
STRETCHES = int(os.environ.get("MAP_STRETCHES", "10000"))
RUNS = int(os.environ.get("MAP_RUNS", "5"))
PACK = 2048
OFFLINE = ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--hide-scrollbars",
           "--proxy-server=http://127.0.0.1:9", "--host-resolver-rules=MAP * ~NOTFOUND"]


def chromium(folder, *args):
    profile = tempfile.mkdtemp(prefix="profile-", dir=folder)
    start = time.perf_counter()
    p = subprocess.run(["chromium", "--user-data-dir=" + profile] + OFFLINE + list(args),
                       capture_output=True, check=True, timeout=300)
    seconds = time.perf_counter() - start
    shutil.rmtree(profile, True)
    return p.stdout.decode(), seconds


def make_title(folder):
    subprocess.run([os.path.join(ROOT, "tests", "data", "make-streams.sh"), folder], check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(folder, "ntsc.vob"), "rb") as f:
        clip = f.read()
    packs = [clip[i:i + PACK] for i in range(0, len(clip), PACK)]
    path = os.path.join(folder, "title.vob")
    with open(path, "wb") as f:
        for n in range(STRETCHES + 1):
            f.write(packs[n % len(packs)] + (b"\x55" * 13 if n else b""))
    return path


def main():
    for tool in ("chromium", "ffmpeg"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is not installed (scripts/install-deps.sh installs it)")
    folder = os.environ.get("MAP_DIR") or tempfile.mkdtemp(prefix="pellicor-map-bench-")
    os.makedirs(folder, exist_ok=True)
    title, page = make_title(folder), os.path.join(folder, "map.html")

    write_times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        subprocess.run([PELLICOR, "scan", "-q", "--html", page, title], check=True, stdout=subprocess.DEVNULL)
        write_times.append(time.perf_counter() - start)
    with open(page) as f:
        html = f.read()
    stretches = len(re.findall(r'<tr id="t0-s', html))
    marks = len(re.findall(r'class="mark', html))

    empty = os.path.join(folder, "empty.html")
    with open(empty, "w") as f:
        f.write("<!DOCTYPE html><title>empty</title>")
    loads, shots, blank = [], [], []
    for _ in range(RUNS):
        dom, _ = chromium(folder, "--dump-dom", "file://" + page)
        loads.append(float(re.search(r'data-load-ms="([0-9.]+)"', dom).group(1)))
        _, seconds = chromium(folder, "--window-size=1280,800", "--screenshot=" + os.path.join(folder, "s.png"),
                              "file://" + page)
        shots.append(seconds)
        _, seconds = chromium(folder, "--window-size=1280,800", "--screenshot=" + os.path.join(folder, "e.png"),
                              "file://" + empty)
        blank.append(seconds)

    print(f"damage map of a {os.path.getsize(title) / 1e6:.1f} MB title with {stretches} stretches "
          f"({RUNS} rounds, medians; max in brackets)")
    print(f"  page:                {len(html) / 1e6:.2f} MB, {marks} marks on the bar, {stretches} rows")
    print(f"  scan --html:         {statistics.median(write_times) * 1000:.0f} ms "
          f"[{max(write_times) * 1000:.0f}] (the whole scan, page included)")
    print(f"  load in chromium:    {statistics.median(loads):.0f} ms [{max(loads):.0f}] "
          f"(performance.now() at the load event)")
    print(f"  screenshot run:      {statistics.median(shots) * 1000:.0f} ms [{max(shots) * 1000:.0f}]; "
          f"an empty page {statistics.median(blank) * 1000:.0f} ms")
    if not os.environ.get("MAP_DIR"):
        shutil.rmtree(folder, True)


if __name__ == "__main__":
    main()
