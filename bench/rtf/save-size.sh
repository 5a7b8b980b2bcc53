#!/usr/bin/env bash
# Saving big rich text: each fixture's body repeated to MB megabytes (the word
# processor's scan report and table, the converter's formats and its
# many-formats parts list), loaded and written back as the report document
# saves it (rtf_bench save): size against the source, time to write; RUNS
# rounds, median time. The files go under ${TMPDIR:-/tmp}/tvedit32-bench.
#   bench/rtf/save-size.sh BUILD_DIR [MB] [RUNS]
set -euo pipefail
build=${1:?usage: save-size.sh BUILD_DIR [MB] [RUNS]}
mb=${2:-52}
runs=${3:-3}
top=$(cd "$(dirname "$0")/../.." && pwd)
bench=$build/bench/rtf/rtf_bench
work=${TMPDIR:-/tmp}/tvedit32-bench
mkdir -p "$work"
for name in scan-report-writer table-writer formats-pandoc dense-pandoc; do
  rtf=$work/$name-${mb}MB.rtf
  if [ ! -s "$rtf" ]; then
    python3 - "$top/tests/rtf/fixtures/$name.rtf" "$rtf" "$mb" <<'PY'
import sys
src, out, mb = sys.argv[1], sys.argv[2], float(sys.argv[3])
s = open(src, "rb").read()
# The body: from the first paragraph (the converter's in braces) to the last brace.
starts = [i for i in (s.find(b"{\\pard"), s.find(b"\\pard\\plain")) if i >= 0]
start, end = min(starts), s.rindex(b"}")
head, body = s[:start], s[start:end]
with open(out, "wb") as f:
    f.write(head)
    for _ in range(max(1, int(mb * 1e6 / len(body)))):
        f.write(body)
    f.write(b"}\n")
PY
  fi
  for ((k = 0; k < runs; ++k)); do "$bench" save "$rtf" "$work/saved.rtf"; done |
    sort -k10,10n | awk -v n="$name" '{ line[NR] = $0 } END { print n ": " line[int((NR + 1) / 2)] }'
done
rm -f "$work/saved.rtf"
