#!/bin/sh
# Figures of the one read of a report: a 1 GB project report opened in the
# viewer, split and not, against the same bytes opened as a scan report
# (project_bench: first screen, bytes read / file, peak memory, the jump to
# the biggest section), then tvreport pdf of the same report (bytes read and
# peak memory while it prints, sampled from /proc). Reports are generated
# under the build tree on first run (about 2 GB of disk), never committed.
#
#   bench/project/one_read.sh [BUILD_DIR] [SIZE_MB] [RUNS]
set -eu
build=${1:-build/rel}
mb=${2:-1024}
runs=${3:-3}
data="$build/bench-data"

# Few report groups: sections of hundreds of MB, the big section to jump to.
"$build/bench/project/project_bench" --sizes "$mb" --groups 4 --runs "$runs" --dir "$data"

report="$data/project-${mb}m-4-groups.prp"
[ -f "$report" ] || { echo "no $report"; exit 1; }
size=$(stat -c %s "$report")
out=$(mktemp -d /tmp/tvonereadXXXXXX)
trap 'rm -rf "$out"' EXIT

# tvreport pdf, whole report and its biggest section, for up to 60 seconds
# each (a gigabyte report is tens of thousands of pages: the load's figures
# are what matters here); bytes read and peak resident memory from /proc.
sample() {  # label, command...
  label=$1; shift
  "$@" >/dev/null 2>&1 &
  pid=$!
  rchar=0; hwm=0; t=0
  while kill -0 "$pid" 2>/dev/null && [ "$t" -lt 600 ]; do
    r=$(awk '/^rchar/ {print $2}' "/proc/$pid/io" 2>/dev/null || true)
    h=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$r" ] && rchar=$r
    [ -n "$h" ] && hwm=$h
    sleep 0.1
    t=$((t + 1))
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v l="$label" -v r="$rchar" -v s="$size" -v h="$hwm" -v t="$t" \
    'BEGIN { printf "%-40s read %7.0f MiB (%.2f x file)  peak %6.0f MiB  after %.1f s\n", l, r/1048576, r/s, h/1024, t/10 }'
}
tvreport="$build/tools/tvreport/tvreport"
sample "tvreport pdf, whole $((size >> 20)) MiB report" "$tvreport" pdf "$report" -o "$out/whole.pdf"
big=$("$tvreport" contents --tsv "$report" | awk -F'\t' '$1 == "entry" && $5 - $4 > max { max = $5 - $4; k = $2 } END { print k }')
sample "tvreport pdf --section $big (the biggest)" "$tvreport" pdf "$report" --section "$big" -o "$out/section.pdf"
