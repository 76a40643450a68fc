#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the game and plays it: a window where there is a
# display, otherwise the headless demo (which says where its screenshots went).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh play
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNURSERY_BUILD_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target nursery
exec build/platform/desktop/nursery "$@"
