# SPDX-License-Identifier: Zlib
"""Finding and loading the Pellicor shared library, with the prototypes of
its eight exports."""
import ctypes
import ctypes.util
import os
import struct
import threading
from pathlib import Path

if os.name == "nt":
    # stdcall on 32-bit Windows, for the exports and for the callback alike.
    _LOADER = ctypes.WinDLL
    FUNCTYPE = ctypes.WINFUNCTYPE
    _FILE_NAME = "Pellicor.dll"
    _LINK_NAME = "Pellicor"
    _BUILD_DIR = "windows"
else:
    _LOADER = ctypes.CDLL
    FUNCTYPE = ctypes.CFUNCTYPE
    _FILE_NAME = "libpellicor.so.1"
    _LINK_NAME = "pellicor"
    _BUILD_DIR = "native"

# int32_t callback(uint32_t nEvent, int64_t llValue, uint32_t nReserved, void *pUserData).
# On 32-bit Windows the int64 takes two of the five 32-bit stack slots, as
# the header describes.
CALLBACK = FUNCTYPE(ctypes.c_int32, ctypes.c_uint32, ctypes.c_int64, ctypes.c_uint32, ctypes.c_void_p)

_HANDLE = ctypes.c_void_p
_BOOL = ctypes.c_ubyte
_PATH = ctypes.POINTER(ctypes.c_uint16)
_PROTOTYPES = {
    "Pellicor_Init": (_HANDLE, [_PATH, _PATH]),
    "Pellicor_Uninit": (_BOOL, [_HANDLE]),
    "StartRepair": (_BOOL, [_HANDLE]),
    "StopRepair": (_BOOL, [_HANDLE]),
    "SetProcPercRange": (_BOOL, [_HANDLE, ctypes.c_int32, ctypes.c_int32]),
    "GetProcPercValue": (ctypes.c_int32, [_HANDLE]),
    "GetRetCode": (ctypes.c_int32, [_HANDLE]),
    "SetCallback": (None, [_HANDLE, CALLBACK, ctypes.c_void_p]),
}

# The repository's build tree, for a package used from its source folder.
_BUILD_TREE = Path(__file__).resolve().parent.parent.parent / "build" / _BUILD_DIR / _FILE_NAME


class LibraryNotFound(OSError):
    """No Pellicor library could be loaded. `tried` lists each place looked
    at, with why it did not do, as (place, reason) pairs."""

    def __init__(self, tried):
        self.tried = list(tried)
        lines = ["cannot load the Pellicor library; tried:"]
        lines += [f"  {place}: {reason}" for place, reason in self.tried]
        if os.name == "nt" and struct.calcsize("P") != 4:
            lines.append("  (Pellicor.dll is a 32-bit DLL: it loads only into a 32-bit Python)")
        lines.append("Set PELLICOR_LIBRARY to the library's path.")
        super().__init__("\n".join(lines))


def _candidates():
    """(place, what to load) in the order they are tried."""
    env = os.environ.get("PELLICOR_LIBRARY")
    if env:
        yield f"PELLICOR_LIBRARY={env}", env
    # The file name first: it carries the interface version this module
    # speaks. find_library adds what the linker cache or PATH knows.
    yield f"installed ({_FILE_NAME})", _FILE_NAME
    found = ctypes.util.find_library(_LINK_NAME)
    if found is None:
        yield f"installed (find_library({_LINK_NAME!r}))", None
    elif found != _FILE_NAME:
        yield f"installed ({found})", found
    yield f"build tree ({_BUILD_TREE})", str(_BUILD_TREE)


def _load(name):
    lib = _LOADER(name)
    for export, (restype, argtypes) in _PROTOTYPES.items():
        try:
            function = getattr(lib, export)
        except AttributeError:
            raise OSError(f"not a Pellicor library: it does not export {export}") from None
        function.restype = restype
        function.argtypes = argtypes
    return lib


_lock = threading.Lock()
_library = None


def load_library():
    """The loaded library, found on first use: the path in PELLICOR_LIBRARY,
    then an installed library, then the build tree next to this package's
    source. Raises LibraryNotFound naming every place tried."""
    global _library
    with _lock:
        if _library is None:
            tried = []
            for place, name in _candidates():
                if name is None:
                    tried.append((place, "not found"))
                    continue
                try:
                    _library = _load(name)
                    break
                except OSError as exc:
                    tried.append((place, str(exc) or type(exc).__name__))
            else:
                raise LibraryNotFound(tried)
        return _library
