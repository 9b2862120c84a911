#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""End-to-end tests of the pellicor command: real streams from ffmpeg's DVD
muxer, real files, real signals and a real pseudo-terminal.

Environment: PELLICOR_BIN (the command), PELLICOR_TEST_STREAMS (folder with
ntsc.vob and pal.vob), PELLICOR_SOURCE_DIR (the source tree, for the sample
and the main-job script). Run one group with: test_cli.py -v StatusTest
"""
import errno
import fcntl
import glob
import json
import os
import pty
import re
import resource
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import threading
import time
import sys
import unittest

import jsonschema

sys.dont_write_bytecode = True  # the source tree stays as it is
import faultfs  # noqa: E402

BIN = os.environ.get("PELLICOR_BIN", "pellicor")
STREAMS = os.environ.get("PELLICOR_TEST_STREAMS", "")
SOURCE_DIR = os.environ.get("PELLICOR_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
SAMPLE = os.path.join(SOURCE_DIR, "testdata", "damaged-sample.vob")
PACK = 2048

NO_CELL = ("pellicor: {0}: no good cell: a repair starts at the first two well-formed 2048-byte packs that "
           "follow each other directly, and the file holds none; --salvage starts at a single one; is it a "
           "DVD-Video title file (VTS_nn_n.VOB)?\n")

SAMPLE_SCAN = """\
{name}: 1589669 bytes
  first good cell at 40000
  damage at 0: 40000 bytes before the first cell (0:00:00.00, 0.00 s lost)
  damage at 244800: 2048 bytes (0:00:01.43, 0.03 s lost)
  damage at 656448: 4096 bytes (0:00:03.51, 0.06 s lost)
  damage at 961600: 2048 bytes (0:00:06.04, 0.00 s lost)
  damage at 1168448: 333 bytes (0:00:07.24, 0.00 s lost)
  clock discontinuity at 1326477: SCR 761764 -> 0 (0:00:08.47, 0.00 s lost)
  damage at 1588621: 1048 bytes at the end, after the last whole pack (0:00:11.44, 0.01 s lost)
  a repair keeps 752 packs (1540096 bytes) and drops 49573 bytes
  lost about 0.1 s of 0:11 in 6 places
  [..#########:##################::#############:#########:##################:]
"""

SAMPLE_SUMMARY = """\
{src} -> {dst}: repaired in T s
  packs written:          752 (1540096 bytes)
  passed over as damage:  49573 bytes (40000 before the first cell, 8525 between packs, 1048 at the end)
  clock discontinuities:  1, re-stamped
"""

CLEAN_SCAN = """\
{name}: {size} bytes
  first good cell at 0
  no damage, no clock discontinuity
  a repair keeps {packs} packs ({size} bytes) and drops 0 bytes
  nothing lost of {duration}
  [###########################################################################]
"""


# Every usage error with its exact message (status 1, nothing on stdout).
USAGE_CASES = [
    ([], "pellicor: no command given (repair, scan or list)\nTry 'pellicor --help' for more information.\n"),
    (["fix"], "pellicor: unknown command 'fix' (repair, scan or list)\nTry 'pellicor --help' for more information.\n"),
    (["--frob"], "pellicor: unknown option '--frob'\nTry 'pellicor --help' for more information.\n"),
    (["repair", "--frob", "a", "b"],
     "pellicor repair: unknown option '--frob'\nTry 'pellicor repair --help' for more information.\n"),
    (["repair", "-x", "a", "b"],
     "pellicor repair: unknown option '-x'\nTry 'pellicor repair --help' for more information.\n"),
    (["repair", "a"],
     "pellicor repair: give SRC and DST, or -o DIR FILE...\n"
     "Try 'pellicor repair --help' for more information.\n"),
    (["repair", "a", "b", "c"],
     "pellicor repair: give SRC and DST only; for several files use -o DIR FILE...\n"
     "Try 'pellicor repair --help' for more information.\n"),
    (["repair", "-j", "0", "-o", ".", "a"],
     "pellicor repair: invalid number of jobs '0' (a whole number from 1 to 1024)\n"
     "Try 'pellicor repair --help' for more information.\n"),
    (["repair", "a", "-o"],
     "pellicor repair: option '-o' needs a value\nTry 'pellicor repair --help' for more information.\n"),
    (["repair", "a", "--output-dir"],
     "pellicor repair: option '--output-dir' needs a value\nTry 'pellicor repair --help' for more information.\n"),
    (["repair", "--force=1", "a", "b"],
     "pellicor repair: option '--force' takes no value\nTry 'pellicor repair --help' for more information.\n"),
    (["repair", "a", "--frob", "b"],
     "pellicor repair: unknown option '--frob'\nTry 'pellicor repair --help' for more information.\n"),
    (["repair", "-o", ".", "x/a.vob", "y/a.vob"],
     "pellicor repair: x/a.vob and y/a.vob would both be written to ./a.vob\n"
     "Try 'pellicor repair --help' for more information.\n"),
    (["scan"], "pellicor scan: give the files to scan\nTry 'pellicor scan --help' for more information.\n"),
    (["scan", "--force", "a"],
     "pellicor scan: unknown option '--force'\nTry 'pellicor scan --help' for more information.\n"),
    # GNU order: an option after an operand is an option, and "--" ends
    # them; a value given to an option that takes none is refused as such.
    (["repair", "a", "-x", "b"],
     "pellicor repair: unknown option '-x'\nTry 'pellicor repair --help' for more information.\n"),
    (["repair", "a", "--", "-x", "b"],
     "pellicor repair: give SRC and DST only; for several files use -o DIR FILE...\n"
     "Try 'pellicor repair --help' for more information.\n"),
    (["scan", "--json=1", "a"],
     "pellicor scan: option '--json' takes no value\nTry 'pellicor scan --help' for more information.\n"),
    (["repair", "--json", "-v", "a", "b"],
     "pellicor repair: --json and --verbose both write to standard output; choose one\n"
     "Try 'pellicor repair --help' for more information.\n"),
    (["repair", "--part-size=4096", "-o", ".", "a"],
     "pellicor repair: --part-size sets the size of the parts --parts writes: give --parts with it\n"
     "Try 'pellicor repair --help' for more information.\n"),
    # An empty name (an unset variable, as a rule) is never a target, a
    # folder or a source.
    (["repair", "a", ""],
     "pellicor repair: operand 2 is empty: give a file name\nTry 'pellicor repair --help' for more information.\n"),
    (["repair", "--join", "a", "b", ""],
     "pellicor repair: operand 3 is empty: give a file name\nTry 'pellicor repair --help' for more information.\n"),
    (["scan", "", "a"],
     "pellicor scan: operand 1 is empty: give a file name\nTry 'pellicor scan --help' for more information.\n"),
    (["list", ""],
     "pellicor list: operand 1 is empty: give a file name\nTry 'pellicor list --help' for more information.\n"),
    (["repair", "-o", "", "a"],
     "pellicor repair: option '-o' needs a folder name\nTry 'pellicor repair --help' for more information.\n"),
    (["repair", "--rescue", "--mapfile-out=", "a", "b"],
     "pellicor repair: option '--mapfile-out' needs a file name\n"
     "Try 'pellicor repair --help' for more information.\n"),
    (["scan", "--mapfile", "", "a"],
     "pellicor scan: option '--mapfile' needs a file name\nTry 'pellicor scan --help' for more information.\n"),
]

SAME_SOURCE = ("pellicor: refusing to write {0}: it is the source in.vob itself, and writing it would destroy it; "
               "choose another target\n")


_shared_bin = None


def bin_for(preexec_fn):
    """The command to start. One that drops to nobody gets a copy in a folder
    everybody may enter: the build tree may lie below one that only its
    owner may."""
    global _shared_bin
    if preexec_fn is not as_nobody or os.getuid() != 0:
        return BIN
    if _shared_bin is None:
        folder = tempfile.mkdtemp(prefix="pellicor-bin-")
        os.chmod(folder, 0o755)
        import atexit
        atexit.register(shutil.rmtree, folder, True)
        _shared_bin = os.path.join(folder, "pellicor")
        shutil.copy2(shutil.which(BIN) or BIN, _shared_bin)
        os.chmod(_shared_bin, 0o755)
    return _shared_bin



with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "schema",
                       "pellicor-scan.schema.json")) as _f:
    SCAN_SCHEMA = json.load(_f)


def scan_report(text):
    """The scan's JSON, which must be what the shipped schema says."""
    doc = json.loads(text)
    jsonschema.validate(doc, SCAN_SCHEMA)
    return doc

def untimed(records):
    """Records without their places in playback time, which the tests of
    times check on their own."""
    return [{k: v for k, v in r.items() if k not in ("time_seconds", "lost_seconds")} for r in records]


_documented = set()


def documented_statuses():
    """The exit statuses the help texts list, from the command itself."""
    if not _documented:
        out = subprocess.run([BIN, "--help"], capture_output=True, check=True).stdout.decode()
        table = out[out.index("Exit status:\n"):]
        _documented.update(int(m) for m in re.findall(r"^ +(\d+)  ", table, re.M))
    return _documented


def run(args, cwd=None, preexec_fn=None, env=None):
    p = subprocess.run([bin_for(preexec_fn)] + args, cwd=cwd, capture_output=True, preexec_fn=preexec_fn, env=env)
    # Whatever a case expects, the command never ends with a status its
    # help does not list.
    assert p.returncode in documented_statuses(), (args, p.returncode, documented_statuses())
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def timeless(text):
    """The one part of the output that changes from run to run: the time taken."""
    return re.sub(r"repaired in \d+\.\d{3} s", "repaired in T s", text)


def stream(name):
    path = os.path.join(STREAMS, name)
    if not os.path.isfile(path):
        raise unittest.SkipTest(f"{path} missing: ffmpeg is not installed (scripts/install-deps.sh)")
    return path


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def make_holes(path, reps, hole):
    """A long repair without gigabytes on disk: real streams with sparse holes
    of zeros between them, which the repair scans and passes over."""
    data = read(stream("ntsc.vob"))
    with open(path, "wb") as f:
        for _ in range(reps):
            f.write(data)
            f.seek(hole, os.SEEK_CUR)
        f.write(data)


class Dir(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pellicor-cli-")
        os.chmod(self.dir, 0o755)
        self.addCleanup(shutil.rmtree, self.dir, True)

    def path(self, *names):
        return os.path.join(self.dir, *names)

    def listing(self, folder=None):
        return sorted(os.listdir(folder or self.dir))

    def run_command(self, args):
        """The command here: the native one; the Windows tests start theirs."""
        return run(args, cwd=self.dir)

    def copy_sample(self, name="in.vob"):
        shutil.copyfile(SAMPLE, self.path(name))
        return name

    def assert_usage_errors(self, run_args):
        """Each of USAGE_CASES; run_args(args) runs the command here."""
        for args, stderr in USAGE_CASES:
            with self.subTest(args=args):
                self.assertEqual(run_args(args), (1, "", stderr))
        self.assertEqual(self.listing(), [])

    def make_failure_files(self):
        """What the failure cases meet besides the sample, whose name it returns."""
        src = self.copy_sample()
        write(self.path("junk.vob"), bytes(range(256)) * 400)
        os.mkdir(self.path("folder"))
        write(self.path("taken.vob"), b"keep me")
        os.link(self.path(src), self.path("hardlink.vob"))
        return src

    def assert_failures(self, cases, run_case):
        """Each case (args, status, stderr, ...) ends with its status and
        message and leaves no out.vob, no temporary folder, and in.vob and
        taken.vob as they were; run_case(case) runs the command here."""
        before = {n: read(self.path(n)) for n in ["in.vob", "taken.vob"]}
        for case in cases:
            args, status, stderr = case[:3]
            with self.subTest(args=args):
                self.assertEqual(run_case(case), (status, "", stderr))
                names = self.listing()
                self.assertNotIn("out.vob", names)
                self.assertEqual([n for n in names if "pellicor" in n], [])
        self.assertEqual({n: read(self.path(n)) for n in before}, before)


def as_nobody():
    """Permission checks mean nothing to root: drop to nobody for them."""
    if os.getuid() == 0:
        os.setgid(65534)
        os.setuid(65534)


def file_size_limit(limit):
    def apply():
        # The command itself makes a write past the limit fail with EFBIG
        # rather than be killed by SIGXFSZ.
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


class StatusTest(Dir):
    """Every exit status with its exact message, and what each leaves behind."""

    def test_usage_errors(self):
        self.assert_usage_errors(self.run_command)

    def test_failures(self):
        src = self.make_failure_files()
        os.mkfifo(self.path("fifo.vob"))
        os.symlink(src, self.path("symlink.vob"))
        write(self.path("locked.vob"), b"")
        os.chmod(self.path("locked.vob"), 0)
        os.mkdir(self.path("readonly"))
        os.chmod(self.path("readonly"), 0o555)
        os.symlink("nothing-there", self.path("dangling.vob"))
        os.symlink("loop.vob", self.path("loop.vob"))
        nocell = NO_CELL.format("junk.vob")
        cases = [
            # args, status, stderr, run as nobody
            (["repair", "missing.vob", "out.vob"], 2,
             "pellicor: cannot open missing.vob for reading: no such file or directory\n", False),
            (["repair", "folder", "out.vob"], 2,
             "pellicor: cannot read folder: it is a directory; give the VOB files inside it\n", False),
            (["repair", "fifo.vob", "out.vob"], 2,
             "pellicor: cannot read fifo.vob: it is a pipe, which can be read only once; save it to a file "
             "first\n", False),
            (["scan", "/dev/zero"], 2,
             "pellicor: cannot read /dev/zero: it is a character device, which can be read only once; save it "
             "to a file first\n", False),
            (["repair", "locked.vob", "out.vob"], 2,
             "pellicor: cannot open locked.vob for reading: permission denied\n", True),
            (["repair", "junk.vob", "out.vob"], 3, nocell, False),
            (["scan", "junk.vob"], 3, nocell, False),
            (["repair", src, "taken.vob"], 4, "pellicor: taken.vob exists; use --force to overwrite it\n", False),
            (["repair", src, "in.vob"], 4, SAME_SOURCE.format("in.vob"), False),
            (["repair", "--force", src, "hardlink.vob"], 4, SAME_SOURCE.format("hardlink.vob"), False),
            (["repair", "--force", src, "symlink.vob"], 4, SAME_SOURCE.format("symlink.vob"), False),
            (["repair", "--force", src, "folder/../in.vob"], 4, SAME_SOURCE.format("folder/../in.vob"), False),
            (["repair", "--force", src, self.path(src)], 4, SAME_SOURCE.format(self.path(src)), False),
            (["repair", src, "folder"], 4,
             "pellicor: cannot write folder: it is a directory; use -o DIR to write into a folder\n", False),
            (["repair", src, "nowhere/out.vob"], 4,
             "pellicor: cannot open target nowhere/out.vob for writing: the folder nowhere does not exist\n", False),
            (["repair", src, "dangling.vob"], 4,
             "pellicor: dangling.vob exists (a symbolic link to nothing); use --force to replace the link\n", False),
            (["repair", src, "loop.vob"], 4,
             "pellicor: loop.vob exists (a symbolic link in a loop of links); use --force to replace the link\n",
             False),
            (["repair", src, "readonly/out.vob"], 4,
             "pellicor: cannot open target readonly/out.vob for writing: permission denied\n", True),
            (["repair", "-o", "nowhere/deeper", src], 4,
             "pellicor: cannot make the folder nowhere/deeper: no such file or directory\n", False),
            (["repair", "-o", "taken.vob", src], 4, "pellicor: cannot write into taken.vob: not a directory\n", False),
            # A file that measures 0 bytes but reads on (the process's
            # memory): reading stops at the size measured when it was
            # opened, so it is empty. A real read error is RescueCases'.
            (["repair", "/proc/self/mem", "out.vob"], 3, NO_CELL.format("/proc/self/mem"), False),
            (["scan", "/proc/self/mem"], 3, NO_CELL.format("/proc/self/mem"), False),
        ]
        self.assert_failures(cases, lambda case: run(case[0], cwd=self.dir, preexec_fn=as_nobody if case[3] else None))

    def test_empty_target_writes_nothing(self):
        # With a real source, as a script with an unset variable runs it: no
        # report of success, no stray map beside the current folder.
        src = self.copy_sample()
        os.mkdir(self.path("disc"))
        shutil.copyfile(SAMPLE, self.path("disc", "VTS_01_1.VOB"))
        for args, n in [([src, ""], 2), (["--rescue", src, ""], 2), (["disc", ""], 2),
                        (["--join", src, ""], 2), (["--rescue", "--mapfile-out=", src, "out.vob"], 0)]:
            with self.subTest(args=args):
                what = f"operand {n} is empty: give a file name" if n else "option '--mapfile-out' needs a file name"
                self.assertEqual(run(["repair"] + args, cwd=self.dir),
                                 (1, "", f"pellicor repair: {what}\n"
                                         "Try 'pellicor repair --help' for more information.\n"))
                self.assertEqual(self.listing(), ["disc", "in.vob"])

    def test_lost_standard_output_is_a_failure(self):
        src = self.copy_sample()
        for args in [["scan", "--json", src], ["repair", src, "out.vob"]]:
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                p = subprocess.run([BIN] + args, cwd=self.dir, stdout=full, stderr=subprocess.PIPE)
                self.assertEqual(p.returncode, 8)
                self.assertTrue(p.stderr.startswith(b"pellicor: write error on standard output"), p.stderr)
        # The repair itself was done and kept; only its report was lost.
        self.assertEqual(os.path.getsize(self.path("out.vob")), 752 * PACK)

    def test_failed_map_or_page_write_leaves_no_temporary_file(self):
        src = self.copy_sample()
        for args, what in [(["scan", "-q", "--html", "page.html", src], "page page.html"),
                           (["scan", "-q", "--rescue", "--mapfile-out=in.map", src], "mapfile in.map")]:
            with self.subTest(args=args):
                status, _, err = run(args, cwd=self.dir, preexec_fn=file_size_limit(60))
                self.assertEqual((status, err), (5, f"pellicor: cannot write the {what}: file too large\n"))
                self.assertEqual(self.listing(), ["in.vob"])

    def test_reader_gone_ends_every_command_as_shell_tools_end(self):
        # pellicor ... | head: killed by SIGPIPE, as cat and grep are, with
        # nothing said; the repair is done all the same.
        src = self.copy_sample()
        os.mkdir(self.path("disc"))
        shutil.copyfile(SAMPLE, self.path("disc", "VTS_01_1.VOB"))
        for args in [["scan", src], ["scan", "--json", "disc"], ["list", "disc"], ["repair", src, "out.vob"],
                     ["repair", "--json", src, "out2.vob"]]:
            with self.subTest(args=args):
                r, w = os.pipe()
                os.close(r)
                p = subprocess.run([BIN] + args, cwd=self.dir, stdout=w, stderr=subprocess.PIPE)
                os.close(w)
                self.assertEqual((p.returncode, p.stderr), (-signal.SIGPIPE, b""))
        self.assertEqual(os.path.getsize(self.path("out.vob")), 752 * PACK)
        self.assertEqual(read(self.path("out.vob")), read(self.path("out2.vob")))

    def test_piped_source_is_refused(self):
        # Read through a pipe the source would lose every stretch the engine
        # reads again; nothing is written and the message says what to do.
        p = subprocess.run([BIN, "repair", "/dev/stdin", "out.vob"], cwd=self.dir, input=read(SAMPLE),
                           capture_output=True)
        self.assertEqual((p.returncode, p.stdout, p.stderr),
                         (2, b"", b"pellicor: cannot read /dev/stdin: it is a pipe, which can be read only once; "
                                  b"save it to a file first\n"))
        self.assertEqual(self.listing(), [])

    def test_write_failure(self):
        """A file-size limit makes the target's writes fail for real (EFBIG)."""
        src = self.copy_sample()
        limit = 1 << 20
        status, out, err = run(["repair", src, "out.vob"], cwd=self.dir, preexec_fn=file_size_limit(limit))
        self.assertEqual((status, out), (5, ""))
        self.assertEqual(err, "pellicor: writing out.vob failed: the disk may be full, or the file too large for "
                              "its file system; nothing was written under the name out.vob; free some space or "
                              "write elsewhere (-o DIR)\n")
        self.assertEqual(self.listing(), ["in.vob"])

        self.assertEqual(run(["repair", src, "full.vob"], cwd=self.dir)[0], 0)
        full = read(self.path("full.vob"))
        os.remove(self.path("full.vob"))
        # At a whole number of packs and inside one: a torn pack is never kept.
        for limit in [1 << 20, (1 << 20) + 1000]:
            with self.subTest(limit=limit):
                status, out, err = run(["repair", "--keep-partial", src, "out.vob"], cwd=self.dir,
                                       preexec_fn=file_size_limit(limit))
                kept = os.path.getsize(self.path("out.vob"))
                self.assertEqual((status, out), (5, ""))
                self.assertEqual(err, f"pellicor: writing out.vob failed: the disk may be full, or the file too "
                                      f"large for its file system; the {kept // PACK} whole packs written so far "
                                      f"were kept in out.vob; free some space or write elsewhere (-o DIR)\n")
                self.assertEqual(kept % PACK, 0)
                self.assertGreater(kept, 0)
                self.assertLessEqual(kept, limit)
                self.assertEqual(self.listing(), ["in.vob", "out.vob"])
                self.assertEqual(read(self.path("out.vob")), full[:kept])
                os.remove(self.path("out.vob"))


class SafetyTest(Dir):
    """The target appears only whole, and only where it may."""

    def test_success_writes_only_the_target(self):
        src = self.copy_sample()
        os.umask(0o022)
        self.assertEqual(run(["repair", "-q", src, "out.vob"], cwd=self.dir), (0, "", ""))
        self.assertEqual(self.listing(), ["in.vob", "out.vob"])
        self.assertEqual(os.stat(self.path("out.vob")).st_mode & 0o777, 0o644)
        self.assertEqual(read(self.path("in.vob")), read(SAMPLE))

    def test_force_overwrites(self):
        src = self.copy_sample()
        write(self.path("out.vob"), b"old")
        self.assertEqual(run(["repair", "-q", src, "out.vob"], cwd=self.dir)[0], 4)
        self.assertEqual(read(self.path("out.vob")), b"old")
        self.assertEqual(run(["repair", "-q", "-f", src, "out.vob"], cwd=self.dir), (0, "", ""))
        self.assertEqual(os.path.getsize(self.path("out.vob")), 752 * PACK)
        self.assertEqual(self.listing(), ["in.vob", "out.vob"])

    def test_force_keeps_what_the_replaced_file_was(self):
        src = self.copy_sample()
        write(self.path("old.vob"), b"old")
        os.chmod(self.path("old.vob"), 0o640)
        os.chown(self.path("old.vob"), 65534, 65534)
        os.symlink("old.vob", self.path("link.vob"))
        os.symlink("nothing-there", self.path("dangling.vob"))
        for name in ["old.vob", "dangling.vob"]:
            self.assertEqual(run(["repair", "-q", "-f", src, name], cwd=self.dir), (0, "", ""))
        st = os.stat(self.path("old.vob"))
        self.assertEqual((st.st_mode & 0o7777, st.st_uid, st.st_gid, st.st_size), (0o640, 65534, 65534, 752 * PACK))
        # A link named as the target is replaced by the file; what it pointed
        # to stays as it was.
        write(self.path("kept.vob"), b"kept")
        os.remove(self.path("link.vob"))
        os.symlink("kept.vob", self.path("link.vob"))
        self.assertEqual(run(["repair", "-q", "-f", src, "link.vob"], cwd=self.dir), (0, "", ""))
        self.assertFalse(os.path.islink(self.path("link.vob")))
        self.assertFalse(os.path.islink(self.path("dangling.vob")))
        self.assertEqual(read(self.path("kept.vob")), b"kept")
        self.assertEqual(os.path.getsize(self.path("dangling.vob")), 752 * PACK)

    def test_source_that_changes_while_read(self):
        """Cut short or grown while the repair reads it, the source is not
        taken for whole: exit 6, and no target without --keep-partial."""
        for change, keep in [("truncate", False), ("grow", False), ("truncate", True)]:
            with self.subTest(change=change, keep=keep):
                make_holes(self.path("long.vob"), 8, 64 << 20)
                size = os.path.getsize(self.path("long.vob"))
                proc = subprocess.Popen([BIN, "repair", "-q"] + (["--keep-partial"] if keep else []) +
                                        ["long.vob", "out.vob"], cwd=self.dir, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
                # Held still once it has the source open (its temporary
                # folder is there), changed, let go.
                while not glob.glob(self.path(".out.vob.pellicor-*")) and proc.poll() is None:
                    time.sleep(0.001)
                proc.send_signal(signal.SIGSTOP)
                if change == "truncate":
                    os.truncate(self.path("long.vob"), size // 2)
                else:
                    with open(self.path("long.vob"), "ab") as f:
                        f.write(b"\0" * PACK)
                proc.send_signal(signal.SIGCONT)
                out, err = proc.communicate(timeout=60)
                now = os.path.getsize(self.path("long.vob"))
                left = ("the {} whole packs written so far were kept in out.vob".format(
                    os.path.getsize(self.path("out.vob")) // PACK) if keep else "nothing was written under the name out.vob")
                self.assertEqual((proc.returncode, out.decode(), err.decode()),
                                 (6, "", f"pellicor: reading long.vob failed: it changed while it was read ({size} bytes "
                                         f"when opened, {now} at the end); {left}; repair it again once nothing else "
                                         f"writes to it\n"))
                self.assertEqual(self.listing(), ["long.vob"] + (["out.vob"] if keep else []))
                for name in ["long.vob", "out.vob"]:
                    if os.path.exists(self.path(name)):
                        os.remove(self.path(name))

    def test_temporary_folders_of_killed_runs_are_removed(self):
        src = self.copy_sample()
        stale = self.path(".out.vob.pellicor-Ab12Cd")
        os.mkdir(stale)
        write(os.path.join(stale, "target-part"), b"x" * 5000)
        # One that a live process holds stays.
        os.mkdir(self.path(".out.vob.pellicor-Live00"))
        holder = os.open(self.path(".out.vob.pellicor-Live00"), os.O_RDONLY)
        self.addCleanup(os.close, holder)
        fcntl.flock(holder, fcntl.LOCK_EX)
        status, out, err = run(["repair", "-q", src, "out.vob"], cwd=self.dir)
        self.assertEqual((status, out, err),
                         (0, "", "pellicor: removed ./.out.vob.pellicor-Ab12Cd, left behind by a run over out.vob "
                                 "that was killed\n"))
        self.assertEqual(self.listing(), [".out.vob.pellicor-Live00", "in.vob", "out.vob"])

    def test_the_target_takes_no_room_past_its_bytes(self):
        # Room for the whole source is set aside as the target is made; a
        # megabyte of junk before the first cell is never written, and its
        # room must be given back.
        write(self.path("junk-first.vob"), b"\0" * (1 << 20) + read(SAMPLE))
        self.assertEqual(run(["repair", "-q", "junk-first.vob", "out.vob"], cwd=self.dir), (0, "", ""))
        self.assertEqual(run(["repair", "-q", SAMPLE, "plain.vob"], cwd=self.dir), (0, "", ""))
        self.assertEqual(read(self.path("out.vob")), read(self.path("plain.vob")))
        st = os.stat(self.path("out.vob"))
        self.assertLess(st.st_blocks * 512, st.st_size + (256 << 10))

    def test_failed_run_leaves_an_existing_target_alone(self):
        write(self.path("junk.vob"), b"\0" * 100000)
        write(self.path("out.vob"), b"old")
        self.assertEqual(run(["repair", "-f", "junk.vob", "out.vob"], cwd=self.dir)[0], 3)
        self.assertEqual(read(self.path("out.vob")), b"old")
        self.assertEqual(self.listing(), ["junk.vob", "out.vob"])


class InterruptCases:
    """Ctrl-C in the middle of a long repair, for each build of the command.
    The test case it is mixed into starts the command: ctrl_c(extra)
    interrupts `repair EXTRA long.vob out.vob` once its copy is under way and
    returns the status, stdout and stderr; run_command(args) runs it through
    to the end."""

    REPS, HOLE = 40, 64 << 20
    CLEARED = ""  # what stderr holds before the message: the bar taken off
    LINE_END = "\n"

    def setUp(self):
        super().setUp()
        make_holes(self.path("long.vob"), self.REPS, self.HOLE)

    def wait_for_copy(self, proc):
        """Until the temporary target holds packs: the copy is under way."""
        deadline = time.time() + 30
        while time.time() < deadline:
            temps = glob.glob(self.path(".out.vob.pellicor-*", "target-part"))
            if temps and os.path.getsize(temps[0]) > 0:
                return
            self.assertIsNone(proc.poll(), "the repair ended before it could be interrupted")
            time.sleep(0.005)
        self.fail("the copy never started")

    def test_ctrl_c_leaves_no_target(self):
        status, out, err = self.ctrl_c([])
        self.assertEqual((status, out), (130, ""))
        self.assertTrue(err.endswith(self.CLEARED + "pellicor: long.vob: interrupted; nothing was written under the "
                                     "name out.vob" + self.LINE_END), repr(err[-200:]))
        self.assertEqual(self.listing(), ["long.vob"])

    def test_ctrl_c_keeps_whole_packs_with_keep_partial(self):
        status, out, err = self.ctrl_c(["--keep-partial"])
        self.assertEqual((status, out), (130, ""))
        kept = os.path.getsize(self.path("out.vob"))
        self.assertTrue(err.endswith(f"pellicor: long.vob: interrupted; the {kept // PACK} whole packs written so "
                                     f"far were kept in out.vob" + self.LINE_END), repr(err[-200:]))
        self.assertEqual(kept % PACK, 0)
        self.assertEqual(self.listing(), ["long.vob", "out.vob"])
        self.assertEqual(self.run_command(["repair", "-q", "long.vob", "full.vob"])[0], 0)
        full = os.path.getsize(self.path("full.vob"))
        self.assertLess(kept, full)
        with open(self.path("full.vob"), "rb") as f:
            self.assertEqual(read(self.path("out.vob")), f.read(kept))


class InterruptTest(InterruptCases, Dir):
    """Ctrl-C from the terminal, SIGTERM and SIGHUP."""

    CLEARED = "\r\x1b[K"
    LINE_END = "\r\n"  # the terminal's

    def ctrl_c(self, extra):
        master, slave = pty.openpty()
        proc = subprocess.Popen([BIN, "repair"] + extra + ["long.vob", "out.vob"], cwd=self.dir, stdin=slave,
                                stdout=subprocess.PIPE, stderr=slave, start_new_session=True,
                                preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.wait_for_copy(proc)
        os.write(master, b"\x03")  # the terminal turns it into SIGINT for the job
        out, err = drain_pty(proc, master)
        status = proc.wait(30)
        os.close(master)
        return status, out.decode(), err.decode()

    def test_sigterm_and_sighup(self):
        for sig, status in [(signal.SIGTERM, 143), (signal.SIGHUP, 129)]:
            with self.subTest(signal=sig):
                proc = subprocess.Popen([BIN, "repair", "long.vob", "out.vob"], cwd=self.dir,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                self.wait_for_copy(proc)
                proc.send_signal(sig)
                out, err = proc.communicate(timeout=30)
                self.assertEqual((proc.returncode, out, err),
                                 (status, b"", b"pellicor: long.vob: terminated; nothing was written under the "
                                               b"name out.vob\n"))
                self.assertEqual(self.listing(), ["long.vob"])


def drain_pty(proc, master):
    """The command's stdout and what it wrote to the terminal, read at the
    same time: left unread, either one fills its buffer and stalls the
    command for good."""
    box = {}
    reader = threading.Thread(target=lambda: box.setdefault("out", proc.stdout.read()))
    reader.start()
    err = read_all(master)
    reader.join()
    proc.stdout.close()
    return box["out"], err


def read_all(fd):
    """Everything a pseudo-terminal's master has, until the other side closes."""
    chunks = []
    while True:
        try:
            r, _, _ = select.select([fd], [], [], 10)
            if not r:
                break
            data = os.read(fd, 65536)
        except OSError as e:
            if e.errno == errno.EIO:  # no process holds the terminal any more
                break
            raise
        if not data:
            break
        chunks.append(data)
    return b"".join(chunks)


class ProgressTest(Dir):
    """The bar under a real pseudo-terminal."""

    def run_on_pty(self, args, columns=100):
        make_holes(self.path("long.vob"), 20, 64 << 20)
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
        proc = subprocess.Popen([BIN] + args, cwd=self.dir, stdin=slave, stdout=subprocess.PIPE, stderr=slave)
        os.close(slave)
        out, err = drain_pty(proc, master)
        os.close(master)
        return proc.wait(30), out.decode(), err.decode()

    def test_bar_draws_updates_and_ends_clean(self):
        status, out, err = self.run_on_pty(["repair", "long.vob", "out.vob"])
        self.assertEqual(status, 0)
        self.assertTrue(out.startswith("long.vob -> out.vob: repaired in "))
        self.assertNotIn("\n", err)
        self.assertTrue(err.endswith("\r\x1b[K"), repr(err[-100:]))
        draws = re.findall(r"\r([^\r\x1b]*)\x1b\[K", err)
        bars = [d for d in draws if d]
        self.assertGreaterEqual(len(bars), 2, repr(err[:300]))
        line = re.compile(r"long\.vob \[([#.]{10,40})\] +(\d+\.\d)% +\d\S* \S+ of +\S+ \S+ +\d[\d.]* [kMGT]?B/s +"
                          r"(\d+:\d\d|--:--) left$")
        percents = []
        for bar in bars:
            m = line.match(bar)
            self.assertIsNotNone(m, repr(bar))
            # The figures keep their widths, so the bar keeps its length.
            self.assertEqual((len(bar), len(m.group(1))), (len(bars[0]), len(line.match(bars[0]).group(1))))
            self.assertLessEqual(len(bar), 99)
            percents.append(float(m.group(2)))
        self.assertEqual(percents, sorted(percents))
        self.assertLess(percents[0], 100.0)

    def test_narrow_terminal_drops_the_bar_not_the_figures(self):
        status, _, err = self.run_on_pty(["repair", "long.vob", "out.vob"], columns=50)
        self.assertEqual(status, 0)
        for bar in [d for d in re.findall(r"\r([^\r\x1b]*)\x1b\[K", err) if d]:
            self.assertLessEqual(len(bar), 49)
            self.assertNotIn("[", bar)

    def test_narrow_terminal_cuts_the_name_first_and_between_characters(self):
        name = "é" * 30 + ".vob"
        make_holes(self.path("long.vob"), 20, 64 << 20)
        os.rename(self.path("long.vob"), self.path(name))
        status, _, err = self.run_on_pty(["repair", name, "out.vob"], columns=60)
        self.assertEqual(status, 0)
        bars = [d for d in re.findall(r"\r([^\r\x1b]*)\x1b\[K", err) if d]
        self.assertTrue(bars)
        for bar in bars:
            self.assertLessEqual(len(bar), 59)
            self.assertTrue(bar.endswith(" left"), repr(bar))
            self.assertTrue(bar.startswith("é"), repr(bar))
            self.assertNotIn("\ufffd", bar)

    def test_quiet_draws_nothing(self):
        status, out, err = self.run_on_pty(["repair", "--quiet", "long.vob", "out.vob"])
        self.assertEqual((status, out, err), (0, "", ""))


def stamps_back(data):
    """The index of the first pack whose SCR, or a stamp of one of its streams
    (decode stamps for pictures), is below the latest before it; None."""
    def ts(b, at):
        return ((b[at] >> 1) & 7) << 30 | b[at + 1] << 22 | (b[at + 2] >> 1) << 15 | b[at + 3] << 7 | b[at + 4] >> 1

    last, prev_scr = {}, -1
    for k in range(len(data) // PACK):
        p = data[k * PACK:(k + 1) * PACK]
        scr = (p[4] >> 3 & 7) << 30 | (p[4] & 3) << 28 | p[5] << 20 | (p[6] >> 3) << 15 | (p[6] & 3) << 13 | \
            p[7] << 5 | p[8] >> 3
        back, prev_scr = scr < prev_scr, scr
        pos = 14 + (p[13] & 7)
        while pos + 9 <= PACK and p[pos:pos + 3] == b"\0\0\1":
            sid, length = p[pos + 3], p[pos + 4] << 8 | p[pos + 5]
            flags = p[pos + 7] >> 6
            if sid not in (0xBB, 0xBE, 0xBF) and p[pos + 6] & 0xC0 == 0x80 and flags >= 2:
                key = (sid, p[pos + 9 + p[pos + 8]] if sid == 0xBD else 0)
                stamp = ts(p, pos + 14 if flags == 3 else pos + 9)
                back = back or stamp < last.get(key, -1)
                last[key] = max(stamp, last.get(key, -1))
            pos += 6 + length
        if back:
            return k
    return None


class BatchTest(Dir):
    def test_a_join_with_a_part_missing_keeps_every_streams_stamps_in_order(self):
        # The parts of one stream joined, the part between them missing: at
        # some cuts the audio led the clock further before the gap than
        # after it, and an offset from the clock alone stepped it back.
        data = read(stream("ntsc.vob"))
        packs, gap = len(data) // PACK, 250
        for cut in range(8, packs - gap - 8, 3):
            with self.subTest(cut=cut):
                write(self.path("a.vob"), data[:cut * PACK])
                write(self.path("c.vob"), data[(cut + gap) * PACK:])
                status, _, err = run(["repair", "-q", "--force", "--join", "a.vob", "c.vob", "out.vob"], cwd=self.dir)
                self.assertEqual((status, err), (0, ""))
                self.assertIsNone(stamps_back(read(self.path("out.vob"))))

    def test_output_folder_however_it_is_spelt(self):
        src = self.copy_sample()
        os.mkdir(self.path("out"))
        for folder in ["out", "out/", "out//"]:
            with self.subTest(folder=folder):
                status, out, err = run(["repair", "-o", folder, src], cwd=self.dir)
                self.assertEqual((status, err), (0, ""))
                self.assertTrue(out.startswith(f"{src} -> out/{src}: repaired in "), out)
                os.remove(self.path("out", src))
        # A folder that is not there is made, as repair DISC DIR makes DIR.
        status, out, err = run(["repair", "-o", "new", src], cwd=self.dir)
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(os.path.getsize(self.path("new", src)), 752 * PACK)

    def test_jobs_capped_to_the_open_file_limit(self):
        os.mkdir(self.path("out"))
        names = [f"f{i:03}.vob" for i in range(60)]
        for name in names:
            os.link(SAMPLE, self.path(name))

        def few_files():
            resource.setrlimit(resource.RLIMIT_NOFILE, (64, 64))
        status, out, err = run(["repair", "-q", "-j", "1000", "-o", "out"] + names, cwd=self.dir,
                               preexec_fn=few_files)
        self.assertEqual((status, out, err),
                         (0, "", "pellicor: repairing 24 files at once, not 1000: the limit of open files is 64 "
                                 "(ulimit -n)\n"))
        self.assertEqual(self.listing(self.path("out")), names)

    def test_three_at_once(self):
        names = ["ntsc.vob", "pal.vob", "sample.vob", "junk.vob", "café ✓ 日本.vob"]
        os.mkdir(self.path("in"))
        os.mkdir(self.path("out"))
        shutil.copyfile(stream("ntsc.vob"), self.path("in", names[0]))
        shutil.copyfile(stream("pal.vob"), self.path("in", names[1]))
        shutil.copyfile(SAMPLE, self.path("in", names[2]))
        write(self.path("in", names[3]), b"\xff" * 50000)
        shutil.copyfile(SAMPLE, self.path("in", names[4]))
        status, out, err = run(["repair", "-j", "3", "-o", "out"] + ["in/" + n for n in names], cwd=self.dir)
        self.assertEqual(status, 3)
        self.assertEqual(err, NO_CELL.format("in/junk.vob"))
        ntsc, pal = os.path.getsize(stream("ntsc.vob")), os.path.getsize(stream("pal.vob"))
        clean = ("in/{0} -> out/{0}: repaired in T s\n"
                 "  packs written:          {1} ({2} bytes)\n"
                 "  passed over as damage:  0 bytes (0 before the first cell, 0 between packs, 0 at the end)\n"
                 "  clock discontinuities:  none\n")
        self.assertEqual(timeless(out),
                         clean.format("ntsc.vob", ntsc // PACK, ntsc) + clean.format("pal.vob", pal // PACK, pal) +
                         SAMPLE_SUMMARY.format(src="in/sample.vob", dst="out/sample.vob") +
                         SAMPLE_SUMMARY.format(src="in/" + names[4], dst="out/" + names[4]))
        self.assertEqual(self.listing(self.path("out")), sorted(n for n in names if n != "junk.vob"))
        # Each result is what a repair of that file alone makes.
        for name in names[:3]:
            self.assertEqual(run(["repair", "-q", "in/" + name, name], cwd=self.dir)[0], 0)
            self.assertEqual(read(self.path("out", name)), read(self.path(name)), name)
        self.assertEqual(read(self.path("out", names[4])), read(self.path("sample.vob")))


class ScanTest(Dir):
    def test_schema_refuses_what_scan_never_writes(self):
        src = self.copy_sample()
        status, out, _ = run(["scan", "--json", src], cwd=self.dir)
        doc = scan_report(out)
        doc["files"][0]["damage"][0]["where"] = "somewhere"
        self.assertRaises(jsonschema.ValidationError, jsonschema.validate, doc, SCAN_SCHEMA)
        del doc["files"][0]["damage"]
        self.assertRaises(jsonschema.ValidationError, jsonschema.validate, doc, SCAN_SCHEMA)

    def test_control_characters_in_json_names_are_unicode_escapes(self):
        name = "line\nbreak.vob"
        shutil.copyfile(SAMPLE, self.path(name))
        status, out, err = run(["scan", "--json", name], cwd=self.dir)
        self.assertEqual((status, err), (0, ""))
        self.assertIn('"file": "line\\u000abreak.vob"', out)
        self.assertEqual(scan_report(out)["files"][0]["file"], name)

    def scan_json(self, *names):
        status, out, err = run(["scan", "--json"] + list(names), cwd=self.dir)
        return status, scan_report(out), err

    def test_text_of_the_sample_and_its_repair(self):
        src = self.copy_sample()
        self.assertEqual(run(["scan", src], cwd=self.dir), (0, SAMPLE_SCAN.format(name=src), ""))
        status, out, err = run(["repair", src, "out.vob"], cwd=self.dir)
        self.assertEqual((status, timeless(out), err), (0, SAMPLE_SUMMARY.format(src=src, dst="out.vob"), ""))
        self.assertEqual(run(["scan", "out.vob"], cwd=self.dir),
                         (0, CLEAN_SCAN.format(name="out.vob", size=752 * PACK, packs=752, duration="0:11"), ""))

    def test_before_the_first_cell_only_the_clock_tells_what_is_lost(self):
        # Junk in front of a title is no playback time, however long; packs
        # of the title lost at its head are, as far as its clock has run at
        # the first cell (on a title that starts at 0).
        data = read(stream("ntsc.vob"))
        head = 300 * PACK
        scr = data[head + 4:head + 10]
        first = (((scr[0] & 0x38) << 27) | ((scr[0] & 3) << 28) | (scr[1] << 20) | ((scr[2] & 0xF8) << 12) |
                 ((scr[2] & 3) << 13) | (scr[3] << 5) | (scr[4] >> 3)) / 90000
        write(self.path("junk.vob"), os.urandom(8 << 20) + data)
        write(self.path("cut.vob"), bytes(head) + data[head:])
        status, out, err = run(["scan", "--json", "junk.vob", "cut.vob"], cwd=self.dir)
        self.assertEqual(status, 0, err)
        junk, cut = scan_report(out)["files"]
        self.assertEqual([(d["where"], d["length"], d["lost_seconds"]) for d in junk["damage"]],
                         [("before-first-cell", 8 << 20, 0)])
        self.assertEqual(junk["lost_seconds"], 0)
        (lead,) = cut["damage"]
        self.assertGreater(first, 0.5)
        self.assertLessEqual(lead["lost_seconds"], round(first, 3))
        self.assertAlmostEqual(lead["lost_seconds"], first, delta=0.2)

    def test_json_agrees_with_the_repair(self):
        write(self.path("junk.vob"), b"\0" * 10000)
        cases = [self.copy_sample("sample.vob")]
        for s in ["ntsc.vob", "pal.vob"]:
            shutil.copyfile(stream(s), self.path(s))
            cases.append(s)
        # Between the clips: a false pack start and 996 bytes of nothing.
        joined = read(self.path("ntsc.vob")) + b"\x00\x00\x01\xba" + b"\xff" * 996 + read(self.path("pal.vob"))
        write(self.path("joined.vob"), b"x" * 5000 + joined + b"y" * 3000)
        cases.append("joined.vob")
        status, doc, err = self.scan_json(*(cases + ["junk.vob", "missing.vob"]))
        self.assertEqual(status, 3)
        self.assertEqual(doc["schema"], 4)
        self.assertEqual([f["file"] for f in doc["files"]], cases + ["junk.vob", "missing.vob"])
        self.assertEqual(err.count("\n"), 2)
        for entry, name in zip(doc["files"], cases):
            with self.subTest(name=name):
                size = os.path.getsize(self.path(name))
                self.assertEqual((entry["status"], entry["error"], entry["size"]), (0, None, size))
                self.assertEqual(entry["packs_kept"] * PACK + entry["bytes_dropped"], size)
                self.assertEqual(sum(d["length"] for d in entry["damage"]), entry["bytes_dropped"])
                lead = untimed(d for d in entry["damage"] if d["where"] == "before-first-cell")
                self.assertEqual(lead, [{"offset": 0, "length": entry["first_cell"], "where": "before-first-cell"}]
                                 if entry["first_cell"] else [])
                offsets = [d["offset"] for d in entry["damage"]]
                self.assertEqual(offsets, sorted(offsets))

                # The repair's summary tells the same, and its result scans clean.
                status, out, _ = run(["repair", name, "out-" + name], cwd=self.dir)
                self.assertEqual(status, 0)
                between = sum(d["length"] for d in entry["damage"] if d["where"] == "between-packs")
                tail = sum(d["length"] for d in entry["damage"] if d["where"] == "tail")
                self.assertIn(f"  packs written:          {entry['packs_kept']} ({entry['packs_kept'] * PACK} bytes)\n"
                              f"  passed over as damage:  {entry['bytes_dropped']} bytes ({entry['first_cell']} "
                              f"before the first cell, {between} between packs, {tail} at the end)\n"
                              f"  clock discontinuities:  "
                              f"{len(entry['discontinuities']) or 'none'}{', re-stamped' if entry['discontinuities'] else ''}\n",
                              out)
                self.assertEqual(os.path.getsize(self.path("out-" + name)), entry["packs_kept"] * PACK)
                _, clean, _ = self.scan_json("out-" + name)
                self.assertEqual(clean["files"][0]["damage"], [])
                self.assertEqual(clean["files"][0]["discontinuities"], [])
                self.assertEqual(clean["files"][0]["first_cell"], 0)

        sample, ntsc, pal, joined_entry = doc["files"][:4]
        self.assertEqual(untimed(sample["damage"]), [
            {"offset": 0, "length": 40000, "where": "before-first-cell"},
            {"offset": 244800, "length": 2048, "where": "between-packs"},
            {"offset": 656448, "length": 4096, "where": "between-packs"},
            {"offset": 961600, "length": 2048, "where": "between-packs"},
            {"offset": 1168448, "length": 333, "where": "between-packs"},
            {"offset": 1588621, "length": 1048, "where": "tail"}])
        self.assertEqual(untimed(sample["discontinuities"]), [{"offset": 1326477, "prev_scr": 761764, "scr": 0}])
        self.assertEqual((ntsc["damage"], ntsc["discontinuities"]), ([], []))
        # The clock jumps back where the second clip begins.
        second = 5000 + os.path.getsize(self.path("ntsc.vob")) + 1000
        self.assertEqual(untimed(joined_entry["damage"]), [
            {"offset": 0, "length": 5000, "where": "before-first-cell"},
            {"offset": second - 1000, "length": 1000, "where": "between-packs"},
            # The end is the tail shorter than a pack: a pack's worth of
            # junk before it is damage like any other.
            {"offset": second + os.path.getsize(self.path("pal.vob")), "length": 2048, "where": "between-packs"},
            {"offset": second + os.path.getsize(self.path("pal.vob")) + 2048, "length": 952, "where": "tail"}])
        self.assertEqual([d["offset"] for d in joined_entry["discontinuities"]], [second])
        self.assertEqual(doc["files"][4]["status"], 3)
        self.assertEqual((doc["files"][4]["first_cell"], doc["files"][4]["bytes_dropped"]), (None, 10000))
        self.assertEqual(doc["files"][5], {
            "file": "missing.vob", "status": 2,
            "error": "cannot open missing.vob for reading: no such file or directory", "size": None,
            "first_cell": None, "packs_kept": None, "bytes_dropped": None, "duration_seconds": None,
            "lost_seconds": None, "places": None, "damage": [], "discontinuities": [], "unreadable": []})


class RescueCases:
    """Sectors that fail to read with EIO, from a real (FUSE) file system,
    for each build of the command (run_command starts it)."""

    BAD = {300, 500, 501}

    def mount(self, data):
        os.mkdir(self.path("mnt"))
        self.fs = faultfs.FaultyFile(self.path("mnt"), data, self.BAD)
        return self.fs.mount(self)

    def test_read_error_and_rescue(self):
        data = read(SAMPLE)
        src = self.mount(data)
        with open(src, "rb") as f:
            self.assertEqual(f.read(PACK), data[:PACK])
            f.seek(300 * PACK)
            self.assertRaises(OSError, f.read, PACK)
        zeroed = bytearray(data)
        for sector in self.BAD:
            zeroed[sector * PACK:(sector + 1) * PACK] = bytes(PACK)
        write(self.path("zeroed.vob"), zeroed)

        advice = "; try again with --rescue, which reads unreadable sectors as zeros and goes on\n"
        self.assertEqual(self.run_command(["repair", src, "out.vob"]),
                         (6, "", f"pellicor: reading {src} failed: the medium may be damaged; nothing was written "
                                 f"under the name out.vob" + advice))
        self.assertEqual(self.listing(), ["mnt", "zeroed.vob"])
        status, _, err = self.run_command(["repair", "--keep-partial", src, "part.vob"])
        kept = os.path.getsize(self.path("part.vob"))
        self.assertEqual((status, err), (6, f"pellicor: reading {src} failed: the medium may be damaged; the "
                                            f"{kept // PACK} whole packs written so far were kept in part.vob" +
                                            advice))

        # What a failed read leaves unread is not damage, and says so.
        status, jout, err = self.run_command(["scan", "--json", src])
        self.assertEqual(status, 6)
        entry = scan_report(jout)["files"][0]
        last = entry["damage"][-1]
        self.assertEqual((last["where"], last["offset"] + last["length"]), ("unread", len(data)))
        # Nor is it counted as dropped: a repair never got that far.
        self.assertEqual(entry["bytes_dropped"], sum(d["length"] for d in entry["damage"][:-1]))
        self.assertLessEqual(last["offset"], 300 * PACK)
        status, out, _ = self.run_command(["scan", src])
        self.assertIn(f"  not read: reading failed at {last['offset']}; the {last['length']} bytes from there on "
                      f"were not examined (", out)
        self.assertNotIn("at the end, after the last whole pack", out)

        # Rescued, the run goes on past the bad sectors and lists them.
        status, out, err = self.run_command(["repair", "--rescue", src, "out.vob"])
        self.assertEqual((status, err), (0, ""))
        m = re.search(r"\n  unreadable sectors:     (\d+), read as zeros: (.*)\n$", out)
        self.assertIsNotNone(m, out)
        listed = set()
        for count, offset in re.findall(r"(\d+) at (\d+)", m.group(2)):
            listed |= set(range(int(offset) // PACK, int(offset) // PACK + int(count)))
        self.assertEqual(int(m.group(1)), len(listed))
        self.assertLessEqual(self.BAD, listed)
        self.assertTrue(all(min(abs(s - b) for b in self.BAD) <= 1 for s in listed), listed)
        self.assertEqual(read(self.path("part.vob")), read(self.path("out.vob"))[:kept])

        # The scan lists the same sectors and the damage that the repair passed over.
        status, jout, err = self.run_command(["scan", "--json", "--rescue", src])
        self.assertEqual((status, err), (0, ""))
        entry = scan_report(jout)["files"][0]
        self.assertEqual(set(s for u in entry["unreadable"] for s in
                             range(u["offset"] // PACK, u["offset"] // PACK + u["sectors"])), listed)
        self.assertIn(f"  packs written:          {entry['packs_kept']} ({entry['packs_kept'] * PACK} bytes)\n", out)
        self.assertEqual(os.path.getsize(self.path("out.vob")), entry["packs_kept"] * PACK)

    def test_rescue_loses_only_the_bad_sectors(self):
        data = read(SAMPLE)
        src = self.mount(data)
        zeroed = bytearray(data)
        for sector in self.BAD:
            zeroed[sector * PACK:(sector + 1) * PACK] = bytes(PACK)
        write(self.path("zeroed.vob"), zeroed)
        status, out, _ = self.run_command(["repair", "--rescue", src, "out.vob"])
        self.assertEqual(status, 0)
        self.assertEqual(self.run_command(["repair", "zeroed.vob", "z.vob"])[0], 0)
        # Each unreadable sector costs exactly itself: the retry reads whole
        # aligned sectors, so the readable neighbours of a bad one survive.
        self.assertIn("  unreadable sectors:     3, read as zeros: 1 at 614400, 2 at 1024000\n", out)
        self.assertEqual(read(self.path("out.vob")), read(self.path("z.vob")))

    def test_each_bad_sector_is_read_once_and_then_retries_times(self):
        src = self.mount(read(SAMPLE))
        for option, retries in [([], 1), (["--retries", "0"], 0), (["--retries=2"], 2), (["--retries", "5"], 5)]:
            with self.subTest(option=option):
                self.fs.sector_reads.clear()
                status, out, err = self.run_command(["repair", "-f", "--rescue"] + option + [src, "out.vob"])
                self.assertEqual((status, err), (0, ""))
                self.assertIn("  unreadable sectors:     3, read as zeros: 1 at 614400, 2 at 1024000\n", out)
                self.assertEqual(dict(self.fs.sector_reads), {s: 1 + retries for s in self.BAD})


class RescueTest(RescueCases, Dir):
    """The native command's rescue reading."""


class NamesTest(Dir):
    def test_names_that_are_not_utf8(self):
        # Linux names are bytes: any of them is a file to repair, shown
        # escaped wherever the command writes it.
        src, dst = b"bad\xff.vob", b"out\xfe.vob"
        write(os.path.join(self.dir.encode(), src), read(SAMPLE))
        status, out, err = run(["repair", src, dst], cwd=self.dir)
        self.assertEqual((status, timeless(out), err),
                         (0, SAMPLE_SUMMARY.format(src="bad\\xFF.vob", dst="out\\xFE.vob"), ""))
        self.assertEqual(os.path.getsize(os.path.join(self.dir.encode(), dst)), 752 * PACK)
        status, out, err = run(["scan", "--json", src], cwd=self.dir)
        self.assertEqual(scan_report(out)["files"][0]["file"], "bad\\xFF.vob")

    def test_any_valid_name(self):
        # A name near the length limit leaves no room to decorate the
        # temporary file's name; names that a host of the library would have
        # taken for disc image members (".iso:" after the last dot, also in a
        # folder's name) are ordinary files to the command.
        os.mkdir(self.path("a.iso:b"))
        for name in ["café ✓ 日本 🎬.vob", "-dash.vob", "disc.iso:1", "a.iso:b/title", "space and\ttab.vob",
                     "n" * 246 + ".vob"]:
            with self.subTest(name=name):
                shutil.copyfile(SAMPLE, self.path(name))
                status, out, err = run(["scan", "--", name], cwd=self.dir)
                self.assertEqual((status, out.replace("\t", "\\x09"), err),
                                 (0, SAMPLE_SCAN.format(name=name).replace("\t", "\\x09"), ""))
                status, out, err = run(["repair", "--", name, name + ".out"], cwd=self.dir)
                self.assertEqual((status, timeless(out).replace("\t", "\\x09"), err),
                                 (0, SAMPLE_SUMMARY.format(src=name, dst=name + ".out").replace("\t", "\\x09"), ""))
                self.assertEqual(os.path.getsize(self.path(name + ".out")), 752 * PACK)
                self.assertEqual(self.listing(), sorted({"a.iso:b"} | {n for n in [name, name + ".out"] if "/" not in n}))
                self.assertEqual(self.listing(self.path("a.iso:b")), ["title", "title.out"] if "/" in name else [])
                os.remove(self.path(name))
                os.remove(self.path(name + ".out"))


class VerboseTest(Dir):
    def test_engine_lines_on_stdout(self):
        src = self.copy_sample()
        status, out, err = run(["repair", "-v", src, "out.vob"], cwd=self.dir)
        self.assertEqual((status, err), (0, ""))
        # The first cell search reports each 2048 bytes it passes; then the
        # copy's own lines, then the summary.
        search = "".join(f"CheckFile     ----------------    {o * 9998 // 1589669}\n" for o in range(0, 40001, 2048))
        self.assertEqual(timeless(out), search + "first cell pos = 40000\n"
                                                 "write     ----------------    entry\n"
                                                 "new cell pos = 1326477, prev scr = 761764, cur scr = 0\n"
                                                 "write     ----------------    leave\n" +
                         SAMPLE_SUMMARY.format(src=src, dst="out.vob"))

    def test_lines_of_files_side_by_side_name_their_file(self):
        os.mkdir(self.path("out"))
        for name in ["a.vob", "b.vob"]:
            shutil.copyfile(SAMPLE, self.path(name))
        status, out, err = run(["repair", "-v", "-j", "2", "-o", "out", "a.vob", "b.vob"], cwd=self.dir)
        self.assertEqual((status, err), (0, ""))
        engine = [l for l in out.splitlines() if "----" in l or "cell pos" in l]
        self.assertEqual(len(engine), 2 * 24)
        for name in ["a.vob", "b.vob"]:
            self.assertIn(f"{name}: new cell pos = 1326477, prev scr = 761764, cur scr = 0", engine)
        self.assertTrue(all(l.startswith(("a.vob: ", "b.vob: ")) for l in engine), engine)


class HelpTest(unittest.TestCase):
    def test_help_and_version(self):
        for args, first in [(["--help"], "Usage: pellicor COMMAND [OPTION]... FILE...\n"),
                            (["-h"], "Usage: pellicor COMMAND [OPTION]... FILE...\n"),
                            (["repair", "--help"], "Usage: pellicor repair [OPTION]... SRC DST\n"),
                            (["scan", "-h"], "Usage: pellicor scan [OPTION]... FILE...\n")]:
            with self.subTest(args=args):
                status, out, err = run(args)
                self.assertEqual((status, err), (0, ""))
                self.assertTrue(out.startswith(first))
                self.assertIn("  130  interrupted (SIGINT, Ctrl-C)\n", out)
        self.assertEqual(run(["--version"]), (0, "pellicor 1.0.0\n", ""))


class MainJobTest(Dir):
    def test_main_job_repairs_the_sample(self):
        env = dict(os.environ, PELLICOR=BIN)
        p = subprocess.run([os.path.join(SOURCE_DIR, "scripts", "main-job.sh"), SAMPLE, "job/repaired.vob"],
                           cwd=self.dir, capture_output=True, env=env)
        out = timeless(p.stdout.decode())
        self.assertEqual((p.returncode, p.stderr), (0, b""))
        self.assertEqual(out, f"== pellicor scan {SAMPLE}\n" + SAMPLE_SCAN.format(name=SAMPLE) +
                         f"== pellicor repair --force {SAMPLE} job/repaired.vob\n" +
                         SAMPLE_SUMMARY.format(src=SAMPLE, dst="job/repaired.vob") +
                         "== pellicor scan job/repaired.vob\n" +
                         CLEAN_SCAN.format(name="job/repaired.vob", size=752 * PACK, packs=752,
                                           duration="0:11") +
                         "== done: job/repaired.vob\n")


if __name__ == "__main__":
    unittest.main()
