#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""The damage map page (scan --html, repair --report) as people see it: in
a real browser, Debian's chromium, headless, with every way out to the
network shut (a proxy that is not there, a resolver that knows no name).
The tests read the DOM chromium built (--dump-dom), its screenshots and
its network log, and hold the page to the scan's JSON for the same file.

Environment as test_cli.py. Run one group with: test_map.py -v PageTest
"""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import unittest
import zlib
from html.parser import HTMLParser

sys.dont_write_bytecode = True  # the source tree stays as it is
import faultfs  # noqa: E402
import test_cli as cli  # noqa: E402

CHROMIUM = shutil.which("chromium")
BAR_WIDTH = 1200  # the bar's pixels at its natural size: no more marks than these
# Nothing the browser asks for can leave the machine.
OFFLINE = ["--proxy-server=http://127.0.0.1:9", "--proxy-bypass-list=<-loopback>",
           "--host-resolver-rules=MAP * ~NOTFOUND"]
# The colours of the page's style sheet.
GOOD, DAMAGED, JUMP = (0xa5, 0xd6, 0xa7), (0xd3, 0x2f, 0x2f), (0x15, 0x65, 0xc0)


class Dom(HTMLParser):
    """What the tests look at in a page: the marks on the bars, the rows of
    the tables, the details boxes, the headings and every tag there is."""

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.marks, self.rows, self.details, self.headings, self.tags = [], [], [], [], set()
        self._open = []  # (tag, record the text goes to)
        self._in_details = 0
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        classes = (a.get("class") or "").split()
        self.tags.add(tag)
        record = None
        if "details" in classes:
            self._in_details += 1
            record = {"text": ""}
            self.details.append(record)
        elif "mark" in classes:
            record = dict(a, classes=classes, text="")
            self.marks.append(record)
        elif tag == "tr" and "data-kind" in a:
            record = dict(a, text="", cells=[], in_details=self._in_details > 0)
            (self.details[-1].setdefault("rows", []) if self._in_details else self.rows).append(record)
        elif tag == "td" and self._open and self._open[-1][0] == "tr" and self._open[-1][1] is not None:
            record = {"text": ""}
            self._open[-1][1]["cells"].append(record)
        elif tag in ("h1", "h2"):
            record = {"tag": tag, "text": ""}
            self.headings.append(record)
        if tag not in ("meta", "br", "input", "link", "img"):
            self._open.append((tag, record, "details" in classes))

    def handle_endtag(self, tag):
        while self._open:
            t, _, details = self._open.pop()
            if details:
                self._in_details -= 1
            if t == tag:
                break

    def handle_data(self, data):
        for _, record, _ in self._open:
            if record is not None:
                record["text"] += data


def png_pixels(data):
    """The width, height and RGB pixels of an 8-bit RGB or RGBA PNG, decoded
    with zlib: what a screenshot holds."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    assert depth == 8 and colour in (2, 6), (depth, colour)
    bpp = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * bpp
    prev, pixels = bytearray(stride), []
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif f == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif f == 3:
            for i in range(stride):
                line[i] = (line[i] + ((line[i - bpp] if i >= bpp else 0) + prev[i]) // 2) & 255
        elif f == 4:
            for i in range(stride):
                a, b, c = (line[i - bpp] if i >= bpp else 0), prev[i], (prev[i - bpp] if i >= bpp else 0)
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        pixels.extend(bytes(line[i:i + 3]) for i in range(0, stride, bpp))
        prev = line
    return width, height, pixels


def expected_rows(entry):
    """What the page must list for one file of the scan's JSON, in source
    order: (kind, offset, length), length None for a clock jump."""
    rows = [("unread" if d["where"] == "unread" else "damaged", d["offset"], d["length"]) for d in entry["damage"]]
    rows += [("unreadable", u["offset"], u["sectors"] * cli.PACK) for u in entry["unreadable"]]
    rows += [("salvaged", a["offset"], 0 if a["kind"] == "run-removed" else cli.PACK)
             for a in entry.get("salvage", {}).get("actions", [])]
    rows += [("jump", j["offset"], None) for j in entry["discontinuities"]]
    rows += [("navigation", n["offset"], cli.PACK) for n in entry.get("navigation", []) if n["offset"] is not None]
    order = {"damaged": 0, "unread": 0, "unreadable": 0, "salvaged": 0, "jump": 1, "navigation": 2}
    return sorted(rows, key=lambda r: (r[1], order[r[0]]))


class MapCase(cli.Dir):
    def browse(self, page, *args, fragment="", console=True):
        """Chromium opens the page offline; its stdout and the run."""
        if not CHROMIUM:
            self.fail("chromium is not installed (scripts/install-deps.sh installs it)")
        profile = self.path(".chromium")
        cmd = [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--hide-scrollbars",
               "--enable-logging=stderr", "--v=0", "--user-data-dir=" + profile] + OFFLINE + list(args) + \
              ["file://" + os.path.abspath(page) + fragment]
        p = subprocess.run(cmd, capture_output=True, timeout=120)
        shutil.rmtree(profile, True)
        err = p.stderr.decode(errors="replace")
        self.assertEqual(p.returncode, 0, err[-2000:])
        # The console stays silent: no script error, nothing the page's
        # policy had to refuse.
        if console:
            self.assertEqual([line for line in err.splitlines() if ":CONSOLE" in line], [])
        return p.stdout.decode()

    def dom(self, page, fragment=""):
        return Dom(self.browse(page, "--dump-dom", fragment=fragment))

    def scan_with_page(self, args, name, page="map.html"):
        """scan --json --html in one run: the report and the page of one pass."""
        status, out, err = cli.run(["scan", "--json", "--html", page] + args + [name], cwd=self.dir)
        self.assertEqual((status, err), (0, ""))
        return cli.scan_report(out)["files"][0], self.path(page)

    def assert_page_matches(self, dom, entry):
        """Every row of the table, and the bar covering each stretch and jump
        once, by marks that are no more than the bar's pixels."""
        rows = [(r["data-kind"], int(r["data-offset"]), int(r["data-length"]) if "data-length" in r else None)
                for r in dom.rows]
        self.assertEqual(rows, expected_rows(entry))
        self.assertLessEqual(len(dom.marks), BAR_WIDTH * 2)
        for prefix, kinds in (("s", {"damaged", "unread", "unreadable", "salvaged"}), ("j", {"jump"})):
            marks = [m for m in dom.marks if m["data-first"].rsplit("-", 1)[1].startswith(prefix)]
            self.assertLessEqual(len(marks), BAR_WIDTH)
            covered = []
            for m in marks:
                first = int(m["data-first"].rsplit("-", 1)[1][1:])
                covered += range(first, first + int(m["data-count"]))
            ids = [r["id"] for r in dom.rows if r["data-kind"] in kinds]
            self.assertEqual(["t0-%s%d" % (prefix, i) for i in covered], sorted(ids, key=lambda i: int(i[4:])))


class PageTest(MapCase):
    def test_the_page_lists_what_the_scan_finds(self):
        # A name made of markup shows as the text it is.
        name = "<b>\"Tom's\" & co.vob"
        shutil.copyfile(cli.SAMPLE, self.path(name))
        data = bytearray(cli.read(cli.stream("ntsc.vob")))
        data[100 * cli.PACK + 10:100 * cli.PACK + 13] = bytes(3)  # a mux rate salvage restores
        data[300 * cli.PACK + 4:300 * cli.PACK + 6] = bytes(2)  # a pack salvage rebuilds
        cli.write(self.path("salvage.vob"), data)
        for args, src in (([], name), (["--salvage"], name), (["--salvage"], "salvage.vob")):
            with self.subTest(args=args, src=src):
                entry, page = self.scan_with_page(args, src)
                dom = self.dom(page)
                self.assertEqual([h["text"] for h in dom.headings], ["Damage map of " + src, src])
                self.assertNotIn("b", dom.tags)
                self.assert_page_matches(dom, entry)
                self.assertTrue(dom.rows)
                for r in dom.rows:
                    self.assertEqual(r["cells"][2]["text"], r["data-offset"])
        entry, page = self.scan_with_page([], name)
        self.assertEqual([(m["classes"], m["data-count"]) for m in self.dom(page).marks],
                         [(["mark", "k-damaged"], "1")] * 6 + [(["mark", "jump"], "1")])

    def test_a_link_to_a_row_opens_its_details(self):
        src = self.copy_sample()
        _, page = self.scan_with_page([], src)
        self.assertEqual(self.dom(page).details, [{"text": "Point at or click a mark on the bar for its details."}])
        for fragment, offset, title in (("#t0-s3", "961600", "damaged: 2048 bytes at offset 961600"),
                                        ("#t0-j0", "1326477", "clock jump at offset 1326477, at 0:00:08.47, lost 0.00 s (SCR 761764 -> 0)")):
            with self.subTest(fragment=fragment):
                dom = self.dom(page, fragment)
                box = dom.details[0]
                self.assertTrue(box["text"].startswith(title), box["text"])
                self.assertEqual([r["data-offset"] for r in box["rows"]], [offset])
                self.assertEqual([m["data-first"] for m in dom.marks if "on" in m["classes"]], [fragment[1:]])

    def test_thousands_of_stretches_share_the_bar_and_fill_the_table(self):
        # Eight copies of a clip, 13 bytes of junk after every other pack:
        # more stretches than the bar has pixels, and a clock jump at each seam.
        clip = cli.read(cli.stream("ntsc.vob"))
        packs = [clip[i:i + cli.PACK] + (b"\x55" * 13 if n % 2 else b"")
                 for n, i in enumerate(range(0, len(clip), cli.PACK))]
        cli.write(self.path("many.vob"), b"".join(packs) * 8)
        entry, page = self.scan_with_page([], "many.vob")
        self.assertGreater(len(entry["damage"]), 2 * BAR_WIDTH)
        dom = self.dom(page)
        self.assert_page_matches(dom, entry)
        merged = [m for m in dom.marks if "merged" in m["classes"]]
        self.assertTrue(merged)
        self.assertTrue(all(m["text"].startswith(m["data-count"] + " stretches: " + m["data-count"] + " damaged")
                            for m in merged))

    def test_unreadable_and_unread_stretches(self):
        # Sectors a real (FUSE) file system fails to read: with --rescue they
        # are read as zeros, without it the scan stops there.
        os.mkdir(self.path("mnt"))
        fs = faultfs.FaultyFile(self.path("mnt"), cli.read(cli.SAMPLE), {300, 500, 501})
        try:
            src = fs.__enter__()
        except faultfs.Unavailable as e:
            self.skipTest(str(e))
        self.addCleanup(fs.__exit__)
        for args, kind in ((["--rescue"], "unreadable"), ([], "unread")):
            with self.subTest(args=args):
                status, out, err = cli.run(["scan", "--json", "--html", "map.html"] + args + [src], cwd=self.dir)
                self.assertEqual(status, 0 if args else 6, err)
                entry = cli.scan_report(out)["files"][0]
                dom = self.dom(self.path("map.html"))
                self.assert_page_matches(dom, entry)
                self.assertIn(kind, [r["data-kind"] for r in dom.rows])
                if not args:
                    self.assertIn("reading failed here: not examined", [r["cells"][-1]["text"] for r in dom.rows])

    def test_a_mapfiles_unread_area_is_told_as_never_read(self):
        from test_rescue_maps import mapfile_text
        src = self.copy_sample()
        size = os.path.getsize(self.path(src))
        cli.write(self.path("sample.map"), mapfile_text(size, [(300 * cli.PACK, 2 * cli.PACK, "-")]))
        status, out, err = cli.run(["scan", "--json", "--html", "map.html", "--mapfile", "sample.map", src],
                                   cwd=self.dir)
        self.assertEqual(status, 0, err)
        dom = self.dom(self.path("map.html"))
        self.assert_page_matches(dom, cli.scan_report(out)["files"][0])
        unread = [r for r in dom.rows if r["data-kind"] == "unread"]
        self.assertEqual([(r["data-offset"], r["cells"][-1]["text"]) for r in unread],
                         [(str(300 * cli.PACK), "never read from the medium")])

    def test_screenshot_shows_the_bar(self):
        src = self.copy_sample()
        _, page = self.scan_with_page([], src)
        shot = self.path("shot.png")
        self.browse(page, "--screenshot=" + shot, "--window-size=1000,700")
        width, height, pixels = png_pixels(cli.read(shot))
        self.assertEqual((width, height), (1000, 700))
        self.assertGreater(len(set(pixels)), 40)  # text, bar, table: not a blank page
        for colour, least in ((GOOD, 10000), (DAMAGED, 600), (JUMP, 40)):
            with self.subTest(colour=colour):
                self.assertGreater(pixels.count(bytes(colour)), least)


class OfflineTest(MapCase):
    def page_requests(self, page):
        """The URLs the page itself asked the network for, from chromium's
        network log (the browser's own requests have no origin)."""
        log = self.path("net.json")
        self.browse(page, "--dump-dom", "--log-net-log=" + log, console=page.endswith("map.html"))
        with open(log) as f:
            events = json.load(f)
        names = {v: k for k, v in events["constants"]["logEventTypes"].items()}
        return [e["params"]["url"] for e in events["events"]
                if names[e["type"]] == "URL_REQUEST_START_JOB" and "url" in e.get("params", {})
                and e["params"].get("initiator") != "not an origin"]

    def test_the_page_makes_no_request(self):
        src = self.copy_sample()
        entry, page = self.scan_with_page(["--salvage"], src)
        text = cli.read(page).decode()
        for needle in ("http:", "https:", "src=", "url(", "@import", "<link", "<img", "<iframe", "<object"):
            self.assertNotIn(needle, text)
        self.assertIsNone(re.search(r"""[=("']\s*//""", text))  # no address without a scheme either
        self.assertEqual([h for h in re.findall(r"href\s*=\s*[\"']?([^\"' >]*)", text) if not h.startswith("#")], [])
        # The log sees a page that does ask, and nothing from ours, whose
        # DOM is whole all the same.
        cli.write(self.path("asks.html"), b'<!DOCTYPE html><img src="http://example.invalid/a.png">'
                                          b'<link rel="stylesheet" href="https://fonts.example.invalid/a.css">')
        self.assertEqual(sorted(self.page_requests(self.path("asks.html"))),
                         ["http://example.invalid/a.png", "https://fonts.example.invalid/a.css"])
        self.assertEqual(self.page_requests(page), [])
        self.assert_page_matches(self.dom(page), entry)


class CommandTest(MapCase):
    def test_repair_report_tells_the_repair(self):
        src = self.copy_sample()
        status, out, err = cli.run(["repair", "-q", "--report", "map.html", src, "out.vob"], cwd=self.dir)
        self.assertEqual((status, out, err), (0, "", ""))
        dom = Dom(cli.read(self.path("map.html")).decode())
        self.assertIn("repaired into out.vob: 752 packs (1540096 bytes) written, 49573 bytes dropped",
                      cli.read(self.path("map.html")).decode())
        status, out, _ = cli.run(["scan", "--json", src], cwd=self.dir)
        self.assert_page_matches(dom, cli.scan_report(out)["files"][0])
        self.assertEqual(self.listing(), ["in.vob", "map.html", "out.vob"])

    def test_a_page_that_cannot_be_written(self):
        src = self.copy_sample()
        before = cli.read(self.path(src))
        os.link(self.path(src), self.path("same.vob"))
        usage = "\nTry 'pellicor {0} --help' for more information.\n"
        clash = "pellicor {0}: the page {1} would replace {2}, which the command reads or writes; choose another name"
        cases = [
            (["scan", "--html", src, src], 1, clash.format("scan", src, src) + usage.format("scan")),
            (["scan", "--html", "same.vob", src], 1, clash.format("scan", "same.vob", src) + usage.format("scan")),
            (["repair", "--report", "out.vob", src, "out.vob"], 1,
             clash.format("repair", "out.vob", "out.vob") + usage.format("repair")),
            (["scan", "--html=", src], 1, "pellicor scan: option '--html' needs a file name" + usage.format("scan")),
            (["scan", "-q", "--html", "no/map.html", src], 5,
             "pellicor: cannot write the page no/map.html: no such file or directory\n"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                got_status, _, err = cli.run(args, cwd=self.dir)
                self.assertEqual((got_status, err), (status, message))
        self.assertEqual(cli.read(self.path(src)), before)
        self.assertEqual(self.listing(), ["in.vob", "same.vob"])


if __name__ == "__main__":
    unittest.main()
