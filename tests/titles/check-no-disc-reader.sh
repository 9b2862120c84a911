#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The shared library and the static core link nothing of the disc library
# (GPL-2.0+): no dependency on it, and no symbol of it, defined or wanted.
#   check-no-disc-reader.sh LIBPELLICOR_SO LIBPELLICOR_CORE_A
set -uo pipefail
so=${1:?usage: check-no-disc-reader.sh SHARED_LIBRARY STATIC_CORE}
core=${2:?}
status=0
if ldd "$so" | grep -i dvdread; then
  echo "FAIL: $so depends on the disc library"
  status=1
fi
for f in "$so" "$core"; do
  symbols=$(nm -A "$f" 2>/dev/null | grep -E ' [UTtDdBb] (DVD|UDF|ifo|nav)[A-Z_a-z]' || true)
  if [ -n "$symbols" ]; then
    echo "FAIL: $f holds symbols of the disc library:"
    echo "$symbols"
    status=1
  fi
done
[ $status -eq 0 ] && echo "ok: neither $so nor $core links the disc library"
exit $status
