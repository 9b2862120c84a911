#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Installs everything the build, the tests and the benchmarks need on a fresh
# Debian machine (as root, or through sudo). Safe to run again.
set -euo pipefail
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev clang-format
  libgtest-dev googletest libbenchmark-dev
  ffmpeg
  libdvdread-dev libdvdnav-dev dvdauthor genisoimage
  libavcodec-dev libavformat-dev libavutil-dev
  g++-mingw-w64-i686 mingw-w64-i686-dev binutils-mingw-w64-i686 icoutils
  wine wine32:i386
  llvm lld mono-mcs mono-runtime fp-compiler
  hyperfine time python3 python3-pytest python3-jsonschema pkg-config
  dpkg-dev make file lintian help2man man-db bash-completion
  gddrescue
  xfsprogs
  chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# libdvdread's source, for pellicor.exe: Debian builds it for Linux only, so
# the windows preset cross-builds it (cmake/DvdreadWindows.cmake). Fetched
# once, from the archives apt is configured with, through a list of deb-src
# entries of its own: the machine's apt configuration stays as it is.
dvdread=${PELLICOR_DVDREAD_CACHE:-/var/cache/pellicor/libdvdread}
if [ ! -x "$dvdread/source/configure" ]; then
  $sudo mkdir -p "$dvdread/apt/lists/partial" "$dvdread/apt/archives/partial"
  # The archives as apt knows them once it has read their indexes.
  archives() { apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' | sort -u; }
  [ -n "$(archives)" ] || $sudo apt-get update -q
  archives | sed 's/^/deb-src /' | $sudo tee "$dvdread/apt/sources.list" >/dev/null
  apt_src=(-q -o Dir::Etc::SourceList="$dvdread/apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
    -o Dir::State::Lists="$dvdread/apt/lists" -o Dir::Cache="$dvdread/apt" -o APT::Sandbox::User=root)
  $sudo apt-get "${apt_src[@]}" update
  (cd "$dvdread" && $sudo apt-get "${apt_src[@]}" source libdvdread)
  for d in "$dvdread"/libdvdread-*/; do
    [ -x "$d/configure" ] && $sudo ln -sfn "$(basename "$d")" "$dvdread/source"
  done
  [ -x "$dvdread/source/configure" ] || { echo "install-deps.sh: libdvdread's source did not unpack" >&2; exit 1; }
fi
