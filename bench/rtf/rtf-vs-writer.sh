#!/usr/bin/env bash
# Reading a 100 MB rich-text report: our reader into the text engine (first
# screen, whole text, peak memory), the plain-text load of the same text, and
# the word processor's own conversion of that rich text to text, side by side
# in one run (page cache warm, each a fresh process, RUNS rounds).
#   bench/rtf/rtf-vs-writer.sh BUILD_DIR [MB] [RUNS]
# The rich text is the sample scan report as the word processor converted it
# (tests/rtf/fixtures/scan-report-writer.rtf), its pages replicated to MB
# megabytes; it is made under ${TMPDIR:-/tmp}/tvedit32-bench, never committed.
# Needs soffice (Debian: libreoffice-writer) for the last column only.
set -euo pipefail
build=${1:?usage: rtf-vs-writer.sh BUILD_DIR [MB] [RUNS]}
mb=${2:-100}
runs=${3:-3}
top=$(cd "$(dirname "$0")/../.." && pwd)
bench=$build/bench/rtf/rtf_bench
work=${TMPDIR:-/tmp}/tvedit32-bench
mkdir -p "$work"
rtf=$work/scan-${mb}MB.rtf
txt=$work/scan-${mb}MB.txt
if [ ! -s "$rtf" ]; then
  python3 - "$top/tests/rtf/fixtures/scan-report-writer.rtf" "$rtf" "$mb" <<'PY'
import sys
src, out, mb = sys.argv[1], sys.argv[2], int(sys.argv[3])
s = open(src, "rb").read()
start = s.index(b"\n\\par \\pard")      # the pages: paragraphs after the header
end = s.rindex(b"}")                    # the document's last brace
head, body = s[:start], s[start:end]
with open(out, "wb") as f:
    f.write(head)
    written = len(head)
    while written < mb * 1000 * 1000:
        f.write(body)
        written += len(body)
    f.write(b"}\n")
PY
  "$bench" text "$rtf" "$txt"
fi
cat "$rtf" "$txt" > /dev/null   # warm the page cache
ls -l "$rtf" "$txt" | awk '{print $5, $9}'
for ((i = 1; i <= runs; i++)); do
  echo "--- round $i"
  "$bench" rtf "$rtf"
  "$bench" plain "$txt"
  if command -v soffice > /dev/null; then
    out=$(mktemp -d)
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$out/rss" soffice -env:UserInstallation=file://$out/profile --headless \
      --convert-to txt:Text --outdir "$out" "$rtf" > /dev/null 2>&1 || true
    ms=$(( ($(date +%s%N) - start) / 1000000 ))
    rss=$(tail -n 1 "$out/rss" 2>/dev/null || true)
    [[ "$rss" =~ ^[0-9]+$ ]] || rss=0   # the conversion failed or was stopped
    echo "writer --convert-to txt: $ms ms = $(python3 -c "print(round($mb*1000/$ms, 1))") MB/s, peak $((rss / 1024)) MB, text $(stat -c %s "$out"/*.txt 2>/dev/null || echo 0) bytes"
    rm -rf "$out"
  fi
done
