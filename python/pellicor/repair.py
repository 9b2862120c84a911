# SPDX-License-Identifier: Zlib
"""One repair, start to end, in a single call."""
from .codes import Event, RepairError, ResultCode
from .job import Job


def repair(src, dst, progress=None):
    """Repairs src into dst and returns ResultCode.OK, or raises RepairError
    carrying the code of the failure.

    progress, if given, is called with the progress (0 to 100) each time
    it changes, the last time with 100 when the copy is done, on the
    library's worker thread. An exception it raises stops the repair (unless it has ended
    by then) and comes out of this call in place of a result.
    """
    handler = None
    if progress is not None:
        last = None

        def handler(kind, value):
            # The library reports each read, most of them with the value it
            # reported before: a host wants to hear of changes only.
            nonlocal last
            if kind in (Event.PROGRESS, Event.DONE) and value != last:
                last = value
                progress(value)

    with Job(src, dst, on_event=handler) as job:
        job.start()
        job.wait()
        code = job.result
    if code != ResultCode.OK:
        raise RepairError(code, src, dst)
    return code
