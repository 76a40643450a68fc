#!/usr/bin/env bash
# Sets up a fresh Debian machine and runs every test: the warning-free build's test suite, the
# same suite under AddressSanitizer + UndefinedBehaviorSanitizer, and the fuzz targets for a
# bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh test
jobs=$(nproc)
fuzz_seconds=${NURSERY_FUZZ_SECONDS:-15}

echo "== build (warnings are errors)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNURSERY_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

echo "== build with ASan + UBSan"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNURSERY_WERROR=ON -DNURSERY_SANITIZE=ON \
  -DNURSERY_BUILD_PLAYER=OFF >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$jobs" -LE nosan)

echo "== arm64: cross build, every scenario under qemu-user, traces byte for byte against x86-64"
NURSERY_JOBS="$jobs" scripts/arm64_check.sh build

echo "== fuzz targets (${fuzz_seconds} s each)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DNURSERY_FUZZ=ON -DNURSERY_BUILD_TESTS=ON \
  -DNURSERY_BUILD_PLAYER=OFF -DNURSERY_BUILD_JNI=OFF -DNURSERY_WERROR=ON >/dev/null
fuzzers=$(cmake --build build-fuzz --target help | sed -n 's/^\([a-z_]*_fuzz\):.*/\1/p')
for f in $fuzzers; do
  cmake --build build-fuzz --target "$f" >/dev/null
  exe=$(find build-fuzz -type f -name "$f" -perm -u+x | head -1)
  mkdir -p "build-fuzz/corpus/$f"
  "$exe" -max_total_time="$fuzz_seconds" -print_final_stats=0 "build-fuzz/corpus/$f" 2>&1 | tail -1
done
echo "all tests passed"
