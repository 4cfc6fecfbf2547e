#!/usr/bin/env bash
# End-to-end run of the real kestrel executable under Xvfb with a tray host (trayer) and a
# window manager (openbox): it starts hidden with its tray icon, a double-click on the icon
# shows the window, closing hides it, Close Kestrel from the tray menu ends it and leaves
# "proxy.ini" and "watch.dat" beside the executable; a second start adds a watch through the
# tray menu, a copy started while it is stopped says in a box that it gets no answer, and it is
# killed with SIGKILL, and the watch is on disk all the same. Against a running
# kestrel-service, a third start lists the watch's offers and a double-click opens one in the
# browser; a fourth, whose first request never gets an answer, ends on Close Kestrel all the
# same; a fifth, with the service gone, shows the connection message. Then the quit table:
# every way of asking the program to end, in every modal state, ends it within two seconds;
# the start race of two copies; the window at scale 2 on an 800-pixel-high screen; and a
# tray panel that starts after the program.
# Usage: tray_e2e.sh PATH_TO_KESTREL PATH_TO_KESTREL_SERVICE
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../tools/virtual_desktop.sh"

exe=$(realpath "$1")
service_exe=$(realpath "$2")
work=$(mktemp -d)
pids=()

# Ends what the test started, newest first: SIGTERM (and SIGCONT for a stopped process), then
# SIGKILL for one that does not end within ten seconds, so a failing run still ends.
cleanup() {
  local i pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill -TERM "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null || continue
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "tray_e2e: FAIL: $*" >&2
  [ -f "$work/kestrel.log" ] && tail -n 40 "$work/kestrel.log" >&2
  exit 1
}

mkdir -p "$work/bin" "$work/runtime" "$work/home"
chmod 0700 "$work/runtime"
cp "$exe" "$work/bin/kestrel"
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
unset WAYLAND_DISPLAY

# A laptop's screen: 800 pixels high, as where the window once opened off screen at scale 2.
start_virtual_desktop "$work" 1280x800x24 || fail "no virtual desktop with a tray"

# The program's window that sits inside the tray panel (a box the window manager framed has a
# parent other than the root window too, so the panel's own tree is searched).
tray_icon() {
  local w panel
  for w in $(xdotool search --pid "$1" 2>/dev/null); do
    for panel in $(xdotool search --onlyvisible --classname '^panel$' 2>/dev/null); do
      if xwininfo -tree -id "$panel" | grep -q "^ *$(printf '0x%x' "$w") " &&
        xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable'; then
        echo "$w"
        return 0
      fi
    done
  done
  return 1
}
# The program's visible windows whose title matches $2 (xdotool joins conditions with "or"
# unless told --all).
windows_titled() { xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null; }
is_main() { xprop -id "$1" WM_WINDOW_ROLE 2>/dev/null | grep -q '"frmMain"'; }
# The main window: the one with the window role "frmMain".
main_window() {
  local w
  for w in $(windows_titled "$1" '^Kestrel$'); do is_main "$w" && { echo "$w"; return 0; }; done
  return 1
}
# An open box of the running program titled like $1: neither the main window nor the icon.
box_titled() {
  local w
  for w in $(windows_titled "$kestrel" "$1"); do
    [ "$w" = "$icon" ] || is_main "$w" || { echo "$w"; return 0; }
  done
  return 1
}
# The program's visible override-redirect window: its open pop-up menu.
tray_menu() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    xwininfo -id "$w" | grep -q 'Override Redirect State: yes' && [ "$w" != "$icon" ] &&
      { echo "$w"; return 0; }
  done
  return 1
}
# A click can be lost while another window is being mapped, so it is tried again a few times.
open_tray_menu() {
  local try
  for try in 1 2 3 4 5; do
    xdotool mousemove --window "$2" 11 15 click 3
    wait_for 4 tray_menu "$1" && return 0
  done
  return 1
}

