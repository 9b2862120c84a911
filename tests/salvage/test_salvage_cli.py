#!/usr/bin/env python3
"""The pellicor command's --salvage, end to end on damaged real streams: a
lone pack to start from, and the option in the help.

Environment: PELLICOR_BIN (the command), PELLICOR_TEST_STREAMS (folder with
ntsc.vob and pal.vob).
"""
import os
import shutil
import subprocess
import tempfile
import unittest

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


class SalvageCommandTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pellicor-salvage-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def test_a_lone_pack_is_enough_to_start_from(self):
        d = bytearray(stream("pal.vob"))
        for at in range(PACK, len(d), 2 * PACK):
            d[at:at + PACK] = bytes(PACK)
        with open(os.path.join(self.dir, "holes.vob"), "wb") as f:
            f.write(d)
        status, _, err = run(["repair", "holes.vob", "a.vob"], self.dir)
        self.assertEqual(status, 3)
        self.assertIn("no two consecutive well-formed 2048-byte packs", err)
        status, out, err = run(["repair", "--salvage", "holes.vob", "b.vob"], self.dir)
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(os.path.getsize(os.path.join(self.dir, "b.vob")), (len(d) // PACK + 1) // 2 * PACK)
        with open(os.path.join(self.dir, "junk.vob"), "wb") as f:
            f.write(bytes(10000))
        status, _, err = run(["repair", "--salvage", "junk.vob", "c.vob"], self.dir)
        self.assertEqual(status, 3)
        self.assertIn("no well-formed 2048-byte pack,", err)

    def test_help_names_the_option(self):
        for cmd in ("repair", "scan"):
            status, out, _ = run([cmd, "--help"], self.dir)
            self.assertEqual(status, 0)
            self.assertIn("      --salvage ", out)


if __name__ == "__main__":
    unittest.main()
