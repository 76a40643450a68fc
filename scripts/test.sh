#!/usr/bin/env bash
# Sets up a fresh Debian machine and runs every test, in stages (the table below):
#   scripts/test.sh            every stage, in the table's order
#   scripts/test.sh STAGE...   only those (say `scripts/test.sh build tidy`), in the table's order
#   scripts/test.sh --list     the stages
# Each build folder is configured with every option its stage needs, whatever its cache holds
# (a `scripts/play.sh` before this changes nothing). A stage that runs no test fails, and so does
# a test that did not run (skipped or disabled). Every stage runs even when one before it failed;
# the end says how many tests ran in each stage and in all, and the exit status is 0 only when
# every one passed.
set -uo pipefail
cd "$(dirname "$0")/.."

# name | what it runs
stage_table=(
  "format    | every C++ source git tracks matches .clang-format (scripts/check-format.sh)"
  "build     | the build with warnings as errors (player, JNI library and tests in) and its whole suite, the JVM and the Xvfb window tests included"
  "asan      | the same suite under AddressSanitizer (leak detection on) + UndefinedBehaviorSanitizer"
  "gate      | the build with the grown-ups' gate before every URL (NURSERY_PARENTAL_GATE=ON) and its suite, the gate's own scenarios included"
  "gate-asan | the gate's scenarios and the game tests of that build under the sanitizers"
  "tidy      | clang-tidy's bug-prone checks (.clang-tidy) on every source the build compiles"
  "arm64     | the engine, game, runner and JNI library cross-built for arm64; every scenario and the demo played under qemu-user, their traces compared byte for byte with x86-64's; the JNI library's ELF checks and its JVM harnesses in the arm64 JVM (scripts/arm64_check.sh)"
  "fuzz      | each fuzz target for a bounded time (NURSERY_FUZZ_SECONDS, default 15)"
)
stage_names=()
for row in "${stage_table[@]}"; do stage_names+=("$(echo "${row%%|*}" | tr -d ' ')"); done

if [ "${1:-}" = --list ] || [ "${1:-}" = -h ] || [ "${1:-}" = --help ]; then
  printf '%s\n' "${stage_table[@]}"
  exit 0
fi
chosen=("$@")
for stage in "${chosen[@]}"; do
  if [[ " ${stage_names[*]} " != *" $stage "* ]]; then
    echo "test.sh: no stage '$stage' (there are: ${stage_names[*]})" >&2
    exit 64
  fi
done
# wanted STAGE: whether STAGE runs (every one when none was named).
wanted() {
  [ ${#chosen[@]} -eq 0 ] && return 0
  [[ " ${chosen[*]} " == *" $1 "* ]]
}

scripts/setup.sh test || exit 1
jobs=${NURSERY_JOBS:-$(nproc)}
fuzz_seconds=${NURSERY_FUZZ_SECONDS:-15}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Every NURSERY_ cache entry is dropped first, so what a stage does not name takes its default.
common=(-G Ninja -U 'NURSERY_*' -DNURSERY_WERROR=ON -DNURSERY_BUILD_TESTS=ON)

# The build stage's options (the tidy stage reads the compile commands of the same folder).
build_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DNURSERY_SANITIZE=OFF -DNURSERY_BUILD_PLAYER=ON
               -DNURSERY_BUILD_JNI=ON -DNURSERY_FUZZ=OFF)

summary=()  # a line per stage
total_passed=0
total_failed=0

# record STAGE PASSED FAILED [NOTE]
record() {
  local line="$1: $2 passed, $3 failed"
  [ -n "${4:-}" ] && line+=" ($4)"
  summary+=("$line")
  total_passed=$((total_passed + $2))
  total_failed=$((total_failed + $3))
  echo "== $line"
}

# configure STAGE DIR OPTIONS...: false (after showing cmake's output) when configuring fails.
configure() {
  local stage=$1 dir=$2
  shift 2
  if ! cmake -S . -B "$dir" "${common[@]}" "$@" >"$logs/$stage.configure" 2>&1; then
    cat "$logs/$stage.configure"
    return 1
  fi
}

# ctest_stage STAGE DIR [CTEST OPTIONS...]: runs the folder's tests and records what ctest says.
ctest_stage() {
  local stage=$1 dir=$2
  shift 2
  local log="$logs/$stage.ctest"
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j "$jobs" "$@") 2>&1 | tee "$log"
  local total failed skipped disabled
  # "98% tests passed, 1 tests failed out of 59": the total counts skipped tests (as passed), not
  # disabled ones.
  total=$(sed -n 's/.* tests failed out of \([0-9][0-9]*\).*/\1/p' "$log" | tail -1)
  failed=$(sed -n 's/.*tests passed, \([0-9][0-9]*\) tests failed out of.*/\1/p' "$log" | tail -1)
  # Listed under "The following tests did not run:" as "  6 - player_window (Skipped)".
  skipped=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log")
  disabled=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Disabled\)$' "$log")
  if [ -z "$total" ] || [ -z "$failed" ]; then
    record "$stage" 0 1 "no test ran"
    return
  fi
  local note=""
  if [ $((skipped + disabled)) -gt 0 ]; then
    note="$((skipped + disabled)) did not run (skipped or disabled), counted as failed"
  fi
  record "$stage" $((total - failed - skipped)) $((failed + skipped + disabled)) "$note"
}

