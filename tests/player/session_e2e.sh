#!/usr/bin/env bash
# The player's runner sessions and options in real windows under Xvfb:
# - a session played by xdotool on a phone's screen (--size phone), with the overlay on, is
#   recorded (--record) with its trace; the script has the phone's window, taps by node path and
#   a drag, and `nursery run` replays it to the same trace, byte for byte; the window has the
#   phone's shape;
# - a scenario played in the window at four times the speed (--script, --speed) writes the trace
#   `nursery run` writes, and so does one that stops at a script error (status 2); the window then
#   holds its last frame and the console says so;
# - --scene 1 starts at the spa after the launch's set-up and says so; F3 names the node under the
#   pointer as a script names it, on the console (--log) and in the window's title;
# - --fullscreen fills the screen;
# - options that do not go together are refused with the usage status.
# Usage: session_e2e.sh NURSERY SCENARIOS_DIR WORK_DIR. Exits 77 (skipped) when Xvfb or xdotool is
# missing.
set -u
nursery=$1
scenarios=$2
work=$3
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || { echo "needs xvfb-run and xdotool"; exit 77; }
rm -rf "$work" && mkdir -p "$work"
fail() { echo "$@"; exit 1; }

# Refused before any window opens.
for bad in "--speed 2" "--trace x.jsonl" "--script a --record b" "--size 12x" "--size watch" \
           "--scene nowhere" "--script a --speed 0" "--record a --scene spa" "--script a --size phone"; do
  # shellcheck disable=SC2086
  "$nursery" play $bad >/dev/null 2>"$work/refused.txt"
  [ $? -eq 64 ] || fail "play $bad was not refused"
  grep -q "^nursery play: " "$work/refused.txt" || fail "play $bad: no message"
done

xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  nursery=$1; work=$2; scenarios=$3
  find_window() {
    win=""
    for _ in $(seq 1 50); do
      win=$(xdotool search --name "Nursery" 2>/dev/null | head -1)
      [ -n "$win" ] && return 0
      sleep 0.2
    done
    echo "no window"; return 1
  }
  geometry() { xdotool getwindowgeometry "$win" | sed -n "s/.*Geometry: //p"; }
  # Design units (origin bottom left) to window coordinates.
  at() { awk -v x="$1" -v y="$2" -v g="$(geometry)" "BEGIN { split(g, s, \"x\");
         printf \"%d %d\", x * s[1] / 960, (640 - y) * s[2] / 640 }"; }

  # 1. A session recorded on a phone.
  SDL_AUDIODRIVER=dummy "$nursery" play --size phone --log --record "$work/session.script" \
    --trace "$work/session.jsonl" 2> "$work/record-console.txt" &
  pid=$!
  find_window || { kill $pid; exit 1; }
  geometry > "$work/phone-geometry.txt"
  sleep 6.5
  xdotool key --window "$win" F3
  xdotool mousemove --window "$win" $(at 480 320) click 1   # play, on the menu
  sleep 2.5
  xdotool mousemove --window "$win" $(at 210 440) click 1   # house 1: the spa
  sleep 7.5
  xdotool mousemove --window "$win" $(at 70 572) click 1    # the first kid button
  sleep 4
  xdotool mousemove --window "$win" $(at 300 300) mousedown 1
  sleep 0.2
  for x in 340 380 420 460 500; do xdotool mousemove --window "$win" $(at $x 280); sleep 0.05; done
  xdotool mouseup 1
  sleep 0.5
  xdotool key --window "$win" Escape
  sleep 1
  xdotool getwindowname "$win" > "$work/title.txt"
  kill -TERM $pid
  wait $pid || { echo "the recording exited with $?"; exit 1; }

  # 2. Scenarios played in the window.
  for name in front_hub_house1 script_error_missing_node; do
    SDL_AUDIODRIVER=dummy "$nursery" play --script "$scenarios/$name.script" --speed 4 \
      --trace "$work/$name.window.jsonl" 2> "$work/$name.console.txt" &
    pid=$!
    find_window || { kill $pid; exit 1; }
    for _ in $(seq 1 100); do
      grep -q "the window shows its last frame until it is closed" "$work/$name.console.txt" && break
      sleep 0.2
    done
    sleep 0.5
    kill -0 $pid 2>/dev/null || { echo "$name: the window did not hold its last frame"; exit 1; }
    kill -TERM $pid
    wait $pid
    echo $? > "$work/$name.status"
  done

  # 3. Straight to the spa, the overlay naming what is under the pointer.
  SDL_AUDIODRIVER=dummy "$nursery" play --scene 1 --log --store "$work/store" 2> "$work/scene-console.txt" &
  pid=$!
  find_window || { kill $pid; exit 1; }
  sleep 1
  xdotool key --window "$win" F3
  xdotool mousemove --window "$win" $(at 70 572)
  # The kid buttons come in 5.5 s after the spa is on the screen.
  sleep 7.5
  xdotool getwindowname "$win" > "$work/scene-title.txt"
  kill -TERM $pid
  wait $pid || { echo "--scene exited with $?"; exit 1; }

  # 4. Full screen.
  SDL_AUDIODRIVER=dummy "$nursery" play --fullscreen --store "$work/store" 2> "$work/full-console.txt" &
  pid=$!
  find_window || { kill $pid; exit 1; }
  sleep 1.5
  geometry > "$work/full-geometry.txt"
  kill -TERM $pid
  wait $pid || { echo "--fullscreen exited with $?"; exit 1; }
