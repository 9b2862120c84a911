#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""End-to-end tests of whole titles: the command repairing, scanning and
listing a real DVD-Video folder and its UDF image (dvdauthor and genisoimage
over ffmpeg streams, made by tests/data/make-titles.sh), files joined with
--join, parts written with --parts, and the clock kept with --keep-clock.

Environment: PELLICOR_BIN (the command), PELLICOR_TEST_TITLES (the folder with
dvd/, dvd.iso and title.vob). Run one group with: test_titles.py -v CleanTest
"""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # the source tree stays as it is
from test_cli import read, scan_report, write  # noqa: E402

BIN = os.environ.get("PELLICOR_BIN", "pellicor")
TITLES = os.environ.get("PELLICOR_TEST_TITLES", "")
PACK = 2048
# One frame of the title's 30000/1001 frames a second.
FRAME = 1001 / 30000


def fixture(*names):
    path = os.path.join(TITLES, *names)
    if not os.path.exists(path):
        raise unittest.SkipTest(f"{path} missing: the whole-title fixtures were not made (make-titles.sh)")
    return path


def run(args, cwd=None):
    p = subprocess.run([BIN] + args, cwd=cwd, capture_output=True)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def without_ifos(image):
    """The image with every IFO and BUP overwritten: each pack that begins
    with an IFO's signature."""
    noifo = bytearray(image)
    for signature in (b"DVDVIDEO-VTS", b"DVDVIDEO-VMG"):
        at = noifo.find(signature)
        while at >= 0:
            if at % PACK == 0:
                noifo[at:at + PACK] = b"\xa5" * PACK
            at = noifo.find(signature, at + 1)
    return bytes(noifo)


def video_timing(path):
    """The video stream's duration (first PTS to the end of the last frame)
    and its packets' DTS in file order, from ffprobe."""
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "packet=pts_time,dts_time,duration_time", "-of", "json", path],
                         capture_output=True, check=True).stdout
    packets = json.loads(out)["packets"]
    pts = [float(p["pts_time"]) for p in packets if p.get("pts_time") not in (None, "N/A")]
    dts = [float(p["dts_time"]) for p in packets if p.get("dts_time") not in (None, "N/A")]
    return max(pts) - min(pts) + FRAME, dts



def run_with_progress(args, cwd):
    """run(args) with --progress on a pipe; also how its last block ended
    and the status it told."""
    from test_reports import progress_blocks
    r, w = os.pipe()
    proc = subprocess.Popen([BIN] + args[:1] + [f"--progress={w}"] + args[1:], cwd=cwd, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, pass_fds=[w])
    os.close(w)
    with os.fdopen(r) as f:
        text = f.read()
    out, err = proc.communicate(timeout=120)
    blocks, _ = progress_blocks(text)
    return (proc.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace"),
            [(end, block.get("status")) for block, end in blocks if end == "end"])

class Titles(unittest.TestCase):
    """A scratch folder, a copy of the fixture's folder to damage, and the
    fixture's image, whose checksum no run may change."""

    @classmethod
    def setUpClass(cls):
        cls.image = fixture("dvd.iso")
        cls.folder = fixture("dvd")
        cls.title = fixture("title.vob")
        cls.image_sum = sha256(cls.image)
        cls.folder_sums = {n: sha256(os.path.join(cls.folder, "VIDEO_TS", n))
                           for n in os.listdir(os.path.join(cls.folder, "VIDEO_TS"))}

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pellicor-titles-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.addCleanup(self.check_sources_unchanged)

    def check_sources_unchanged(self):
        self.assertEqual(sha256(self.image), self.image_sum, "the image changed")
        for name, digest in self.folder_sums.items():
            self.assertEqual(sha256(os.path.join(self.folder, "VIDEO_TS", name)), digest, name + " changed")

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def parts(self, folder=None):
        vts = os.path.join(folder or self.folder, "VIDEO_TS")
        return [os.path.join(vts, f"VTS_01_{n}.VOB") for n in (1, 2, 3)]

    def copy_folder(self, name="copy"):
        shutil.copytree(self.folder, self.path(name))
        return self.path(name)

    def repair(self, args, status=0):
        code, out, err = run(["repair", "-q"] + args)
        self.assertEqual(code, status, err)
        return err

    def assert_plays_through(self, path, reference):
        """The result plays as long as the reference, within a frame, and its
        decoding times never step back."""
        duration, dts = video_timing(path)
        expected, _ = video_timing(reference)
        self.assertAlmostEqual(duration, expected, delta=FRAME)
        backward = [(i, a, b) for i, (a, b) in enumerate(zip(dts, dts[1:])) if b < a]
        self.assertEqual(backward, [])


