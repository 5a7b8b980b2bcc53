#!/usr/bin/env bash
# The program against glogg (a large-file log viewer, the peer users reach for)
# on the same report, side by side in one run under Xvfb with openbox: time
# from start to the first screen (the text area is captured until it matches
# its final picture) and peak resident memory (VmHWM) once the file is indexed.
# Installs glogg (Debian package) when missing. The two run in turn, and the
# ratio is taken pair by pair; medians with min and max at the end. COLD=1
# drops the report's pages from the page cache before every start (warm
# otherwise: the file is read once before each).
#   bench/app/peer-glogg.sh BUILD_DIR [REPORT] [DISPLAY_NUMBER] [RUNS]
# Without REPORT a 1 GB report is generated with genreport into $TMPDIR.
set -euo pipefail
build=${1:?usage: peer-glogg.sh BUILD_DIR [REPORT] [DISPLAY_NUMBER] [RUNS]}
report=${2:-}
num=${3:-74}
runs=${4:-3}
settle_s=${SETTLE_S:-6}    # the picture must stay the same this long to be final
limit_s=${LIMIT_S:-60}
exe=$build/src/app/TVEdit32

command -v glogg >/dev/null || { sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo; $sudo apt-get install -y glogg >/dev/null; }
for t in Xvfb openbox xdotool import; do command -v $t >/dev/null || { echo "needs $t"; exit 1; }; done
if [ -z "$report" ]; then
  report=${TMPDIR:-/tmp}/tvedit32-bench/big-1G.srp
  mkdir -p "$(dirname "$report")"
  [ -s "$report" ] || "$build/tools/genreport/genreport" --size 1G "$report" >/dev/null
fi

export DISPLAY=:$num
started_x=""
if ! xdpyinfo >/dev/null 2>&1; then
  Xvfb "$DISPLAY" -screen 0 1280x900x24 >/dev/null 2>&1 &
  xpid=$!; started_x=1
  sleep 1
  openbox >/dev/null 2>&1 &
  obpid=$!
  sleep 1
fi
cleanup() { [ -n "$started_x" ] && kill "$obpid" "$xpid" 2>/dev/null || true; }
trap cleanup EXIT

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# The text area of both programs' windows as placed on this screen.
frame() { import -window root -crop 300x150+140+200 rgb:- 2>/dev/null | md5sum | cut -c1-32; }

# measure NAME COMMAND...: prints "NAME first_screen_ms peak_rss_MB"
measure() {
  local name=$1; shift
  local t0 pid last="" last_change t times=() sums=()
  if [ -n "${COLD:-}" ]; then dd if="$report" iflag=nocache count=0 status=none; else cat "$report" >/dev/null; fi
  t0=$(now_ms)
  "$@" >/dev/null 2>&1 &
  pid=$!
  last_change=$t0
  while :; do
    local s; s=$(frame); t=$(( $(now_ms) - t0 ))
    times+=("$t"); sums+=("$s")
    if [ "$s" != "$last" ]; then last=$s; last_change=$t; fi
    (( t - last_change >= settle_s * 1000 || t >= limit_s * 1000 )) && break
    sleep 0.02
  done
  # The first capture that already shows the final picture.
  local first=""
  for i in "${!sums[@]}"; do
    if [ "${sums[$i]}" = "$last" ]; then
      [ -n "$first" ] || first=${times[$i]}
    else
      first=""
    fi
  done
  local hwm; hwm=$(awk '/VmHWM/{print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  printf '%-10s first_screen_ms %6s   peak_rss_MB %6.1f\n' "$name" "$first" "$(awk -v k="$hwm" 'BEGIN{print k/1024}')"
  last_first=$first
  sleep 1
}

echo "report: $report ($(( $(stat -c %s "$report") >> 20 )) MiB)"
reg=$(mktemp -d)
ours=() theirs=() ratios=()
for ((r = 1; r <= runs; r++)); do
  measure TVEdit32 env TVEDIT32_REGISTRY_DIR="$reg" QT_QPA_PLATFORM=xcb "$exe" "$report"
  ours+=("$last_first")
  measure glogg glogg "$report"
  theirs+=("$last_first")
  ratios+=("$(awk -v a="${ours[-1]}" -v b="$last_first" 'BEGIN{printf "%.3f", a/b}')")
done
rm -rf "$reg"
# median [min, max] of the arguments
stats() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END{printf "%s [min %s, max %s]", v[int((NR+1)/2)], v[1], v[NR]}'; }
mode=warm; [ -n "${COLD:-}" ] && mode=cold
echo "first screen, medians of $runs ($mode page cache):"
echo "  TVEdit32 $(stats "${ours[@]}") ms"
echo "  glogg    $(stats "${theirs[@]}") ms"
echo "  ratio TVEdit32/glogg, pair by pair: $(stats "${ratios[@]}") (target <= 0.9)"
