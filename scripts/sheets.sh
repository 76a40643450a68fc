#!/bin/sh
# Draws the picture sheet of every scene (docs/sheets/NAME.png from docs/sheets/NAME.script) with
# the program of a build (default build/): each sheet shows the scene at the moments its script
# shoots, then every picture the scene showed with its node, size and place.
set -e
cd "$(dirname "$0")/.."
build=${1:-build}
for script in docs/sheets/*.script; do
  "$build/platform/desktop/nursery" sheet "$script" "${script%.script}.png"
done
