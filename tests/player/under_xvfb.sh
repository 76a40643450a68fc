#!/usr/bin/env bash
# Runs a program under a fresh Xvfb display. Exits 77 (skipped) when xvfb-run is missing.
command -v xvfb-run >/dev/null || { echo "needs xvfb-run"; exit 77; }
exec xvfb-run -a -s "-screen 0 1280x800x24" "$@"
