#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""The Windows build of the pellicor command, pellicor.exe, under Wine: the
cases of test_cli.py that mean something on Windows, and the same results as
the native command.

Environment: PELLICOR_BIN (pellicor.exe), PELLICOR_WINE (wine),
PELLICOR_NATIVE_BIN (the native command: the comparisons with it skip when it
is not built), PELLICOR_TEST_STREAMS, PELLICOR_SOURCE_DIR. Run one group with:
test_cli_windows.py -v StatusTest
"""
import hashlib
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # the source tree stays as it is
import test_cli as shared  # noqa: E402
from test_cli import PACK, SAME_SOURCE, SAMPLE, SAMPLE_SCAN, SAMPLE_SUMMARY, read, timeless, write  # noqa: E402
from test_reports import progress_blocks  # noqa: E402

EXE = os.environ.get("PELLICOR_BIN", "pellicor.exe")
WINE = os.environ.get("PELLICOR_WINE", "wine")
NATIVE = os.environ.get("PELLICOR_NATIVE_BIN", "")
# UTF-8 for the names Wine hands between the two systems; no debug chatter.
ENV = dict(os.environ, LC_ALL="C.UTF-8", WINEDEBUG=os.environ.get("WINEDEBUG", "-all"),
           WINEDLLOVERRIDES=os.environ.get("WINEDLLOVERRIDES", "mscoree,mshtml="))


# What the help adds on Windows, before the exit statuses.
HELP_NOTE = ("On Windows a drive is given as D: or \\\\.\\D:, and read only.\n"
             "Ctrl-Break ends a run as SIGTERM does, closing the console as SIGHUP does.\n"
             "\n")


def text(data):
    """Output as the test compares it: Windows' line ends made Unix ones."""
    return data.decode("utf-8", "replace").replace("\r\n", "\n")


def start(args, cwd):
    """pellicor.exe under Wine, its output going to files: a pipe would be
    held open for seconds after the command has ended by what Wine starts
    beside it."""
    out, err = tempfile.TemporaryFile(), tempfile.TemporaryFile()
    return subprocess.Popen([WINE, EXE] + args, cwd=cwd, env=ENV, stdout=out, stderr=err), out, err


def finish(proc, out, err, timeout=300):
    """The status, stdout and stderr once the command has ended."""
    proc.wait(timeout)
    with out, err:
        out.seek(0)
        err.seek(0)
        return proc.returncode, text(out.read()), text(err.read())


def run(args, cwd=None):
    return finish(*start(args, cwd))


def run_native(args, cwd):
    if not NATIVE or not os.access(NATIVE, os.X_OK):
        raise unittest.SkipTest(f"the native command is not built ({NATIVE or 'PELLICOR_NATIVE_BIN unset'})")
    p = subprocess.run([NATIVE] + args, cwd=cwd, capture_output=True)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def windows_path(path):
    """The same file as Windows spells it under Wine: drive Z:, backslashes."""
    return "Z:" + path.replace("/", "\\")


def sha256(path):
    return hashlib.sha256(read(path)).hexdigest()


class Dir(shared.Dir):
    def run_command(self, args):
        return run(args, cwd=self.dir)


