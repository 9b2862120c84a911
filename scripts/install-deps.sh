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
  dpkg-dev file lintian help2man man-db bash-completion
  gddrescue
  chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
