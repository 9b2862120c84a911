#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Builds and runs every test: the native suite, the same under
# AddressSanitizer + UndefinedBehaviorSanitizer and under ThreadSanitizer,
# the Windows DLL and its suite under Wine, and a short fuzzing run.
#   scripts/test-all.sh [PRESET...]   (default: native asan tsan windows fuzz)
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh || { echo "test-all: installing the dependencies failed" >&2; exit 1; }

# Wine: no Mono or Gecko prompts, no debug chatter, a prefix of our own.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEPREFIX="${WINEPREFIX:-$PWD/build/wineprefix}"

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(native asan tsan windows fuzz)

passed=0 failed=0 broken=()
for preset in "${presets[@]}"; do
  echo "=== $preset ==="
  log=$(mktemp)
  if cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset"; then
    ctest --preset "$preset" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    summary=$(grep -E "tests passed, [0-9]+ tests failed out of [0-9]+" "$log" | tail -n 1)
    if [[ $summary =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
      failed=$((failed + BASH_REMATCH[1]))
      passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
    fi
    [ "$status" -eq 0 ] || broken+=("$preset")
  else
    echo "test-all: $preset did not build" >&2
    broken+=("$preset")
  fi
  rm -f "$log"
done

if [ ${#broken[@]} -gt 0 ]; then
  echo "test-all: failing presets: ${broken[*]}"
fi
echo "total: $passed passed, $failed failed"
[ ${#broken[@]} -eq 0 ]
