#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the game and plays it: a window where there is a
# display, otherwise the headless demo (which says where its screenshots went). Arguments go to
# the program (build/platform/desktop/nursery --help lists them).
#
# Only the program is built: the tests are left out of build/ (scripts/test.sh puts them back),
# and so is the JNI library, which needs a JDK.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh play
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNURSERY_BUILD_TESTS=OFF \
     -DNURSERY_BUILD_PLAYER=ON -DNURSERY_BUILD_JNI=OFF -DNURSERY_FUZZ=OFF -DNURSERY_SANITIZE=OFF \
     >"$log" 2>&1; then
  cat "$log"
  exit 1
fi
cmake --build build -j "${NURSERY_JOBS:-$(nproc)}" --target nursery
build/platform/desktop/nursery "$@"
