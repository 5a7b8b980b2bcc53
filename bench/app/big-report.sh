#!/usr/bin/env bash
# A big report in the program against `wc -l` and `grep -c` on the same file,
# side by side in one run (page cache warm): first screen, whole file indexed,
# Ctrl+End / Page Down / jumps, a scroll end to end, an absent-string search and
# peak memory (app_big_report_bench). With --ten it also opens a 10 GB report
# in a process limited to 1 GB of address space (ulimit -v), then deletes it.
#   bench/app/big-report.sh BUILD_DIR [--ten]
set -euo pipefail
build=${1:?usage: big-report.sh BUILD_DIR [--ten]}
ten=${2:-}
bench=$build/bench/app/app_big_report_bench
gen=$build/tools/genreport/genreport
dir=${TMPDIR:-/tmp}/tvedit32-bench
mkdir -p "$dir"
export QT_QPA_PLATFORM=offscreen

ms() { local s=$(date +%s%N); "$@" >/dev/null; echo $(( ($(date +%s%N) - s) / 1000000 )); }
median3() { printf '%s\n' "$@" | sort -n | sed -n 2p; }

run() {
  local report=$1
  cat "$report" >/dev/null   # warm the page cache
  local w=() g=() gi=()
  for i in 1 2 3; do
    w+=("$(ms wc -l "$report")")
    g+=("$(ms grep -c 'no such text in this report' "$report" || true)")
    gi+=("$(ms grep -ci 'no such text in this report' "$report" || true)")
  done
  local out
  out=$("$bench" "$report")
  echo "$out"
  local wc grep grepi indexed search searchcase
  wc=$(median3 "${w[@]}"); grep=$(median3 "${g[@]}"); grepi=$(median3 "${gi[@]}")
  indexed=$(awk '$1=="indexed_ms"{print $2}' <<<"$out")
  search=$(awk '$1=="search_absent_ms"{print $2}' <<<"$out")
  searchcase=$(awk '$1=="search_absent_case_ms"{print $2}' <<<"$out")
  echo "wc_l_ms                  $wc"
  echo "grep_c_ms                $grep"
  echo "grep_ci_ms               $grepi   (the program's Find ignores case by default)"
  awk -v a="$indexed" -v b="$wc" 'BEGIN{printf "indexed_vs_wc_l          %.2fx\n", a/(b>0?b:1)}'
  awk -v a="$searchcase" -v b="$grep" 'BEGIN{printf "search_case_vs_grep_c    %.2fx\n", a/(b>0?b:1)}'
  awk -v a="$search" -v b="$grepi" 'BEGIN{printf "search_vs_grep_ci        %.2fx\n", a/(b>0?b:1)}'
}

one=$dir/big-1G.srp
[ -s "$one" ] || "$gen" --size 1G "$one" >/dev/null
echo "== 1 GB report ($one)"
run "$one"

if [ "$ten" = "--ten" ]; then
  big=$dir/big-10G.srp
  trap 'rm -f "$big"' EXIT
  "$gen" --size 10G "$big" >/dev/null
  echo "== 10 GB report in a process limited to 1 GB of address space"
  (ulimit -v $((1024 * 1024)); "$bench" "$big") || echo "FAILED under the 1 GB limit"
  rm -f "$big"
fi
