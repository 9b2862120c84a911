#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""The reports of the pellicor command read against real tools: places in
playback time and lost time against ffprobe on ffmpeg-made streams damaged
at known packs, repair --json against scan --json, --progress=FD through a
real pipe, and the map bar on a real pseudo-terminal.

Environment as for test_cli.py. Run one group with: test_reports.py -v TimesTest
"""
import json
import os
import pty
import re
import shutil
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # the source tree stays as it is
from test_cli import (BIN, PACK, SAMPLE, Dir, make_holes, read, read_all, run, scan_report, stream,  # noqa: E402
                      write)

import fcntl  # noqa: E402
import struct  # noqa: E402
import termios  # noqa: E402

# Packs overwritten with 0xFF: one pack; about half a second, which the clock
# steps over; about two seconds, which it jumps over and the repair
# re-stamps.
DAMAGE = [(100, 1), (300, 40), (500, 150)]


def damaged(data):
    data = bytearray(data)
    for first, count in DAMAGE:
        data[first * PACK:(first + count) * PACK] = b"\xff" * (count * PACK)
    return bytes(data)


def probe(path):
    """ffprobe's packets of the file: (pos, pts_time) of those that have
    both, in file order, and the presentation time of the video present."""
    if not shutil.which("ffprobe"):
        raise unittest.SkipTest("ffprobe not found (scripts/install-deps.sh installs ffmpeg)")
    out = subprocess.run(["ffprobe", "-v", "error", "-show_packets", "-show_entries",
                          "packet=codec_type,pts_time,pos,duration_time", "-of", "json", path],
                         capture_output=True, check=True).stdout
    packets = json.loads(out)["packets"]
    timed = sorted((int(p["pos"]), float(p["pts_time"])) for p in packets
                   if p.get("pos", "N/A") != "N/A" and p.get("pts_time", "N/A") != "N/A")
    video = sum(float(p["duration_time"]) for p in packets if p["codec_type"] == "video")
    return timed, video


class TimesTest(Dir):
    def test_times_and_losses_agree_with_ffprobe(self):
        pal, ntsc = read(stream("pal.vob")), read(stream("ntsc.vob"))
        cases = [("pal.vob", damaged(pal), 0.04, [pal]),
                 ("ntsc.vob", damaged(ntsc), 1001 / 30000, [ntsc]),
                 # The clock steps back where the second clip begins.
                 ("joined.vob", ntsc + b"\xff" * 1000 + pal, 0.04, [ntsc, pal])]
        for name, data, frame, clean in cases:
            with self.subTest(name=name):
                write(self.path(name), data)
                status, out, err = run(["scan", "--json", name], cwd=self.dir)
                self.assertEqual((status, err), (0, ""))
                report = scan_report(out)["files"][0]
                self.assertEqual(run(["repair", "-q", name, "out-" + name], cwd=self.dir), (0, "", ""))
                timed, repaired = probe(self.path("out-" + name))
                origin = timed[0][1]

                # Each place: where ffprobe finds the first packet after it in
                # the repaired file, which holds the source's packs without the
                # damage.
                def dropped_before(offset):
                    return sum(d["length"] for d in report["damage"] if d["offset"] < offset)
                places = [(d["offset"] + d["length"], d["time_seconds"]) for d in report["damage"]
                          if d["where"] == "between-packs"]
                places += [(k["offset"], k["time_seconds"]) for k in report["discontinuities"]]
                self.assertGreaterEqual(len(places), 1)
                for after, seconds in places:
                    at = after - dropped_before(after)
                    pts = next(t for pos, t in timed if pos >= at)
                    self.assertLessEqual(abs(seconds - (pts - origin)), frame, (name, after, seconds, pts - origin))

                whole = 0.0
                for i, part in enumerate(clean):
                    write(self.path(f"clean{i}.vob"), part)
                    whole += probe(self.path(f"clean{i}.vob"))[1]
                self.assertAlmostEqual(report["lost_seconds"], whole - repaired, delta=0.2)
                self.assertAlmostEqual(sum(d["lost_seconds"] for d in report["damage"]) +
                                       sum(k["lost_seconds"] for k in report["discontinuities"]),
                                       report["lost_seconds"], delta=0.002)

        # The text tells the same places and the total.
        status, out, _ = run(["scan", "pal.vob"], cwd=self.dir)
        report = scan_report(run(["scan", "--json", "pal.vob"], cwd=self.dir)[1])["files"][0]
        told = re.findall(r"^  damage at (\d+): (\d+) bytes.* \((\d+):(\d\d):(\d\d\.\d\d), (\d+\.\d\d) s lost\)$",
                          out, re.M)
        self.assertEqual(len(told), len(report["damage"]))
        for d, (offset, length, h, m, sec, lost) in zip(report["damage"], told):
            self.assertEqual((int(offset), int(length)), (d["offset"], d["length"]))
            self.assertAlmostEqual(int(h) * 3600 + int(m) * 60 + float(sec), d["time_seconds"], delta=0.006)
            self.assertAlmostEqual(float(lost), d["lost_seconds"], delta=0.006)
        total = re.search(r"^  lost about (\d+\.\d) s of 0:(\d\d) in (\d+) places$", out, re.M)
        self.assertIsNotNone(total, out)
        self.assertAlmostEqual(float(total.group(1)), report["lost_seconds"], delta=0.051)
        self.assertEqual(int(total.group(2)), round(report["duration_seconds"]))
        self.assertEqual(int(total.group(3)), report["places"])


    def test_a_stretch_costs_its_clock_step_to_the_pack(self):
        # 40 packs overwritten: the clock steps from pack 299 to pack 340,
        # of which one pack's time is the step any pack makes; what is
        # left is the 40 packs' time, to the millisecond the JSON tells.
        data = read(stream("ntsc.vob"))
        first, count = 300, 40

        def scr(pack):
            b = data[pack * PACK + 4:pack * PACK + 10]
            return (((b[0] & 0x38) << 27) | ((b[0] & 3) << 28) | (b[1] << 20) | ((b[2] & 0xF8) << 12) |
                    ((b[2] & 3) << 13) | (b[3] << 5) | (b[4] >> 3))
        damaged_data = bytearray(data)
        damaged_data[first * PACK:(first + count) * PACK] = b"\xff" * (count * PACK)
        write(self.path("in.vob"), bytes(damaged_data))
        status, out, err = run(["scan", "--json", "in.vob"], cwd=self.dir)
        self.assertEqual((status, err), (0, ""))
        (stretch,) = scan_report(out)["files"][0]["damage"]
        pack_ticks = scr(first) - scr(first - 1)
        expected = (scr(first + count) - scr(first - 1) - pack_ticks) / 90000
        self.assertEqual((stretch["offset"], stretch["length"]), (first * PACK, count * PACK))
        self.assertAlmostEqual(stretch["lost_seconds"], expected, delta=0.0006)

        # Split by an area a mapfile shows unread, its pieces share that
        # loss by their bytes and add up to it.
        from test_rescue_maps import mapfile_text
        write(self.path("in.map"), mapfile_text(len(data), [((first + 10) * PACK, 5 * PACK, "-")]))
        status, out, err = run(["scan", "--json", "--mapfile", "in.map", "in.vob"], cwd=self.dir)
        self.assertEqual((status, err), (0, ""))
        pieces = scan_report(out)["files"][0]["damage"]
        self.assertEqual([(d["offset"], d["length"], d["where"]) for d in pieces],
                         [(first * PACK, 10 * PACK, "between-packs"), ((first + 10) * PACK, 5 * PACK, "unread"),
                          ((first + 15) * PACK, 25 * PACK, "between-packs")])
        self.assertAlmostEqual(sum(d["lost_seconds"] for d in pieces), stretch["lost_seconds"], delta=0.0016)
        for d in pieces:
            self.assertAlmostEqual(d["lost_seconds"], stretch["lost_seconds"] * d["length"] / (count * PACK),
                                   delta=0.0006)


class OnePassJsonTest(Dir):
    def test_repair_json_is_the_scan_record_with_the_result(self):
        names = ["sample.vob", "pal.vob", "line\nbreak.vob", "junk.vob", "missing.vob"]
        shutil.copyfile(SAMPLE, self.path(names[0]))
        write(self.path(names[1]), damaged(read(stream("pal.vob"))))
        shutil.copyfile(SAMPLE, self.path(names[2]))
        write(self.path(names[3]), b"\0" * 10000)
        for salvage in ([], ["--salvage"]):
            with self.subTest(salvage=salvage):
                shutil.rmtree(self.path("out"), True)
                os.mkdir(self.path("out"))
                status, out, _ = run(["scan", "--json"] + salvage + names, cwd=self.dir)
                self.assertEqual(status, 3)
                scanned = scan_report(out)
                status, out, _ = run(["repair", "--json", "-j", "2", "-o", "out"] + salvage + names, cwd=self.dir)
                self.assertEqual(status, 3)
                self.assertIn('"file": "line\\u000abreak.vob"', out)
                repaired = scan_report(out)
                self.assertEqual({k: v for k, v in repaired.items() if k != "files"},
                                 {k: v for k, v in scanned.items() if k != "files"})
                self.assertEqual([{k: v for k, v in f.items() if k != "result"} for f in repaired["files"]],
                                 scanned["files"])
                results = [f["result"] for f in repaired["files"]]
                self.assertEqual(results, [
                    {"target": "out/" + n, "status": f["status"],
                     "packs_written": f["packs_kept"] if f["status"] == 0 else None}
                    for n, f in zip(names, scanned["files"])])
                for n, f in zip(names[:3], scanned["files"]):
                    self.assertEqual(os.path.getsize(self.path("out", n)), f["packs_kept"] * PACK)


def progress_blocks(text):
    """The blocks of --progress output, each a dict, and how each ended."""
    blocks, current = [], {}
    for line in text.splitlines():
        key, _, value = line.partition("=")
        if key == "progress":
            blocks.append((current, value))
            current = {}
        else:
            current[key] = value
    return blocks, current


class ProgressFdTest(Dir):
    def run_with_pipe(self, args):
        r, w = os.pipe()
        proc = subprocess.Popen([BIN] + args + [f"--progress={w}"], cwd=self.dir, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, pass_fds=[w])
        os.close(w)
        with os.fdopen(r) as f:
            text = f.read()
        out, err = proc.communicate(timeout=60)
        return proc.returncode, text, err.decode()

    def test_blocks_of_a_long_repair_and_a_scan(self):
        make_holes(self.path("long.vob"), 20, 64 << 20)
        size = os.path.getsize(self.path("long.vob"))
        for args in (["repair", "-q", "long.vob", "out.vob"], ["scan", "-q", "long.vob"]):
            with self.subTest(args=args):
                status, text, err = self.run_with_pipe(args)
                self.assertEqual((status, err), (0, ""))
                blocks, rest = progress_blocks(text)
                self.assertEqual(rest, {})
                self.assertEqual([end for _, end in blocks], ["continue"] * (len(blocks) - 1) + ["end"])
                keys = ["file", "files_done", "files_total", "bytes_done", "bytes_total", "percent",
                        "elapsed_seconds", "speed_bytes_per_second"]
                for block, end in blocks:
                    self.assertEqual(sorted(block), sorted(keys + (["status"] if end == "end" else [])))
                    self.assertEqual(block["files_total"], "1")
                done = [int(b["bytes_done"]) for b, _ in blocks]
                self.assertEqual(done, sorted(done))
                last = blocks[-1][0]
                self.assertEqual((last["bytes_done"], last["bytes_total"], last["percent"], last["status"],
                                  last["files_done"]), (str(size), str(size), "100.0", "0", "1"))
                for block, _ in blocks[:-1]:
                    self.assertEqual(block["file"], "long.vob")

    def test_a_run_shorter_than_the_first_interval_still_has_a_continue_block(self):
        shutil.copyfile(SAMPLE, self.path("in.vob"))
        for args in (["scan", "-q", "in.vob"], ["repair", "-q", "in.vob", "out.vob"]):
            with self.subTest(args=args):
                status, text, err = self.run_with_pipe(args)
                self.assertEqual((status, err), (0, ""))
                blocks, rest = progress_blocks(text)
                ends = [end for _, end in blocks]
                self.assertEqual(rest, {})
                self.assertGreaterEqual(len(ends), 2)
                self.assertEqual(ends, ["continue"] * (len(ends) - 1) + ["end"])

    def test_a_descriptor_that_is_not_open_is_refused(self):
        for value in ["99", "x", "-1"]:
            with self.subTest(value=value):
                self.assertEqual(run(["scan", f"--progress={value}", "a.vob"], cwd=self.dir),
                                 (1, "", f"pellicor scan: invalid progress descriptor '{value}' (the number of a "
                                         "file descriptor open for writing)\nTry 'pellicor scan --help' for more "
                                         "information.\n"))


class MapBarTest(Dir):
    def scan_on_pty(self, args, columns):
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
        with open(self.path("err"), "wb") as err:
            proc = subprocess.Popen([BIN] + args, cwd=self.dir, stdin=slave, stdout=slave, stderr=err)
            os.close(slave)
            out = read_all(master)
            os.close(master)
            status = proc.wait(30)
        return status, out.decode().replace("\r\n", "\n"), read(self.path("err")).decode()

    def test_bar_fills_the_terminal_and_shows_where_the_damage_is(self):
        write(self.path("pal.vob"), damaged(read(stream("pal.vob"))))
        size = os.path.getsize(self.path("pal.vob"))
        for columns, ascii_, marks in [(100, ["--ascii"], "#:. "), (61, [], "\u2588\u2592\u2591 ")]:
            with self.subTest(columns=columns, ascii=ascii_):
                status, out, err = self.scan_on_pty(["scan", "-q"] + ascii_ + ["pal.vob"], columns)
                self.assertEqual((status, err), (0, ""))
                line = out.splitlines()[-1]
                self.assertEqual(len(line), columns - 1)
                self.assertTrue(line.startswith("  [") and line.endswith("]"), repr(line))
                cells = line[3:-1]
                # Slice i holds the bytes [size * i / n, size * (i + 1) / n).
                n = len(cells)
                for i, c in enumerate(cells):
                    lo, hi = size * i // n, size * (i + 1) // n
                    bad = sum(max(0, min(hi, (a + k) * PACK) - max(lo, a * PACK)) for a, k in DAMAGE)
                    want = marks[0] if bad == 0 else marks[1] if bad * 2 < hi - lo else marks[2]
                    self.assertEqual(c, want, (i, lo, hi, bad))


if __name__ == "__main__":
    unittest.main()
