#!/usr/bin/env bash
# Installs the Debian packages the project uses, only those that are missing.
# Usage: scripts/setup.sh [test|play|arm64]   (default: everything)
#   play:  what building and playing the game needs (compiler, libraries, GLES2 for the window's
#          renderer, the SVG renderer, the font, and the speech synthesiser, its voice, the sound
#          tools and the MP3 decoder the content pack is made and measured with)
#   test:  that, and what the test command needs (test libraries, a JDK for the JNI library, clang
#          and its fuzzing runtime, clang-format, clang-tidy, Xvfb and xdotool for the window test, EGL and
#          GLES for the phone's renderer on Mesa), and the arm64 check's tools
#   arm64: the arm64 check's tools (scripts/arm64_check.sh): the cross compiler, qemu-user and
#          the arm64 libraries (the arm64 architecture is added to dpkg for them; Mesa's EGL
#          and software GL for the surface harness, the test libraries for configuring the
#          tests), and an arm64 JVM: Debian's arm64 OpenJDK unpacked into build-jdk-arm64/ (not
#          installed: it runs under qemu-user)
set -euo pipefail

purpose=${1:-all}
case "$purpose" in
  play|test|arm64|all) ;;
  *) echo "usage: scripts/setup.sh [test|play|arm64]" >&2; exit 64 ;;
esac
command -v dpkg-query >/dev/null || { echo "setup.sh installs Debian packages: no dpkg here" >&2; exit 1; }

packages=(cmake ninja-build g++ pkg-config libjansson-dev libsqlite3-dev libpng-dev
          libsdl2-dev libsdl2-mixer-dev libgles-dev libegl-dev librsvg2-dev libfontconfig-dev
          fonts-comic-neue festival festvox-us-slt-hts sox lame libmpg123-dev)
if [ "$purpose" = test ] || [ "$purpose" = all ]; then
  packages+=(libgtest-dev libbenchmark-dev default-jdk-headless clang clang-format clang-tidy
             xvfb xauth xdotool libegl-mesa0 libgl1-mesa-dri libglx-mesa0)
fi
arm64_packages=(g++-aarch64-linux-gnu qemu-user libjansson-dev:arm64 libsqlite3-dev:arm64
                libpng-dev:arm64 zlib1g-dev:arm64 libgles-dev:arm64 libegl-dev:arm64
                libc6:arm64 zlib1g:arm64 libstdc++6:arm64 libgcc-s1:arm64
                libgtest-dev:arm64 libbenchmark-dev:arm64 libegl-mesa0:arm64 libgl1-mesa-dri:arm64)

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

# The arm64 JVM: the JRE package that Debian's default arm64 JRE names, unpacked (never
# installed: an arm64 java on the PATH would shadow the host's). Its absolute links into /etc are
# pointed at the package's own /etc files. Kept while build-jdk-arm64/.package names the package.
unpack_arm64_jvm() {
  local root dir pkg tmp link target
  root=$(cd "$(dirname "$0")/.." && pwd)
  dir=$root/build-jdk-arm64
  if [ "$updated" = no ] && ! apt-cache show default-jre-headless:arm64 >/dev/null 2>&1; then
    "${sudo_cmd[@]}" apt-get update -qq
    updated=yes
  fi
  pkg=$(apt-cache show default-jre-headless:arm64 | sed -n 's/^Depends: .*\(openjdk-[0-9]*-jre-headless\).*/\1/p' | head -1)
  [ -n "$pkg" ] || { echo "setup.sh: no arm64 OpenJDK package found" >&2; return 1; }
  pkg="$pkg=$(apt-cache show "$pkg:arm64" | sed -n 's/^Version: //p' | head -1)"
  if [ -f "$dir/.package" ] && [ "$(cat "$dir/.package")" = "$pkg" ]; then return 0; fi
  echo "unpacking the arm64 JVM: $pkg into $dir"
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get download -qq "${pkg%%=*}:arm64=${pkg#*=}" 2>/dev/null) || { rm -rf "$tmp"; return 1; }
  rm -rf "$dir"
  dpkg -x "$tmp"/*.deb "$dir"
  rm -rf "$tmp"
  find "$dir" -type l -lname '/etc/*' | while read -r link; do
    target=$(readlink "$link")
    if [ -e "$dir$target" ]; then ln -sfn "$dir$target" "$link"; fi
  done
  echo "$pkg" >"$dir/.package"
}

if [ "$purpose" != arm64 ]; then install_missing "${packages[@]}"; fi
if [ "$purpose" != play ]; then
  install_missing "${arm64_packages[@]}"
  unpack_arm64_jvm
fi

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
