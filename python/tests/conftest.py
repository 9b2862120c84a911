# SPDX-License-Identifier: Zlib
"""The module under test is the one beside these tests; the library is the
one PELLICOR_LIBRARY names (ctest sets it) or the build tree's."""
import os
import sys
from pathlib import Path

import pytest

PYTHON_DIR = Path(__file__).resolve().parent.parent
REPO = PYTHON_DIR.parent
sys.path.insert(0, str(PYTHON_DIR))

PACK = 2048


@pytest.fixture(scope="session")
def sample():
    return REPO / "testdata" / "damaged-sample.vob"


@pytest.fixture(scope="session")
def command():
    """The pellicor command, for comparing its output with the module's."""
    path = Path(os.environ.get("PELLICOR_BIN", REPO / "build" / "native" / "cli" / "pellicor"))
    if not path.is_file():
        pytest.skip(f"the pellicor command is not built ({path})")
    return path
