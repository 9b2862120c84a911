# SPDX-License-Identifier: Zlib
"""pellicor.repair: one call, real files, the built library."""
import os
import subprocess

import pytest

import pellicor
from conftest import PACK
from pellicor import RepairError, ResultCode


def test_repair_writes_what_the_command_writes(sample, command, tmp_path):
    seen = []
    assert pellicor.repair(sample, tmp_path / "module.vob", progress=seen.append) is ResultCode.OK
    subprocess.run([command, "repair", "-q", sample, tmp_path / "command.vob"], check=True)

    data = (tmp_path / "module.vob").read_bytes()
    assert data and len(data) % PACK == 0
    assert data == (tmp_path / "command.vob").read_bytes()
    # Told of each change once, not of every read.
    assert all(a < b for a, b in zip(seen, seen[1:])) and seen[-1] == 100, seen


def _not_a_stream(tmp_path):
    path = tmp_path / "zeros.vob"
    path.write_bytes(bytes(50 * PACK))
    return path


@pytest.mark.parametrize(
    "make_paths, code",
    [
        (lambda t, s: (t / "missing.vob", t / "out.vob"), ResultCode.E_OPEN_SOURCE),
        (lambda t, s: (None, t / "out.vob"), ResultCode.E_NO_PATH),
        (lambda t, s: (s, t / "no-such-folder" / "out.vob"), ResultCode.E_OPEN_TARGET),
        (lambda t, s: (s, s), ResultCode.E_OPEN_TARGET),
        (lambda t, s: (_not_a_stream(t), t / "out.vob"), ResultCode.E_NO_CELL),
    ],
    ids=["missing source", "no source path", "target folder missing", "target is source", "no good cell"],
)
def test_failures_raise_their_code(sample, tmp_path, make_paths, code):
    src, dst = make_paths(tmp_path, sample)
    before = sample.read_bytes()
    seen = []
    with pytest.raises(RepairError) as caught:
        pellicor.repair(src, dst, progress=seen.append)
    assert caught.value.code is code
    assert code.c_name in str(caught.value)
    # These fail before the copy: no event, and the source is untouched.
    assert seen == []
    assert sample.read_bytes() == before


def test_exception_in_progress_comes_out_of_repair(sample, tmp_path):
    def progress(value):
        raise KeyError("from the callback")

    with pytest.raises(KeyError, match="from the callback"):
        pellicor.repair(sample, tmp_path / "out.vob", progress=progress)


def test_paths_in_any_form(sample, tmp_path):
    src = tmp_path / "échantillon ✓ 日本.vob"
    src.write_bytes(sample.read_bytes())
    for dst in (tmp_path / "sortie ✓.vob", str(tmp_path / "str.vob"), os.fsencode(tmp_path / "bytes ✓.vob")):
        pellicor.repair(os.fsencode(src) if isinstance(dst, bytes) else src, dst)
        assert os.path.getsize(dst) == 752 * PACK


def test_name_not_in_utf8_is_refused(tmp_path):
    src = os.fsencode(tmp_path) + b"/caf\xe9.vob"
    with pytest.raises(ValueError, match="not valid UTF-8"):
        pellicor.repair(src, tmp_path / "out.vob")
