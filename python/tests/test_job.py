# SPDX-License-Identifier: Zlib
"""pellicor.Job: events, stopping, restarting and the callback's limits,
on real threads of the built library."""
import gc
import threading
import time

import pytest

from conftest import PACK
from pellicor import Event, Job, ResultCode

WHOLE = 752 * PACK  # what a repair of the sample keeps


def test_events_rise_to_done(sample, tmp_path):
    seen = []
    with Job(sample, tmp_path / "out.vob", on_event=lambda kind, value: seen.append((kind, value))) as job:
        job.set_range(0, 1000)
        job.start()
        assert job.wait() is True
        assert job.result is ResultCode.OK
        values = [value for kind, value in seen if kind is Event.PROGRESS]
        assert len(values) > 1 and values == sorted(values) and 0 <= values[0] and values[-1] <= 1000
        assert seen[-1] == (Event.DONE, 1000)
        assert [kind for kind, _ in seen].count(Event.DONE) == 1
        assert job.progress == values[-1]
    assert job.closed
    with pytest.raises(ValueError, match="closed"):
        job.start()
    assert (tmp_path / "out.vob").stat().st_size == WHOLE


@pytest.mark.parametrize("from_callback", [False, True], ids=["stop from host", "stop from callback"])
def test_stop_mid_run_aborts_and_a_new_run_completes(sample, tmp_path, from_callback):
    target = tmp_path / "out.vob"
    copying = threading.Event()
    seen = []
    job = Job(sample, target)

    def on_event(kind, value):
        seen.append(kind)
        if kind is Event.PROGRESS:
            if from_callback and not copying.is_set():
                job.stop()
            copying.set()
            # Slows the copy down, so that it is still going when the stop
            # lands; nothing here measures time.
            time.sleep(0.01)

    job.on_event = on_event
    with job:
        job.start()
        assert copying.wait(60)
        if not from_callback:
            assert job.wait(timeout=0) is False
            job.stop()
        assert job.wait(60)
        assert job.result is ResultCode.E_ABORTED
        assert seen[-1] is Event.DONE and seen.count(Event.DONE) == 1
        size = target.stat().st_size
        assert size % PACK == 0 and size < WHOLE

        job.on_event = None
        job.start()
        assert job.wait(60)
        assert job.result is ResultCode.OK
        assert target.stat().st_size == WHOLE


@pytest.mark.parametrize(
    "call",
    [lambda j: j.close(), lambda j: j.start(), lambda j: j.wait(), lambda j: j.set_range(0, 10), lambda j: j.result],
    ids=["close", "start", "wait", "set_range", "result"],
)
def test_calls_that_would_hang_inside_the_callback_raise(sample, tmp_path, call):
    holder = {"calls": 0}

    def on_event(kind, value):
        holder["calls"] += 1
        call(holder["job"])

    with Job(sample, tmp_path / "out.vob", on_event=on_event) as job:
        holder["job"] = job
        job.start()
        with pytest.raises(RuntimeError, match="callback"):
            job.wait(60)
        # After its exception the callback is not called again.
        assert holder["calls"] == 1
        assert job.wait(60) is True


def test_callback_survives_collection_during_a_run(sample, tmp_path):
    seen = []

    def on_event(kind, value):
        seen.append(kind)
        if len(seen) == 10:
            gc.collect()

    job = Job(sample, tmp_path / "out.vob", on_event=on_event)
    del on_event
    job.start()
    gc.collect()
    assert job.wait(60)
    assert len(seen) > 10 and seen[-1] is Event.DONE
    assert job.result is ResultCode.OK
    job.close()


def test_progress_range_is_checked(sample, tmp_path):
    with Job(sample, tmp_path / "out.vob") as job:
        for low, high in [(5, 5), (10, 0), (0, 1 << 31)]:
            with pytest.raises(ValueError):
                job.set_range(low, high)
