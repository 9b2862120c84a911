#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""End-to-end tests of repair --titles: a dvdauthor title set with three
titles, one of whose program chains plays its cells the other way round
(tests/data/make-titles.sh, three/), repaired title by title, from its
folder and from a UDF image of it.

Environment: PELLICOR_BIN (the command), PELLICOR_TEST_TITLES (the fixtures'
folder). Run with: test_title_files.py -v
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # the source tree stays as it is
from test_titles import FRAME, fixture, run, video_timing  # noqa: E402

SECTOR = 2048
TICKS = 90000


def ifo_time(b):
    """An IFO's BCD playing time (hours, minutes, seconds, frames with the
    rate in the top two bits) in 90 kHz ticks: a count of frames, each of
    1/25 s or 1001/30000 s."""
    bcd = [(x >> 4) * 10 + (x & 15) for x in b[:3]]
    frames = ((b[3] & 0x3F) >> 4) * 10 + (b[3] & 15)
    per_second, ticks = {1: (25, 3600), 3: (30, 3003)}[b[3] >> 6]
    return ((bcd[0] * 3600 + bcd[1] * 60 + bcd[2]) * per_second + frames) * ticks


def program_chains(ifo_path):
    """Each title's program chain read straight from the IFO: its cells in
    play order as (first sector, last sector, ticks), and the first cell of
    each program (chapter)."""
    ifo = contents(ifo_path)
    pgcit = struct.unpack_from(">I", ifo, 0xCC)[0] * SECTOR
    chains = []
    for i in range(struct.unpack_from(">H", ifo, pgcit)[0]):
        pgc = pgcit + struct.unpack_from(">I", ifo, pgcit + 8 + 8 * i + 4)[0]
        programs, cells = ifo[pgc + 2], ifo[pgc + 3]
        table = pgc + struct.unpack_from(">H", ifo, pgc + 0xE6)[0]
        playback = pgc + struct.unpack_from(">H", ifo, pgc + 0xE8)[0]
        chain = []
        for c in range(cells):
            e = ifo[playback + 24 * c:playback + 24 * c + 24]
            chain.append((struct.unpack_from(">I", e, 8)[0], struct.unpack_from(">I", e, 20)[0], ifo_time(e[4:8])))
        chains.append((chain, list(ifo[table:table + programs])))
    return chains


def contents(path):
    with open(path, "rb") as f:
        return f.read()


def chapter_starts(chain, firsts):
    return [sum(t for _, _, t in chain[:first - 1]) for first in firsts]


def read_chapters(path):
    """The chapters of an ffmetadata file as (start, end) in ticks."""
    chapters, fields = [], {}
    for line in contents(path).decode().splitlines() + ["[CHAPTER]"]:
        if line == "[CHAPTER]":
            if fields:
                assert fields["TIMEBASE"] == "1/90000"
                chapters.append((int(fields["START"]), int(fields["END"])))
            fields = {}
        elif "=" in line:
            key, value = line.split("=", 1)
            fields[key] = value
    return chapters


class TitleFilesTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.folder = fixture("three")
        cls.vts = os.path.join(cls.folder, "VIDEO_TS")
        cls.chains = program_chains(os.path.join(cls.vts, "VTS_01_0.IFO"))
        cls.scratch = tempfile.mkdtemp(prefix="pellicor-title-files-")
        cls.image = os.path.join(cls.scratch, "three.iso")
        subprocess.run(["genisoimage", "-quiet", "-dvd-video", "-udf", "-o", cls.image, cls.folder], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, True)

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pellicor-titles-", dir=self.scratch)

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def cells_repaired(self, n, vob=None):
        """Title n's cells put end to end in play order and repaired with
        --keep-clock: what its file must be."""
        data = contents(vob or os.path.join(self.vts, "VTS_01_1.VOB"))
        joined = b"".join(data[first * SECTOR:(last + 1) * SECTOR] for first, last, _ in self.chains[n - 1][0])
        source, target = self.path(f"cells-{n}.vob"), self.path(f"cells-{n}-repaired.vob")
        with open(source, "wb") as f:
            f.write(joined)
        code, _, err = run(["repair", "-q", "-f", "--keep-clock", source, target])
        self.assertEqual(code, 0, err)
        return contents(target)

    def test_the_fixture_plays_a_title_out_of_order(self):
        chain, _ = self.chains[2]
        self.assertGreater(chain[0][0], chain[1][0])

    def test_each_title_is_its_cells_in_play_order_repaired_with_its_clock(self):
        for source in (self.folder, self.image):
            with self.subTest(source=source):
                out = self.path(os.path.basename(source) + "-out")
                code, _, err = run(["repair", "-q", "--titles", source, out])
                self.assertEqual((code, err), (0, ""))
                self.assertEqual(sorted(os.listdir(out)), [f"title-0{n}.{kind}" for n in (1, 2, 3)
                                                           for kind in ("chapters.txt", "vob")])
                for n in (1, 2, 3):
                    self.assertEqual(contents(os.path.join(out, f"title-0{n}.vob")),
                                     self.cells_repaired(n), f"title {n}")

    def test_a_title_that_fills_its_set_is_the_set_repaired_across_its_parts(self):
        # The other fixture's title sets hold one title each, the first cut
        # into three parts.
        for disc in (fixture("dvd"), fixture("dvd.iso")):
            with self.subTest(disc=disc):
                titles, whole = self.path("titles"), self.path("whole")
                self.assertEqual(run(["repair", "-q", "-f", "--titles", disc, titles])[0], 0)
                self.assertEqual(run(["repair", "-q", "-f", disc, whole])[0], 0)
                for n in (1, 2):
                    self.assertEqual(contents(os.path.join(titles, f"title-0{n}.vob")),
                                     contents(os.path.join(whole, f"VTS_0{n}.VOB")))

    def test_a_rescue_maps_each_title_in_the_offsets_of_the_image(self):
        # A title that fills its set is mapped as its set is: the same
        # blocks of the image read, the rest not tried.
        image = fixture("dvd.iso")
        titles, whole = self.path("titles"), self.path("whole")
        self.assertEqual(run(["repair", "-q", "--rescue", "--titles", image, titles])[0], 0)
        self.assertEqual(run(["repair", "-q", "--rescue", image, whole])[0], 0)

        def areas(path):
            return [line for line in contents(path).decode().splitlines() if not line.startswith("#")]
        for n in (1, 2):
            self.assertEqual(areas(os.path.join(titles, f"title-0{n}.vob.map")),
                             areas(os.path.join(whole, f"VTS_0{n}.VOB.map")))

    def test_a_mapfile_of_the_image_is_read_through_each_titles_cells(self):
        # Sectors the map shows as never read, inside the first title set:
        # the title that fills it keeps and tells them as the set does.
        image = fixture("dvd.iso")
        size = os.path.getsize(image)
        start = 1087 * SECTOR + 5_000 * SECTOR  # VTS_01_1.VOB's extent, and into it
        mapfile = self.path("disc.map")
        with open(mapfile, "w") as f:
            f.write("# Mapfile\n0x00000000 + 1\n"
                    f"0x{0:08X} 0x{start:08X} +\n0x{start:08X} 0x{40 * SECTOR:08X} -\n"
                    f"0x{start + 40 * SECTOR:08X} 0x{size - start - 40 * SECTOR:08X} +\n")
        records = {}
        for name, args in (("titles", ["--titles"]), ("whole", [])):
            code, out, err = run(["repair", "-f", "--json", "--mapfile", mapfile] + args + [image, self.path(name)])
            self.assertEqual(code, 0, err)
            records[name] = json.loads(out)["files"]
        self.assertEqual(contents(self.path("titles", "title-01.vob")), contents(self.path("whole", "VTS_01.VOB")))
        titled, whole = records["titles"][0], records["whole"][0]
        self.assertEqual([d for d in titled["damage"] if d["where"] == "unread"],
                         [d for d in whole["damage"] if d["where"] == "unread"])
        self.assertTrue([d for d in titled["damage"] if d["where"] == "unread"])

    def test_titles_in_order_play_as_long_as_the_ifo_says(self):
        out = self.path("out")
        self.assertEqual(run(["repair", "-q", "--titles", self.folder, out])[0], 0)
        for n in (1, 2):
            duration, dts = video_timing(os.path.join(out, f"title-0{n}.vob"))
            ifo = sum(t for _, _, t in self.chains[n - 1][0]) / TICKS
            self.assertAlmostEqual(duration, ifo, delta=FRAME, msg=f"title {n}")
            self.assertEqual([b for a, b in zip(dts, dts[1:]) if b < a], [])

    def test_chapters_files_hold_the_ifos_chapters_and_ffmpeg_keeps_them(self):
        out = self.path("out")
        self.assertEqual(run(["repair", "-q", "--titles", self.folder, out])[0], 0)
        for n, (chain, firsts) in enumerate(self.chains, 1):
            starts = chapter_starts(chain, firsts)
            end = sum(t for _, _, t in chain)
            chapters = read_chapters(os.path.join(out, f"title-0{n}.chapters.txt"))
            self.assertEqual([s for s, _ in chapters], starts)
            self.assertEqual([e for _, e in chapters], starts[1:] + [end])
            film = self.path(f"film-{n}.mkv")
            subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", os.path.join(out, f"title-0{n}.vob"), "-i",
                            os.path.join(out, f"title-0{n}.chapters.txt"), "-map_metadata", "1", "-c", "copy",
                            film], check=True)
            probe = subprocess.run(["ffprobe", "-v", "error", "-show_chapters", "-of", "json", film],
                                   capture_output=True, text=True, check=True).stdout
            kept = [float(c["start_time"]) for c in json.loads(probe)["chapters"]]
            self.assertEqual(len(kept), len(starts))
            for got, want in zip(kept, starts):
                self.assertAlmostEqual(got, want / TICKS, delta=FRAME)

    def test_one_title_and_an_angle_it_does_not_have(self):
        out = self.path("out")
        code, _, err = run(["repair", "-q", "--titles", "--title", "3", "--angle", "2", self.folder, out])
        self.assertEqual(code, 0, err)
        self.assertEqual(err, f"pellicor: {self.folder}:VTS_01: title 3 has 1 angle; its first is read\n")
        self.assertEqual(sorted(os.listdir(out)), ["title-03.chapters.txt", "title-03.vob"])
        self.assertEqual(contents(self.path("out", "title-03.vob")), self.cells_repaired(3))
        self.assertEqual(run(["repair", "--titles", "--title", "7", self.folder, self.path("none")]),
                         (1, "", f"pellicor: {self.folder} has no title 7 (pellicor list tells its titles)\n"))
        self.assertEqual(run(["repair", "--title", "1", self.folder, self.path("none")])[0], 1)

    def test_list_marks_the_longest_title_as_the_main_one(self):
        code, out, _ = run(["list", self.folder])
        self.assertEqual(code, 0)
        self.assertEqual([line for line in out.splitlines() if "title " in line],
                         ["    title 1: 3 chapters, 0:00:06.000, the main title",
                          "    title 2: 1 chapter, 0:00:03.000", "    title 3: 2 chapters, 0:00:04.000"])

    def test_a_damaged_copy_is_repaired_title_by_title(self):
        copy = self.path("copy")
        shutil.copytree(self.folder, copy)
        vob = os.path.join(copy, "VIDEO_TS", "VTS_01_1.VOB")
        # Zeroes inside the second chapter of title 1, and nowhere else.
        first, last, _ = self.chains[0][0][1]
        with open(vob, "r+b") as f:
            f.seek((first + 40) * SECTOR)
            f.write(bytes(30 * SECTOR))
        out = self.path("out")
        code, text, err = run(["repair", "--json", "--titles", copy, out])
        self.assertEqual(code, 0, err)
        files = json.loads(text)["files"]
        self.assertEqual([f["file"] for f in files], [f"{copy}:title {n}" for n in (1, 2, 3)])
        # Placed in the title's own stream, by the title's own chapters.
        self.assertEqual([(d["offset"], d["length"], d["title"], d["chapter"], d["cell"]) for d in files[0]["damage"]],
                         [((self.chains[0][0][0][1] + 1 + 40) * SECTOR, 30 * SECTOR, 1, 2, 2)])
        self.assertEqual([f["bytes_dropped"] for f in files[1:]], [0, 0])
        for n in (1, 2, 3):
            self.assertEqual(contents(os.path.join(out, f"title-0{n}.vob")), self.cells_repaired(n, vob))

    def test_a_set_without_a_readable_ifo_points_to_the_whole_set_repair(self):
        copy = self.path("copy")
        shutil.copytree(self.folder, copy)
        for name in ("VTS_01_0.IFO", "VTS_01_0.BUP"):
            with open(os.path.join(copy, "VIDEO_TS", name), "r+b") as f:
                f.write(bytes(4096))
        code, out, err = run(["repair", "--titles", copy, self.path("out")])
        self.assertEqual((code, out), (9, ""))
        self.assertEqual(err, f"pellicor: {copy}:VTS_01: its titles are not known: VTS_01_0.IFO and its backup "
                              "(BUP) cannot be read; pellicor repair DISC DIR repairs the title set whole without "
                              f"them\npellicor: {copy}: no title set's IFO can be read, so its titles are not "
                              "known; pellicor repair DISC DIR repairs its title sets whole\n")
        self.assertEqual(run(["repair", "-q", copy, self.path("whole")])[0], 0)


if __name__ == "__main__":
    unittest.main()
