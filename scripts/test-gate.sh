#!/usr/bin/env bash
# The build with the grown-ups' gate before every URL (NURSERY_PARENTAL_GATE=ON), in a build
# folder of its own: builds it with warnings as errors and runs the whole suite there, the gate's
# own scenarios (tests/scenarios/gate/) included; the scenarios that expect a URL to open at once
# are left out there. Then the gate's tests again under AddressSanitizer + UndefinedBehaviorSanitizer.
# scripts/test.sh runs it after the default build's stages; it also runs on its own once
# scripts/setup.sh has installed what the build needs.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${NURSERY_JOBS:-$(nproc)}

echo "== build with the grown-ups' gate (warnings are errors)"
cmake -S . -B build-gate -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNURSERY_WERROR=ON \
  -DNURSERY_PARENTAL_GATE=ON >/dev/null
cmake --build build-gate -j "$jobs"
(cd build-gate && ctest --output-on-failure -j "$jobs")

echo "== the gate's tests with ASan + UBSan"
cmake -S . -B build-gate-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNURSERY_WERROR=ON \
  -DNURSERY_SANITIZE=ON -DNURSERY_BUILD_PLAYER=OFF -DNURSERY_BUILD_JNI=OFF \
  -DNURSERY_PARENTAL_GATE=ON >/dev/null
cmake --build build-gate-asan -j "$jobs" --target nursery game_tests content_pack
(cd build-gate-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$jobs" -LE nosan \
  -R '^(scenario_gate_|game_tests$|content_check$)')
