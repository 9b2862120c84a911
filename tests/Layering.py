#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Holds the tree to CONTRIBUTING.md's layering: reads every #include of the
library, the disc and mapfile components and os/, resolves it as the compiler would
(beside the file first, then the include folders) and fails when a folder
includes one above it. Prints one line per offending include."""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
INCLUDE_DIRS = ["include", "src", "src/api", "disc", "decode", "mapfile", "cli", "os/posix", "os/win32"]
SOURCES = (".c", ".cpp", ".h")
ENGINE = ("src/repair", "src/file", "src/thread", "src/platform")
SHARED_TYPES = "src/api/PellicorTypes.h"

# (folder, what it may not include, why)
RULES = [
    ("src", ("cli", "disc", "decode", "mapfile"), "the library never includes the command or its components"),
    ("disc", ("cli",), "the disc component never includes the command"),
    ("mapfile", ("cli",), "the mapfile component never includes the command"),
    ("decode", ("src", "cli", "disc", "mapfile", "os"), "the decode check stands alone: libavcodec and the standard library"),
    ("os", ("src", "cli", "disc", "decode", "mapfile"), "the shared OS headers include nothing but the OS"),
]


def resolve(name, here):
    """The file an include names, relative to ROOT; None for a system header."""
    for base in [here] + [os.path.join(ROOT, d) for d in INCLUDE_DIRS]:
        path = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(path):
            return os.path.relpath(path, ROOT).replace(os.sep, "/")
    return None


def under(path, folder):
    return path == folder or path.startswith(folder + "/")


def main():
    bad = []
    for top in ("src", "disc", "decode", "mapfile", "os"):
        for folder, _, files in os.walk(os.path.join(ROOT, top)):
            for f in sorted(files):
                if not f.endswith(SOURCES):
                    continue
                full = os.path.join(folder, f)
                me = os.path.relpath(full, ROOT).replace(os.sep, "/")
                with open(full, encoding="utf-8") as fp:
                    for n, line in enumerate(fp, 1):
                        m = re.match(r'\s*#\s*include\s*"([^"]+)"', line)
                        if not m:
                            continue
                        target = resolve(m.group(1), folder)
                        if target is None:
                            continue
                        for src, forbidden, why in RULES:
                            if under(me, src) and any(under(target, x) for x in forbidden):
                                bad.append(f"{me}:{n}: includes {target}: {why}")
                        if any(under(me, e) for e in ENGINE) and under(target, "src/api") and target != SHARED_TYPES:
                            bad.append(f"{me}:{n}: includes {target}: below src/api/ only {SHARED_TYPES}")
    for b in bad:
        print(b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