stage_format() {
  echo "== format"
  if scripts/check-format.sh; then record format 1 0 "every C++ source"; else record format 0 1 "see the files above"; fi
}

stage_build() {
  echo "== build (warnings are errors)"
  if configure build build "${build_options[@]}" &&
     cmake --build build -j "$jobs"; then
    ctest_stage build build
  else
    record build 0 1 "the build failed"
  fi
}

stage_asan() {
  echo "== build with ASan + UBSan"
  if configure asan build-asan -DCMAKE_BUILD_TYPE=Debug -DNURSERY_SANITIZE=ON \
       -DNURSERY_BUILD_PLAYER=OFF -DNURSERY_BUILD_JNI=ON -DNURSERY_FUZZ=OFF &&
     cmake --build build-asan -j "$jobs"; then
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest_stage asan build-asan -LE nosan
  else
    record asan 0 1 "the build failed"
  fi
}

stage_gate() {
  echo "== build with the grown-ups' gate before every URL (warnings are errors)"
  # The scenarios that expect a URL to open at once are left out there, and the gate's own run
  # instead; so are the JVM and window tests, which tap the store links and wait for them to open
  # (they run in the build stage).
  if configure gate build-gate -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNURSERY_SANITIZE=OFF \
       -DNURSERY_BUILD_PLAYER=ON -DNURSERY_BUILD_JNI=ON -DNURSERY_FUZZ=OFF -DNURSERY_PARENTAL_GATE=ON &&
     cmake --build build-gate -j "$jobs"; then
    ctest_stage gate build-gate -E '^(jvm_bridge|player_window)$'
  else
    record gate 0 1 "the build failed"
  fi
}

stage_gate_asan() {
  echo "== the gate's tests with ASan + UBSan"
  if configure gate-asan build-gate-asan -DCMAKE_BUILD_TYPE=Debug -DNURSERY_SANITIZE=ON \
       -DNURSERY_BUILD_PLAYER=OFF -DNURSERY_BUILD_JNI=OFF -DNURSERY_FUZZ=OFF -DNURSERY_PARENTAL_GATE=ON &&
     cmake --build build-gate-asan -j "$jobs" --target nursery game_tests content_pack; then
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest_stage gate-asan build-gate-asan -LE nosan -R '^(scenario_gate_|game_tests\.|content_check$)'
  else
    record gate-asan 0 1 "the build failed"
  fi
}

