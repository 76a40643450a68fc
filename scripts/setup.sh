#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Usage: scripts/setup.sh [test|play|arm64]   (default: everything)
set -euo pipefail

purpose=${1:-all}
packages=(cmake ninja-build g++ pkg-config libjansson-dev libsqlite3-dev libpng-dev zlib1g-dev
          libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev)
case "$purpose" in
  test|all) packages+=(libgtest-dev libbenchmark-dev default-jdk-headless clang libclang-rt-14-dev
                       espeak-ng sox lame xvfb xauth xdotool
                       libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri) ;;
  play) packages+=(espeak-ng sox lame) ;;
esac
# The arm64 check (scripts/arm64_check.sh): the cross compiler, qemu-user and arm64 libraries.
case "$purpose" in
  test|all|arm64) packages+=(g++-aarch64-linux-gnu qemu-user libjansson-dev:arm64 libsqlite3-dev:arm64
                             libpng-dev:arm64 zlib1g-dev:arm64 libgles-dev:arm64 libegl-dev:arm64) ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
if [[ " ${missing[*]}" == *":arm64"* ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  "${sudo_cmd[@]}" dpkg --add-architecture arm64
fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
