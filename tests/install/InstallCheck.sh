#!/usr/bin/env bash
# What `cmake --install` puts on a user's machine, checked with the desktop's
# own tools: the launcher entry (desktop-file-validate, update-desktop-database),
# the report file types (xmllint, update-mime-database, then the kinds it
# registered), the software-centre entry (appstreamcli validate), the manual
# pages (man renders them without a warning) and the bash completions (they load
# and complete).
# Usage: InstallCheck.sh BUILD_DIR
set -uo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
need() { command -v "$1" >/dev/null || { echo "FAIL: $1 is missing (scripts/setup installs it)"; exit 1; }; }
for tool in desktop-file-validate update-desktop-database gio xmllint update-mime-database appstreamcli man; do need "$tool"; done

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log"; rm -f "$prefix.log"; exit 1; }
rm -f "$prefix.log"
share=$prefix/share

for program in TVEdit32 tvreport tvreg; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program was not installed"
done

desktop=$share/applications/org.tavora.TVEdit32.desktop
if [ -f "$desktop" ]; then
  out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate: $out"
  update-desktop-database "$share/applications" || fail "update-desktop-database"
  grep -q 'application/x-tvedit32-project-report=org.tavora.TVEdit32.desktop' "$share/applications/mimeinfo.cache" ||
    fail "the launcher is not offered for project reports"
  # What a file manager offers, asked of GLib as they ask it, in a session whose PATH
  # does not hold the prefix yet (as right after a first install into ~/.local).
  offered=$(HOME="$prefix" XDG_DATA_HOME="$share" XDG_DATA_DIRS=/usr/share PATH=/usr/bin:/bin \
    gio mime application/x-tvedit32-project-report 2>&1)
  grep -q '^[[:space:]]*org.tavora.TVEdit32.desktop$' <<<"$offered" ||
    fail "a file manager would not offer the viewer for project reports: $offered"
else
  fail "no desktop entry"
fi

mime=$share/mime/packages/tvedit32.xml
if [ -f "$mime" ]; then
  xmllint --noout "$mime" || fail "the MIME XML is not well formed"
  out=$(XDG_DATA_DIRS="$share:/usr/share" update-mime-database "$share/mime" 2>&1) || fail "update-mime-database: $out"
  [ -z "$out" ] || fail "update-mime-database: $out"
  for kind in scan-report item-report project-report database-report cc-item-report cc-project-report; do
    [ -f "$share/mime/application/x-tvedit32-$kind.xml" ] || fail "MIME type x-tvedit32-$kind was not registered"
  done
  grep -q '^application/x-tvedit32-project-report:\*\.prp$' "$share/mime/globs" || fail "*.prp is not a project report"
else
  fail "no MIME package"
fi

metainfo=$share/metainfo/org.tavora.TVEdit32.metainfo.xml
if [ -f "$metainfo" ]; then
  out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
else
  fail "no AppStream metainfo"
fi
[ -f "$share/icons/hicolor/scalable/apps/tvedit32.svg" ] || fail "no icon"

for program in TVEdit32 tvreport tvreg; do
  page=$share/man/man1/$program.1
  [ -f "$page" ] || { fail "no manual page for $program"; continue; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $program: $warnings"
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q 'EXIT STATUS' || fail "man $program renders no EXIT STATUS"
done

for program in TVEdit32 tvreport tvreg; do
  file=$share/bash-completion/completions/$program
  [ -f "$file" ] || { fail "no bash completion for $program"; continue; }
done
# The completions complete: each program's first word, and an option.
completed=$(bash --norc --noprofile -c '
  for f in "$1"/*; do . "$f"; done
  complete_line() { COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=();
    "$(complete -p "$1" | sed "s/.*-F \([^ ]*\) .*/\1/")" 2>/dev/null; echo "${COMPREPLY[*]}"; }
  complete_line tvreport con
  complete_line tvreg add "HKCU\\S" --ty
  complete_line TVEdit32 --vers
' _ "$share/bash-completion/completions")
[ "$completed" = $'contents\n--type\n--version' ] || fail "completions gave: $completed"

[ $failures -eq 0 ] || exit 1
echo "ok: installed files pass the desktop's checks"
