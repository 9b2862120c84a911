#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""The pellicor command's --salvage, end to end on damaged real streams: the
repair summary, the scan's text and JSON, and what the two agree on.

Environment: PELLICOR_BIN (the command), PELLICOR_TEST_STREAMS (folder with
ntsc.vob and pal.vob).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli"))
from test_cli import scan_report as report  # noqa: E402  (the scan JSON, checked against the schema)

BIN = os.environ.get("PELLICOR_BIN", "pellicor")
STREAMS = os.environ.get("PELLICOR_TEST_STREAMS", "")
PACK = 2048


def run(args, cwd):
    p = subprocess.run([BIN] + args, cwd=cwd, capture_output=True)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def stream(name):
    path = os.path.join(STREAMS, name)
    if not os.path.isfile(path):
        raise unittest.SkipTest(f"{path} missing: ffmpeg is not installed (scripts/install-deps.sh)")
    with open(path, "rb") as f:
        return f.read()


def damaged():
    """ntsc.vob with a start code bit flipped in packs 100 and 300, 200 bytes
    of junk inside the navigation packet of the first navigation pack after
    pack 10, and the last 500 bytes cut off."""
    d = bytearray(stream("ntsc.vob"))
    for i in (100, 300):
        d[i * PACK + 2] ^= 0x01
    nav = next(i for i in range(10, len(d) // PACK) if d[i * PACK + 17] == 0xBB)
    at = nav * PACK + 500
    d[at:at] = bytes((0x31 + 7 * i) % 251 + 1 for i in range(200))
    return bytes(d[:-500]), nav


class SalvageCommandTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pellicor-salvage-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        data, self.nav = damaged()
        # Where pack i of the clean stream lies in the damaged one.
        self.at = lambda i: i * PACK + (200 if i > self.nav else 0)
        with open(os.path.join(self.dir, "in.vob"), "wb") as f:
            f.write(data)
        self.size = len(data)

    def test_one_action_is_told_as_one(self):
        d = bytearray(stream("ntsc.vob"))
        d[100 * PACK + 2] ^= 0x01
        with open(os.path.join(self.dir, "one.vob"), "wb") as f:
            f.write(d)
        status, out, err = run(["repair", "--salvage", "one.vob", "one.out.vob"], self.dir)
        self.assertEqual((status, err), (0, ""))
        self.assertIn("  salvage:                1 action, 0 bytes of padding\n", out)

    def test_summary_tells_each_action_and_its_offsets(self):
        status, out, err = run(["repair", "--salvage", "in.vob", "out.vob"], self.dir)
        self.assertEqual((status, err), (0, ""))
        last = self.at(len(stream("ntsc.vob")) // PACK - 1)
        self.assertIn("  salvage:                4 actions, ", out)
        self.assertIn(f"    packs rebuilt:          2, at {self.at(100)} {self.at(300)}\n", out)
        self.assertIn(f"    packs padded:           1, at {last}\n", out)
        self.assertIn(f"    inserted runs removed:  1, at {self.nav * PACK + 500}\n", out)
        # Without the option the summary is the plain one.
        status, plain, _ = run(["repair", "in.vob", "plain.vob"], self.dir)
        self.assertEqual(status, 0)
        self.assertNotIn("salvage", plain)
        self.assertEqual(os.path.getsize(os.path.join(self.dir, "out.vob")),
                         os.path.getsize(os.path.join(self.dir, "plain.vob")) + 4 * PACK)
        # The result scans clean, with and without the option.
        for opts in ([], ["--salvage"]):
            status, scan, _ = run(["scan"] + opts + ["out.vob"], self.dir)
            self.assertEqual(status, 0)
            self.assertIn("  no damage, no clock discontinuity\n", scan)

    def test_scan_json_agrees_with_the_repair(self):
        status, out, _ = run(["scan", "--json", "--salvage", "in.vob"], self.dir)
        self.assertEqual(status, 0)
        entry = report(out)["files"][0]
        s = entry["salvage"]
        self.assertEqual((s["packs_rebuilt"], s["inserted_runs_removed"], s["packs_padded"]), (2, 1, 1))
        self.assertEqual(sum(v for k, v in s.items() if k not in ("padding_bytes", "actions")), len(s["actions"]))
        expected = sorted([(self.at(100), "rebuilt"), (self.at(300), "rebuilt"), (self.nav * PACK + 500, "run-removed"),
                           (self.at(len(stream("ntsc.vob")) // PACK - 1), "padded")])
        self.assertEqual([(a["offset"], a["kind"]) for a in s["actions"]], expected)
        self.assertEqual(entry["packs_kept"] * PACK - s["padding_bytes"] + entry["bytes_dropped"], entry["size"])
        self.assertEqual(sum(d["length"] for d in entry["damage"]), entry["bytes_dropped"])
        # The run removed is the damage between packs; the tail is what the
        # padded pack leaves out.
        self.assertEqual([(d["offset"], d["length"], d["where"]) for d in entry["damage"]][0],
                         (self.nav * PACK + 500, 200, "between-packs"))
        status, out, _ = run(["repair", "--salvage", "in.vob", "out.vob"], self.dir)
        self.assertIn(f"  packs written:          {entry['packs_kept']} ", out)
        # Without the option the entry has the fields it always had.
        status, out, _ = run(["scan", "--json", "in.vob"], self.dir)
        self.assertNotIn("salvage", report(out)["files"][0])

    def test_scan_text_lists_the_actions_in_source_order(self):
        status, out, _ = run(["scan", "--salvage", "in.vob"], self.dir)
        self.assertEqual(status, 0)
        lines = [l for l in out.splitlines() if l.startswith("  salvage at ")]
        self.assertIn(f"  salvage at {self.at(100)}: pack rebuilt", lines)
        self.assertEqual(len(lines), 4)
        at = [int(re.match(r"  \w+ at (\d+)", l).group(1)) for l in out.splitlines() if re.match(r"  \w+ at \d+", l)]
        self.assertEqual(at, sorted(at))
        self.assertRegex(out, r"a repair with --salvage keeps \d+ packs \(\d+ bytes, \d+ of them padding\)")

    def test_a_lone_pack_is_enough_to_start_from(self):
        d = bytearray(stream("pal.vob"))
        for at in range(PACK, len(d), 2 * PACK):
            d[at:at + PACK] = bytes(PACK)
        with open(os.path.join(self.dir, "holes.vob"), "wb") as f:
            f.write(d)
        status, _, err = run(["repair", "holes.vob", "a.vob"], self.dir)
        self.assertEqual(status, 3)
        self.assertIn("--salvage starts at a single one", err)
        status, out, err = run(["repair", "--salvage", "holes.vob", "b.vob"], self.dir)
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(os.path.getsize(os.path.join(self.dir, "b.vob")), (len(d) // PACK + 1) // 2 * PACK)
        with open(os.path.join(self.dir, "junk.vob"), "wb") as f:
            f.write(bytes(10000))
        status, _, err = run(["repair", "--salvage", "junk.vob", "c.vob"], self.dir)
        self.assertEqual(status, 3)
        self.assertIn("no well-formed 2048-byte pack at all", err)

    def test_help_names_the_option(self):
        for cmd in ("repair", "scan"):
            status, out, _ = run([cmd, "--help"], self.dir)
            self.assertEqual(status, 0)
            self.assertIn("      --salvage ", out)


if __name__ == "__main__":
    unittest.main()
