#!/usr/bin/env bash
# The player in a real window under Xvfb, twice:
# - the window is drawn by the GLES2 renderer in an OpenGL ES context; a synthetic click on the
#   play button reaches the game (the hub enters) and the window's last frame is written as a
#   screenshot when the window is closed;
# - with no OpenGL library to be had, the window shows the software rasterizer's frames and the
#   console says so in one line; "Rate us" on a desktop without xdg-open says on the console that
#   the link could not be opened; the back key and "yes" on the exit panel end the game, and the
#   screenshot is still the last frame shown, not the black of the released scene; with no sound
#   device the console has the program's own "playing silently" line and none of the sound
#   library's complaints.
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

xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  nursery=$1; work=$2
  # ALSA with a configuration file that is not there: no sound device, whatever the machine has.
  # No xdg-open on its PATH either, and no OpenGL library for SDL to load.
  PATH=/nonexistent SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH="$work/no-such-alsa.conf" \
    SDL_OPENGL_LIBRARY="$work/no-such-libGL.so" \
    "$nursery" --store "$work/store-exit" --screenshot-on-exit "$work/exit.png" 2> "$work/exit-console.txt" &
  pid=$!
  for _ in $(seq 1 50); do
    win=$(xdotool search --name "Nursery" 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.2
  done
  [ -n "${win:-}" ] || { echo "no window"; kill $pid; exit 1; }
  sleep 6
  # "Rate us": design (370, 110).
  xdotool mousemove --window "$win" 370 530 click 1
  sleep 0.5
  xdotool key --window "$win" Escape
  sleep 1.2
  # "yes" on the exit panel: design (365, 250), the window 640 high with y going down.
  xdotool mousemove --window "$win" 365 390 click 1
  for _ in $(seq 1 50); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 $pid 2>/dev/null; then echo "\"yes\" did not end the game"; kill $pid; exit 1; fi
  wait $pid
' _ "$nursery" "$work"
exit_status=$?

grep -q "^\[window\] drawn by the GLES2 renderer (OpenGL ES " "$work/log.txt" ||
  { echo "the window was not drawn by the GLES2 renderer"; head -5 "$work/log.txt"; exit 1; }
grep -q "\[scene\] MainMenu" "$work/log.txt" || { echo "the main menu never came"; cat "$work/log.txt"; exit 1; }
grep -q "\[scene\] GamePlaySceneSelection" "$work/log.txt" || { echo "the click did not reach the game"; cat "$work/log.txt"; exit 1; }
[ -s "$work/window.png" ] || { echo "no screenshot of the window"; exit 1; }
[ $status -eq 0 ] || { echo "the player exited with $status"; exit 1; }
[ $exit_status -eq 0 ] || { echo "the exit-panel run failed ($exit_status)"; cat "$work/exit-console.txt"; exit 1; }
# An all-black 960 × 640 PNG is about 2 KB; a drawn menu is tens of KB.
size=$(stat -c %s "$work/exit.png" 2>/dev/null || echo 0)
[ "$size" -gt 10000 ] || { echo "the exit screenshot is black or missing ($size bytes)"; exit 1; }
grep -q "^nursery: no sound (.*): playing silently$" "$work/exit-console.txt" ||
  { echo "no \"playing silently\" line"; cat "$work/exit-console.txt"; exit 1; }
grep -q "^nursery: cannot open the \"Rate us\" link .*: cannot start xdg-open: " "$work/exit-console.txt" ||
  { echo "no line about the link that could not be opened"; cat "$work/exit-console.txt"; exit 1; }
[ "$(grep -c "OpenGL ES" "$work/exit-console.txt")" -eq 1 ] &&
  grep -q "^nursery: no OpenGL ES context (.*): the window shows the software rasterizer's frames$" \
    "$work/exit-console.txt" ||
  { echo "no one line about the software rasterizer"; cat "$work/exit-console.txt"; exit 1; }
! grep -q "ALSA lib" "$work/exit-console.txt" ||
  { echo "the sound library's noise reached the console"; cat "$work/exit-console.txt"; exit 1; }
echo "window e2e: drawn by GLES2, the click opened the hub; screenshot $work/window.png;" \
     "drawn by the software rasterizer, back and yes ended the game; screenshot $work/exit.png"
