#!/usr/bin/env bash
# The arm64 check: cross-builds the engine, the game, the headless runner and the JNI library for
# arm64 (cmake/aarch64-linux-gnu.cmake), plays every scenario script and the demo with the arm64
# runner under qemu-user and with the x86-64 one, and compares the two traces byte for byte.
# Usage: scripts/arm64_check.sh [HOST_BUILD_DIR]   (default build; its nursery and content pack
# are used, so build it first). Needs scripts/setup.sh arm64.
set -euo pipefail
cd "$(dirname "$0")/.."

host=${1:-build}
jobs=${NURSERY_JOBS:-$(nproc)}
out=build-arm64/traces
assets=$(cd "$host/assets" && pwd)

cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNURSERY_WERROR=ON -DNURSERY_BUILD_TESTS=OFF \
  -DNURSERY_BUILD_PLAYER=OFF -DNURSERY_ASSET_DIR="$assets" >/dev/null
cmake --build build-arm64 -j "$jobs" --target nursery nursery_jni
file build-arm64/platform/desktop/nursery build-arm64/platform/jni/libnursery_jni.so | sed 's/, BuildID.*//'


rm -rf "$out" && mkdir -p "$out/x86_64" "$out/arm64"
export host assets out
play() {  # NAME SCRIPT: both runners, then the byte-for-byte comparison
  local name=$1 script=$2 a=0 b=0
  if [ "$script" = demo ]; then
    "$host/platform/desktop/nursery" demo --trace "$out/x86_64/$name.jsonl" --assets "$assets" >/dev/null || a=$?
    qemu-aarch64 -L /usr/aarch64-linux-gnu build-arm64/platform/desktop/nursery demo \
      --trace "$out/arm64/$name.jsonl" --assets "$assets" >/dev/null || b=$?
  else
    "$host/platform/desktop/nursery" run "$script" --trace "$out/x86_64/$name.jsonl" --assets "$assets" >/dev/null 2>&1 || a=$?
    qemu-aarch64 -L /usr/aarch64-linux-gnu build-arm64/platform/desktop/nursery run "$script" \
      --trace "$out/arm64/$name.jsonl" --assets "$assets" >/dev/null 2>&1 || b=$?
  fi
  if [ "$a" != "$b" ] || ! cmp -s "$out/x86_64/$name.jsonl" "$out/arm64/$name.jsonl"; then
    echo "DIFFERENT: $name (exit $a on x86-64, $b on arm64)"
    diff "$out/x86_64/$name.jsonl" "$out/arm64/$name.jsonl" | head -5
    return 1
  fi
}
export -f play
{
  echo "demo demo"
  for s in tests/scenarios/*.script; do echo "$(basename "$s" .script) $s"; done
} | xargs -P "$jobs" -L 1 bash -c 'play "$0" "$1"'
echo "arm64: $(ls "$out/arm64" | wc -l) traces identical to the x86-64 ones"
