# SPDX-License-Identifier: Zlib
"""pellicor.repair: one call, real files, the built library."""
import os
import subprocess
import sys

import pytest

import pellicor
from conftest import PACK, REPO
from pellicor import RepairError, ResultCode

sys.path.insert(0, str(REPO / "tests" / "cli"))
import faultfs  # noqa: E402

WHOLE = 752 * PACK  # what a repair of the sample keeps


@pytest.mark.parametrize("overwrite", [False, True], ids=["kept", "overwritten"])
@pytest.mark.parametrize("kind", ["file", "link to nothing"])
def test_an_existing_target_is_replaced_only_when_asked(sample, tmp_path, overwrite, kind):
    target = tmp_path / "out.vob"
    if kind == "file":
        target.write_bytes(b"old")
    else:
        target.symlink_to(tmp_path / "nothing")
    if overwrite:
        assert pellicor.repair(sample, target, overwrite=True) is ResultCode.OK
        assert not target.is_symlink() and target.stat().st_size == WHOLE
    else:
        with pytest.raises(FileExistsError):
            pellicor.repair(sample, target)
        assert target.is_symlink() if kind != "file" else target.read_bytes() == b"old"
    assert os.listdir(tmp_path) == ["out.vob"]


@pytest.mark.parametrize("overwrite", [False, True], ids=["kept", "overwritten"])
def test_a_folder_as_target_is_refused_before_the_repair(sample, tmp_path, overwrite):
    seen = []
    with pytest.raises(IsADirectoryError):
        pellicor.repair(sample, tmp_path, progress=seen.append, overwrite=overwrite)
    assert seen == [] and os.listdir(tmp_path) == []


def _stop_at_first_progress(value):
    raise KeyboardInterrupt


def _read_fails_mid_copy(sample, tmp_path):
    """The sample on a file system whose sector 300 fails to read."""
    os.mkdir(tmp_path / "mnt")
    fs = faultfs.FaultyFile(str(tmp_path / "mnt"), sample.read_bytes(), {300})
    try:
        return fs, fs.__enter__()
    except faultfs.Unavailable as exc:
        pytest.skip(str(exc))


@pytest.mark.parametrize("keep_partial", [False, True], ids=["removed", "kept"])
@pytest.mark.parametrize("end", ["stopped", "read failed"])
def test_a_repair_that_ends_early_leaves_no_partial_file_unless_asked(sample, tmp_path, keep_partial, end):
    out = tmp_path / "out"
    out.mkdir()
    target = out / "part.vob"
    fs = None
    if end == "stopped":
        with pytest.raises(KeyboardInterrupt):
            pellicor.repair(sample, target, progress=_stop_at_first_progress, keep_partial=keep_partial)
    else:
        fs, src = _read_fails_mid_copy(sample, tmp_path)
        try:
            with pytest.raises(RepairError) as caught:
                pellicor.repair(src, target, keep_partial=keep_partial)
        finally:
            fs.__exit__()
        assert caught.value.code is ResultCode.E_READ_SOURCE
    if not keep_partial:
        assert os.listdir(out) == []
        return
    assert os.listdir(out) == ["part.vob"]
    # Whole packs, as far as the copy came: what a full repair begins with.
    kept = target.read_bytes()
    pellicor.repair(sample, tmp_path / "whole.vob")
    assert len(kept) % PACK == 0 and kept == (tmp_path / "whole.vob").read_bytes()[:len(kept)]
    if end == "read failed":
        assert 0 < len(kept) <= 300 * PACK


def test_repair_writes_what_the_command_writes(sample, command, tmp_path):
    seen = []
    assert pellicor.repair(sample, tmp_path / "module.vob", progress=seen.append) is ResultCode.OK
    subprocess.run([command, "repair", "-q", sample, tmp_path / "command.vob"], check=True)

    data = (tmp_path / "module.vob").read_bytes()
    assert data and len(data) % PACK == 0
    assert data == (tmp_path / "command.vob").read_bytes()
    # Told of each change once, not of every read.
    assert all(a < b for a, b in zip(seen, seen[1:])) and seen[-1] == 100, seen
    assert sorted(os.listdir(tmp_path)) == ["command.vob", "module.vob"]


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
    assert not any(name.startswith(".") or name == "out.vob" for name in os.listdir(tmp_path))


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


DIAGNOSTICS = """
import contextlib, io, sys
import pellicor
caught = io.StringIO()
with contextlib.redirect_stdout(caught):
    pellicor.repair(sys.argv[1], sys.argv[2])
print("caught:", repr(caught.getvalue()))
"""


def test_the_library_prints_on_the_process_standard_output(sample, tmp_path):
    # As the README says: on descriptor 1, past sys.stdout.
    run = subprocess.run([sys.executable, "-c", DIAGNOSTICS, sample, tmp_path / "out.vob"],
                         env=dict(os.environ, PYTHONPATH=str(REPO / "python")), capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    assert "caught: ''" in run.stdout
    assert "CheckFile" in run.stdout


@pytest.mark.parametrize("setting", [None, "off", "on"], ids=["unset", "off", "other value"])
def test_the_environment_switch_alone_silences_the_library_lines(sample, tmp_path, setting):
    env = {k: v for k, v in os.environ.items() if k != "PELLICOR_DIAGNOSTICS"}
    env["PYTHONPATH"] = os.pathsep.join([os.path.dirname(os.path.dirname(pellicor.__file__)), env.get("PYTHONPATH", "")])
    if setting is not None:
        env["PELLICOR_DIAGNOSTICS"] = setting
    script = "import sys, pellicor; pellicor.repair(sys.argv[1], sys.argv[2]); print('host line', flush=True)"
    run = subprocess.run([sys.executable, "-c", script, str(sample), str(tmp_path / "out.vob")], env=env,
                         capture_output=True, text=True, check=True)
    lines = run.stdout.splitlines()
    assert lines[-1] == "host line"
    if setting == "off":
        assert lines == ["host line"]
    else:
        assert any(line.startswith("CheckFile") for line in lines), lines
    assert (tmp_path / "out.vob").stat().st_size == WHOLE
