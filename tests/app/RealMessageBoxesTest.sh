#!/usr/bin/env bash
# The messages that report a failed save, a failed open and a failed print,
# shown as real boxes on a real X display (Xvfb with a window manager) and
# answered with Return typed through the X server (xdotool, XTEST): each box
# must close and leave the program working. The failures are real: Save As
# and Print to File into a full 1 MB tmpfs (a private mount namespace, as root
# or through a user namespace; without one, a print whose margins leave no room
# on the page), and a project report that cannot be parsed.
# Usage: RealMessageBoxesTest.sh TVEDIT32 TVREG
# Exit 0 when every box closed, 77 (skipped) when no tmpfs could be mounted
# and the other two passed, 1 otherwise.
set -uo pipefail
app=$1
tvreg=$2

# A private mount namespace: the tmpfs is seen by no one else and goes with us.
if [ -z "${TV_BOXES_IN_NS:-}" ]; then
  export TV_BOXES_IN_NS=1
  if unshare -m true 2>/dev/null; then exec unshare -m "$0" "$@"; fi
  if unshare -rm true 2>/dev/null; then exec unshare -rm "$0" "$@"; fi
  TV_BOXES_IN_NS=none
fi

for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)"; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  wait 2>/dev/null
  umount "$work/full" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Polls a command for up to $1 seconds.
until_true() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.1
  done
}
visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
active_is() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }
gone() { ! visible "$1"; }
# Under load the window manager may leave the focus where it was when a new
# window maps (its focus-stealing rule compares timestamps), so a window that
# is up is also given the focus, as a user's click would; then it must be the
# active one.
shown_and_active() {
  local title=$1 id
  active_is "$title" && return 0
  id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | tail -n 1)
  [ -n "$id" ] || return 1
  xdotool windowactivate --sync "$id" >/dev/null 2>&1
  active_is "$title"
}
windows() { xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null | tr '\n' '|'; }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
until_true 20 test -s "$work/display" || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
until_true 20 wm_up || { echo "FAIL: openbox did not start"; exit 1; }

mkdir -p "$work/full" "$work/registry"
full=1
if ! mount -t tmpfs -o size=1m tmpfs "$work/full" 2>"$work/mount.log"; then
  full=0
  echo "note: no tmpfs could be mounted ($(cat "$work/mount.log")): the save failure is not tried"
fi
# 10.1 MB of text that does not compress: more than the tmpfs holds, as text
# and as a PDF (the PDF's page streams are compressed, so lines that repeat
# would fit).
base64 -w 100 /dev/urandom | head -n 100000 >"$work/report.txt"
printf 'hello\nthis is no project report\n' >"$work/broken.prp"

export TVEDIT32_REGISTRY_DIR=$work/registry
# Margins of 20 inches each side: no page has room for a character.
for side in MarginLeft MarginRight; do
  "$tvreg" add 'HKCU\Software\TAVORA\TVEdit32\PageSetup' /v "$side" /t REG_DWORD /d 20000 /f >/dev/null ||
    { echo "FAIL: tvreg add $side"; exit 1; }
done

unset TVEDIT32_MESSAGE_LOG WAYLAND_DISPLAY
QT_QPA_PLATFORM=xcb "$app" "$work/report.txt" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
until_true 60 shown_and_active "TVEdit32 - report.txt" || { echo "FAIL: the main window did not come up"; cat "$work/app.log"; exit 1; }

# A dialog's window may be closed and moved, never maximised: what the window
# manager allows, as it tells the desktop. (Openbox offers Minimize for every
# dialog, whatever its hints and type say.)
no_max() {
  local title=$1 what=$2 id actions
  id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | tail -n 1)
  actions=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)
  case "$actions" in
    *MAXIMIZE*) fail "$what: the window can be maximised: $actions" ;;
    *_NET_WM_ACTION_CLOSE*) echo "ok: $what: not maximised" ;;
    *) fail "$what: no allowed actions seen: $actions" ;;
  esac
}

# Waits for the message box (its caption is the program's name alone), answers
# it with Return and checks that it closes.
answer_box() {
  local what=$1
  if ! until_true 60 shown_and_active "TVEdit32"; then
    fail "$what: no message box came up (windows shown: $(windows); files: $(ls "$work" | tr '\n' ' '))"
    return 1
  fi
  no_max "TVEdit32" "$what box"
  xdotool key Return
  until_true 10 gone '^TVEdit32$' || { fail "$what: Return did not close the message box"; return 1; }
  echo "ok: $what: the box closed on Return"
}

# Opens a dialog by keys and waits until it is the active window.
open_dialog() {
  local title=$1; shift
  xdotool key "$@"
  until_true 60 shown_and_active "$title" || { echo "windows shown: $(windows)"; return 1; }
}

if [ $full = 1 ]; then
  if open_dialog "Save As" alt+f a; then
    xdotool key ctrl+a
    xdotool type --delay 5 "$work/full/saved.txt"
    xdotool key Return
    answer_box "failed save" && {
      [ -e "$work/full/saved.txt" ] && fail "failed save: a file was left at the target"
      [ -n "$(ls -A "$work/full")" ] && fail "failed save: left in the folder: $(ls -A "$work/full")"
    }
  else
    fail "failed save: the Save As dialog did not come up"
  fi
fi

if open_dialog "Print" ctrl+p; then
  # Print to File (PDF), the last printer offered, whatever queues exist.
  # Each key waits for the dialog to act on the last (choosing the printer
  # enables the file field): a loaded machine must not reorder them.
  sleep 0.5
  xdotool key --delay 300 alt+n End
  sleep 0.5
  xdotool key --delay 300 alt+f ctrl+a
  # Into the full tmpfs where there is one (the PDF of 10.1 MB of text does not
  # fit): a failure whatever margins the print dialog settles on.
  if [ $full = 1 ]; then printed=$work/full/printed.pdf; else printed=$work/printed.pdf; fi
  xdotool type --delay 20 "$printed"
  sleep 0.3
  xdotool key Return
  answer_box "failed print" && {
    [ -e "$printed" ] && fail "failed print: a file was left at the target"
  }
else
  fail "failed print: the Print dialog did not come up"
fi

if open_dialog "Select File" ctrl+o; then
  xdotool type --delay 5 "$work/broken.prp"
  xdotool key Return
  answer_box "failed open"
else
  fail "failed open: the File Open dialog did not come up"
fi

# Go To and Preferences are dialogs too.
for dialog in "Go To:ctrl+g" "TVEdit32 Preferences:alt+o p"; do
  title=${dialog%%:*}
  if open_dialog "$title" ${dialog#*:}; then
    no_max "$title" "$title"
    xdotool key Escape
    until_true 10 gone "^${title}\$" || fail "$title: Escape did not close it"
  else
    fail "$title: the dialog did not come up"
  fi
done

# The program still works: it ends cleanly when asked.
if kill -0 $app_pid 2>/dev/null; then
  kill -TERM $app_pid
  for _ in $(seq 100); do kill -0 $app_pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $app_pid 2>/dev/null; then
    fail "the program did not end on SIGTERM"
  else
    wait $app_pid
    rc=$?
    [ $rc = 0 ] || fail "the program ended with $rc"
  fi
else
  fail "the program died"
fi

if [ $failures -gt 0 ]; then
  echo "--- program output"; cat "$work/app.log"
  exit 1
fi
[ $full = 1 ] || exit 77
exit 0