# start_kestrel [OPTION...]
start_kestrel() {
  "$work/bin/kestrel" "$@" >>"$work/kestrel.log" 2>&1 &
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
# The shown window's place comes first, then the proxy settings as they were.
grep -q '^\[Window\]' "$work/bin/proxy.ini" || fail "proxy.ini does not keep the window's place"
[ "$(sed '/^\[Window\]/,/^Height=/d' "$work/bin/proxy.ini" | od -An -c | tr -s ' ')" = "$(printf '[Proxy Settings]\r\nServer=\r\nPort=0\r\nUsername=\r\nPassword=\r\n' | od -An -c | tr -s ' ')" ] ||
  fail "proxy.ini holds: $(cat -A "$work/bin/proxy.ini")"
[ -f "$work/bin/watch.dat" ] && [ ! -s "$work/bin/watch.dat" ] || fail "watch.dat is not an empty file"

# Second run: a watch added from the tray menu is on disk before the program is killed.
start_kestrel
open_tray_menu "$kestrel" "$icon" || fail "the tray menu did not open"
xdotool key w  # Add &Watch…
wait_for 20 box_titled '^Add Watch' || fail "the input box did not open"
box=$(box_titled '^Add Watch')
xdotool windowactivate --sync "$box"
xdotool type --delay 20 'e2e camera'
xdotool key Return
wait_for 20 grep -q 'e2e camera' "$work/bin/watch.dat" || fail "the added watch is not on disk"
# A copy started while this one cannot answer (stopped) says so in a box, not only on stderr.
kill -STOP "$kestrel"
"$work/bin/kestrel" >"$work/second.log" 2>&1 &
second=$!
pids+=("$second")
second_box() { windows_titled "$second" '^Kestrel$'; }
wait_for 30 second_box || fail "the copy that got no answer showed no box: $(cat "$work/second.log")"
xdotool windowactivate --sync "$(second_box | head -n1)" key Return
status=0
wait "$second" || status=$?
[ "$status" -eq 1 ] || fail "the copy that got no answer exited with status $status"
grep -qx 'kestrel: Kestrel is already running but does not answer. End it (or wait until it answers) and start Kestrel again.' "$work/second.log" ||
  fail "the copy that got no answer wrote: $(cat "$work/second.log")"
kill -9 "$kestrel"
wait "$kestrel" 2>/dev/null || true
[ "$(cat -A "$work/bin/watch.dat")" = 'e2e camera^M$' ] ||
  fail "watch.dat after SIGKILL holds: $(cat -A "$work/bin/watch.dat")"

# Third run: the offers of a running service; a double-click on one opens its page. The
# browser is a stand-in that notes the address it is asked to open.
"$service_exe" --port 0 2>"$work/service.log" &
service=$!
pids+=("$service")
served() { grep -o 'http://127\.0\.0\.1:[0-9]*' "$work/service.log"; }
wait_for 20 served || fail "kestrel-service did not start: $(cat "$work/service.log")"
feed_host=$(served)
mkdir -p "$work/browser"
cat >"$work/browser/xdg-open" <<BROWSER
#!/bin/sh
printf '%s\n' "\$1" >>"$work/opened"
BROWSER
chmod +x "$work/browser/xdg-open"
printf 'camera\r\n' >"$work/bin/watch.dat"
PATH="$work/browser:$PATH" start_kestrel --feed-host "$feed_host"
asked() { grep -q 'GET /export_feeds.php 200' "$work/service.log"; }
wait_for 20 asked || fail "the watch's offers were not asked for: $(cat "$work/service.log")"
xdotool mousemove --window "$icon" 11 15 click --repeat 2 --delay 120 1
wait_for 20 main_window "$kestrel" || fail "the double-click did not show the window"
window=$(main_window "$kestrel")
xdotool windowactivate --sync "$window"
# The first rows lie under the tool bar (25 pixels) and the list's header.
xdotool mousemove --window "$window" 120 62 click --repeat 2 --delay 120 1
wait_for 20 test -s "$work/opened" || fail "the double-click on an offer opened nothing"
offer=$(head -n1 "$work/opened")
[[ "$offer" == "$feed_host/offer/"* ]] || fail "the double-click opened '$offer'"
page=$(curl -fsS "$offer") || fail "the offer page $offer does not load"
grep -qi camera <<<"$page" || fail "the offer page is not a camera's: $page"
# Minimised from the title bar, the window comes back with the tray icon's double-click.
xdotool windowminimize --sync "$window"
minimised() { ! main_window "$kestrel"; }
wait_for 20 minimised || fail "the window did not minimise"
xdotool mousemove --window "$icon" 11 15 click --repeat 2 --delay 120 1
wait_for 20 main_window "$kestrel" || fail "the double-click did not restore the minimised window"
xprop -id "$window" _NET_WM_STATE | grep -q HIDDEN && fail "the window is still minimised"
open_tray_menu "$kestrel" "$icon" || fail "the tray menu did not open"
xdotool key c
wait_for 30 ended || fail "Close Kestrel did not end the third run"
wait "$kestrel" || fail "the third run exited with status $?"

# Fourth run: the service takes the connection but never answers the first request (it is
# stopped); Close Kestrel from the tray menu ends the program while that request waits.
kill -STOP "$service"
start_kestrel --feed-host "$feed_host"
open_tray_menu "$kestrel" "$icon" || fail "the tray menu did not open during the request"
xdotool key c
wait_for 30 ended || fail "Close Kestrel did not end the program during its first request"
wait "$kestrel" || fail "the fourth run exited with status $?"
kill -CONT "$service"

# Fifth run: with the service gone, the first request shows the connection message in a box
# captioned "Kestrel"; the program runs on once it is closed.
kill "$service"
wait "$service" 2>/dev/null || true
start_kestrel --feed-host "$feed_host"
wait_for 30 box_titled '^Kestrel$' || fail "no connection message when the service is gone"
# The box may take a moment to take keys once it shows, so OK is pressed until it closes.
press_ok() {
  local box
  box=$(box_titled '^Kestrel$') || return 0
  xdotool windowactivate --sync "$box" && xdotool key Return
  sleep 0.5
  ! box_titled '^Kestrel$'
}
wait_for 20 press_ok || fail "the connection message did not close"
kill -0 "$kestrel" || fail "the program ended with the connection message"
kill -TERM "$kestrel"
wait "$kestrel" || fail "the fifth run exited with status $?"

# The quit table: every way of asking the program to end, in every modal state, ends it within
# two seconds with status 0, closes the open box as Cancel would and saves. One run per row.
# Ways: SIGTERM, SIGINT, two SIGTERMs, and Close Kestrel from the tray menu (reachable while a
# box is open). States: nothing open; the connection message at start (service unreachable);
# About and the add-watch box opened from the tray during a start-up request that never gets
# an answer (a stopped service); watch.dat turned into a folder, so the save at the end fails.
"$service_exe" --port 0 2>"$work/hung.log" &
hung=$!
pids+=("$hung")
hung_served() { grep -o 'http://127\.0\.0\.1:[0-9]*' "$work/hung.log"; }
wait_for 20 hung_served || fail "the second kestrel-service did not start"
hung_host=$(hung_served)
kill -STOP "$hung"
unreachable="http://127.0.0.1:$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"

state_idle() {
  : >"$work/bin/watch.dat"
  start_kestrel --feed-host "$unreachable"
}
state_connection_box() {
  printf 'camera\r\n' >"$work/bin/watch.dat"
  start_kestrel --feed-host "$unreachable"
  wait_for 20 box_titled '^Kestrel$' || fail "no connection message"
}
state_about_box() {
  printf 'camera\r\n' >"$work/bin/watch.dat"
  start_kestrel --feed-host "$hung_host"
  open_tray_menu "$kestrel" "$icon" || fail "no tray menu during the hung request"
  xdotool key a  # &About Kestrel
  wait_for 20 box_titled '^Kestrel$' || fail "no About box"
}
state_add_box() {
  printf 'camera\r\n' >"$work/bin/watch.dat"
  start_kestrel --feed-host "$hung_host"
  open_tray_menu "$kestrel" "$icon" || fail "no tray menu during the hung request"
  xdotool key w  # Add &Watch…
  wait_for 20 box_titled '^Add Watch' || fail "no add-watch box"
  xdotool windowactivate --sync "$(box_titled '^Add Watch')"
  xdotool type --delay 10 'never added'
}
state_failed_save() {
  rm -rf "$work/bin/watch.dat"
  start_kestrel --feed-host "$unreachable"
  mkdir "$work/bin/watch.dat"
}

# request_quit WAY: asks for the end; sets asked_at (nanoseconds) to the moment of the request.
request_quit() {
  case $1 in
    TERM | INT) asked_at=$(date +%s%N); kill "-$1" "$kestrel" ;;
    TERMx2) asked_at=$(date +%s%N); kill -TERM "$kestrel"; kill -TERM "$kestrel" 2>/dev/null || true ;;
    menu)
      open_tray_menu "$kestrel" "$icon" || fail "$row: the tray menu did not open"
      asked_at=$(date +%s%N)
      xdotool key c  # &Close Kestrel
      ;;
  esac
}

