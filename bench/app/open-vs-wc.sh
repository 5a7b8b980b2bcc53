#!/usr/bin/env bash
# Opening a 1 GB scan report in the program against `wc -l` on the same file,
# side by side in one run (page cache warm): first page, whole file loaded
# (each run a fresh process taking 3 samples, medians).
#   bench/app/open-vs-wc.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?usage: open-vs-wc.sh BUILD_DIR [RUNS]}
runs=${2:-3}
bench=$build/bench/app/app_open_bench
export QT_QPA_PLATFORM=offscreen
"$bench" --benchmark_filter=1GB >/dev/null   # generates the report once, warms the cache
report=${TMPDIR:-/tmp}/tvedit32-bench/scan-1024MB.srp
for ((i = 1; i <= runs; i++)); do
  start=$(date +%s%N)
  wc -l "$report" >/dev/null
  echo "wc -l: $(( ($(date +%s%N) - start) / 1000000 )) ms"
  "$bench" --benchmark_filter=1GB --benchmark_format=console 2>/dev/null | grep -E "OpenScanReport" || true
done
