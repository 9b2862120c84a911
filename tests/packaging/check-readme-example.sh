#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Compiles the library example of README.md, as it stands there, as C and
# as C++ with warnings as errors: what a reader copies must build.
#   check-readme-example.sh README INCLUDE_DIR WORK_DIR CC CXX C_STANDARD
set -euo pipefail
readme=${1:?usage: check-readme-example.sh README INCLUDE_DIR WORK_DIR CC CXX C_STANDARD}
include=${2:?} work=${3:?} cc=${4:?} cxx=${5:?} cstd=${6:?}
rm -rf "$work"
mkdir -p "$work"

# The first C block of the section "## The library".
awk '/^## The library$/ { inside = 1; next }
     inside && /^## / { exit }
     inside && /^```c$/ { code = 1; next }
     code && /^```$/ { exit }
     code { print }' "$readme" >"$work/example.c"
grep -q Pellicor_Init "$work/example.c" || { echo "no library example in $readme" >&2; exit 1; }
cp "$work/example.c" "$work/example.cpp"

"$cc" -std="$cstd" -Wall -Wextra -Werror -I"$include" -c "$work/example.c" -o "$work/example-c.o"
echo "as C ($cstd): ok"
"$cxx" -std=c++11 -Wall -Wextra -Werror -I"$include" -c "$work/example.cpp" -o "$work/example-cxx.o"
echo "as C++: ok"
