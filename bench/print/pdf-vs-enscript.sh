#!/usr/bin/env bash
# `tvreport pdf` against `enscript -B -p - FILE | ps2pdf - OUT.pdf` on the same
# report, side by side in one run (page cache warm, RUNS runs each, medians):
# wall time, pages written against the pages the report's form feeds call for,
# PDF size, and tvreport's peak memory. The report is the bundled sample's
# pages repeated to SIZE_MB megabytes (default 10). Needs enscript and
# ghostscript (Debian packages of those names; the tests do not).
#   bench/print/pdf-vs-enscript.sh BUILD_DIR [RUNS [SIZE_MB]]
set -euo pipefail
build=${1:?usage: pdf-vs-enscript.sh BUILD_DIR [RUNS [SIZE_MB]]}
runs=${2:-3}
mb=${3:-10}
top=$(cd "$(dirname "$0")/../.." && pwd)
tvreport=$build/tools/tvreport/tvreport
for tool in enscript ps2pdf pdfinfo; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install enscript ghostscript poppler-utils)" >&2; exit 1; }
done
export QT_QPA_PLATFORM=offscreen
dir=${TMPDIR:-/tmp}/tvedit32-bench
mkdir -p "$dir"

report=$dir/sample-${mb}M.srp
if [[ ! -s $report ]]; then
  : >"$report"
  while [[ $(stat -c %s "$report") -lt $((mb << 20)) ]]; do cat "$top/examples/sample.srp" >>"$report"; done
fi
cat "$report" >/dev/null
ff=$(tr -cd '\f' <"$report" | wc -c)
[[ $(head -c 1 "$report" | od -An -c | tr -d ' ') == '\f' ]] || ff=$((ff + 1))
echo "report: $report, $(stat -c %s "$report") bytes, $ff form-feed pages, $runs runs each"

ms() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
pages() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ {print $2}'; }
median() { tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

t1s="" t2s="" rss=""
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$dir/tvreport.rss" "$tvreport" pdf "$report" -o "$dir/tvreport.pdf" >/dev/null
  t1s+=" $(ms "$start")"
  rss+=" $(cat "$dir/tvreport.rss")"
  start=$(date +%s%N)
  enscript -q -B -p - "$report" | ps2pdf - "$dir/enscript.pdf"
  t2s+=" $(ms "$start")"
done
t1=$(echo $t1s | median)
t2=$(echo $t2s | median)
s1=$(stat -c %s "$dir/tvreport.pdf")
s2=$(stat -c %s "$dir/enscript.pdf")
printf '%-20s %10s %8s %12s %14s\n' "" "median ms" "pages" "PDF bytes" "peak RSS KiB"
printf '%-20s %10s %8s %12s %14s\n' "tvreport pdf" "$t1" "$(pages "$dir/tvreport.pdf")" "$s1" "$(echo $rss | median)"
printf '%-20s %10s %8s %12s %14s\n' "enscript | ps2pdf" "$t2" "$(pages "$dir/enscript.pdf")" "$s2" "-"
awk -v a="$t1" -v b="$t2" -v c="$s1" -v d="$s2" \
  'BEGIN { printf "speed-up: %.2fx   PDF size ratio (tvreport / enscript): %.2f\n", b / a, c / d }'
