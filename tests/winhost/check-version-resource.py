#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Reads the version resource back out of a Windows binary with wrestool
and checks it against the version in pellicor.h, which this script reads
for itself rather than trusting the build's copy.
  check-version-resource.py WRESTOOL HEADER BINARY FILE_NAME dll|exe"""
import re
import struct
import subprocess
import sys

VS_FIXEDFILEINFO_SIGNATURE = 0xFEEF04BD
FILE_TYPES = {"exe": 1, "dll": 2}  # VFT_APP, VFT_DLL


def header_version(path):
    text = open(path, encoding="utf-8").read()
    parts = [re.search(rf"^#define PELLICOR_VERSION_{p} (\d+)$", text, re.M) for p in ("MAJOR", "MINOR", "PATCH")]
    if not all(parts):
        sys.exit(f"{path}: no PELLICOR_VERSION_MAJOR/MINOR/PATCH")
    return tuple(int(m.group(1)) for m in parts)


def align4(n):
    return (n + 3) & ~3


def read_block(data, off):
    """One node of the resource's tree: (key, value, children)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, off)
    end = off + length
    pos = off + 6
    key_end = pos
    while data[key_end : key_end + 2] != b"\0\0":
        key_end += 2
    key = data[pos:key_end].decode("utf-16-le")
    pos = align4(key_end + 2)
    size = value_length * 2 if kind == 1 else value_length
    value = data[pos : pos + size]
    if kind == 1:
        value = value.decode("utf-16-le").rstrip("\0")
    pos = align4(pos + size)
    children = []
    while pos < end:
        child = read_block(data, pos)
        children.append(child[:3])
        pos = align4(child[3])
    return key, value, children, end


def main():
    wrestool, header, binary, file_name, kind = sys.argv[1:]
    major, minor, patch = header_version(header)
    dotted = f"{major}.{minor}.{patch}"
    raw = subprocess.run([wrestool, "-x", "--raw", "-t", "16", binary], check=True, capture_output=True).stdout
    if not raw:
        sys.exit(f"{binary}: no version resource")
    key, fixed, children, _ = read_block(raw, 0)
    failures = []
    if key != "VS_VERSION_INFO" or len(fixed) != 52:
        sys.exit(f"{binary}: not a VS_VERSION_INFO resource ({key!r})")
    sig, _, file_ms, file_ls, prod_ms, prod_ls, _, _, _, file_type = struct.unpack_from("<10I", fixed)
    want_ms, want_ls = (major << 16) | minor, patch << 16
    if sig != VS_FIXEDFILEINFO_SIGNATURE:
        failures.append(f"signature {sig:#x}")
    if (file_ms, file_ls) != (want_ms, want_ls) or (prod_ms, prod_ls) != (want_ms, want_ls):
        failures.append(f"fixed versions {file_ms:#x}.{file_ls:#x} / {prod_ms:#x}.{prod_ls:#x}, header says {dotted}")
    if file_type != FILE_TYPES[kind]:
        failures.append(f"file type {file_type}, not that of a {kind}")

    strings = {}
    for child_key, _, tables in children:
        if child_key == "StringFileInfo":
            for _, _, entries in tables:
                strings.update((name, value) for name, value, _ in entries)
    expected = {"FileVersion": dotted, "ProductVersion": dotted, "OriginalFilename": file_name, "ProductName": "Pellicor"}
    for name, want in expected.items():
        if strings.get(name) != want:
            failures.append(f"{name} is {strings.get(name)!r}, not {want!r}")
    if "zlib" not in strings.get("LegalCopyright", ""):
        failures.append(f"LegalCopyright {strings.get('LegalCopyright')!r} names no licence")
    if not strings.get("FileDescription"):
        failures.append("no FileDescription")
    for name in sorted(strings):
        print(f"{name}: {strings[name]}")
    if failures:
        sys.exit(f"{binary}: " + "; ".join(failures))
    print(f"{file_name}: version resource {dotted}: ok")


main()
