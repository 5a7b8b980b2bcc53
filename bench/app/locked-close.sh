#!/usr/bin/env bash
# How long closing the viewer takes with the settings store free and with it
# locked by another program (the sqlite3 shell holding BEGIN EXCLUSIVE), side by
# side: the real program on Xvfb with openbox, closed as a user closes it
# (Alt+F4), timed from the key to the end of the process. Prints every run and
# the medians; the target is a locked close within 1.5 s.
#
#   bench/app/locked-close.sh BUILD_DIR [RUNS]        (needs Xvfb, openbox, xdotool, sqlite3)
set -euo pipefail
build=${1:?usage: bench/app/locked-close.sh BUILD_DIR [RUNS]}
runs=${2:-5}
exe=$(cd "$build" && pwd)/src/app/TVEdit32
[ -x "$exe" ] || exe=$(find "$build" -name TVEdit32 -type f -perm -u+x | head -1)
[ -x "$exe" ] || { echo "no TVEdit32 under $build" >&2; exit 2; }

work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
locker=
cleanup() {
  [ -n "$locker" ] && kill "$locker" 2>/dev/null || true
  kill "$openbox" "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 &
openbox=$!
trap cleanup EXIT
sleep 1
export DISPLAY=$display TVEDIT32_REGISTRY_DIR=$work/registry QT_QPA_PLATFORM=xcb
printf '\fREPORT PAGE 1\r\nline\r\n\fREPORT PAGE 2\r\n' >"$work/r.srp"

ms() { date +%s%N | cut -c1-13; }

# One close; prints its milliseconds.
close_once() {
  local locked=$1
  "$exe" "$work/r.srp" >/dev/null 2>"$work/stderr" &
  local pid=$!
  local win
  win=$(xdotool search --sync --pid "$pid" --name 'TVEdit32' | head -1)
  sleep 1.5  # the splash gone, the event loop running
  if [ "$locked" = 1 ]; then
    # The shell holds the lock until its input ends.
    rm -f "$work/hold"
    mkfifo "$work/hold"
    sqlite3 "$TVEDIT32_REGISTRY_DIR/user.db" <"$work/hold" >/dev/null &
    locker=$!
    exec 3>"$work/hold"
    echo 'BEGIN EXCLUSIVE;' >&3
    sleep 0.5
  fi
  xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
  local t0
  t0=$(ms)
  xdotool key alt+F4
  wait "$pid" || true
  local t1
  t1=$(ms)
  if [ -n "$locker" ]; then
    exec 3>&-
    wait "$locker" 2>/dev/null || true
    locker=
  fi
  echo $((t1 - t0))
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

free=()
held=()
for ((i = 1; i <= runs; i++)); do
  f=$(close_once 0)
  l=$(close_once 1)
  free+=("$f")
  held+=("$l")
  echo "run $i: free ${f} ms, locked ${l} ms"
done
echo "last locked close said: $(grep -m1 'locked by another program at exit' "$work/stderr" || echo nothing)"
mf=$(printf '%s\n' "${free[@]}" | median)
ml=$(printf '%s\n' "${held[@]}" | median)
echo "close, median of $runs: store free ${mf} ms, store locked ${ml} ms (target: locked <= 1500 ms)"
