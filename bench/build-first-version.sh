#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Builds the first version's command, the reference the search case of
# run-bench.sh measures this one against, in a detached worktree of its
# own (never committed to), and prints the command's path:
#   bench/build-first-version.sh [DIR]   (default: build/first-version)
#   PELLICOR_FIRST=$(bench/build-first-version.sh) BENCH_CASES=search bench/run-bench.sh
# The first version is its last commit before the second one's work began.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
first=400fe39
dir=${1:-$root/build/first-version}
if [ ! -d "$dir" ]; then
  git -C "$root" worktree add --detach "$dir" "$first" >&2
fi
(cd "$dir" && cmake --preset native >/dev/null && cmake --build --preset native -j6 --target pellicor_cli >&2)
echo "$dir/build/native/cli/pellicor"