rows=0
for state in idle connection_box about_box add_box failed_save; do
  for way in TERM INT TERMx2 menu; do
    row="$state/$way"
    : >"$work/kestrel.log"
    "state_$state"
    request_quit "$way"
    wait_for 5 ended || fail "$row: the program did not end"
    took=$((($(date +%s%N) - asked_at) / 1000000))
    status=0
    wait "$kestrel" || status=$?
    [ "$status" -eq 0 ] || fail "$row: exit status $status"
    ((took <= 2000)) || fail "$row: ended after $took ms"
    echo "tray_e2e: $row ended after $took ms"
    case $state in
      failed_save)
        grep -q "^kestrel: Cannot create file \"$work/bin/watch.dat\"" "$work/kestrel.log" ||
          fail "$row: the failed save is not on standard error"
        # The report's box belongs to a copy of its own; OK closes it.
        reported() { xdotool search --onlyvisible --name "^Kestrel$" 2>/dev/null; }
        wait_for 20 reported || fail "$row: no box reports the failed save"
        reporter=$(xdotool getwindowpid "$(reported | head -n1)")
        [ "$reporter" != "$kestrel" ] || fail "$row: the report's box is the program's own"
        xdotool windowactivate --sync "$(reported | head -n1)" key Return
        gone() { ! kill -0 "$reporter" 2>/dev/null; }
        wait_for 20 gone || fail "$row: the report's box did not close"
        rmdir "$work/bin/watch.dat"
        ;;
      idle) [ ! -s "$work/bin/watch.dat" ] || fail "$row: watch.dat holds $(cat -A "$work/bin/watch.dat")" ;;
      *) [ "$(cat -A "$work/bin/watch.dat")" = 'camera^M$' ] ||
        fail "$row: watch.dat holds $(cat -A "$work/bin/watch.dat")" ;;
    esac
    rows=$((rows + 1))
  done
