#!/usr/bin/env bash
# The arm64 check: cross-builds the engine, the game, the headless runner and the JNI library for
# arm64 (cmake/aarch64-linux-gnu.cmake); checks the library's ELF file for what the stores ask
# (readelf); loads it into Debian's arm64 JVM under qemu-user and runs the JVM bridge harness and
# the surface harness there with -Xcheck:jni; plays every scenario script and the demo with the
# arm64 runner under qemu-user and with the x86-64 one, and compares the two traces byte for
# byte. Ends with the lines "arm64: N traces identical to the x86-64 ones" and "arm64: N checks
# passed" (the library's and the JVM's).
# Usage: scripts/arm64_check.sh [HOST_BUILD_DIR]   (default build; its nursery, content pack and
# JVM harness jars are used, so build it first, with the JNI library and the tests). Needs
# scripts/setup.sh arm64.
set -euo pipefail
cd "$(dirname "$0")/.."

host=${1:-build}
jobs=${NURSERY_JOBS:-$(nproc)}
out=build-arm64/traces
assets=$(cd "$host/assets" && pwd)

# The tests are configured for the surface harness's EGL library alone; no test suite is built.
cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNURSERY_WERROR=ON -DNURSERY_BUILD_TESTS=ON \
  -DNURSERY_BUILD_PLAYER=OFF -DNURSERY_BUILD_JNI=ON -DNURSERY_FUZZ=OFF \
  -DNURSERY_ASSET_DIR="$assets" >/dev/null
cmake --build build-arm64 -j "$jobs" --target nursery nursery_jni nursery_test_egl
file build-arm64/platform/desktop/nursery build-arm64/platform/jni/libnursery_jni.so | sed 's/, BuildID.*//'

# What the stores ask of the library, read off the ELF file with readelf. Prints what is wrong and
# returns 1, or counts the checks passed in `checks`.
checks=0
check_library() {
  local lib=$1 bad
  # Every LOAD segment aligned for 16 KB pages: p_align a multiple of 16384.
  bad=$(readelf -lW "$lib" | while read -r type _ _ _ _ _ _ align; do
    [ "$type" = LOAD ] || continue
    align=${align##* }
    if (( align < 16384 || align % 16384 != 0 )); then echo "$align"; fi
  done)
  if [ -n "$bad" ]; then echo "FAILED: $lib has LOAD segments aligned to $(echo $bad), not to 16 KB pages"; return 1; fi
  # Only the VM's entries in the dynamic symbol table (defined, not local).
  bad=$(readelf --dyn-syms -W "$lib" | awk 'NR > 3 && $7 != "UND" && $5 != "LOCAL" { print $8 }' |
    grep -Ev '^(JNI_OnLoad|JNI_OnUnload|Java_[A-Za-z0-9_]+)$' || true)
  if [ -n "$bad" ]; then echo "FAILED: $lib exports more than its JNI entries:"; echo "$bad" | head -5; return 1; fi
  # No text relocations.
  if readelf -dW "$lib" | grep -q TEXTREL; then echo "FAILED: $lib has text relocations"; return 1; fi
  checks=$((checks + 3))
  echo "arm64 library: LOAD segments aligned for 16 KB pages, only JNI_OnLoad and JNI_OnUnload exported, no text relocations"
}
check_library build-arm64/platform/jni/libnursery_jni.so

# The arm64 library in the arm64 JVM, with the host build's harness jars: the JVM bridge harness
# and the surface harness (on Mesa's arm64 EGL). setup.sh unpacks the JVM; nothing runs an arm64
# program by itself here, so the bridge harness starts its child JVMs through qemu too, and the VM
# forks rather than spawning the JDK's arm64 helper. Bounded for time: 8 rounds of the game's end
# (a JVM each); the surface harness's short play (software GL draws a frame in a third of a CPU
# second under emulation), with two llvmpipe threads (more only spin).
jdk=$(ls -d build-jdk-arm64/usr/lib/jvm/java-*-openjdk-arm64 2>/dev/null | head -1)
if [ -z "$jdk" ] || [ ! -x "$jdk/bin/java" ]; then
  echo "FAILED: no arm64 JVM in build-jdk-arm64/: run scripts/setup.sh arm64"
  exit 1
fi
java_jar="$host/platform/jni/nursery_java.jar"
for jar in "$java_jar" "$host/tests/jvm/jvm_harness.jar" "$host/tests/jvm/jvm_surface_harness.jar"; do
  [ -f "$jar" ] || { echo "FAILED: no $jar: build $host with the JNI library and the tests first"; exit 1; }
done
cache_value() { sed -n "s/^$1:[A-Z]*=//p" build-arm64/CMakeCache.txt; }
jvm_version=$(sed -n 's/^JAVA_VERSION="\(.*\)"/\1/p' "$jdk/release")
# arm64_jvm NAME LAST_LINE_PATTERN JVM_ARGUMENTS...: runs the arm64 JVM, its output in
# build-arm64/NAME.log; fails unless its last line matches and -Xcheck:jni said nothing.
arm64_jvm() {
  local name=$1 pattern=$2 log=build-arm64/$1.log started=$SECONDS last
  shift 2
  if ! LP_NUM_THREADS=2 qemu-aarch64 -L / "$jdk/bin/java" -Xcheck:jni \
       -Djdk.lang.Process.launchMechanism=FORK "$@" >"$log" 2>&1; then
    grep -v '^\[' "$log" | tail -30
    echo "FAILED: $name in the arm64 JVM (all of its output in $log)"
    return 1
  fi
  last=$(tail -1 "$log")
  # shellcheck disable=SC2254
  case "$last" in
    $pattern) ;;
    *) echo "FAILED: $name in the arm64 JVM ended with: $last"; return 1 ;;
  esac
  if grep -qE 'WARNING in native method|FATAL ERROR in native method' "$log"; then
    grep -m3 -E 'WARNING in native method|FATAL ERROR in native method' "$log"
    echo "FAILED: -Xcheck:jni complained in $name (all of its output in $log)"
    return 1
  fi
  checks=$((checks + 1))
  echo "arm64 JVM $jvm_version: $last ($((SECONDS - started)) s)"
}
arm64_jvm jvm-bridge 'jvm harness: * checks passed' \
  -Dharness.launcher="qemu-aarch64 -L /" -Dharness.endRounds=8 \
  -cp "$java_jar:$host/tests/jvm/jvm_harness.jar" BridgeHarness \
  "$(pwd)/build-arm64/platform/jni/libnursery_jni.so" "$assets" "$(pwd)/build-arm64/jvm-tmp" \
  "$(cache_value NURSERY_RATE_URL)" "$(cache_value NURSERY_MORE_APPS_URL)"
arm64_jvm jvm-surface 'jvm surface: * checks passed*' -Dharness.shortPlay=true \
  -cp "$java_jar:$host/tests/jvm/jvm_surface_harness.jar" SurfaceHarness \
  "$(pwd)/build-arm64/platform/jni/libnursery_jni.so" "$(pwd)/build-arm64/tests/jvm/libnursery_test_egl.so" \
  "$assets" "$(pwd)/build-arm64/surface-tmp" "$host/platform/desktop/nursery" \
  "$(pwd)/tests/scenarios/spa_play_to_replay.script"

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
echo "arm64: $checks checks passed (the library's ELF file; the JVM bridge and surface harnesses in the arm64 JVM)"
