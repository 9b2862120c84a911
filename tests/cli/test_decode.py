#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""End-to-end tests of the decode check (scan --decode, repair --decode) on
streams from ffmpeg's DVD muxer with damage of known extent: zeroed
sectors, bits flipped in payload, bytes cut out of packets. The pictures
that decode differently from the clean stream (ffmpeg's framemd5) are the
truth the reported stretches must cover.

Environment: PELLICOR_BIN (the command). Run with: test_decode.py -v
"""
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # the source tree stays as it is
from test_cli import SCAN_SCHEMA  # noqa: E402

BIN = os.environ.get("PELLICOR_BIN", "pellicor")
PACK = 2048
FRAME = 1 / 25
SECONDS = 12


def run(args):
    p = subprocess.run([BIN] + args, capture_output=True)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def contents(path):
    with open(path, "rb") as f:
        return f.read()


def pictures(path):
    """Each decoded picture's time (seconds from the stream's first time
    stamp) and checksum, from ffmpeg."""
    start = float(subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=start_time", "-of", "csv=p=0",
                                  path], capture_output=True, text=True, check=True).stdout)
    out = subprocess.run(["ffmpeg", "-nostdin", "-v", "quiet", "-copyts", "-i", path, "-map", "0:v", "-f", "framemd5",
                          "-"], capture_output=True, text=True).stdout
    frames = {}
    for line in out.splitlines():
        if not line.startswith("#"):
            fields = [f.strip() for f in line.split(",")]
            frames[round(int(fields[2]) * FRAME - start, 3)] = fields[5]
    return frames


def damage(data, kind, rng):
    """A copy of data with one kind of damage in two places."""
    d = bytearray(data)
    for at in (0.3, 0.7):
        base = int(len(d) * at) // PACK * PACK
        if kind == "zeroed":
            d[base:base + 24 * PACK] = bytes(24 * PACK)
        elif kind == "flipped":
            for _ in range(40):
                p = base + rng.randrange(40 * PACK)
                if p % PACK > 64:  # past the headers: payload
                    d[p] ^= 1 << rng.randrange(8)
        else:  # cut: bytes taken out of the middle of packets
            for k in range(6):
                p = base + k * 5 * PACK + 700
                del d[p:p + 900]
    return bytes(d)


class DecodeTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="pellicor-decode-")
        cls.clean = os.path.join(cls.dir, "clean.vob")
        subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25",
                        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", str(SECONDS), "-target",
                        "pal-dvd", "-b:v", "4000k", "-bitexact", "-y", cls.clean], check=True)
        cls.reference = pictures(cls.clean)
        rng = random.Random(24)
        data = contents(cls.clean)
        cls.damaged = {}
        for kind in ("zeroed", "flipped", "cut"):
            path = os.path.join(cls.dir, kind + ".vob")
            with open(path, "wb") as f:
                f.write(damage(data, kind, rng))
            cls.damaged[kind] = path

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, True)

    def decode(self, path):
        code, out, err = run(["scan", "--json", "--decode", path])
        self.assertEqual(code, 0, err)
        doc = json.loads(out)
        import jsonschema
        jsonschema.validate(doc, SCAN_SCHEMA)
        return doc["files"][0]["decode"]

    def test_a_clean_stream_reports_nothing(self):
        d = self.decode(self.clean)
        self.assertEqual((d["pictures"], d["pictures_damaged"], d["audio_frames_damaged"], d["stretches"]),
                         (SECONDS * 25, 0, 0, []))
        self.assertAlmostEqual(d["duration_seconds"], SECONDS, delta=FRAME)
        code, out, _ = run(["scan", "--decode", self.clean])
        self.assertIn(f"\n  decoding: 0 of {SECONDS * 25} pictures damaged, 0 s of 0:{SECONDS}; 0 of ", out)
        self.assertNotIn("pictures damaged:", out)

    def test_the_stretches_cover_every_picture_that_decodes_differently(self):
        for kind, path in self.damaged.items():
            with self.subTest(kind=kind):
                d = self.decode(path)
                got = pictures(path)
                differ = sorted(t for t, digest in self.reference.items() if got.get(t) != digest)
                self.assertTrue(differ, "the damage should show in the pictures")
                pictures_stretches = [s for s in d["stretches"] if s["kind"] == "pictures"]
                uncovered = [t for t in differ if not any(s["start_seconds"] - FRAME / 2 <= t < s["end_seconds"]
                                                          for s in pictures_stretches)]
                self.assertEqual(uncovered, [])
                # Covered, not smothered: at most a group of pictures more
                # at each of the two places.
                self.assertGreaterEqual(d["pictures_damaged"], len(differ))
                self.assertLessEqual(d["pictures_damaged"], len(differ) + 2 * 15)
                self.assertEqual(d["pictures_damaged"], sum(s["count"] for s in pictures_stretches))

    def test_the_text_tells_each_stretch_with_its_times_and_pictures(self):
        code, out, err = run(["scan", "--decode", self.damaged["zeroed"]])
        self.assertEqual(code, 0, err)
        d = self.decode(self.damaged["zeroed"])
        totals = re.search(r"\n  decoding: (\d+) of (\d+) pictures damaged, ([\d.]+) s of 0:12;", out)
        self.assertIsNotNone(totals, out)
        self.assertEqual((int(totals[1]), int(totals[2])), (d["pictures_damaged"], d["pictures"]))
        lines = re.findall(r"\n  pictures damaged: 0:00:(\d\d\.\d\d)\u20130:00:(\d\d\.\d\d), (\d+) pictures?", out)
        stretches = [s for s in d["stretches"] if s["kind"] == "pictures"]
        self.assertEqual([int(n) for _, _, n in lines], [s["count"] for s in stretches])
        # Times to the hundredth, the JSON's to the millisecond.
        for (a, b, _), s in zip(lines, stretches):
            self.assertAlmostEqual(float(a), s["start_seconds"], delta=0.006)
            self.assertAlmostEqual(float(b), s["end_seconds"], delta=0.006)

    def test_the_page_marks_the_stretches_as_their_own_kind(self):
        page = os.path.join(self.dir, "page.html")
        self.assertEqual(run(["scan", "-q", "--decode", "--html", page, self.damaged["flipped"]])[0], 0)
        html = contents(page).decode()
        marks = re.findall(r'<rect class="mark decoded"[^>]*><title>(pictures damaged: [^<]*)</title>', html)
        self.assertEqual(len(marks), len([s for s in self.decode(self.damaged["flipped"])["stretches"]
                                          if s["kind"] == "pictures"]))
        self.assertIn("k-decoded", html)
        self.assertEqual(run(["scan", "-q", "--decode", "--html", page, self.clean])[0], 0)
        self.assertNotIn("decoded", contents(page).decode())

    def test_repair_decode_tells_before_and_after(self):
        target = os.path.join(self.dir, "repaired.vob")
        code, out, err = run(["repair", "-f", "--json", "--decode", self.damaged["flipped"], target])
        self.assertEqual(code, 0, err)
        record = json.loads(out)["files"][0]
        # Bits flipped in payload are kept by a repair: still broken after.
        self.assertGreater(record["decode"]["pictures_damaged"], 0)
        self.assertGreater(record["decode_result"]["pictures_damaged"], 0)
        code, out, err = run(["repair", "-f", "--decode", self.damaged["zeroed"], target])
        self.assertEqual(code, 0, err)
        self.assertRegex(out, r"\n  decoding: \d+ of \d+ pictures damaged, .* \(the source\)\n")
        self.assertRegex(out, r"\n  decoding: \d+ of \d+ pictures damaged, .* \(repaired\)\n")

    def test_a_command_without_its_module_still_scans_and_says_why_it_cannot_decode(self):
        # The check is loaded only for --decode, from beside the command or
        # its folder of modules: a lone copy of the command has neither.
        lone = os.path.join(self.dir, "lone")
        os.makedirs(lone, exist_ok=True)
        shutil.copy(BIN, lone)
        p = subprocess.run([os.path.join(lone, os.path.basename(BIN)), "scan", "--decode", self.clean],
                           capture_output=True, text=True)
        self.assertEqual(p.returncode, 0, p.stderr)
        self.assertIn("no damage, no clock discontinuity", p.stdout)
        self.assertIn("decoding: not done: cannot decode " + self.clean + ": the decode check is not available "
                      "(pellicor-decode.so is neither in " + lone + "/ nor in ", p.stdout)


if __name__ == "__main__":
    unittest.main()
