# SPDX-License-Identifier: Zlib
"""Finding the library: a run in a fresh interpreter with nothing to find."""
import os
import shutil
import subprocess
import sys

import pytest

from conftest import PYTHON_DIR

SCRIPT = """
import pellicor
try:
    pellicor.Job("a", "b")
except pellicor.LibraryNotFound as exc:
    assert isinstance(exc, OSError)
    print(exc)
    raise SystemExit(3)
"""


def test_nothing_to_load_names_every_place_tried(tmp_path):
    package = tmp_path / "pkg"
    shutil.copytree(PYTHON_DIR / "pellicor", package / "pellicor")
    missing = tmp_path / "nowhere" / "libpellicor.so.1"
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "PYTHONDONTWRITEBYTECODE": "1"}
    if subprocess.run([sys.executable, "-c", "import ctypes; ctypes.CDLL('libpellicor.so.1')"], env=env).returncode == 0:
        pytest.skip("a libpellicor.so.1 is installed where every program finds it")

    run = subprocess.run(
        [sys.executable, "-c", SCRIPT],
        cwd=package,
        env=dict(env, PELLICOR_LIBRARY=str(missing)),
        capture_output=True,
        text=True,
    )
    assert run.returncode == 3, run.stderr
    for place in (f"PELLICOR_LIBRARY={missing}", "installed (libpellicor.so.1)", "find_library('pellicor')",
                  f"build tree ({tmp_path.resolve() / 'build' / 'native' / 'libpellicor.so.1'})"):
        assert place in run.stdout
