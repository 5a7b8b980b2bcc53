#!/usr/bin/env bash
# tvreport table of a report beside wc -l of the same file, back to back,
# RUNS pairs (page cache warm after the first): wall seconds and peak memory
# (MB) of each, medians, and the ratio pair by pair.
#   bench/table/table-vs-wc.sh BUILD_DIR REPORT [RUNS]
set -euo pipefail
build=$1 report=$2 runs=${3:-5}
tvreport=$build/tools/tvreport/tvreport
tvs=() wcs=() ratios=() mems=()
wc -l "$report" > /dev/null  # warm
for ((i = 0; i < runs; i++)); do
  read -r t m < <( { /usr/bin/time -f '%e %M' "$tvreport" table "$report" > /dev/null; } 2>&1 | tail -1)
  read -r w _ < <( { /usr/bin/time -f '%e %M' wc -l "$report" > /dev/null; } 2>&1 | tail -1)
  tvs+=("$t") wcs+=("$w") mems+=("$m")
  ratios+=("$(awk -v a="$t" -v b="$w" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "tvreport table: median $(median "${tvs[@]}") s, peak $(awk -v k="$(median "${mems[@]}")" 'BEGIN { printf "%.1f", k / 1024 }') MB"
echo "wc -l:          median $(median "${wcs[@]}") s"
echo "ratio pair by pair: median $(median "${ratios[@]}") [$(printf '%s\n' "${ratios[@]}" | sort -g | head -1), $(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)]"
