# SPDX-License-Identifier: Zlib
"""One repair, start to end, in a single call, with the target written as
the command writes it: under a temporary name beside it, and given the
target's name only once the repair has succeeded."""
import errno
import os
import shutil
import tempfile

from .codes import Event, RepairError, ResultCode
from .job import Job


def repair(src, dst, progress=None, overwrite=False, keep_partial=False):
    """Repairs src into dst and returns ResultCode.OK, or raises RepairError
    carrying the code of the failure.

    The repair is written into a temporary folder beside dst
    (.NAME.pellicor-XXXXXX) and takes dst's name only when it succeeds, so
    dst never holds half a repair. An existing dst raises FileExistsError
    before anything is read, unless overwrite is true; a dst that is src,
    by any name, raises RepairError (E_OPEN_TARGET) all the same, and a
    folder IsADirectoryError. When the repair fails or is stopped (an
    exception from progress, Ctrl-C), what it wrote is removed, unless
    keep_partial is true: then the whole packs written so far take dst's
    name, as a success would.

    progress, if given, is called with the progress (0 to 100) each time
    it changes, the last time with 100 when the copy is done, on the
    library's worker thread. An exception it raises stops the repair
    (unless it has ended by then) and comes out of this call in place of a
    result.
    """
    if src is None or dst is None:
        # The library's own answer, without a temporary name to derive.
        return _run(src, dst, progress, src, dst)
    _check_target(src, dst, overwrite)
    folder, name = os.path.split(os.fsdecode(os.fspath(dst)))
    try:
        work = tempfile.mkdtemp(prefix="." + name + ".pellicor-", dir=folder or os.curdir)
    except OSError as exc:
        raise RepairError(ResultCode.E_OPEN_TARGET, src, dst) from exc
    written = os.path.join(work, name)
    try:
        try:
            code = _run(src, written, progress, src, dst)
        except BaseException:
            if keep_partial and os.path.exists(written):
                _commit(written, dst, overwrite)
            raise
        _commit(written, dst, overwrite)
        return code
    finally:
        shutil.rmtree(work, ignore_errors=True)


def _run(job_src, job_dst, progress, src, dst):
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

    with Job(job_src, job_dst, on_event=handler) as job:
        job.start()
        job.wait()
        code = job.result
    if code != ResultCode.OK:
        raise RepairError(code, src, dst)
    return code


def _check_target(src, dst, overwrite):
    if not os.path.lexists(dst):
        return
    try:
        same = os.path.samefile(src, dst)
    except OSError:
        same = False
    if same:
        raise RepairError(ResultCode.E_OPEN_TARGET, src, dst)
    if os.path.isdir(dst) and not os.path.islink(dst):
        # Known now, not after the whole repair when the rename fails.
        raise IsADirectoryError(errno.EISDIR, "the target is a folder", os.fsdecode(dst))
    if not overwrite:
        raise _taken(dst)


def _taken(dst):
    return FileExistsError(errno.EEXIST, "the target exists (overwrite=True replaces it)", os.fsdecode(dst))


def _commit(written, dst, overwrite):
    """Gives the file written dst's name: in one step, and without
    overwrite never over a file that appeared since the check."""
    if overwrite:
        os.replace(written, dst)
        return
    try:
        # A link fails when the name is taken, where a rename would replace it.
        os.link(written, dst)
    except FileExistsError:
        raise _taken(dst) from None
    except OSError:
        # A file system without hard links: the check and the rename apart.
        if os.path.lexists(dst):
            raise _taken(dst) from None
        os.rename(written, dst)
