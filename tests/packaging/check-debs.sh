#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The Debian packages of this build tree, made, checked and used as a user
# of them would: cpack makes the three .deb files into a scratch folder,
# lintian finds no error in them, each holds just its own files, dpkg
# installs them on this machine, the command, its manual pages and its
# completion work from where they landed, the example host builds against
# the installed development files (pkg-config and CMake) and repairs the
# sample alike, and removing and purging the packages leaves nothing.
# Needs root (CI runs as root); elsewhere it skips. Packages of the same
# names installed before are purged first, and again at the end whatever
# happens.
#   check-debs.sh BUILD_DIR WORK_DIR SOURCE_DIR
set -euo pipefail
build=${1:?usage: check-debs.sh BUILD_DIR WORK_DIR SOURCE_DIR}
work=${2:?} src=${3:?}
packages=(pellicor libpellicor-dev libpellicor1) # dependents first
sample=$src/testdata/damaged-sample.vob

if [ "$(id -u)" -ne 0 ]; then
  echo "installing packages needs root: skipped"
  exit 77
fi
for tool in cpack dpkg dpkg-deb dpkg-architecture lintian man lexgrog pkg-config cc cmake; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done

known() { dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null | grep -q '^.[^n]'; }
purge_all() {
  local p left=()
  for p in "${packages[@]}"; do
    known "$p" && left+=("$p")
  done
  [ ${#left[@]} -eq 0 ] || dpkg --purge "${left[@]}" >>"$work/purge.log" 2>&1
}
rm -rf "$work"
mkdir -p "$work/debs" "$work/run"
purge_all
trap purge_all EXIT
step() { echo "--- $*"; }

arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ "$libdir" != "lib/$multiarch" ]; then
  echo "the build tree installs the library into $libdir, not lib/$multiarch: a tree configured"
  echo "before the packages were made keeps its old folder; configure it afresh (cmake --fresh)"
  exit 1
fi

step "cpack -G DEB"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/debs") >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
debs=()
for p in libpellicor1 libpellicor-dev pellicor; do
  found=("$work"/debs/"${p}"_*_"$arch".deb)
  [ ${#found[@]} -eq 1 ] && [ -f "${found[0]}" ] || { echo "cpack made no single $p package: ${found[*]}"; exit 1; }
  debs+=("${found[0]}")
done
version=$(dpkg-deb -f "${debs[0]}" Version)
upstream=${version%-*}
echo "packages ${version} for $arch: ${debs[*]##*/}"

step "fields"
field() { dpkg-deb -f "$1" "$2"; }
for deb in "${debs[@]}"; do
  [ "$(field "$deb" Version)" = "$version" ] || { echo "${deb##*/}: another version"; exit 1; }
  for f in Maintainer Section Priority Description; do
    [ -n "$(field "$deb" "$f")" ] || { echo "${deb##*/}: no $f"; exit 1; }
  done
done
dev_depends=$(field "${debs[1]}" Depends)
[[ $dev_depends == *"libpellicor1 (= $version)"* ]] || { echo "libpellicor-dev depends on: $dev_depends"; exit 1; }
for deb in "${debs[0]}" "${debs[2]}"; do
  [[ $(field "$deb" Depends) == *libc6* ]] || { echo "${deb##*/}: no run-time dependencies: $(field "$deb" Depends)"; exit 1; }
done
dpkg-deb --ctrl-tarfile "${debs[0]}" | tar -tf - | grep -qx './shlibs' || { echo "libpellicor1 has no shlibs file"; exit 1; }
echo "ok"

step "contents"
contents() {
  dpkg-deb -c "$1" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' |
    sed 's|PellicorTargets-[a-z]*\.cmake|PellicorTargets-CONFIG.cmake|' | LC_ALL=C sort
}
docs() { printf 'usr/share/doc/%s/changelog.Debian.gz\nusr/share/doc/%s/copyright\n' "$1" "$1"; }
expect_lib=$(
  {
    docs libpellicor1
    printf 'usr/lib/%s/libpellicor.so.1\nusr/lib/%s/libpellicor.so.%s\n' "$multiarch" "$multiarch" "$upstream"
  } | LC_ALL=C sort
)
expect_dev=$(
  {
    docs libpellicor-dev
    echo usr/share/doc/libpellicor-dev/examples/host-posix.c
    echo usr/include/pellicor.h
    for f in libpellicor.so pkgconfig/pellicor.pc cmake/Pellicor/PellicorConfig.cmake \
      cmake/Pellicor/PellicorConfigVersion.cmake cmake/Pellicor/PellicorTargets.cmake \
      cmake/Pellicor/PellicorTargets-CONFIG.cmake; do
      echo "usr/lib/$multiarch/$f"
    done
  } | LC_ALL=C sort
)
expect_cli=$(
  {
    docs pellicor
    echo usr/bin/pellicor
    echo "usr/lib/$multiarch/pellicor/pellicor-decode.so"
    echo usr/share/bash-completion/completions/pellicor
    echo usr/share/pellicor/pellicor-scan.schema.json
    for page in pellicor pellicor-repair pellicor-scan pellicor-list; do echo "usr/share/man/man1/$page.1.gz"; done
  } | LC_ALL=C sort
)
i=0
for expected in "$expect_lib" "$expect_dev" "$expect_cli"; do
  actual=$(contents "${debs[i]}")
  if [ "$actual" != "$expected" ]; then
    echo "${debs[i]##*/} holds other files than expected:"
    diff <(echo "$expected") <(echo "$actual") || true
    exit 1
  fi
  i=$((i + 1))
done
echo "ok"

step "lintian"
status=0
lintian --tag-display-limit 0 "${debs[@]}" >"$work/lintian.log" 2>&1 || status=$?
cat "$work/lintian.log"
if [ "$status" -ne 0 ] || grep -q '^E: ' "$work/lintian.log"; then
  echo "lintian reports errors (status $status)"
  exit 1
fi
echo "no errors"

step "dpkg -i"
dpkg -i "${debs[@]}" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  exit 1
}
for p in "${packages[@]}"; do
  [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$p")" = "ii " ] || { echo "$p is not installed"; exit 1; }
done
for p in "${packages[@]}"; do
  top=$(zcat "/usr/share/doc/$p/changelog.Debian.gz" | head -n 1)
  [[ $top == "pellicor ($version) "* ]] || { echo "$p: the changelog's last entry is not $version: $top"; exit 1; }
done
ldconfig -p | grep -Eq "libpellicor\.so\.1 .*=> (/usr)?/lib/$multiarch/libpellicor\.so\.1$" || { echo "ldconfig does not know the library"; exit 1; }
echo "ok"

step "the installed command"
got=$(/usr/bin/pellicor --version)
[ "$got" = "pellicor $upstream" ] || { echo "--version says: $got"; exit 1; }
"$build/cli/pellicor" repair --quiet "$sample" "$work/run/reference.vob"
/usr/bin/pellicor repair --quiet "$sample" "$work/run/installed.vob"
cmp "$work/run/reference.vob" "$work/run/installed.vob"
echo "repairs the sample as the built command does"
# The decode check is a module the installed command must find in its own
# folder of modules.
decoded=$(/usr/bin/pellicor scan "$sample" --decode 2>&1) || true
grep -q 'decoding: [0-9]' <<<"$decoded" || { echo "scan --decode: $decoded"; exit 1; }
echo "loads the decode check"

step "manual pages"
export LC_ALL=C.UTF-8
for page in pellicor pellicor-repair pellicor-scan pellicor-list; do
  [ "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz" ] || { echo "man -w $page: $(man -w "$page" 2>&1)"; exit 1; }
  warnings=$(MANWIDTH=80 man --warnings "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "man $page warns: $warnings"; exit 1; }
done
[ "$(man -w pellicor repair)" = /usr/share/man/man1/pellicor-repair.1.gz ] || { echo "man pellicor repair does not find the page"; exit 1; }
MANWIDTH=80 man pellicor | grep -q 'pellicor - repair damaged DVD-Video title files' || { echo "man pellicor shows another page"; exit 1; }
echo "ok"

step "bash completion"
loaded=$(bash --norc --noprofile -c 'source /usr/share/bash-completion/bash_completion; _completion_loader pellicor; complete -p pellicor' 2>&1)
[ "$loaded" = "complete -F _pellicor pellicor" ] || { echo "bash-completion does not load it: $loaded"; exit 1; }
echo "ok"

step "the example host against libpellicor-dev"
example=/usr/share/doc/libpellicor-dev/examples/host-posix.c
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -Werror "$example" $(pkg-config --cflags --libs pellicor) -pthread -o "$work/run/host-pc"
mkdir -p "$work/consumer"
cat >"$work/consumer/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.20)
project(PellicorHost C)
find_package(Pellicor $upstream CONFIG REQUIRED)
find_package(Threads REQUIRED)
add_executable(host-cmake $example)
target_link_libraries(host-cmake PRIVATE Pellicor::pellicor Threads::Threads)
EOF
(env -u CMAKE_PREFIX_PATH cmake -S "$work/consumer" -B "$work/consumer/build" -G Ninja &&
  cmake --build "$work/consumer/build") >"$work/consumer.log" 2>&1 || {
  cat "$work/consumer.log"
  exit 1
}
grep -q "/usr/lib/$multiarch/cmake/Pellicor" "$work/consumer/build/CMakeCache.txt" || { echo "find_package found another Pellicor"; exit 1; }
for host in "$work/run/host-pc" "$work/consumer/build/host-cmake"; do
  ldd "$host" | grep -Eq "libpellicor\.so\.1 => (/usr)?/lib/$multiarch/libpellicor\.so\.1 " || {
    echo "${host##*/} does not use the installed library"
    exit 1
  }
done
"$work/run/host-pc" "$sample" "$work/run/host-pc.vob" >/dev/null 2>&1 || { echo "host-pc failed"; exit 1; }
"$work/consumer/build/host-cmake" "$sample" "$work/run/host-cmake.vob" >/dev/null 2>&1 || { echo "host-cmake failed"; exit 1; }
cmp "$work/run/reference.vob" "$work/run/host-pc.vob"
cmp "$work/run/reference.vob" "$work/run/host-cmake.vob"
echo "both builds repair the sample as the command does"

step "dpkg -r, dpkg --purge"
dpkg -r "${packages[@]}" >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; exit 1; }
[ ! -e /usr/bin/pellicor ] || { echo "/usr/bin/pellicor is still there after dpkg -r"; exit 1; }
dpkg --purge "${packages[@]}" >"$work/purge-end.log" 2>&1 || { cat "$work/purge-end.log"; exit 1; }
for p in "${packages[@]}"; do
  ! known "$p" || { echo "$p is still known to dpkg"; exit 1; }
  [ ! -e "/usr/share/doc/$p" ] || { echo "/usr/share/doc/$p is left"; exit 1; }
done
leftover=$(ls /usr/bin/pellicor /usr/lib/"$multiarch"/libpellicor* /usr/include/pellicor.h /usr/lib/"$multiarch"/cmake/Pellicor \
  /usr/share/man/man1/pellicor* /usr/share/bash-completion/completions/pellicor 2>/dev/null || true)
[ -z "$leftover" ] || { echo "left behind: $leftover"; exit 1; }
! ldconfig -p | grep -q libpellicor || { echo "ldconfig still knows the library"; exit 1; }
echo "nothing left"
