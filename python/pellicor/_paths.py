# SPDX-License-Identifier: Zlib
"""Paths as the library takes them: NUL-terminated UTF-16 in native byte
order (pellicor_char16)."""
import ctypes
import os
import sys

_CODEC = "utf-16-le" if sys.byteorder == "little" else "utf-16-be"
# Windows names are any 16-bit units, lone surrogates included; on POSIX the
# library turns the units into UTF-8, which has no room for them.
_ERRORS = "surrogatepass" if os.name == "nt" else "strict"


def path_units(path):
    """A c_uint16 array holding path, or None (a NULL path) for None.

    str, bytes and os.PathLike are taken; bytes are decoded as os.fsdecode
    does. On POSIX a name whose bytes are not UTF-8 cannot be passed: its
    undecodable bytes would reach the library as lone surrogates, which it
    writes as '?' and so names another file. Such a path raises ValueError.
    """
    if path is None:
        return None
    text = os.fspath(path)
    if isinstance(text, bytes):
        text = os.fsdecode(text)
    if "\0" in text:
        raise ValueError(f"path {text!r} holds a NUL character")
    try:
        data = text.encode(_CODEC, _ERRORS)
    except UnicodeEncodeError:
        raise ValueError(
            f"path {os.fsencode(text)!r} is not valid UTF-8; the library takes "
            "UTF-16 paths and hands them to the file system as UTF-8, so it cannot name this file"
        ) from None
    return (ctypes.c_uint16 * (len(data) // 2 + 1)).from_buffer_copy(data + b"\0\0")
