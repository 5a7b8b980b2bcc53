#!/usr/bin/env bash
# `tvreport pdf` against `enscript -B -p - FILE | ps2pdf - OUT.pdf` on the same
# generated report, side by side in one run (page cache warm): wall time of
# each, the pages each wrote, the pages the report's form feeds call for, and
# tvreport's peak memory. Needs enscript and ghostscript (Debian packages of
# those names; the tests do not).
#   bench/print/pdf-vs-enscript.sh BUILD_DIR [SIZE...]     (SIZE as genreport takes it; default 10M)
set -euo pipefail
build=${1:?usage: pdf-vs-enscript.sh BUILD_DIR [SIZE...]}
shift
sizes=("${@:-10M}")
tvreport=$build/tools/tvreport/tvreport
genreport=$build/tools/genreport/genreport
for tool in enscript ps2pdf pdfinfo; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install enscript ghostscript poppler-utils)" >&2; exit 1; }
done
export QT_QPA_PLATFORM=offscreen
dir=${TMPDIR:-/tmp}/tvedit32-bench
mkdir -p "$dir"

ms() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }
pages() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ {print $2}'; }

for size in "${sizes[@]}"; do
  report=$dir/scan-$size.srp
  [[ -s $report ]] || "$genreport" --size "$size" "$report"
  cat "$report" >/dev/null
  ff=$(tr -cd '\f' <"$report" | wc -c)
  first=$(head -c 1 "$report" | od -An -c | tr -d ' ')
  [[ $first == '\f' ]] || ff=$((ff + 1))
  echo "report: $report, $(stat -c %s "$report") bytes, $ff form-feed pages"

  start=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$dir/tvreport.rss" "$tvreport" pdf "$report" -o "$dir/tvreport-$size.pdf" >/dev/null 2>"$dir/tvreport.err"
  t1=$(ms "$start")
  echo "tvreport pdf:       $t1 ms, $(pages "$dir/tvreport-$size.pdf") pages, peak RSS $(cat "$dir/tvreport.rss") KiB"

  start=$(date +%s%N)
  enscript -q -B -p - "$report" | ps2pdf - "$dir/enscript-$size.pdf"
  t2=$(ms "$start")
  echo "enscript | ps2pdf:  $t2 ms, $(pages "$dir/enscript-$size.pdf") pages"
  awk -v a="$t1" -v b="$t2" 'BEGIN { if (a > 0) printf "speed-up: %.1fx\n", b / a }'
done