class StatusTest(Dir):
    """Exit statuses and their exact messages, as natively."""

    def test_usage_errors(self):
        # MinGW's getopt_long against glibc's: GNU order, "--", missing values.
        self.assert_usage_errors(self.run_command)

    def test_failures(self):
        src = self.make_failure_files()
        absolute = windows_path(self.path(src))
        cases = [
            (["repair", "missing.vob", "out.vob"], 2,
             "pellicor: cannot open missing.vob for reading: no such file or directory\n"),
            (["repair", "folder", "out.vob"], 2,
             "pellicor: cannot read folder: it is a directory; give the VOB files inside it\n"),
            (["repair", "junk.vob", "out.vob"], 3,
             shared.NO_CELL.format("junk.vob")),
            (["repair", src, "taken.vob"], 4, "pellicor: taken.vob exists; use --force to overwrite it\n"),
            (["repair", src, "in.vob"], 4, SAME_SOURCE.format("in.vob")),
            # The same file by other spellings: the volume and the file index
            # tell it, not the name.
            (["repair", "--force", src, "IN.VOB"], 4, SAME_SOURCE.format("IN.VOB")),
            (["repair", "--force", src, absolute], 4, SAME_SOURCE.format(absolute)),
            (["repair", "--force", src, "folder\\..\\in.vob"], 4, SAME_SOURCE.format("folder\\..\\in.vob")),
            (["repair", "--force", src, "hardlink.vob"], 4, SAME_SOURCE.format("hardlink.vob")),
            (["repair", src, "folder"], 4,
             "pellicor: cannot write folder: it is a directory; use -o DIR to write into a folder\n"),
            (["repair", src, "nowhere\\out.vob"], 4,
             "pellicor: cannot open target nowhere\\out.vob for writing: the folder nowhere does not exist\n"),
            (["repair", "-o", "taken.vob", src], 4, "pellicor: cannot write into taken.vob: not a directory\n"),
        ]
        self.assert_failures(cases, lambda case: self.run_command(case[0]))

    def test_force_overwrites_and_a_failed_run_leaves_the_target(self):
        src = self.copy_sample()
        write(self.path("junk.vob"), b"\0" * 100000)
        write(self.path("out.vob"), b"old")
        self.assertEqual(self.run_command(["repair", "-q", "-f", "junk.vob", "out.vob"])[0], 3)
        self.assertEqual(read(self.path("out.vob")), b"old")
        self.assertEqual(self.run_command(["repair", "-q", "-f", src, "out.vob"]), (0, "", ""))
        self.assertEqual(os.path.getsize(self.path("out.vob")), 752 * PACK)
        self.assertEqual(self.listing(), ["in.vob", "junk.vob", "out.vob"])


