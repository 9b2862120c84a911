# SPDX-License-Identifier: Zlib
"""Repair of damaged DVD-Video title files (VOB) through the Pellicor
library, loaded with ctypes.

    import pellicor
    pellicor.repair("damaged.vob", "repaired.vob", progress=print)

or, to follow and stop a run:

    with pellicor.Job("damaged.vob", "repaired.vob") as job:
        job.start()
        ...
        job.stop()
        print(job.result)
"""
from ._library import LibraryNotFound, load_library
from .codes import Event, RepairError, ResultCode
from .job import Job
from .repair import repair

__version__ = "1.0.0"
__all__ = ["Event", "Job", "LibraryNotFound", "RepairError", "ResultCode", "load_library", "repair"]