done
echo "tray_e2e: $rows rows of the quit table passed"

# The start race: two copies started 0 to 10 ms apart (their first request gets no answer).
# Exactly one runs, with one tray icon; the other hands over (the first one's window shows)
# and ends; a watch added in the one that runs is on disk after it ends.
for delay in 0 0.005 0.01; do
  printf 'camera\r\n' >"$work/bin/watch.dat"
  "$work/bin/kestrel" --feed-host "$hung_host" >>"$work/kestrel.log" 2>&1 &
  first=$!
  sleep "$delay"
  "$work/bin/kestrel" --feed-host "$hung_host" >>"$work/kestrel.log" 2>&1 &
  second=$!
  pids+=("$first" "$second")
  one_ended() { ! kill -0 "$first" 2>/dev/null || ! kill -0 "$second" 2>/dev/null; }
  wait_for 20 one_ended || fail "race $delay: both copies still run"
  if kill -0 "$first" 2>/dev/null; then kestrel=$first other=$second; else kestrel=$second other=$first; fi
  status=0
  wait "$other" || status=$?
  [ "$status" -eq 0 ] || fail "race $delay: the copy that handed over exited with status $status"
  wait_for 30 tray_icon "$kestrel" || fail "race $delay: no tray icon"
  icon=$(tray_icon "$kestrel")
  # The handed-over request shows the running copy's window.
  wait_for 20 main_window "$kestrel" || fail "race $delay: the window did not show"
  open_tray_menu "$kestrel" "$icon" || fail "race $delay: the tray menu did not open"
  xdotool key w
  wait_for 20 box_titled '^Add Watch' || fail "race $delay: no add-watch box"
  xdotool windowactivate --sync "$(box_titled '^Add Watch')" type --delay 10 "race $delay"
  xdotool key Return
  wait_for 20 grep -q "race $delay" "$work/bin/watch.dat" || fail "race $delay: the watch is not on disk"
  kill -TERM "$kestrel"
  wait "$kestrel" || fail "race $delay: exit status $?"
  [ "$(cat -A "$work/bin/watch.dat")" = "camera^M\$
race $delay^M\$" ] || fail "race $delay: watch.dat holds $(cat -A "$work/bin/watch.dat")"
  echo "tray_e2e: race $delay s: one copy ran"
done
kill -CONT "$hung"

# At scale 2 on the 800-pixel-high screen the window opens with its whole frame on the screen,
# above the tray panel.
QT_SCALE_FACTOR=2 start_kestrel
xdotool mousemove --window "$icon" 11 15 click --repeat 2 --delay 120 1
wait_for 20 main_window "$kestrel" || fail "scale 2: the double-click did not show the window"
window=$(main_window "$kestrel")
# The frame: the window's own area and the borders the window manager puts around it.
on_screen() {
  local x y w h left right top bottom
  eval "$(xwininfo -id "$window" |
    awk '/Absolute upper-left X/{print "x="$4} /Absolute upper-left Y/{print "y="$4}
         /Width:/{print "w="$2} /Height:/{print "h="$2}')"
  IFS=', ' read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | cut -d= -f2)
  x=$((x - left)) y=$((y - top)) w=$((w + left + right)) h=$((h + top + bottom))
  frame="${w}x${h}+${x}+${y}"
  ((x >= 0 && y >= 0 && x + w <= 1280 && y + h <= 800 - 32))
}
sleep 0.5  # the window manager frames the window, then the program fits it
wait_for 10 on_screen || fail "scale 2: the window's frame $frame is not on the screen"
echo "tray_e2e: scale 2: the window's frame $frame lies on the screen"
kill -TERM "$kestrel"
wait "$kestrel" || fail "scale 2: exit status $?"

# Without a tray the window shows at start; a tray panel started later gets the icon.
kill "$tray_panel"
wait "$tray_panel" 2>/dev/null || true
no_panel() { ! xdotool search --onlyvisible --classname '^panel$'; }
wait_for 20 no_panel || fail "the tray panel did not go"
"$work/bin/kestrel" --feed-host "$unreachable" >>"$work/kestrel.log" 2>&1 &
kestrel=$!
pids+=("$kestrel")
icon=none
wait_for 30 main_window "$kestrel" || fail "without a tray the window did not show"
start_tray_panel "$work" || fail "the tray panel did not start again"
wait_for 20 tray_icon "$kestrel" || fail "the tray that came later got no icon"
main_window "$kestrel" >/dev/null || fail "the window went when the icon came"
kill -TERM "$kestrel"
wait "$kestrel" || fail "tray later: exit status $?"
echo "tray_e2e: a tray that came later got the icon"
echo "tray_e2e: passed"
