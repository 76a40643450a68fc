#!/usr/bin/env bash
# Installs the Debian packages the project uses, only those that are missing.
# Usage: scripts/setup.sh [test|play|arm64]   (default: everything)
#   play:  what building and playing the game needs (compiler, libraries, GLES2 for the window's
#          renderer, the SVG renderer, the font and the sound tools the content pack is made with)
#   test:  that, and what the test command needs (test libraries, a JDK for the JNI library, clang
#          and its fuzzing runtime, clang-format, Xvfb and xdotool for the window test, EGL and
#          GLES for the phone's renderer on Mesa), and the arm64 check's tools
#   arm64: the arm64 check's tools (scripts/arm64_check.sh): the cross compiler, qemu-user and
#          the arm64 libraries (the arm64 architecture is added to dpkg for them)
set -euo pipefail

purpose=${1:-all}
case "$purpose" in
  play|test|arm64|all) ;;
  *) echo "usage: scripts/setup.sh [test|play|arm64]" >&2; exit 64 ;;
esac
command -v dpkg-query >/dev/null || { echo "setup.sh installs Debian packages: no dpkg here" >&2; exit 1; }

packages=(cmake ninja-build g++ pkg-config libjansson-dev libsqlite3-dev libpng-dev
          libsdl2-dev libsdl2-mixer-dev libgles-dev libegl-dev librsvg2-dev libfontconfig-dev
          fonts-comic-neue
          espeak-ng sox lame)
if [ "$purpose" = test ] || [ "$purpose" = all ]; then
  packages+=(libgtest-dev libbenchmark-dev default-jdk-headless clang clang-format
             xvfb xauth xdotool libegl-mesa0 libgl1-mesa-dri libglx-mesa0)
fi
arm64_packages=(g++-aarch64-linux-gnu qemu-user libjansson-dev:arm64 libsqlite3-dev:arm64
                libpng-dev:arm64 zlib1g-dev:arm64 libgles-dev:arm64 libegl-dev:arm64)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
updated=no

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  if [[ " ${missing[*]}" == *":arm64"* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    "${sudo_cmd[@]}" dpkg --add-architecture arm64
    updated=no
  fi
  if [ "$updated" = no ]; then
    "${sudo_cmd[@]}" apt-get update -qq
    updated=yes
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

if [ "$purpose" != arm64 ]; then install_missing "${packages[@]}"; fi
if [ "$purpose" != play ]; then install_missing "${arm64_packages[@]}"; fi

# The fuzz targets link clang's libFuzzer runtime, packaged apart from clang and named after its
# version: take the version from the clang that is installed.
if [ "$purpose" = test ] || [ "$purpose" = all ]; then
  fuzzer=$(clang -print-file-name="libclang_rt.fuzzer-$(uname -m).a")
  if [ ! -f "$fuzzer" ]; then
    major=$(clang -dumpversion | cut -d. -f1)
    if apt-cache show "libclang-rt-$major-dev" >/dev/null 2>&1; then
      install_missing "libclang-rt-$major-dev"
    else
      install_missing "libclang-common-$major-dev"  # older releases ship the runtime there
    fi
  fi
fi
