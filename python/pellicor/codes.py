# SPDX-License-Identifier: Zlib
"""Result codes and events of the library, typed, and the error a failed
repair raises."""
import enum

_TOP_BIT = 1 << 32


class ResultCode(enum.IntEnum):
    """The result code of a run (GetRetCode): 0 is success, every error is
    a negative 32-bit number with the top bit set, as in pellicor.h."""

    OK = 0
    E_NO_PATH = 0x80000002 - _TOP_BIT
    E_OPEN_SOURCE = 0x80000004 - _TOP_BIT
    E_OPEN_TARGET = 0x80000008 - _TOP_BIT
    E_NO_CELL = 0x80000010 - _TOP_BIT
    E_ABORTED = 0x80000020 - _TOP_BIT
    E_WRITE_TARGET = 0x80000040 - _TOP_BIT
    E_READ_SOURCE = 0x80000080 - _TOP_BIT

    def __str__(self):
        # Python 3.11 prints an IntEnum as its bare number.
        return f"{type(self).__name__}.{self.name}"

    @property
    def c_name(self):
        """The name the C header gives the code, e.g. REPAIR_E_NO_CELL."""
        return "REPAIR_" + self.name

    @property
    def description(self):
        return _DESCRIPTIONS[self]


_DESCRIPTIONS = {
    ResultCode.OK: "success",
    ResultCode.E_NO_PATH: "a path given to the job was missing",
    ResultCode.E_OPEN_SOURCE: "the source cannot be opened for reading",
    ResultCode.E_OPEN_TARGET: "the target cannot be opened, or is the source",
    ResultCode.E_NO_CELL: "no two consecutive well-formed packs",
    ResultCode.E_ABORTED: "the run was stopped",
    ResultCode.E_WRITE_TARGET: "a write, flush or close of the target failed",
    ResultCode.E_READ_SOURCE: "a read of the source failed",
}


class Event(enum.IntEnum):
    """What the library's callback reports, always on the job's worker thread."""

    PROGRESS = 0  # value: the progress just computed
    DONE = 1  # value: the high end of the progress range


def _typed(enum_type, value):
    """The enum member for value, or the plain int when a newer library
    sends one this module does not know."""
    try:
        return enum_type(value)
    except ValueError:
        return int(value)


def result_code(value):
    return _typed(ResultCode, value)


def event(value):
    return _typed(Event, value)


class RepairError(Exception):
    """A repair ended with an error code; `code` holds it as a ResultCode
    (or an int the module does not know), `src` and `dst` the paths."""

    def __init__(self, code, src=None, dst=None):
        super().__init__(code, src, dst)
        self.code = result_code(code)
        self.src = src
        self.dst = dst

    def __str__(self):
        if isinstance(self.code, ResultCode):
            text = f"{self.code.c_name}: {self.code.description}"
        else:
            text = f"unknown result code {self.code & 0xFFFFFFFF:#010x}"
        if self.src is not None or self.dst is not None:
            text += f" ({self.src!r} -> {self.dst!r})"
        return text