class CleanTest(Titles):
    """An undamaged title set comes out as its parts joined, byte for byte."""

    def test_folder_image_and_video_ts_give_the_title_and_each_set_unchanged(self):
        title = read(self.title)
        second = read(os.path.join(self.folder, "VIDEO_TS", "VTS_02_1.VOB"))
        for source in [self.folder, os.path.join(self.folder, "VIDEO_TS"), self.image]:
            with self.subTest(source=source):
                out = self.path(os.path.basename(source) + ".out")
                self.repair([source, out])
                self.assertEqual(sorted(os.listdir(out)), ["VTS_01.VOB", "VTS_02.VOB"])
                self.assertEqual(read(os.path.join(out, "VTS_01.VOB")), title)
                self.assertEqual(read(os.path.join(out, "VTS_02.VOB")), second)
        self.assert_plays_through(self.path("dvd.iso.out", "VTS_01.VOB"), self.title)

    def test_menus_are_repaired_as_streams_of_their_own(self):
        self.repair(["--menus", self.image, self.path("out")])
        self.assertEqual(sorted(os.listdir(self.path("out"))),
                         ["VIDEO_TS.VOB", "VTS_01.VOB", "VTS_01_0.VOB", "VTS_02.VOB"])
        for name in ["VIDEO_TS.VOB", "VTS_01_0.VOB"]:
            self.assertEqual(read(self.path("out", name)), read(os.path.join(self.folder, "VIDEO_TS", name)))

    def test_summary_names_each_title_set_and_help_says_ifo_files_are_left_alone(self):
        code, out, err = run(["repair", self.image, self.path("out")])
        self.assertEqual(code, 0, err)
        self.assertIn(f"{self.image}:VTS_01 -> {self.path('out', 'VTS_01.VOB')}: repaired in", out)
        self.assertIn("clock discontinuities:  none", out)
        code, out, _ = run(["repair", "--help"])
        self.assertIn("IFO and BUP files are left alone", out)


    def test_a_set_of_two_titles_keeps_the_clock_the_second_title_starts(self):
        two = fixture("two")
        code, out, err = run(["repair", two, self.path("out")])
        self.assertEqual(code, 0, err)
        self.assertIn("clock discontinuities:  none", out)
        self.assertEqual(read(self.path("out", "VTS_01.VOB")), read(os.path.join(two, "VIDEO_TS", "VTS_01_1.VOB")))
        # Its time is both titles', 6 s and 2 s, though the clock starts
        # again at the second.
        code, out, err = run(["scan", two])
        self.assertEqual(code, 0, err)
        self.assertIn("nothing lost of 0:08", out)


class DamageTest(Titles):
    """Damage inside a part and across a seam: a title set comes out as the
    single-file repair, with the clock kept, of its parts joined."""

    def damaged_copy(self, how):
        copy = self.copy_folder(how.replace(" ", "-"))
        p1, p2, p3 = self.parts(copy)
        if how == "inside a part":
            data = bytearray(read(p2))
            data[5000:9000] = b"\xa5" * 4000
            data[3_000_001:3_000_700] = b""  # bytes lost: later packs shift
            write(p2, bytes(data))
        elif how == "across a seam":
            a, b = bytearray(read(p1)), bytearray(read(p2))
            a[-1500:] = b"\x00" * 1500
            b[:2500] = b"\x00" * 2500
            write(p1, bytes(a))
            write(p2, bytes(b))
        elif how == "a pack cut by the seam":
            # Junk at the end of one part: the next part's packs no longer
            # sit at pack boundaries of the stream.
            with open(p1, "ab") as f:
                f.write(b"\x33" * 333)
        return copy

    def test_title_set_repair_is_the_kept_clock_repair_of_the_parts_joined(self):
        for how in ["inside a part", "across a seam", "a pack cut by the seam"]:
            with self.subTest(how=how):
                copy = self.damaged_copy(how)
                joined = self.path("joined.vob")
                write(joined, b"".join(read(p) for p in self.parts(copy)))
                out = copy + ".out"
                self.repair([copy, out])
                self.repair(["--force", "--keep-clock", joined, self.path("single.vob")])
                result = read(os.path.join(out, "VTS_01.VOB"))
                self.assertEqual(result, read(self.path("single.vob")))
                self.assertLess(len(result), len(read(joined)))
                self.assertEqual(len(result) % PACK, 0)
                self.assert_plays_through(os.path.join(out, "VTS_01.VOB"), self.title)


