# SPDX-License-Identifier: Zlib
"""One repair job over the library's handle: start, stop, follow, wait."""
import threading
import time

from ._library import CALLBACK, load_library
from ._paths import path_units
from .codes import Event, event, result_code

_INT32_MIN, _INT32_MAX = -(1 << 31), (1 << 31) - 1
# How often wait() looks at the result code of a run that sends no events.
_POLL_SECONDS = 0.02
# GetProcPercValue clamps from above; the value seen inside the callback
# is clamped alike.
_PROGRESS_CAP = 9999


class _EventSink:
    """The callback the library calls on the job's worker thread. It only
    records and forwards: any export called from here would wait for the
    worker, which is this very thread, and hang."""

    def __init__(self, handler):
        self.handler = handler
        self.done = threading.Event()
        self.wake = threading.Event()  # set on DONE and on a handler's exception
        self.error = None
        self.last_progress = 0
        self._local = threading.local()

    def reset(self):
        self.done.clear()
        self.wake.clear()
        self.error = None

    def inside(self):
        """True on the worker thread while it is in this callback."""
        return getattr(self._local, "active", False)

    def take_error(self):
        error, self.error = self.error, None
        return error

    def __call__(self, code, value, reserved, user_data):
        # Nothing may escape into C: ctypes would print it and carry on.
        self._local.active = True
        try:
            if code == Event.PROGRESS:
                self.last_progress = value
            handler = self.handler
            if handler is not None and self.error is None:
                try:
                    handler(event(code), value)
                except BaseException as exc:  # wait() raises it again
                    self.error = exc
                    self.wake.set()
            if code == Event.DONE:
                self.done.set()
                self.wake.set()
        except BaseException:  # nowhere to go but C
            pass
        finally:
            self._local.active = False
        return 0


class Job:
    """One repair job: a source and a target path, runs started and stopped
    any number of times.

    on_event, if given, is called as on_event(event, value) for every
    Event.PROGRESS and the final Event.DONE, on the job's worker thread.
    Inside it, stop() only asks for the stop (a helper thread carries it
    out) and progress is the last value delivered; start(), wait(),
    close(), set_range() and result raise RuntimeError there, since the
    library would wait for the very thread that calls them. After an
    exception from on_event it is not called again for the run; wait()
    then stops the run, if it is still going, and raises the exception.

    Paths are str, bytes or os.PathLike; None passes no path, and every run
    then ends with ResultCode.E_NO_PATH. On POSIX a name that is not valid
    UTF-8 cannot be given (ValueError).
    """

    def __init__(self, src, dst, on_event=None):
        self._lib = load_library()
        self._handle = None
        self.src = src
        self.dst = dst
        self._sink = _EventSink(on_event)
        # The library keeps the bare function pointer: this object must
        # outlive every run, so the job holds it until it is gone itself.
        self._callback = CALLBACK(self._sink)
        self._lock = threading.Lock()  # no export runs on a closed handle
        self._generation = 0  # which run a deferred stop was asked for
        self._started = False
        self._stopper = None
        handle = self._lib.Pellicor_Init(path_units(src), path_units(dst))
        if not handle:
            raise MemoryError("Pellicor_Init could not create a job")
        self._handle = handle
        self._lib.SetCallback(handle, self._callback, None)

    @property
    def on_event(self):
        return self._sink.handler

    @on_event.setter
    def on_event(self, handler):
        self._sink.handler = handler

    def _outside_callback(self, what):
        if self._sink.inside():
            raise RuntimeError(f"{what} cannot be called from the job's own callback")

    def _live_handle(self):
        """The handle; the caller holds the lock."""
        if self._handle is None:
            raise ValueError("the job is closed")
        return self._handle

    def _call(self, export, *args):
        with self._lock:
            return getattr(self._lib, export)(self._live_handle(), *args)

    def start(self):
        """Starts a run on the job's worker thread, stopping one that is
        going first."""
        self._outside_callback("start()")
        with self._lock:
            handle = self._live_handle()
            # The last events of a previous run come before the reset, so
            # they cannot mark the new run as done.
            self._lib.StopRepair(handle)
            self._sink.reset()
            self._generation += 1
            self._started = True
            self._lib.StartRepair(handle)

    def stop(self):
        """Stops the run that is going and waits until its files are closed.
        From inside the callback it only asks: a helper thread stops the
        run once the callback has returned."""
        if self._sink.inside():
            if self._stopper is None or not self._stopper.is_alive():
                self._stopper = threading.Thread(
                    target=self._deferred_stop, args=(self._generation,), name="pellicor-stop", daemon=True
                )
                self._stopper.start()
            return
        self._call("StopRepair")

    def _deferred_stop(self, generation):
        with self._lock:
            # A run started since then is not the one the callback meant.
            if self._handle is not None and self._generation == generation:
                self._lib.StopRepair(self._handle)

    def wait(self, timeout=None):
        """Waits until the run has ended: True then, False when timeout
        seconds passed first. A job never started has nothing to wait for.

        The library has no "has ended" call. A run that reaches the copy
        always ends with an Event.DONE; one that fails before it (no path,
        a source or target that cannot be opened, no good cell, a read
        error while searching) sends no event and only sets its result code,
        negative and final since a run keeps its first error. So wait()
        sleeps on the events and looks at the result code every few
        milliseconds; once either says the run is over, StopRepair, which
        returns when the worker has closed its files, makes the result
        final: closing the target after DONE can still fail the run.
        """
        self._outside_callback("wait()")
        deadline = None if timeout is None else time.monotonic() + timeout
        while not self._over():
            remaining = None if deadline is None else deadline - time.monotonic()
            if remaining is not None and remaining <= 0:
                return False
            self._sink.wake.wait(_POLL_SECONDS if remaining is None else min(_POLL_SECONDS, remaining))
        self._call("StopRepair")
        error = self._sink.take_error()
        if error is not None:
            raise error
        return True

    def _over(self):
        sink = self._sink
        if not self._started or sink.done.is_set() or sink.error is not None:
            return True
        return self._call("GetRetCode") < 0

    @property
    def progress(self):
        """The last computed progress (GetProcPercValue), within the range
        set by set_range and at most 9999."""
        if self._sink.inside():
            return min(self._sink.last_progress, _PROGRESS_CAP)
        return self._call("GetProcPercValue")

    @property
    def result(self):
        """The result code of the current or last run, as a ResultCode."""
        self._outside_callback("result")
        return result_code(self._call("GetRetCode"))

    def set_range(self, low, high):
        """Sets the progress range (default 0 to 100); low < high, both 32-bit."""
        self._outside_callback("set_range()")
        if not (_INT32_MIN <= low < high <= _INT32_MAX):
            raise ValueError(f"progress range {low}..{high}: needs low < high, both 32-bit integers")
        self._call("SetProcPercRange", low, high)

    def close(self):
        """Stops a run that is going and destroys the job (Pellicor_Uninit).
        Closing again does nothing."""
        self._outside_callback("close()")
        with self._lock:
            handle, self._handle = self._handle, None
            if handle is not None:
                self._lib.Pellicor_Uninit(handle)
        stopper = self._stopper
        if stopper is not None:
            stopper.join()

    @property
    def closed(self):
        return self._handle is None

    def __enter__(self):
        return self

    def __exit__(self, *exc_info):
        self.close()

    def __del__(self):
        try:
            if getattr(self, "_handle", None) is None:
                return
            if self._sink.inside():
                # Collected on the worker thread: close from another one.
                threading.Thread(target=self.close, daemon=True).start()
            else:
                self.close()
        except Exception:  # at interpreter shutdown, modules may be gone
            pass
