#!/usr/bin/env bash
# The program against glogg (a large-file log viewer, the peer users reach for)
# on the same report, side by side in one run under Xvfb with openbox: time
# from process start to the first screen holding the report's text, and peak
# resident memory (VmHWM) at the end.
#
# firstframe.c (built here with cc -lX11) starts each program and reads a
# rectangle of each one's text area straight from the X server every
# PERIOD_MS (5 by default; the step actually achieved is printed, since a busy
# X server stretches it), until the rectangle holds text (more than one colour)
# that has not changed for SETTLE_MS; the time is that of the first sample
# showing that final picture. So an empty view, a splash, or a view still
# waiting for its file never counts; a late repaint of the same text does not
# either. Resolution: one sampling step.
#
# The two run in turn (ours first in odd rounds, glogg first in even ones),
# and the ratio is taken pair by pair; medians with min and max at the end.
# COLD=1 drops the report's pages from the page cache before every start
# (dd iflag=nocache: the programs' own libraries stay cached), COLD=all the
# whole page cache (drop_caches, when permitted; hard on a shared machine);
# warm otherwise (the file is read once before each start). KIND=split|whole sets the split size
# for a project report (split: the default 100 MB; whole: 1 TB, the report is
# not split).
#   bench/app/peer-glogg.sh BUILD_DIR [REPORT] [DISPLAY_NUMBER] [RUNS]
# Without REPORT a 1 GB report is generated with genreport into $TMPDIR.
set -euo pipefail
build=${1:?usage: peer-glogg.sh BUILD_DIR [REPORT] [DISPLAY_NUMBER] [RUNS]}
report=${2:-}
num=${3:-74}
runs=${4:-5}
settle_ms=${SETTLE_MS:-3000}
limit_ms=${LIMIT_MS:-60000}
period_ms=${PERIOD_MS:-5}
exe=$build/src/app/TVEdit32
here=$(cd "$(dirname "$0")" && pwd)

command -v glogg >/dev/null || { sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo; $sudo apt-get install -y glogg >/dev/null; }
for t in Xvfb openbox cc xdpyinfo; do command -v $t >/dev/null || { echo "needs $t"; exit 1; }; done
if [ -z "$report" ]; then
  report=${TMPDIR:-/tmp}/tvedit32-bench/big-1G.srp
  mkdir -p "$(dirname "$report")"
  [ -s "$report" ] || "$build/tools/genreport/genreport" --size 1G "$report" >/dev/null
fi
work=$(mktemp -d)
cc -O2 -o "$work/firstframe" "$here/firstframe.c" -lX11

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
cleanup() { [ -n "$started_x" ] && kill "$obpid" "$xpid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

drop() {
  if [ "${COLD:-}" = all ] && [ -w /proc/sys/vm/drop_caches ]; then sync; echo 3 >/proc/sys/vm/drop_caches
  else dd if="$report" iflag=nocache count=0 status=none; fi
}

# Each program's window as openbox places it on this 1280x900 screen, the
# rectangle inside its text area where the report's first lines show: ours
# with the placement the first (untimed) run saves, clear of the splash.
reg=$work/registry
mkdir -p "$reg"
ours_cmd=(env TVEDIT32_REGISTRY_DIR="$reg" QT_QPA_PLATFORM=xcb "$exe" "$report")
ours_box=(140 195 300 90)
# A project report's window has its contents tree on the left, the text right of it.
case "$report" in *.prp|*.PRP|*.ccp|*.CCP) ours_box=(345 195 300 90) ;; esac
glogg_cmd=(glogg "$report")
glogg_box=(40 95 300 90)
case "${KIND:-}" in
  whole) TVEDIT32_REGISTRY_DIR=$reg "$build/tools/tvreg/tvreg" add 'HKCU\Software\TAVORA\TVEdit32\Settings' \
           /v SplitSize /t REG_DWORD /d 1048576 /f >/dev/null ;;
  split|"") ;;
  *) echo "KIND is split or whole"; exit 1 ;;
esac

# measure NAME: prints "NAME first_ms step_ms colours peak_MB", sets last_first
measure() {
  local name=$1 out
  if [ -n "${COLD:-}" ]; then drop; else cat "$report" >/dev/null; fi
  if [ "$name" = TVEdit32 ]; then
    out=$("$work/firstframe" "${ours_box[@]}" "$settle_ms" "$limit_ms" "$period_ms" -- "${ours_cmd[@]}" 2>/dev/null)
  else
    out=$("$work/firstframe" "${glogg_box[@]}" "$settle_ms" "$limit_ms" "$period_ms" -- "${glogg_cmd[@]}" 2>/dev/null)
  fi
  read -r _ first _ step _ samples _ colours _ rss <<<"$out"
  printf '%-9s first_screen_ms %7s  step_ms %5s  colours %3s  peak_rss_MB %6.1f\n' "$name" "$first" "$step" \
    "$colours" "$(awk -v k="$rss" 'BEGIN{print k/1024}')"
  [ "$colours" -gt 2 ] || echo "  (no text in the rectangle: check the window placement)"
  last_first=$first
  sleep 1
}

echo "report: $report ($(( $(stat -c %s "$report") >> 20 )) MiB), kind ${KIND:-default}, $([ -n "${COLD:-}" ] && echo cold || echo warm)"
# One untimed start: our window's placement is saved, as a user's would be.
"$work/firstframe" 0 0 8 8 500 4000 20 -- "${ours_cmd[@]}" >/dev/null 2>&1 || true
ours=() theirs=() ratios=()
for ((r = 1; r <= runs; r++)); do
  if (( r % 2 )); then
    measure TVEdit32; ours+=("$last_first")
    measure glogg; theirs+=("$last_first")
  else
    measure glogg; theirs+=("$last_first")
    measure TVEdit32; ours+=("$last_first")
  fi
  ratios+=("$(awk -v a="${ours[-1]}" -v b="${theirs[-1]}" 'BEGIN{printf "%.3f", a/b}')")
done
# median [min, max] of the arguments
stats() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END{printf "%s [min %s, max %s]", v[int((NR+1)/2)], v[1], v[NR]}'; }
mode=warm; [ -n "${COLD:-}" ] && mode=cold
echo "first screen, medians of $runs ($mode page cache), load $(cut -d' ' -f1-3 /proc/loadavg):"
echo "  TVEdit32 $(stats "${ours[@]}") ms"
echo "  glogg    $(stats "${theirs[@]}") ms"
echo "  ratio TVEdit32/glogg, pair by pair: $(stats "${ratios[@]}") (target <= 0.9)"