class PartsTest(Titles):
    """--parts: whole packs in each part, none larger than the limit, the
    parts joined being the one-file result."""

    def test_parts_hold_whole_packs_within_the_limit(self):
        title = read(self.title)
        for limit in [PACK * 2100, 1 << 30]:
            with self.subTest(limit=limit):
                out = self.path(f"out{limit}")
                self.repair(["--parts", f"--part-size={limit}", self.image, out])
                names = sorted((n for n in os.listdir(out) if n.startswith("VTS_01_")),
                               key=lambda n: int(n[7:-4]))
                self.assertEqual(len(names), -(-len(title) // limit))
                sizes = [os.path.getsize(os.path.join(out, n)) for n in names]
                self.assertTrue(all(s % PACK == 0 and 0 < s <= limit for s in sizes), sizes)
                self.assertTrue(all(s == limit for s in sizes[:-1]), sizes)
                self.assertEqual(b"".join(read(os.path.join(out, n)) for n in names), title)
                self.assertIn("VTS_02_1.VOB", os.listdir(out))

    def test_a_part_name_that_is_taken_is_refused_before_the_run(self):
        # A part in the middle, and the last of the five.
        for taken in ["VTS_01_3.VOB", "VTS_01_5.VOB"]:
            with self.subTest(taken=taken):
                out = self.path("out" + taken)
                os.mkdir(out)
                write(os.path.join(out, taken), b"keep")
                err = self.repair(["--parts", f"--part-size={PACK * 4000}", self.image, out], 4)
                self.assertIn(f"{taken} exists; use --force to overwrite it", err)
                self.assertEqual([n for n in os.listdir(out) if n.startswith("VTS_01_")], [taken])
                self.assertEqual(read(os.path.join(out, taken)), b"keep")

    def test_a_part_size_that_needs_more_than_nine_parts_is_refused(self):
        # The smallest size that nine parts hold the title in, in whole packs.
        smallest = -(-(-(-os.path.getsize(self.title) // 9)) // PACK) * PACK
        for size, status in [(PACK * 2, 1), (smallest - PACK, 1), (smallest, 0)]:
            with self.subTest(size=size):
                out = self.path(f"out{size}")
                code, _, err = run(["repair", "-q", "--parts", f"--part-size={size}", self.image, out])
                self.assertEqual(code, status, err)
                if status:
                    parts = -(-os.path.getsize(self.title) // size)
                    self.assertEqual(err, f"pellicor repair: VTS_01 would need {parts} parts of {size} bytes, and a "
                                          f"title set has at most 9; give --part-size={smallest} or more\n"
                                          "Try 'pellicor repair --help' for more information.\n")
                    self.assertEqual(os.listdir(out), [])
                else:
                    self.assertEqual(len([n for n in os.listdir(out) if n.startswith("VTS_01_")]), 9)

    def test_a_part_size_that_is_no_whole_number_of_packs_is_a_usage_error(self):
        for size in ["1000", "0", "2147483648", "x"]:
            code, _, err = run(["repair", "--parts", f"--part-size={size}", self.image, self.path("o")])
            self.assertEqual(code, 1, err)
            self.assertIn("invalid part size", err)
        code, _, err = run(["repair", "--parts", self.title, self.path("o.vob")])
        self.assertEqual(code, 1)
        self.assertIn("--parts, --part-size and --menus go with a DVD-Video folder, image or drive", err)


class JoinTest(Titles):
    """--join and --keep-clock: parts repaired as one stream, or alone."""

    def test_join_gives_the_title_and_keep_clock_keeps_each_part(self):
        self.repair(["--join"] + self.parts() + [self.path("joined.vob")])
        self.assertEqual(read(self.path("joined.vob")), read(self.title))
        self.assert_plays_through(self.path("joined.vob"), self.title)
        for part in self.parts():
            with self.subTest(part=part):
                self.repair(["--keep-clock", part, self.path("kept.vob")])
                self.assertEqual(read(self.path("kept.vob")), read(part))
                # Without it a later part starts against 0: its first pack
                # is re-stamped.
                self.repair(["--force", part, self.path("plain.vob")])
                plain, original = read(self.path("plain.vob")), read(part)
                self.assertEqual(plain[:PACK] == original[:PACK], part.endswith("_1.VOB"))
                os.remove(self.path("kept.vob"))

    def test_parts_of_different_title_sets_are_joined_with_the_jump_restamped(self):
        second = os.path.join(self.folder, "VIDEO_TS", "VTS_02_1.VOB")
        code, out, err = run(["repair", "--join", second, self.parts()[2], self.path("mixed.vob")])
        self.assertEqual(code, 0, err)
        self.assertIn("clock discontinuities:  1, re-stamped", out)
        self.assertEqual(os.path.getsize(self.path("mixed.vob")),
                         os.path.getsize(second) + os.path.getsize(self.parts()[2]))
        _, dts = video_timing(self.path("mixed.vob"))
        self.assertEqual([(a, b) for a, b in zip(dts, dts[1:]) if b < a], [])

    def test_join_refuses_a_target_that_is_one_of_its_parts(self):
        copy = self.copy_folder()
        parts = self.parts(copy)
        before = read(parts[1])
        err = self.repair(["--force", "--join"] + parts + [parts[1]], 4)
        self.assertIn("it is the source", err)
        self.assertEqual(read(parts[1]), before)


class BadInputTest(Titles):
    """What is no disc, or half of one: a clear message, its own status."""

    def test_bad_sources(self):
        write(self.path("random.iso"), os.urandom(3 << 20))
        os.mkdir(self.path("empty"))
        os.makedirs(self.path("emptyvts", "VIDEO_TS"))
        image = read(self.image)
        write(self.path("head.iso"), image[:PACK * 40])
        write(self.path("cut.iso"), image[:30_000_000])
        gap = self.copy_folder("gap")
        os.remove(self.parts(gap)[1])
        nofirst = self.copy_folder("nofirst")
        os.remove(self.parts(nofirst)[0])
        write(self.path("noifo.iso"), without_ifos(image))
        title = read(self.title)
        cases = [
            # command, status, a line of stderr, the title set's output (None:
            # none; a tuple: the parts of that index that are there, repaired as
            # one stream)
            (["list", "random.iso"], 9, "random.iso is not a DVD image: it holds no ISO 9660 or UDF file system",
             None),
            (["list", "head.iso"], 9, "head.iso is not a DVD-Video image: its file system has no VIDEO_TS folder", None),
            (["list", "empty"], 9, "empty is not a DVD-Video folder: it holds no VIDEO_TS folder and no VOB files",
             None),
            (["list", "missing"], 2, "cannot open missing: no such file or directory", None),
            (["list", "emptyvts"], 9, "emptyvts is not a DVD-Video folder: its VIDEO_TS folder holds no VOB files "
             "(VIDEO_TS.VOB, VTS_nn_n.VOB)", None),
            (["repair", "-q", "head.iso", "out"], 9, "head.iso is not a DVD-Video image", None),
            (["scan", "head.iso"], 9, "head.iso is not a DVD-Video image", None),
            (["repair", "-q", "cut.iso", "out"], 10,
             "cut.iso:VTS_01: the image is cut short: it holds 1228800 of the 11393024 bytes of VTS_01_3.VOB",
             title[:len(title) - 11393024 + 1228800]),
            (["repair", "-q", "--allow-gaps", "cut.iso", "out"], 0, "cut.iso:VTS_02: the image is cut short",
             title[:len(title) - 11393024 + 1228800]),
            (["repair", "-q", "gap", "out"], 10,
             "gap:VTS_01: VTS_01_2.VOB is missing; repairing VTS_01_1.VOB, VTS_01_3.VOB as one stream", (0, 2)),
            (["repair", "-q", "--allow-gaps", "gap", "out"], 0, "gap:VTS_01: VTS_01_2.VOB is missing", (0, 2)),
            (["scan", "gap"], 10, "gap:VTS_01: VTS_01_2.VOB is missing; scanning VTS_01_1.VOB, VTS_01_3.VOB", None),
            # The first part is no more needed than any other: the clock
            # starts where the parts that are there start it.
            (["repair", "-q", "nofirst", "out"], 10,
             "nofirst:VTS_01: VTS_01_1.VOB is missing; repairing VTS_01_2.VOB, VTS_01_3.VOB as one stream", (1, 2)),
            (["scan", "nofirst"], 10,
             "nofirst:VTS_01: VTS_01_1.VOB is missing; scanning VTS_01_2.VOB, VTS_01_3.VOB", None),
            (["repair", "-q", "noifo.iso", "out"], 0, None, title),
            (["repair", "-q", self.folder, self.folder], 4,
             f"refusing to write into {self.folder}: it lies inside the source {self.folder}", None),
            (["repair", "-q", self.folder, os.path.join(self.folder, "out")], 4,
             f"refusing to write into {os.path.join(self.folder, 'out')}: it lies inside the source {self.folder}",
             None),
            (["repair", "-q", "random.iso", "out"], 4, "cannot write out: it is a directory", None),
        ]
        for args, status, line, result in cases:
            with self.subTest(args=args):
                shutil.rmtree(self.path("out"), True)
                os.mkdir(self.path("out"))
                if args[0] == "list":
                    code, out, err = run(args, cwd=self.dir)
                else:
                    # Progress for programs ends with the status the command
                    # exits with, checks after the run included.
                    code, out, err, ends = run_with_progress(args, self.dir)
                    self.assertEqual(ends, [("end", str(status))], err)
                self.assertEqual(code, status, err)
                if line:
                    self.assertIn("pellicor: " + line, err)
                else:
                    self.assertEqual(err, "")
                made = os.path.join(self.dir, "out", "VTS_01.VOB")
                if result is None:
                    self.assertFalse(os.path.exists(made))
                elif isinstance(result, tuple):
                    # The parts that are there, as one stream.
                    joined = self.path("joined.vob")
                    write(joined, b"".join(read(self.parts()[i]) for i in result))
                    self.repair(["--force", "--keep-clock", joined, self.path("joined.out")])
                    self.assertEqual(read(made), read(self.path("joined.out")))
                else:
                    self.assertEqual(read(made), result)
        code, out, _ = run(["list", "noifo.iso"], cwd=self.dir)
        self.assertEqual(code, 0)
        self.assertIn("    titles: not known (VTS_01_0.IFO and its backup cannot be read)\n", out)

    def test_encrypted_packs_are_refused(self):
        copy = self.copy_folder()
        for part in self.parts(copy):
            data = bytearray(read(part))
            for pack in range(0, len(data), PACK):
                p = pack + 14 + (data[pack + 13] & 7)
                while p + 7 <= pack + PACK and data[p:p + 3] == b"\0\0\1":
                    if (0xC0 <= data[p + 3] <= 0xEF or data[p + 3] == 0xBD) and data[p + 6] & 0xC0 == 0x80:
                        data[p + 6] |= 0x10
                    p += 6 + int.from_bytes(data[p + 4:p + 6], "big")
            write(part, bytes(data))
        for args in (["repair", "-q", copy, self.path("out")], ["scan", copy]):
            code, _, err = run(args)
            self.assertEqual(code, 11, err)
            self.assertIn(f"pellicor: {copy}:VTS_01: its packs are encrypted (CSS)", err)
        self.assertNotIn("VTS_01.VOB", os.listdir(self.path("out")))


class DeviceTest(Titles):
    """A drive: the image behind a read-only loop device, as root only."""

    def test_a_read_only_block_device_is_listed_and_repaired(self):
        if os.getuid() != 0 or not shutil.which("losetup"):
            self.skipTest("loop devices need root and losetup")
        p = subprocess.run(["losetup", "--read-only", "--find", "--show", self.image], capture_output=True)
        if p.returncode != 0:
            self.skipTest("no loop device here: " + p.stderr.decode(errors="replace").strip())
        device = p.stdout.decode().strip()
        self.addCleanup(subprocess.run, ["losetup", "--detach", device])
        code, out, err = run(["list", device])
        self.assertEqual(code, 0, err)
        self.assertTrue(out.startswith(f"{device}: DVD drive\n"), out)
        self.repair([device, self.path("out")])
        self.assertEqual(read(self.path("out", "VTS_01.VOB")), read(self.title))

    def test_a_failing_drive_is_rescued_and_mapped_in_the_discs_offsets(self):
        import faultfs
        from test_rescue_maps import bad_areas, loop_device, stale
        if os.getuid() != 0 or not shutil.which("losetup"):
            self.skipTest("loop devices need root and losetup")
        image = read(self.image)
        title = read(self.title)
        first = image.find(title[:4 * PACK]) // PACK
        # Pairs on 4096-byte boundaries, inside the title set: the block
        # layer reads whole pages, and the file system stays readable.
        bad = {s for start in (first + 1000, first + 6000) for s in range(start - start % 2, start - start % 2 + 6)}
        os.mkdir(self.path("mnt"))
        fs = faultfs.FaultyFile(self.path("mnt"), image, bad)
        device = loop_device(self, fs.mount(self))
        self.repair(["--rescue", device, self.path("out")])
        self.assertEqual(fs.opcodes & faultfs.WRITES, set())
        # The title set's map is in the disc's offsets: what lies before the
        # title set was not read by it, and the rest is the bad sectors.
        self.assertEqual(bad_areas(self.path("out", "VTS_01.VOB.map")), set(range(first)) | bad)
        # That map and an image whose bad sectors hold stale packs give the
        # rescued title set again.
        patched = bytearray(image)
        for s in bad:
            patched[s * PACK:(s + 1) * PACK] = stale(title, s, 1)
        write(self.path("stale.iso"), patched)
        code, _, err = run(["repair", "-q", "--mapfile", self.path("out", "VTS_01.VOB.map"), self.path("stale.iso"),
                            self.path("again")])
        self.assertIn("pellicor: " + self.path("stale.iso") + ":VTS_02: the mapfile speaks of the first", err)
        self.assertEqual(read(self.path("again", "VTS_01.VOB")), read(self.path("out", "VTS_01.VOB")))


class ListScanTest(Titles):
    """list: parts, sizes, titles, chapters and times; scan per title set."""

    def test_list_shows_every_stream_and_the_titles_of_each_set(self):
        sizes = {n: os.path.getsize(os.path.join(self.folder, "VIDEO_TS", n))
                 for n in os.listdir(os.path.join(self.folder, "VIDEO_TS"))}
        title = sum(sizes[f"VTS_01_{n}.VOB"] for n in (1, 2, 3))
        expected = "\n".join([
            "{name}: {kind}",
            f"  VIDEO_TS (the disc's menu): 1 part, {sizes['VIDEO_TS.VOB']} bytes",
            f"    VIDEO_TS.VOB   {sizes['VIDEO_TS.VOB']} bytes",
            f"  VTS_01: 3 parts, {title} bytes",
        ] + [f"    VTS_01_{n}.VOB   {sizes[f'VTS_01_{n}.VOB']} bytes" for n in (1, 2, 3)] + [
            "    title 1: 4 chapters, 0:00:39.967, the main title",
            f"  VTS_01_0 (the title set's menu): 1 part, {sizes['VTS_01_0.VOB']} bytes",
            f"    VTS_01_0.VOB   {sizes['VTS_01_0.VOB']} bytes",
            f"  VTS_02: 1 part, {sizes['VTS_02_1.VOB']} bytes",
            f"    VTS_02_1.VOB   {sizes['VTS_02_1.VOB']} bytes",
            # The disc's number, as a player shows it and the scan names it.
            "    title 2 (VTS_02's title 1): 1 chapter, 0:00:06.000",
            ""])
        for source, kind in [(self.folder, "DVD-Video folder"), (self.image, "DVD-Video image")]:
            code, out, err = run(["list", source])
            self.assertEqual((code, err), (0, ""))
            self.assertEqual(out, expected.format(name=source, kind=kind))

        # A PAL title's frames are 25 a second: 4 s and 13 frames.
        pal = fixture("pal")
        size = os.path.getsize(os.path.join(pal, "VIDEO_TS", "VTS_01_1.VOB"))
        self.assertEqual(run(["list", pal]), (0, f"{pal}: DVD-Video folder\n  VTS_01: 1 part, {size} bytes\n"
                                                 f"    VTS_01_1.VOB   {size} bytes\n"
                                                 "    title 1: 2 chapters, 0:00:04.520, the main title\n", ""))

        copy = self.copy_folder()
        with open(os.path.join(copy, "VIDEO_TS", "VTS_02_1.VOB"), "r+b") as f:
            f.seek(500 * PACK)
            f.write(b"\xff" * 3 * PACK)
        code, out, err = run(["scan", "--json", copy])
        self.assertEqual(code, 0, err)
        (damage,) = scan_report(out)["files"][1]["damage"]
        self.assertEqual((damage["title"], damage["chapter"]), (2, 1))

    def test_scan_reports_each_title_set_in_text_and_json(self):
        code, out, err = run(["scan", "--json", "--menus", self.image])
        self.assertEqual(code, 0, err)
        files = scan_report(out)["files"]
        self.assertEqual([f["file"] for f in files],
                         [self.image + ":" + n for n in ("VIDEO_TS", "VTS_01", "VTS_01_0", "VTS_02")])
        self.assertEqual(files[1]["size"], os.path.getsize(self.title))
        self.assertEqual((files[1]["damage"], files[1]["discontinuities"], files[1]["bytes_dropped"]), ([], [], 0))
        code, out, err = run(["scan", self.folder])
        self.assertEqual(code, 0, err)
        self.assertIn(f"{self.folder}:VTS_01: {os.path.getsize(self.title)} bytes\n  first good cell at 0\n"
                      "  no damage, no clock discontinuity\n", out)

    def test_scan_names_the_title_chapter_and_cell_of_each_stretch(self):
        # Damage 5 and 25 s into the title, whose chapters (one cell each)
        # begin every 10 s: the IFO places them in chapters 1 and 3.
        copy = self.copy_folder()
        first, second, _ = self.parts(copy)
        seconds_per_byte = 40 / os.path.getsize(self.title)
        with open(first, "r+b") as f:
            f.seek(int(5 / seconds_per_byte) // PACK * PACK)
            f.write(b"\xff" * 3 * PACK)
        with open(second, "r+b") as f:
            f.seek((int(25 / seconds_per_byte) - os.path.getsize(first)) // PACK * PACK)
            f.write(b"\xff" * 3 * PACK)
        code, out, err = run(["scan", "--json", copy])
        self.assertEqual(code, 0, err)
        title_set = scan_report(out)["files"][0]
        self.assertEqual(title_set["file"], copy + ":VTS_01")
        places = [(d["title"], d["chapter"], d["cell"]) for d in title_set["damage"]]
        self.assertEqual(places, [(1, 1, 1), (1, 3, 3)])
        for d in title_set["damage"]:
            self.assertEqual(int(d["time_seconds"] // 10) + 1, d["chapter"], d)
        code, out, err = run(["scan", copy])
        self.assertEqual(out.count(", title 1 chapter 3 cell 3)\n"), 1, out)
        # A pack whose clock reads 0, 15 s in: the clock jumps back and on
        # at chapter 2, and the text names it as the JSON does.
        with open(second, "r+b") as f:
            at = (int(15 / seconds_per_byte) - os.path.getsize(first)) // PACK * PACK
            f.seek(at + 4)
            f.write(bytes.fromhex("440004000401"))
        code, out, err = run(["scan", "--json", copy])
        jumps = scan_report(out)["files"][0]["discontinuities"]
        self.assertEqual([(j["title"], j["chapter"], j["cell"]) for j in jumps], [(1, 2, 2), (1, 2, 2)])
        # The clocks on either side of the pack allow no loss: nothing of
        # the title is gone there.
        self.assertEqual([j["lost_seconds"] for j in jumps], [0, 0])
        code, out, err = run(["scan", copy])
        lines = [line for line in out.splitlines() if line.startswith("  clock discontinuity at ")]
        self.assertEqual(len(lines), 2, out)
        for line in lines:
            self.assertTrue(line.endswith(", title 1 chapter 2 cell 2)"), line)
        # The page marks where each chapter starts on the playback clock
        # (VTS_01's bar comes first; VTS_02 has a chapter of its own).
        page = self.path("map.html")
        code, _, err = run(["scan", "-q", "--html", page, copy])
        self.assertEqual(code, 0, err)
        with open(page, encoding="utf-8") as f:
            ticks = re.findall(r'<line class="chapter"[^>]*><title>chapter (\d+) at (\d+):(\d\d):(\d\d\.\d\d)<', f.read())
        self.assertEqual([int(n) for n, *_ in ticks], [1, 2, 3, 4, 1])
        for n, h, m, sec in ticks[:4]:
            self.assertAlmostEqual(int(h) * 3600 + int(m) * 60 + float(sec), (int(n) - 1) * 10, delta=0.5)

    def test_a_missing_part_or_a_cut_image_is_a_loss_like_any_other(self):
        gap = self.copy_folder("gap")
        first, second, _ = self.parts(gap)
        size = os.path.getsize(self.title)
        os.remove(second)
        told = f"{gap}:VTS_01: VTS_01_2.VOB is missing; scanning VTS_01_1.VOB, VTS_01_3.VOB as one stream"
        at, length = os.path.getsize(first), os.path.getsize(self.parts()[1])
        # The 40 s title at its average rate: the clock across the seam
        # tells what is gone, a frame or so from the bytes' share.
        share = 40 * length / size
        for args, status in [([], 10), (["--allow-gaps"], 0)]:
            with self.subTest(args=args):
                code, out, err = run(["scan", "--json"] + args + [gap])
                self.assertEqual(code, status, err)
                record = scan_report(out)["files"][0]
                self.assertEqual((record["status"], record["error"]), (status, told if status else None))
                (missing,) = record["missing"]
                self.assertEqual((missing["offset"], missing["length"], missing["title"], missing["chapter"],
                                  missing["cell"]), (at, length, 1, 2, 2))
                self.assertAlmostEqual(missing["lost_seconds"], share, delta=0.5)
                self.assertEqual((record["lost_seconds"], record["places"]), (missing["lost_seconds"], 1))
                self.assertEqual([d["lost_seconds"] for d in record["discontinuities"]], [0])
        code, out, err = run(["scan", gap])
        self.assertIn(f"  missing at {at}: {length} bytes, a part of the title set is missing (0:00:1", out)
        self.assertIn(", title 1 chapter 2 cell 2)\n", out)
        self.assertRegex(out, r"lost about 1[56]\.\d s of 0:24 in 1 place[,\n]")
        self.assertIn("pellicor: a title set is incomplete (told above); --allow-gaps takes what is there", err)
        # A repair's record tells the status the command exits with.
        code, out, err = run(["repair", "--json", gap, self.path("out")])
        self.assertEqual(code, 10, err)
        results = [(f["status"], f["result"]["status"]) for f in scan_report(out)["files"]]
        self.assertEqual(results, [(10, 10), (0, 0)])
        page = self.path("map.html")
        run(["scan", "-q", "--html", page, gap])
        with open(page, encoding="utf-8") as f:
            self.assertIn("a part of the title set is missing", f.read())

        # Cut inside VTS_01_3.VOB: its tail is missing, and VTS_02, of which
        # nothing is left, is still a record of the document.
        write(self.path("cut.iso"), read(self.image)[:30_000_000])
        code, out, err = run(["scan", "--json", self.path("cut.iso")])
        self.assertEqual(code, 10, err)
        title_set, second_set = scan_report(out)["files"]
        self.assertEqual((title_set["status"], second_set["status"], second_set["size"]), (10, 10, None))
        (tail,) = title_set["missing"]
        self.assertEqual(tail["offset"] + tail["length"], size)
        self.assertEqual(tail["offset"], title_set["size"])
        self.assertAlmostEqual(tail["lost_seconds"], 40 * tail["length"] / size, delta=0.5)
        self.assertEqual([(m["offset"], m["length"]) for m in second_set["missing"]],
                         [(0, os.path.getsize(os.path.join(self.folder, "VIDEO_TS", "VTS_02_1.VOB")))])
        self.assertIn("cut.iso:VTS_02: the image is cut short: it holds 0 of the", second_set["error"])

    def test_a_mapfile_of_the_image_is_read_in_the_title_sets_offsets(self):
        from test_rescue_maps import mapfile_text, stale
        image = bytearray(read(self.image))
        title = read(self.title)
        base = image.find(title[:4 * PACK])
        self.assertEqual(base % PACK, 0)
        # Holes in the title set, stale and zeroed, and one before it on the
        # image that the title set must not see.
        holes = [(50, 3, "stale"), (2000, 2, "zeros")]
        for pack, count, fill in holes:
            at = base + pack * PACK
            image[at:at + count * PACK] = stale(title, pack, count) if fill == "stale" else bytes(count * PACK)
        write(self.path("holes.iso"), image)
        areas = [(20 * PACK, PACK, "-")] + [(base + p * PACK, n * PACK, "?") for p, n, _ in holes]
        write(self.path("holes.map"), mapfile_text(len(image), areas))
        code, out, err = run(["scan", "--json", "--mapfile", self.path("holes.map"), self.path("holes.iso")])
        self.assertEqual(code, 0, err)
        vts = [f for f in scan_report(out)["files"] if f["file"].endswith(":VTS_01")][0]
        self.assertEqual([{k: d[k] for k in ("offset", "length", "where")} for d in vts["damage"]],
                         [{"offset": p * PACK, "length": n * PACK, "where": "unread"} for p, n, _ in holes])
        self.repair(["--mapfile", self.path("holes.map"), self.path("holes.iso"), self.path("out")])
        repaired = read(self.path("out", "VTS_01.VOB"))
        self.assertNotIn(b"STALE-", repaired)
        self.assertEqual(len(repaired), len(title) - 5 * PACK)


if __name__ == "__main__":
    unittest.main()