class RepairTest(Dir):
    """What the Windows command writes and tells is what the native one does."""

    def test_one_pass_json_and_progress_for_programs(self):
        # The C run-time's descriptor 2, as a program that starts the
        # command hands its own over.
        src = self.copy_sample()
        status, out, err = self.run_command(["repair", "--json", "--progress=2", src, "out.vob"])
        self.assertEqual(status, 0)
        record = shared.scan_report(out)["files"][0]
        self.assertEqual(record["result"], {"target": "out.vob", "packs_written": 752, "status": 0})
        _, scan, _ = self.run_command(["scan", "--json", src])
        self.assertEqual({k: v for k, v in record.items() if k != "result"}, shared.scan_report(scan)["files"][0])
        blocks, rest = progress_blocks(err)
        self.assertEqual((rest, blocks[-1][1], blocks[-1][0]["status"]), ({}, "end", "0"))
        self.assertEqual(blocks[-1][0]["bytes_done"], str(os.path.getsize(self.path(src))))

    def test_sample_repair_and_scan(self):
        src = self.copy_sample()
        status, out, err = self.run_command(["repair", src, "out.vob"])
        self.assertEqual((status, timeless(out), err), (0, SAMPLE_SUMMARY.format(src=src, dst="out.vob"), ""))
        self.assertEqual(self.listing(), ["in.vob", "out.vob"])
        self.assertEqual(self.run_command(["scan", src]), (0, SAMPLE_SCAN.format(name=src), ""))
        status, jout, err = self.run_command(["scan", "--json", src, "missing.vob"])
        self.assertEqual(status, 2)
        self.assertEqual(shared.scan_report(jout)["files"][1]["error"],
                         "cannot open missing.vob for reading: no such file or directory")

        # The native command on a copy of its own, by the same names.
        os.mkdir(self.path("native"))
        shutil.copyfile(SAMPLE, self.path("native", src))
        native = run_native(["repair", src, "out.vob"], cwd=self.path("native"))
        self.assertEqual((native[0], timeless(native[1]), native[2]), (0, timeless(out), ""))
        self.assertEqual(sha256(self.path("out.vob")), sha256(self.path("native", "out.vob")))
        self.assertEqual(run_native(["scan", "--json", src, "missing.vob"], cwd=self.path("native")), (2, jout, err))

    def test_rescue_batch_and_names(self):
        # Rescue reading goes through the same positional reads; -j runs
        # real threads; names travel as UTF-16 and come out as UTF-8.
        names = ["café ✓ 日本 🎬.vob", "n" * 246 + ".vob"]
        os.mkdir(self.path("in"))
        os.mkdir(self.path("out"))
        for name in names:
            shutil.copyfile(SAMPLE, self.path("in", name))
        status, out, err = self.run_command(["repair", "--rescue", "-j", "2", "-o", "out"] + ["in/" + n for n in names])
        summary = "".join(SAMPLE_SUMMARY.format(src="in/" + n, dst="out/" + n) +
                          "  unreadable sectors:     none\n" for n in names)
        self.assertEqual((status, timeless(out), err), (0, summary, ""))
        # Beside each target the map of what was read: all of it, even
        # where the map's name is as long as a name may be.
        self.assertEqual(self.listing(self.path("out")), sorted(names + [n + ".map" for n in names]))
        for name in names:
            with open(self.path("out", name + ".map"), encoding="utf-8") as f:
                areas = [line.split() for line in f if not line.startswith("#")][1:]
            self.assertEqual(areas, [["0x00000000", "0x%08X" % os.path.getsize(SAMPLE), "+"]])
        status, out, err = self.run_command(["scan", "--", "in/" + names[0]])
        self.assertEqual((status, out, err), (0, SAMPLE_SCAN.format(name="in/" + names[0]), ""))

        self.assertEqual(run_native(["repair", "-q", SAMPLE, "native.vob"], cwd=self.dir)[0], 0)
        for name in names:
            self.assertEqual(sha256(self.path("out", name)), sha256(self.path("native.vob")), name)


class InterruptTest(shared.InterruptCases, Dir):
    """Ctrl-C: Wine turns SIGINT into the console's Ctrl-C event, which the
    command's handler takes as natively. Stderr is a file: no bar."""

    def ctrl_c(self, extra):
        proc, out, err = start(["repair"] + extra + ["long.vob", "out.vob"], self.dir)
        try:
            self.wait_for_copy(proc)
        except BaseException:
            proc.kill()
            finish(proc, out, err)
            raise
        proc.send_signal(signal.SIGINT)
        return finish(proc, out, err, timeout=60)


class RescueTest(shared.RescueCases, Dir):
    """Real read errors, from the FUSE file system through Wine to ReadFile,
    and rescue reading over them."""


class HelpTest(unittest.TestCase):
    CASES = [(["--help"], "Usage: pellicor COMMAND [OPTION]... FILE...\n"),
             (["repair", "--help"], "Usage: pellicor repair [OPTION]... SRC DST\n"),
             (["scan", "-h"], "Usage: pellicor scan [OPTION]... FILE...\n")]

    def test_help_tells_what_windows_lacks(self):
        helps = []
        for args, first in self.CASES:
            with self.subTest(args=args):
                status, out, err = run(args)
                self.assertEqual((status, err), (0, ""))
                self.assertTrue(out.startswith(first))
                self.assertIn("\n\n" + HELP_NOTE + "Exit status:\n", out)
                self.assertIn("  130  interrupted (SIGINT, Ctrl-C)\n", out)
                helps.append(out)
        self.assertEqual(run(["--version"]), (0, "pellicor 1.0.0\n", ""))
        # Otherwise word for word the native help.
        for (args, _), out in zip(self.CASES, helps):
            self.assertEqual(out.replace(HELP_NOTE, ""), run_native(args, cwd=None)[1])


if __name__ == "__main__":
    unittest.main()