stage_tidy() {
  echo "== clang-tidy's bug-prone checks"
  # The build stage's configuration gives the compile commands; every source of the tree they
  # name is checked (the generated ones in the build folder are not).
  if ! configure tidy build "${build_options[@]}"; then
    record tidy 0 1 "configuring failed"
    return
  fi
  local sources
  sources=$(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' build/compile_commands.json |
              grep -F "$PWD/" | grep -vF "$PWD/build" | sort -u)
  if [ -z "$sources" ]; then
    record tidy 0 1 "no source found in build/compile_commands.json"
    return
  fi
  local count
  count=$(echo "$sources" | wc -l)
  echo "$sources" | xargs -P "$jobs" -n 4 clang-tidy -p build --quiet >"$logs/tidy.log" 2>&1
  local failing
  failing=$(sed -n 's/^\(\/[^:]*\):[0-9]*:[0-9]*: error: .*\[bugprone-.*\]$/\1/p' "$logs/tidy.log" | sort -u | wc -l)
  if grep -qE '(error|warning): .*\[bugprone-' "$logs/tidy.log" || grep -q "^Error while processing" "$logs/tidy.log"; then
    grep -E -A3 '(error|warning): |^Error while processing' "$logs/tidy.log"
    record tidy $((count - failing)) $((failing > 0 ? failing : 1)) "files with findings"
  else
    record tidy "$count" 0 "every source the build compiles"
  fi
}

stage_arm64() {
  echo "== arm64: cross build, every scenario under qemu-user, traces byte for byte against x86-64"
  if NURSERY_JOBS="$jobs" scripts/arm64_check.sh build 2>&1 | tee "$logs/arm64.log"; then
    traces=$(sed -n 's/^arm64: \([0-9][0-9]*\) traces identical.*/\1/p' "$logs/arm64.log")
    checks=$(sed -n 's/^arm64: \([0-9][0-9]*\) checks passed.*/\1/p' "$logs/arm64.log")
    record arm64 $((${traces:-0} + ${checks:-0})) 0 \
      "${traces:-0} traces identical to the x86-64 ones, ${checks:-0} library and arm64 JVM checks"
  else
    record arm64 0 1 "see above"
  fi
}

stage_fuzz() {
  echo "== fuzz targets (${fuzz_seconds} s each)"
  if configure fuzz build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
       -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNURSERY_FUZZ=ON -DNURSERY_SANITIZE=OFF \
       -DNURSERY_BUILD_PLAYER=OFF -DNURSERY_BUILD_JNI=OFF; then
    fuzzers=$(cmake --build build-fuzz --target help | sed -n 's/^\([a-z_]*_fuzz\):.*/\1/p')
    passed=0
    failed=0
    for f in $fuzzers; do
      exe=""
      if cmake --build build-fuzz --target "$f" >"$logs/$f.build" 2>&1; then
        exe=$(find build-fuzz -type f -name "$f" -perm -u+x | head -1)
      else
        cat "$logs/$f.build"
      fi
      mkdir -p "build-fuzz/corpus/$f"
      if [ -n "$exe" ] &&
         "$exe" -max_total_time="$fuzz_seconds" -print_final_stats=0 "build-fuzz/corpus/$f" \
           "build-fuzz/fuzz-seeds/$f" >"$logs/$f.fuzz" 2>&1; then
        echo "$f: $(tail -1 "$logs/$f.fuzz")"
        passed=$((passed + 1))
      else
        [ -f "$logs/$f.fuzz" ] && tail -50 "$logs/$f.fuzz"
        echo "$f: FAILED"
        failed=$((failed + 1))
      fi
    done
    if [ $((passed + failed)) -eq 0 ]; then
      record fuzz 0 1 "no fuzz target found"
    else
      record fuzz "$passed" "$failed" "$((passed + failed)) targets, ${fuzz_seconds} s each"
    fi
  else
    record fuzz 0 1 "configuring failed"
  fi
}

for stage in "${stage_names[@]}"; do
  if wanted "$stage"; then "stage_${stage//-/_}"; fi
done

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
echo "$total_passed passed, $total_failed failed"
if [ "$total_failed" -eq 0 ]; then
  echo "all tests passed"
  exit 0
fi
echo "some tests FAILED"
exit 1
