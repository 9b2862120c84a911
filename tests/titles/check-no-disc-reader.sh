#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The shared library and the static core link nothing of the disc library
# (GPL-2.0+) nor of libavcodec, which only the command's decode check
# uses: no dependency on them, and no symbol of them, defined or wanted.
#   check-no-disc-reader.sh LIBPELLICOR_SO LIBPELLICOR_CORE_A
set -uo pipefail
so=${1:?usage: check-no-disc-reader.sh SHARED_LIBRARY STATIC_CORE}
core=${2:?}
status=0
# refuse WHAT LIBRARIES SYMBOLS: neither file depends on LIBRARIES (an
# extended pattern of ldd's names) nor holds SYMBOLS (one of nm's names).
refuse() {
  if ldd "$so" | grep -i -E "$2"; then
    echo "FAIL: $so depends on $1"
    status=1
  fi
  for f in "$so" "$core"; do
    symbols=$(nm -A "$f" 2>/dev/null | grep -E " [UTtDdBb] ($3)" || true)
    if [ -n "$symbols" ]; then
      echo "FAIL: $f holds symbols of $1:"
      echo "$symbols"
      status=1
    fi
  done
}
refuse "the disc library" 'dvdread' '(DVD|UDF|ifo|nav)[A-Z_a-z]'
refuse "libavcodec" 'libav(codec|format|util)' 'av_|avcodec_|avformat_|avio_'
[ $status -eq 0 ] && echo "ok: neither $so nor $core links the disc library or libavcodec"
exit $status
