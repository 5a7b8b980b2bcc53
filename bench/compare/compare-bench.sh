#!/usr/bin/env bash
# Two runs of a report compared (tvreport compare): wall time and peak memory,
# each run back to back with GNU diff of the same pair (the plain text diff
# the comparison replaces). Figures, never assertions.
#
#   bench/compare/compare-bench.sh [-n RUNS] [--size SIZE] [--build DIR]
#
# The pair: genreport --size SIZE (run date 12-JUN-2025) and the same with
# --second-run (costs revised, lines in and out, a group more, pages shifted,
# another run date), written to $TMPDIR and removed at the end.
set -euo pipefail
runs=5 size=10M build=build/rel
while (($#)); do
  case $1 in
    -n) runs=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "usage: $0 [-n RUNS] [--size SIZE] [--build DIR]" >&2; exit 2 ;;
  esac
done
gen=$build/tools/genreport/genreport
tvreport=$build/tools/tvreport/tvreport
dir=$(mktemp -d "${TMPDIR:-/tmp}/compare-bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT
"$gen" --size "$size" --run-date 12-JUN-2025 "$dir/a.prp"
"$gen" --size "$size" --second-run "$dir/b.prp"
echo "pair: $(stat -c %s "$dir/a.prp") and $(stat -c %s "$dir/b.prp") bytes"
cat "$dir/a.prp" "$dir/b.prp" > /dev/null  # page cache warm for both

# Runs a command under GNU time; prints "wall_seconds peak_kb".
measure() {
  /usr/bin/time -f '%e %M' -o "$dir/time" "$@" > "$dir/out" 2> /dev/null || true
  tail -n 1 "$dir/time"
}
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

: > "$dir/ours"; : > "$dir/diff"; : > "$dir/ratio"
for ((i = 0; i < runs; i++)); do
  read -r tw tm < <(measure "$tvreport" compare "$dir/a.prp" "$dir/b.prp" --tsv)
  changes=$(grep -vc '^total' "$dir/out" || true)
  read -r dw dm < <(measure diff "$dir/a.prp" "$dir/b.prp")
  echo "$tw $tm" >> "$dir/ours"
  echo "$dw $dm" >> "$dir/diff"
  awk -v a="$tw" -v b="$dw" 'BEGIN {print (b > 0 ? a / b : 0)}' >> "$dir/ratio"
  echo "run $((i + 1)): compare ${tw}s ${tm} kB ($((changes - 1)) rows), diff ${dw}s ${dm} kB"
done
echo "tvreport compare: wall $(cut -d' ' -f1 "$dir/ours" | median) s, peak $(cut -d' ' -f2 "$dir/ours" | median) kB (medians)"
echo "GNU diff:         wall $(cut -d' ' -f1 "$dir/diff" | median) s, peak $(cut -d' ' -f2 "$dir/diff" | median) kB"
echo "ratio compare/diff, pair by pair: median $(median < "$dir/ratio")"
