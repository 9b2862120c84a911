#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""What a player will do, in the scan: pellicor scan of the navigation
tests' disc (tests/data/make-disc.sh) and of damaged copies of it, in the
text report, the JSON (held to the shipped schema) and the damage map page
as headless chromium builds it.

Environment: PELLICOR_BIN, PELLICOR_TEST_NAV_DISC (the folder make-disc.sh
filled), PELLICOR_SOURCE_DIR. Run with: test_scan_navigation.py -v
"""
import os
import shutil
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True  # the source tree stays as it is
import jsonschema  # noqa: E402
import test_cli as cli  # noqa: E402
import test_map  # noqa: E402

NAV_DISC = os.environ.get("PELLICOR_TEST_NAV_DISC", "")
PACK = cli.PACK
CELL_START = ("a player stops here: title 1, chapter 4, 0:00:12.00 (VTS_01 sector 975: the cell starts with no NAV "
              "pack)")
INSIDE_CELL = ("a player stops here: title 1, chapter 4, 0:00:13.20 (VTS_01 sector 1077: a VOBU starts with no NAV "
               "pack)")
MENU = "a player stops here: the menu of the disc (VIDEO_TS sector 0: the cell starts with no NAV pack)"
IFO = "VTS_02_0.IFO and VTS_02_0.BUP differ: only VTS_02_0.BUP can be used"


def zero_sectors(name, first, count=1):
    def damage(video_ts):
        with open(os.path.join(video_ts, name), "r+b") as f:
            f.seek(first * PACK)
            f.write(bytes(count * PACK))
    return damage


def zero_header(name):
    def damage(video_ts):
        data = bytearray(cli.read(os.path.join(video_ts, name)))
        data[:12] = bytes(12)
        cli.write(os.path.join(video_ts, name), data)
    return damage


# name, damages, scan options, and what each record tells: (stream,
# kind, sector, offset in the stream or None, title seconds or None, text).
CASES = [
    ("a chapter's first NAV pack and one inside its cell", [zero_sectors("VTS_01_1.VOB", 975),
                                                           zero_sectors("VTS_01_1.VOB", 1077)], [],
     [("VTS_01", "cell-without-nav", 975, 975 * PACK, 12.0, CELL_START),
      ("VTS_01", "chain-broken", 1077, 1077 * PACK, 13.2, INSIDE_CELL)]),
    # Nothing of VTS_02's stream is damaged: only its IFO is, and the
    # finding goes with its titles' record.
    ("an IFO whose header is gone", [zero_header("VTS_02_0.IFO")], [],
     [("VTS_02", "ifo-differs", None, None, None, IFO)]),
    # The disc's menu: with the titles' first record when menus are not
    # scanned, in the menu's own stream when they are.
    ("the disc menu's first NAV pack", [zero_sectors("VIDEO_TS.VOB", 0)], [],
     [("VTS_01", "cell-without-nav", 0, None, None, MENU)]),
    ("the disc menu's first NAV pack, menus scanned", [zero_sectors("VIDEO_TS.VOB", 0)], ["--menus"],
     [("VIDEO_TS", "cell-without-nav", 0, 0, None, MENU)]),
]


class NavigationScan(test_map.MapCase):
    def setUp(self):
        super().setUp()
        self.clean = os.path.join(NAV_DISC, "clean", "VIDEO_TS")
        if not NAV_DISC or not os.path.exists(os.path.join(NAV_DISC, "clean.iso")):
            self.skipTest("the navigation disc was not made (make-disc.sh)")

    def damaged_copy(self, damages):
        folder = self.path("damaged", "VIDEO_TS")
        shutil.rmtree(self.path("damaged"), True)
        shutil.copytree(self.clean, folder)
        for damage in damages:
            damage(folder)
        return folder

    def image_of(self, folder):
        image = self.path("damaged.iso")
        subprocess.run(["genisoimage", "-quiet", "-dvd-video", "-udf", "-o", image, os.path.dirname(folder)],
                       check=True)
        return image

    def scan(self, args, disc):
        status, out, err = cli.run(["scan", "-q"] + args + [disc], cwd=self.dir)
        self.assertEqual((status, err), (0, ""))
        return out

    def test_the_clean_disc_has_no_finding(self):
        for disc in (self.clean, os.path.join(NAV_DISC, "clean.iso")):
            with self.subTest(disc=disc):
                self.assertNotIn("navigation", self.scan(["--menus"], disc))
                self.assertNotIn("a player", self.scan(["--menus"], disc))
                doc = cli.scan_report(self.scan(["--json", "--menus", "--html", "map.html"], disc))
                self.assertEqual([f for f in doc["files"] if "navigation" in f], [])
                dom = self.dom(self.path("map.html"))
                self.assertEqual([r for r in dom.rows if r["data-kind"] == "navigation"], [])
                self.assertEqual([m for m in dom.marks if "nav" in m["classes"]], [])

    def test_each_finding_is_told_in_the_text_the_json_and_the_page(self):
        for name, damages, args, expected in CASES:
            with self.subTest(case=name):
                folder = self.damaged_copy(damages)
                prefix = folder + ":"
                streams = sorted({e[0] for e in expected})
                # The text: each finding in its stream's report, at its offset
                # or after the stream's own lines, and the totals say so.
                text = self.scan(args, folder)
                for stream in streams:
                    report = text.split(prefix + stream + ":", 1)[1].split("\n" + prefix, 1)[0]
                    lines = [e for e in expected if e[0] == stream]
                    told = ["  navigation at %d: %s" % (e[3], e[5]) if e[3] is not None else "  navigation: " + e[5]
                            for e in lines]
                    self.assertEqual([l for l in report.splitlines() if l.startswith("  navigation")], told)
                    self.assertIn(" a player meets %d navigation finding%s\n" % (len(lines), "s" * (len(lines) > 1)),
                                  report)
                    self.assertNotIn("nothing lost", report)
                    self.assertNotIn("no damage", report)
                # The JSON, the image's as the folder's.
                got = {}
                for disc in (folder, self.image_of(folder)):
                    doc = cli.scan_report(self.scan(args + ["--json", "--html", "map.html"], disc))
                    got[disc] = [(f["file"][len(disc) + 1:], n["kind"], n["sector"], n["offset"], n["title_seconds"],
                                  n["text"]) for f in doc["files"] for n in f.get("navigation", [])]
                    self.assertEqual(got[disc], expected)
                    for f in doc["files"]:
                        for n in f.get("navigation", []):
                            if n["kind"] in ("cell-without-nav", "chain-broken") and n["file"] == "VTS_01":
                                self.assertEqual((n["title"], n["chapter"], n["cell"]), (1, 4, 4))
                # The page of the image's scan: a row and a stop sign over the
                # bar for each finding in a stream, the others above the table.
                dom = self.dom(self.path("map.html"))
                in_stream = [e for e in expected if e[3] is not None]
                rows = [r for r in dom.rows if r["data-kind"] == "navigation"]
                self.assertEqual([(int(r["data-offset"]), r["cells"][-1]["text"]) for r in rows],
                                 [(e[3], e[5]) for e in in_stream])
                marks = [m for m in dom.marks if "nav" in m["classes"]]
                self.assertEqual(sum(int(m["data-count"]) for m in marks), len(in_stream))
                for m in marks:
                    self.assertIn("a player stops here", m["text"])
                page = cli.read(self.path("map.html")).decode()
                for e in expected:
                    if e[3] is None:
                        self.assertIn("<li>" + e[5] + "</li>", page)
                # Each track's rows as its record tells them, findings and all.
                for entry in doc["files"]:
                    label = entry["file"]
                    track = page.split("<h2>" + label + "</h2>", 1)[1].split("</section>", 1)[0]
                    self.assertEqual([(r[0], r[1]) for r in test_map.expected_rows(entry)],
                                     [(r["data-kind"], int(r["data-offset"])) for r in test_map.Dom(track).rows])
                    if entry.get("navigation"):
                        self.assertRegex(track, r'<li class="totals">[^<]*\d navigation findings?[;<]')
                        self.assertNotIn("no damage", track)

    def test_a_finding_is_drawn_over_the_bar(self):
        folder = self.damaged_copy([zero_sectors("VTS_01_1.VOB", 975)])
        self.scan(["--html", "map.html"], folder)
        dom = self.dom(self.path("map.html"), "#t0-n0")
        self.assertTrue(dom.details[0]["text"].startswith(CELL_START + " (offset 1996800, at 0:00:12.00)"),
                        dom.details[0]["text"])
        self.assertEqual([m["data-first"] for m in dom.marks if "on" in m["classes"]], ["t0-n0"])
        shot = self.path("shot.png")
        self.browse(self.path("map.html"), "--screenshot=" + shot, "--window-size=1000,700")
        _, _, pixels = test_map.png_pixels(cli.read(shot))
        self.assertGreater(pixels.count(bytes((0x21, 0x21, 0x21))), 40)

    def test_the_schema_refuses_a_finding_it_does_not_know(self):
        folder = self.damaged_copy([zero_sectors("VTS_01_1.VOB", 975)])
        doc = cli.scan_report(self.scan(["--json"], folder))
        finding = doc["files"][0]["navigation"][0]
        for key, value in (("kind", "somewhere"), ("offset", -1), ("text", None)):
            with self.subTest(key=key):
                broken = dict(finding, **{key: value})
                doc["files"][0]["navigation"] = [broken]
                self.assertRaises(jsonschema.ValidationError, jsonschema.validate, doc, cli.SCAN_SCHEMA)
        doc["files"][0]["navigation"] = []
        self.assertRaises(jsonschema.ValidationError, jsonschema.validate, doc, cli.SCAN_SCHEMA)

    def test_repair_dvd_tells_the_layout_and_the_disc_in_the_text_and_the_json(self):
        # A cell's first NAV pack lost, VTS_02's IFO broken (its BUP whole),
        # and VTS_01's file grown by 50 sectors past what its IFO gives.
        def grow(video_ts):
            with open(os.path.join(video_ts, "VTS_01_1.VOB"), "ab") as f:
                f.write(bytes(50 * PACK))
        folder = self.damaged_copy([zero_sectors("VTS_01_1.VOB", 975), zero_header("VTS_02_0.IFO"), grow])
        status, out, err = cli.run(["repair", "--dvd", "--json", folder, "json"], cwd=self.dir)
        self.assertEqual((status, err), (0, ""))
        doc = cli.scan_report(out)
        records = {os.path.basename(f["result"]["target"]): f for f in doc["files"]}
        self.assertEqual(records["VTS_01_*.VOB"]["layout"],
                         {"sectors": 2002, "padding_packs": 1, "packs_left_out": 0, "bytes_past_ifo_end": 50 * PACK})
        self.assertEqual(records["VTS_02_*.VOB"]["layout"]["bytes_past_ifo_end"], 0)
        status, text, err = cli.run(["repair", "--dvd", folder, "text"], cwd=self.dir)
        self.assertEqual((status, err), (0, ""))
        self.assertIn(f"\n  past the IFO's end:     {50 * PACK} bytes of those, after the 2002 sectors it gives the "
                      "set\n", text)
        self.assertEqual(text.count("past the IFO's end"), 1)
        disc = doc["disc"]
        self.assertEqual(disc["video_ts"], os.path.join("json", "VIDEO_TS"))
        self.assertEqual({f["ifo"]: (f["written_from"], f["other"]) for f in disc["info_files"]},
                         {"VIDEO_TS.IFO": ("both", None), "VTS_01_0.IFO": ("both", None),
                          "VTS_02_0.IFO": ("bup", "damaged")})
        # The JSON's counts are the text's.
        for n in disc["navigation_pass"]:
            packs = ("all intact" if n["nav_packs_mended"] + n["nav_packs_made"] == 0 else
                     f"{n['nav_packs_mended']} mended, {n['nav_packs_made']} made")
            self.assertIn(f"\n  {n['stream']}: {n['vobus']} VOBUs, NAV packs {packs}\n", text)
        self.assertEqual([n["stream"] for n in disc["navigation_pass"]], ["VIDEO_TS", "VTS_01", "VTS_02"])
        self.assertEqual([n["nav_packs_made"] for n in disc["navigation_pass"]], [0, 1, 0])


if __name__ == "__main__":
    unittest.main()
