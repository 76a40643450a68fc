#!/usr/bin/env bash
# The player in a real window under Xvfb: a synthetic click on the play button reaches the game
# (the hub enters) and the window's last frame is written as a screenshot.
# Usage: window_e2e.sh NURSERY WORK_DIR. Exits 77 (skipped) when Xvfb or xdotool is missing.
set -u
nursery=$1
work=$2
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "needs xvfb-run and xdotool"; exit 77; }
rm -rf "$work" && mkdir -p "$work"

xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  nursery=$1; work=$2
  SDL_AUDIODRIVER=dummy "$nursery" --log --store "$work/store" --screenshot-on-exit "$work/window.png" \
    2> "$work/log.txt" &
  pid=$!
  # The window appears, the boot scene and the splash pass, the menu is in after about 4 s and
  # its play button answers 1 s later.
  for _ in $(seq 1 50); do
    win=$(xdotool search --name "Nursery" 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.2
  done
  [ -n "${win:-}" ] || { echo "no window"; kill $pid; exit 1; }
  sleep 6.5
  # The play button is at the centre of the 960 × 640 window.
  xdotool mousemove --window "$win" 480 320 click 1
  sleep 2.5
  kill -TERM $pid
  wait $pid
' _ "$nursery" "$work"
status=$?

grep -q "\[scene\] MainMenu" "$work/log.txt" || { echo "the main menu never came"; cat "$work/log.txt"; exit 1; }
grep -q "\[scene\] GamePlaySceneSelection" "$work/log.txt" || { echo "the click did not reach the game"; cat "$work/log.txt"; exit 1; }
[ -s "$work/window.png" ] || { echo "no screenshot of the window"; exit 1; }
[ $status -eq 0 ] || { echo "the player exited with $status"; exit 1; }
echo "window e2e: the click opened the hub; screenshot $work/window.png"
