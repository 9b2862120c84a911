#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The main job: builds the pellicor command and runs it on the shipped
# damaged sample, or on SRC [DST]: scan the source, repair it, scan the
# result (which must show no damage and no clock discontinuity).
#   scripts/main-job.sh [SRC [DST]]
#   (default SRC testdata/damaged-sample.vob, default DST out/repaired-sample.vob)
# With PELLICOR set to a built command, installing and building are skipped.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The caller's paths stay as typed; the defaults are shown from where the
# caller stands when they lie below it.
src=${1:-$(realpath -m --relative-base="$PWD" "$root/testdata/damaged-sample.vob")}
dst=${2:-$(realpath -m --relative-base="$PWD" "$root/out/repaired-sample.vob")}

if [ -n "${PELLICOR:-}" ]; then
  bin=$PELLICOR
else
  echo "== installing what is missing (scripts/install-deps.sh)"
  "$root/scripts/install-deps.sh"
  echo "== configuring and building (preset native)"
  (cd "$root" && cmake --preset native && cmake --build --preset native --target pellicor_cli)
  bin=$root/build/native/cli/pellicor
fi

run() {
  echo "== pellicor $*"
  "$bin" "$@"
}

mkdir -p -- "$(dirname -- "$dst")"
run scan "$src"
run repair --force "$src" "$dst"
run scan "$dst"
echo "== done: $dst"
