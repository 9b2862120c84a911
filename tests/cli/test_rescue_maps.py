#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""ddrescue mapfiles and bounded rescue, through the real command: an image
with holes and its map, malformed maps, and a FUSE file system whose bad
sectors fail slowly. Run one group with: test_rescue_maps.py -v MapfileTest"""
import json
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest
import unittest.mock

sys.dont_write_bytecode = True  # the source tree stays as it is
import faultfs  # noqa: E402
from test_cli import BIN, PACK, Dir, read, scan_report, stream, untimed, write  # noqa: E402


def mapfile_text(size, areas):
    """A ddrescue mapfile of size bytes; areas: (pos, length, status), in order."""
    lines = ["# Mapfile. Created by GNU ddrescue version 1.27", "0x00000000     +               1"]
    pos = 0
    for start, length, status in areas:
        if start > pos:
            lines.append(f"0x{pos:08X}  0x{start - pos:08X}  +")
        lines.append(f"0x{start:08X}  0x{length:08X}  {status}")
        pos = start + length
    if pos < size:
        lines.append(f"0x{pos:08X}  0x{size - pos:08X}  +")
    return ("\n".join(lines) + "\n").encode()


def stale(data, pack, count):
    """count packs copied from the start of data, marked so that any byte of
    them in a target can be found: pack-looking leftovers of another write."""
    out = bytearray(data[:count * PACK])
    for i in range(count):
        out[i * PACK + 1000:i * PACK + 1016] = b"STALE-%03d-%06d" % (i, pack)
    return bytes(out)


def runs(sectors):
    """(first, count) of each run of consecutive sectors, in order."""
    out = []
    for s in sorted(sectors):
        if out and out[-1][0] + out[-1][1] == s:
            out[-1][1] += 1
        else:
            out.append([s, 1])
    return [tuple(r) for r in out]


def bad_areas(path, statuses="?*/-"):
    """Sector numbers of every area of the map that is not finished (or of
    the statuses given), as ddrescue's own tool lists them (and so accepts
    the map)."""
    p = subprocess.run(["ddrescuelog", "-b2048", "-l" + statuses, path], capture_output=True, text=True)
    if p.returncode != 0:
        raise AssertionError("ddrescuelog refuses the map: " + p.stderr)
    return {int(n) for n in p.stdout.split()}


class MapfileTest(Dir):
    """An image whose holes its map records, zero-filled and stale."""

    HOLES = [(100, 5, "-", "zeros"), (300, 3, "?", "stale"), (450, 1, "/", "stale"), (600, 2, "*", "zeros")]

    def make_image(self):
        data = read(stream("ntsc.vob"))
        image, zeroed = bytearray(data), bytearray(data)
        for pack, count, _, fill in self.HOLES:
            zeroed[pack * PACK:(pack + count) * PACK] = bytes(count * PACK)
            image[pack * PACK:(pack + count) * PACK] = bytes(count * PACK) if fill == "zeros" else stale(
                data, pack, count)
        write(self.path("image.vob"), image)
        write(self.path("zeroed.vob"), zeroed)
        write(self.path("image.map"), mapfile_text(len(data), [(p * PACK, n * PACK, s) for p, n, s, _ in self.HOLES]))
        return len(data)

    def test_unread_areas_are_the_damage_and_never_reach_the_target(self):
        size = self.make_image()
        holes = sum(n for _, n, _, _ in self.HOLES)
        for salvage in ([], ["--salvage"]):
            with self.subTest(salvage=salvage):
                status, out, err = self.run_command(["scan", "--json", "--mapfile", "image.map", "image.vob"] + salvage)
                self.assertEqual((status, err), (0, ""))
                entry = scan_report(out)["files"][0]
                # Salvage may also cut, in a pack after a hole, the tail of
                # an audio frame the hole tore: damage inside that pack.
                damage = untimed(entry["damage"])
                unread = [d for d in damage if d["where"] == "unread"]
                fitted = {a["offset"] for a in entry.get("salvage", {}).get("actions", []) if a["kind"] == "frame-fitted"}
                cuts = [d for d in damage if d not in unread]
                self.assertEqual(unread, [{"offset": p * PACK, "length": n * PACK, "where": "unread"}
                                          for p, n, _, _ in self.HOLES])
                self.assertEqual(len(cuts), len(fitted) if salvage else 0)
                for cut in cuts:
                    self.assertIn(cut["offset"] // PACK * PACK, fitted)
                    self.assertLess(cut["length"], PACK)
                self.assertEqual((entry["packs_kept"], entry["bytes_dropped"]),
                                 (size // PACK - holes, holes * PACK + sum(d["length"] for d in cuts)))

                status, out, err = self.run_command(["repair", "-f", "--mapfile", "image.map", "image.vob",
                                                     "out.vob"] + salvage)
                self.assertEqual((status, err), (0, ""))
                self.assertIn(f"  never read:             {holes * PACK} bytes, passed over as well\n", out)
                target = read(self.path("out.vob"))
                self.assertNotIn(b"STALE-", target)
                # Without the map the stale packs pass for good ones.
                self.assertEqual(self.run_command(["repair", "-f", "image.vob", "trusting.vob"] + salvage)[0], 0)
                self.assertIn(b"STALE-", read(self.path("trusting.vob")))
                # The unread areas cost exactly themselves: the target is the
                # repair of the image with every hole zeroed.
                self.assertEqual(self.run_command(["repair", "-f", "zeroed.vob", "z.vob"] + salvage)[0], 0)
                self.assertEqual(target, read(self.path("z.vob")))

    def test_a_map_that_ends_early_says_so(self):
        size = self.make_image()
        write(self.path("short.map"), mapfile_text(100 * PACK, []))
        status, out, err = self.run_command(["scan", "--json", "--mapfile", "short.map", "image.vob"])
        # Nothing past the map's end is trusted.
        self.assertEqual(untimed(scan_report(out)["files"][0]["damage"]),
                         [{"offset": 100 * PACK, "length": size - 100 * PACK, "where": "unread"}])
        self.assertEqual((status, err), (0, f"pellicor: image.vob: the mapfile speaks of the first {100 * PACK} bytes only, and "
                              f"{size - 100 * PACK} bytes of the source lie past them: they count as never read\n"))

    def test_malformed_maps_are_refused_naming_the_line(self):
        self.make_image()
        head = "# Mapfile\n0x0 +\n"
        cases = [
            ("unsorted", head + "0x1000 0x1000 +\n0x0 0x1000 +\n", "line 4: the areas are out of order"),
            ("overlapping", head + "0x0 0x1000 +\n0x800 0x1000 -\n", "line 4: the area overlaps the one before it"),
            ("bad status", head + "0x0 0x1000 x\n", "line 3: 'x' is not an area status (? * / - +)"),
            ("huge number", head + "0x0 0xFFFFFFFFFFFFFFFFFF +\n", "line 3: '0xFFFFFFFFFFFFFFFFFF' is too large"),
            ("truncated line", head + "0x0 0x1000 +\n0x1000 0x", "line 4: the line is cut short: 'position size "
                                                                  "status' expected"),
            ("no status line", "# nothing\n", "line 1: no status line: this is not a ddrescue mapfile"),
        ]
        for name, text, message in cases:
            with self.subTest(name=name):
                write(self.path("bad.map"), text.encode())
                for command in (["scan"], ["repair"]):
                    args = command + ["--mapfile", "bad.map", "image.vob"] + (["out.vob"] if command == ["repair"]
                                                                             else [])
                    self.assertEqual(self.run_command(args), (1, "", f"pellicor: mapfile bad.map: {message}\n"))
        self.assertNotIn("out.vob", self.listing())
        usage = "\nTry 'pellicor {0} --help' for more information.\n"
        for args, message in [
            (["repair", "--retries", "x"], "pellicor repair: invalid number of retries 'x' (a whole number from 0 to "
                                           "100)" + usage.format("repair")),
            (["scan", "--time-limit=0"], "pellicor scan: invalid time limit '0' (a number of seconds, or with s, m, "
                                         "h or d after it: 90s, 30m, 2h)" + usage.format("scan")),
            (["scan", "--time-limit=2w"], "pellicor scan: invalid time limit '2w' (a number of seconds, or with s, "
                                          "m, h or d after it: 90s, 30m, 2h)" + usage.format("scan")),
            (["repair", "--mapfile-out", "m", "image.vob", "out.vob"],
             "pellicor: --mapfile-out writes the map of what --rescue read: give --rescue with it\n"),
            (["repair", "--time-limit", "1h", "image.vob", "out.vob"],
             "pellicor: --retries and --time-limit bound what --rescue does: give --rescue with them\n"),
            (["repair", "--mapfile", "image.map", "-o", "out", "image.vob", "zeroed.vob"],
             "pellicor: --mapfile is the map of one file, image or drive: give one SRC with it\n"),
            (["repair", "--mapfile", "image.map", "--join", "image.vob", "zeroed.vob", "out.vob"],
             "pellicor: --mapfile is the map of one file, image or drive; files joined have one each\n"),
        ]:
            with self.subTest(args=args):
                os.makedirs(self.path("out"), exist_ok=True)
                self.assertEqual(self.run_command(args)[::2], (1, message))
        status, _, err = self.run_command(["scan", "--mapfile", "missing.map", "image.vob"])
        self.assertEqual((status, err), (1, "pellicor: mapfile missing.map: cannot read it: no such file or "
                                            "directory\n"))


class BoundedRescueTest(Dir):
    """Bad sectors that each take 20 ms to fail, more of them than the time
    limit lets the rescue try. What the rescue may do in the time depends on
    how busy the machine is; what it did is told by the map and by the
    file system, which counts every sector tried alone."""

    DELAY = 0.020

    def rescue(self, data, bad, limit):
        """Rescues data off a medium whose bad sectors fail slowly, under
        limit seconds, into out.vob: the map's areas by status, and the
        failed reads of one sector, by sector."""
        os.mkdir(self.path("mnt"))
        fs = faultfs.FaultyFile(self.path("mnt"), data, bad, delay=self.DELAY)
        src = fs.mount(self)
        start = time.monotonic()
        status, out, err = self.run_command(["repair", "-q", "--rescue", "--retries", "1", "--time-limit",
                                             f"{limit}s", src, "out.vob"])
        print(f"\nbounded rescue of {len(bad)} bad sectors at {self.DELAY * 1000:.0f} ms a failed read: "
              f"{time.monotonic() - start:.1f} s, {sum(fs.sector_reads.values())} failed reads of one sector, "
              f"{fs.failed_reads} in all (every bad sector tried once would take {len(bad) * self.DELAY:.0f} s)",
              file=sys.stderr)
        self.assertEqual((status, err), (0, ""))
        areas = {status: bad_areas(self.path("out.vob.map"), status) for status in "-/?"}
        tried = fs.sector_reads
        # The bound the option sets, on what the limit limits: each of those
        # reads took at least the delay, and none began past the limit. Load
        # only makes each slower, and so fewer.
        self.assertLessEqual(sum(tried.values()), limit / self.DELAY + 1)
        self.assertLessEqual(max(tried.values()), 2)  # once, and one retry
        # Tried and bad is what the reader tried alone; what it did not try
        # alone it may not call bad, and never calls a bad sector read.
        self.assertEqual(areas["-"], set(tried))
        self.assertLessEqual(areas["/"], bad)
        self.assertLessEqual(bad, areas["-"] | areas["/"] | areas["?"])
        # Not every bad sector could be tried: the limit stopped the rescue.
        self.assertLess(len(areas["-"]), len(bad))

        # The map and an image of the same medium whose bad sectors hold
        # stale packs give the rescue's target again: the map tells exactly
        # which sectors the target lacks, whatever the rescue managed.
        image = bytearray(data)
        for first, count in runs(bad):
            image[first * PACK:(first + count) * PACK] = stale(data, first, count)
        write(self.path("image.vob"), image)
        self.assertEqual(self.run_command(["repair", "--mapfile", "out.vob.map", "image.vob", "again.vob"]),
                         (0, unittest.mock.ANY, ""))
        self.assertEqual(read(self.path("again.vob")), read(self.path("out.vob")))
        return areas

    def test_bounded_rescue_keeps_its_bound_and_maps_what_it_did(self):
        # 10,000 bad sectors: reading every one would take over 200 s.
        clip = read(stream("ntsc.vob"))
        data = clip * 20
        step = len(data) // PACK // 10
        bad = {r * step + 300 + i for r in range(10) for i in range(1000)}
        self.rescue(data, bad, 30)

    def test_a_time_limit_leaves_bad_untrimmed_and_untried_areas_apart(self):
        # A long run of bad sectors first: the rescue skips into it, trims
        # it from both ends, and scrapes its inside until half the time is
        # spent. Then isolated ones, each a failed read of its own, more of
        # them than the rest of the time allows: the reads past the limit
        # are not tried at all.
        data = read(stream("ntsc.vob")) * 20
        run = set(range(300, 500))
        isolated = {1000 + 40 * i for i in range(300)}
        areas = self.rescue(data, run | isolated, 4)
        self.assertTrue(areas["/"], "no area trimmed and left unscraped")
        self.assertLessEqual(areas["/"], run)
        self.assertTrue(areas["?"] & isolated, "no bad sector left untried")
        # Untried areas hold readable sectors too: those of the reads never
        # split.
        self.assertTrue(areas["?"] - isolated)

    def test_ctrl_c_stops_within_one_sector_read(self):
        clip = read(stream("ntsc.vob"))
        bad = set(range(300, 2300))
        os.mkdir(self.path("mnt"))
        fs = faultfs.FaultyFile(self.path("mnt"), clip * 3, bad, delay=self.DELAY)
        src = fs.mount(self)
        proc = subprocess.Popen([BIN, "repair", "-q", "--rescue", src, "out.vob"], cwd=self.dir,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        while fs.failed_reads < 20 and proc.poll() is None:
            time.sleep(0.05)
        proc.send_signal(signal.SIGINT)
        at_signal = fs.failed_reads
        out, err = proc.communicate(timeout=60)
        self.assertEqual(proc.returncode, 130, err)
        # The one read under way when the signal came, and no more.
        self.assertLessEqual(fs.failed_reads - at_signal, 1)
        self.assertEqual(err.decode(), f"pellicor: {src}: interrupted; nothing was written under the name out.vob\n")


class DriveTest(Dir):
    """A failing block device: a read-only loop device over the FUSE file,
    so that its bad sectors fail in the kernel's block layer as a drive's
    do. Root and losetup only."""

    def test_a_failing_block_device_is_rescued_read_only(self):
        if os.getuid() != 0 or not shutil.which("losetup"):
            self.skipTest("loop devices need root and losetup")
        data = read(stream("ntsc.vob"))
        # Pairs on 4096-byte boundaries: the block layer reads whole pages.
        bad = {300, 301, 500, 501, 502, 503}
        os.mkdir(self.path("mnt"))
        fs = faultfs.FaultyFile(self.path("mnt"), data, bad)
        device = loop_device(self, fs.mount(self))
        status, out, err = self.run_command(["repair", "--rescue", device, "out.vob"])
        self.assertEqual((status, err), (0, ""))
        self.assertIn("  unreadable sectors:     6, read as zeros: 2 at 614400, 4 at 1024000\n", out)
        self.assertEqual(bad_areas(self.path("out.vob.map")), bad)
        # The rescue through the block device is the rescue of the file.
        self.assertEqual(self.run_command(["repair", "--rescue", "--mapfile-out", "file.map", fs.path, "file.vob"])[0], 0)
        self.assertEqual(read(self.path("out.vob")), read(self.path("file.vob")))
        self.assertEqual(fs.opcodes & faultfs.WRITES, set())


def loop_device(test, path):
    """A read-only loop device over path, detached after the test; skips the
    test where none can be made."""
    p = subprocess.run(["losetup", "--read-only", "--find", "--show", path], capture_output=True, text=True)
    if p.returncode != 0:
        test.skipTest("no loop device here: " + p.stderr.strip())
    device = p.stdout.strip()
    test.addCleanup(subprocess.run, ["losetup", "--detach", device])
    return device


if __name__ == "__main__":
    unittest.main()
