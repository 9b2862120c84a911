#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""pellicor.exe under Wine on the whole-title fixtures: a DVD-Video folder
and its UDF image (tests/data/make-titles.sh), parts, a missing part, a
cut-off image, a destroyed IFO, a mapfile, the disc-image fuzz corpus, and a
drive. Each command gives the same exit status, output, messages and written
bytes as the native command given the same names.

Environment: PELLICOR_BIN (pellicor.exe), PELLICOR_WINE (wine),
PELLICOR_NATIVE_BIN (the native command: comparisons skip without it),
PELLICOR_TEST_TITLES (the fixtures), PELLICOR_SOURCE_DIR. Run one group
with: test_titles_windows.py -v SameAsNativeTest
"""
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # the source tree stays as it is
import test_cli_windows as win  # noqa: E402
from test_cli import read, timeless, write  # noqa: E402
from test_rescue_maps import mapfile_text, stale  # noqa: E402
from test_titles import PACK, fixture, sha256, without_ifos  # noqa: E402

SOURCE_DIR = os.environ.get("PELLICOR_SOURCE_DIR", "")


def products(folder):
    """What a run wrote into its folder: each file's name and checksum, or
    a mapfile's text. The sources are links in the folder, and no product."""
    found = {}
    for root, dirs, files in os.walk(folder):
        dirs[:] = [d for d in dirs if not os.path.islink(os.path.join(root, d))]
        for name in files:
            path = os.path.join(root, name)
            if not os.path.islink(path):
                found[os.path.relpath(path, folder)] = (read(path).decode() if name.endswith(".map") else
                                                        sha256(path))
    return found


def expand_fuzz_input(data):
    """The disc-image fuzzer's input as the image it stands for: records of a
    sector (two bytes, little-endian), a length and that many bytes."""
    image = bytearray()
    i = 0
    while i + 4 <= len(data):
        sector = (data[i] | data[i + 1] << 8) % 4096
        length = min((data[i + 2] | data[i + 3] << 8) % (PACK + 1), len(data) - i - 4)
        i += 4
        if len(image) < (sector + 1) * PACK:
            image.extend(bytes((sector + 1) * PACK - len(image)))
        image[sector * PACK:sector * PACK + length] = data[i:i + length]
        i += length
    return bytes(image)


class Fixtures(unittest.TestCase):
    """The sources, made once in a scratch folder; each command runs in a
    folder of its own for each program, where the sources are links."""

    @classmethod
    def setUpClass(cls):
        cls.image = fixture("dvd.iso")
        cls.folder = fixture("dvd")
        cls.sums = {cls.image: sha256(cls.image)}
        cls.scratch = tempfile.mkdtemp(prefix="pellicor-titles-win-")
        cls.src = os.path.join(cls.scratch, "src")
        os.mkdir(cls.src)
        os.symlink(cls.image, cls.source("dvd.iso"))
        os.symlink(cls.folder, cls.source("dvd"))
        image = read(cls.image)
        write(cls.source("cut.iso"), image[:30_000_000])
        write(cls.source("head.iso"), image[:PACK * 40])
        write(cls.source("random.iso"), random.Random(23).randbytes(3 << 20))
        os.mkdir(cls.source("empty"))
        shutil.copytree(cls.folder, cls.source("gap"))
        os.remove(cls.source("gap", "VIDEO_TS", "VTS_01_2.VOB"))
        write(cls.source("noifo.iso"), without_ifos(image))
        # Holes in the first title set, as a rescue of the image maps them.
        title = read(fixture("title.vob"))
        holes = bytearray(image)
        base = holes.find(title[:4 * PACK])
        for pack, count in ((50, 3), (2000, 2)):
            at = base + pack * PACK
            holes[at:at + count * PACK] = stale(title, pack, count)
        write(cls.source("holes.iso"), bytes(holes))
        write(cls.source("holes.map"), mapfile_text(len(holes), [(base + 50 * PACK, 3 * PACK, "-"),
                                                                  (base + 2000 * PACK, 2 * PACK, "?")]))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, True)
        for path, digest in cls.sums.items():
            assert sha256(path) == digest, path + " changed"

    @classmethod
    def source(cls, *names):
        return os.path.join(cls.src, *names)

    def folder_for(self, side):
        """A fresh folder for one program's run, the sources linked in."""
        folder = os.path.join(self.scratch, side)
        shutil.rmtree(folder, True)
        os.mkdir(folder)
        for name in os.listdir(self.src):
            os.symlink(self.source(name), os.path.join(folder, name))
        return folder

    def run_windows(self, args):
        folder = self.folder_for("windows")
        status, out, err = win.run(args, cwd=folder)
        return status, timeless(out), err, products(folder)

    def run_native(self, args):
        folder = self.folder_for("native")
        status, out, err = win.run_native(args, cwd=folder)
        return status, timeless(out), err, products(folder)


