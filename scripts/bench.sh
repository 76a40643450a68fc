#!/usr/bin/env bash
# Builds the benchmarks and runs one of them, whatever configured build/ before (scripts/play.sh
# leaves the tests, and so the benchmarks, out of it).
# Usage: scripts/bench.sh [BENCHMARK [ARGUMENTS...]]
#   no BENCHMARK: builds them all and lists them;
#   BENCHMARK:    one of the list (engine_bench, soft_bench, render_bench, memory_bench,
#                 render_gles2_bench), run with Google Benchmark's ARGUMENTS
#                 (--benchmark_filter=REGEX, --benchmark_repetitions=N, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
benchmarks=(engine_bench soft_bench render_bench memory_bench render_gles2_bench)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The options of the test command's build stage, so that the two share build/ without either
# building the other's configuration again.
if ! cmake -S . -B build -G Ninja -U 'NURSERY_*' -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DNURSERY_WERROR=ON -DNURSERY_BUILD_TESTS=ON -DNURSERY_SANITIZE=OFF -DNURSERY_BUILD_PLAYER=ON \
     -DNURSERY_BUILD_JNI=ON -DNURSERY_FUZZ=OFF >"$log" 2>&1; then
  cat "$log"
  exit 1
fi
if [ $# -eq 0 ]; then
  cmake --build build -j "${NURSERY_JOBS:-$(nproc)}" --target "${benchmarks[@]}"
  echo "built in build/tests/bench/: ${benchmarks[*]} (scripts/bench.sh NAME [ARGUMENTS...] runs one)"
  exit 0
fi
name=$1
shift
if [[ " ${benchmarks[*]} " != *" $name "* ]]; then
  echo "bench.sh: no benchmark '$name' (there are: ${benchmarks[*]})" >&2
  exit 64
fi
cmake --build build -j "${NURSERY_JOBS:-$(nproc)}" --target "$name"
exec "build/tests/bench/$name" "$@"