' _ "$nursery" "$work" "$scenarios" || exit 1

# The recording replays to the session's trace (the debug log in it, as the session had it).
"$nursery" run "$work/session.script" --log --trace "$work/replay.jsonl" || fail "the replay failed"
cmp "$work/session.jsonl" "$work/replay.jsonl" || fail "the replay's trace differs from the session's"
head -3 "$work/session.script" | grep -qx "window 2400 1080" || fail "no phone window in the script"
grep -q '"name":"GamePlaySceneSpa"' "$work/session.jsonl" || fail "the session never reached the spa"
grep -Eq "^tap [^0-9-]" "$work/session.script" || fail "no tap by node path"
grep -q "^move " "$work/session.script" && grep -q "^up$" "$work/session.script" || fail "no drag"
grep -qx "key back" "$work/session.script" || fail "no back key"
read -r w h < <(tr x " " < "$work/phone-geometry.txt")
[ $((w * 1080 / 2400 - h)) -ge -1 ] && [ $((w * 1080 / 2400 - h)) -le 1 ] || fail "the phone window is ${w}x${h}"
grep -q "^nursery: the game has a 2400x1080 screen" "$work/record-console.txt" || fail "no line about the screen"
grep -q "^\[overlay\] under the pointer: " "$work/record-console.txt" || fail "no overlay line"

for name in front_hub_house1 script_error_missing_node; do
  "$nursery" run "$scenarios/$name.script" > "$work/$name.run.jsonl"
  expected=$?
  cmp "$work/$name.window.jsonl" "$work/$name.run.jsonl" || fail "$name: the window's trace differs"
  [ "$(cat "$work/$name.status")" -eq $expected ] || fail "$name: status $(cat "$work/$name.status"), not $expected"
done
grep -q "^nursery: the script stopped at an error (see the trace) on line 3;" "$work/script_error_missing_node.console.txt" ||
  fail "no line about the error"

grep -q "^nursery: starting at GamePlaySceneSpa after the launch's set-up" "$work/scene-console.txt" ||
  fail "no line about the scene"
grep -q "^\[scene\] GamePlaySceneSpa" "$work/scene-console.txt" || fail "the spa did not enter"
! grep -q "^\[scene\] Policy" "$work/scene-console.txt" || fail "the boot scene ran"
grep -Eq "step [0-9.]+ ms  draw [0-9.]+ ms  (kidsBtn/)?btn1$" "$work/scene-title.txt" ||
  { cat "$work/scene-title.txt"; fail "the overlay did not name the kid button"; }
[ "$(cat "$work/full-geometry.txt")" = "1280x800" ] || fail "full screen is $(cat "$work/full-geometry.txt")"
echo "sessions e2e: recorded $(grep -vc "^#" "$work/session.script") commands on a phone, replayed to the same trace;" \
     "scripts in the window gave nursery run's traces; --scene, F3 and --fullscreen work"