class SameAsNativeTest(Fixtures):
    """Folders, images, parts, --join and the damaged sources: every byte
    and message as natively."""

    def test_each_command_gives_what_the_native_one_gives(self):
        parts = [f"dvd/VIDEO_TS/VTS_01_{n}.VOB" for n in (1, 2, 3)]
        cases = [
            ["repair", "dvd", "out"],
            ["repair", "-q", "dvd/VIDEO_TS", "out"],
            ["repair", "dvd.iso", "out"],
            ["repair", "-q", "--menus", "dvd.iso", "out"],
            ["repair", "-q", "--parts", f"--part-size={PACK * 1000}", "dvd", "out"],
            ["repair", "--join"] + parts + ["joined.vob"],
            ["repair", "-q", "--keep-clock", parts[1], "kept.vob"],
            ["scan", "dvd"],
            ["scan", "--json", "dvd"],
            ["scan", "--json", "dvd.iso"],
            ["list", "dvd", "dvd.iso"],
            ["repair", "-q", "gap", "out"],
            ["repair", "-q", "--allow-gaps", "gap", "out"],
            ["scan", "gap"],
            ["list", "gap"],
            ["repair", "-q", "cut.iso", "out"],
            ["list", "cut.iso"],
            ["repair", "-q", "noifo.iso", "out"],
            ["list", "noifo.iso"],
            ["list", "random.iso", "head.iso", "empty", "missing"],
            ["repair", "-q", "head.iso", "out"],
            ["scan", "--json", "--mapfile", "holes.map", "holes.iso"],
            ["repair", "-q", "--mapfile", "holes.map", "holes.iso", "out"],
            ["repair", "-q", "--rescue", "dvd.iso", "out"],
        ]
        for args in cases:
            with self.subTest(args=args):
                self.assertEqual(self.run_windows(args), self.run_native(args))

    def test_the_image_gives_the_title_and_lists_its_chapters(self):
        # Without the native command to compare with as well.
        status, out, err, made = self.run_windows(["repair", "-q", "dvd.iso", "out"])
        self.assertEqual((status, out, err), (0, "", ""))
        self.assertEqual(made["out/VTS_01.VOB"], sha256(fixture("title.vob")))
        status, out, err, _ = self.run_windows(["list", "dvd.iso"])
        self.assertEqual((status, err), (0, ""))
        self.assertIn("  VTS_01: 3 parts, 37937152 bytes\n", out)
        self.assertIn("    title 1: 4 chapters, 0:00:39.967, the main title\n", out)


# What the command says when the disc library died in the isolating child.
CRASHED = "its file system is damaged beyond what the disc library can read"


class FuzzCorpusTest(Fixtures):
    """The disc-image fuzz corpus through pellicor.exe scan: no crash, no
    hang (the run's timeout), and what the native command says; one input
    kills the disc library, which the isolating child must keep away."""

    def test_the_corpus_scans_as_natively(self):
        corpus = os.path.join(SOURCE_DIR, "fuzz", "corpus")
        names = sorted(n for n in os.listdir(corpus) if n.startswith("disc-image-"))
        self.assertTrue(names)
        for name in names:
            with self.subTest(name=name):
                write(self.source("fuzz.iso"), expand_fuzz_input(read(os.path.join(corpus, name))))
                got = self.run_windows(["scan", "fuzz.iso"])
                self.assertIn(got[0], (0, 3, 5, 9, 10), got)
                native = self.run_native(["scan", "fuzz.iso"])
                if CRASHED in got[2] or CRASHED in native[2]:
                    # The disc library reads past its buffer here: whether
                    # that kills the isolating child depends on what lies
                    # beyond it, which differs between the two systems and
                    # between builds. Either way the input is refused as no
                    # disc, and the command itself survives.
                    self.assertEqual((got[0], native[0]), (9, 9), (got, native))
                else:
                    self.assertEqual(got, native)


def wine_drives():
    prefix = os.environ.get("WINEPREFIX") or os.path.expanduser("~/.wine")
    return os.path.join(prefix, "dosdevices")


class DriveTest(Fixtures):
    """A drive, D: or \\\\.\\D:, read through the same code as the image: Wine
    makes a drive of an image given to it as a device ("x::" in the
    prefix's dosdevices). What stays untested here is a real drive's own
    behaviour: its length as the device tells it, reads of a disc that
    spins up, and sectors that fail."""

    def setUp(self):
        drives = wine_drives()
        if not os.path.isdir(drives):
            self.skipTest(f"no Wine prefix at {drives}")
        free = [c for c in "pqrstuvwxy" if not os.path.lexists(os.path.join(drives, c + ":"))
                and not os.path.lexists(os.path.join(drives, c + "::"))]
        if len(free) < 2:
            self.skipTest("no free drive letters in the Wine prefix")
        self.letter, self.unmapped = free[0].upper(), free[1].upper()
        link = os.path.join(drives, free[0] + "::")
        os.symlink(self.image, link)
        self.addCleanup(os.remove, link)

    def as_drive(self, result, drive):
        """The native command's words for the image, in the drive's: in
        text, in JSON and in the mapfiles' command lines."""
        status, out, err, made = result
        out = out.replace("dvd.iso: DVD-Video image", drive + ": DVD drive")
        out = out.replace('"dvd.iso', json.dumps(drive)[:-1]).replace("dvd.iso", drive)
        made = {name: v.replace("dvd.iso", drive) if name.endswith(".map") else v for name, v in made.items()}
        return status, out, err.replace("dvd.iso", drive), made

    def test_a_drive_reads_as_its_image(self):
        for drive in (self.letter + ":", "\\\\.\\" + self.letter + ":"):
            for args in (["list", "{}"], ["repair", "{}", "out"], ["scan", "--json", "{}"],
                         ["repair", "-q", "--rescue", "{}", "out"]):
                with self.subTest(drive=drive, args=args):
                    native = self.run_native([a.format("dvd.iso") for a in args])
                    self.assertEqual(self.run_windows([a.format(drive) for a in args]), self.as_drive(native, drive))

    def test_a_drive_that_is_not_there_is_a_source_that_cannot_be_opened(self):
        drive = self.unmapped + ":"
        self.assertEqual(self.run_windows(["list", drive])[:3],
                         (2, "", f"pellicor: cannot open {drive}: no such file or directory\n"))


if __name__ == "__main__":
    unittest.main()
