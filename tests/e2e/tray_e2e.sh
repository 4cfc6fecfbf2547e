#!/usr/bin/env bash
# End-to-end run of the real kestrel executable under Xvfb with a tray host (trayer) and a
# window manager (openbox): it starts hidden with its tray icon, a double-click on the icon
# shows the window, closing hides it, Close Kestrel from the tray menu ends it and leaves
# "proxy.ini" and "watch.dat" beside the executable; a second start adds a watch through the
# tray menu and is killed with SIGKILL, and the watch is on disk all the same.
# Usage: tray_e2e.sh PATH_TO_KESTREL
set -euo pipefail

exe=$(realpath "$1")
work=$(mktemp -d)
pids=()

cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do  # newest first
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "tray_e2e: FAIL: $*" >&2
  [ -f "$work/kestrel.log" ] && tail -n 40 "$work/kestrel.log" >&2
  exit 1
}

# wait_for SECONDS COMMAND...: polls until COMMAND succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

mkdir -p "$work/bin" "$work/runtime" "$work/home"
chmod 0700 "$work/runtime"
cp "$exe" "$work/bin/kestrel"
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
unset WAYLAND_DISPLAY

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

trayer --edge bottom --align right --widthtype request --height 32 --transparent false \
  >"$work/trayer.log" 2>&1 &
pids+=($!)
wait_for 20 xdotool search --onlyvisible --classname '^panel$' || fail "no tray panel"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)

root=$(xwininfo -root | awk '/Window id:/ {print $4}')

# The program's window that sits inside the tray (its parent is not the root window).
tray_icon() {
  local w parent
  for w in $(xdotool search --pid "$1" 2>/dev/null); do
    parent=$(xwininfo -tree -id "$w" 2>/dev/null | awk '/Parent window id:/ {print $4}')
    if [ -n "$parent" ] && [ "$parent" != "$root" ] &&
      xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      echo "$w"
      return 0
    fi
  done
  return 1
}
# The main window: the program's visible window titled "Kestrel" that is not the tray icon.
main_window() {
  xdotool search --onlyvisible --pid "$1" --name '^Kestrel$' 2>/dev/null | grep -vx "$icon"
}
# The program's visible override-redirect window: its open pop-up menu.
tray_menu() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    xwininfo -id "$w" | grep -q 'Override Redirect State: yes' && { echo "$w"; return 0; }
  done
  return 1
}
open_tray_menu() {
  xdotool mousemove --window "$2" 11 15 click 3
  wait_for 20 tray_menu "$1"
}

start_kestrel() {
  "$work/bin/kestrel" >>"$work/kestrel.log" 2>&1 &
  kestrel=$!
  pids+=("$kestrel")
  wait_for 30 tray_icon "$kestrel" || fail "no tray icon"
  icon=$(tray_icon "$kestrel")
}

# First run: hidden in the tray, shown by a double-click, hidden by closing, ended from the menu.
start_kestrel
main_window "$kestrel" && fail "the window shows at start"
xdotool mousemove --window "$icon" 11 15 click --repeat 2 --delay 120 1
wait_for 20 main_window "$kestrel" || fail "the double-click did not show the window"
window=$(main_window "$kestrel")
xdotool windowactivate --sync "$window"
xdotool key --clearmodifiers alt+F4  # through the window manager, as a user closes it
hidden() { ! main_window "$kestrel"; }
wait_for 20 hidden || fail "closing did not hide the window"
kill -0 "$kestrel" || fail "closing the window ended the program"
open_tray_menu "$kestrel" "$icon" || fail "the tray menu did not open"
xdotool key c  # &Close Kestrel
ended() { ! kill -0 "$kestrel"; }
wait_for 30 ended || fail "Close Kestrel did not end the program"
status=0
wait "$kestrel" || status=$?
[ "$status" -eq 0 ] || fail "kestrel exited with status $status: $(cat "$work/kestrel.log")"
[ "$(od -An -c "$work/bin/proxy.ini" | tr -s ' ')" = "$(printf '[Proxy Settings]\r\nServer=\r\nPort=0\r\nUsername=\r\nPassword=\r\n' | od -An -c | tr -s ' ')" ] ||
  fail "proxy.ini holds: $(cat -A "$work/bin/proxy.ini")"
[ -f "$work/bin/watch.dat" ] && [ ! -s "$work/bin/watch.dat" ] || fail "watch.dat is not an empty file"

# Second run: a watch added from the tray menu is on disk before the program is killed.
start_kestrel
open_tray_menu "$kestrel" "$icon" || fail "the tray menu did not open"
xdotool key w  # Add &Watch...
wait_for 20 xdotool search --onlyvisible --pid "$kestrel" --name '^Add a watch\.\.\.$' ||
  fail "the input box did not open"
box=$(xdotool search --onlyvisible --pid "$kestrel" --name '^Add a watch\.\.\.$')
xdotool windowactivate --sync "$box"
xdotool type --delay 20 'e2e camera'
xdotool key Return
wait_for 20 grep -q 'e2e camera' "$work/bin/watch.dat" || fail "the added watch is not on disk"
kill -9 "$kestrel"
wait "$kestrel" 2>/dev/null || true
[ "$(cat -A "$work/bin/watch.dat")" = 'e2e camera^M$' ] ||
  fail "watch.dat after SIGKILL holds: $(cat -A "$work/bin/watch.dat")"
echo "tray_e2e: passed"
