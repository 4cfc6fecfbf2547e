#!/usr/bin/env bash
# End-to-end run of background watching: the real kestrel under Xvfb with a tray host, a
# private session bus whose notification service is a recorder, and kestrel-service with
# prices moved by hand. With a watch and a short check interval, the first background check
# records the offers and the next costs a 304; the service then lowers prices, and the next
# check sends one notification naming the watch with old and new prices. Clicking it shows
# the window on that watch; the deal list's context menu opens the price chart, which is
# screenshot; with the About box open, SIGTERM ends the program within two seconds, and the
# price history on disk passes its integrity check. A second start then watches through a feed
# host that serves one watch compressed and has moved the other for good (301): both are read.
# Then another program locks the price history for 25 s across a start, and the settings folder
# turns read-only before the end: the history stays where it was, whole, and both files that
# could not be written at the quit are reported. Last, a service that accepts connections and never answers: the deal list gives up at its
# time-out and says so in a box, the checks of both watches go on beside the hung ones while
# the box is open, and SIGTERM still ends the program well under two seconds.
# Usage: watcher_e2e.sh PATH_TO_KESTREL PATH_TO_KESTREL_SERVICE [FOLDER_FOR_THE_SCREENSHOT]
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/../../tools/virtual_desktop.sh"

exe=$(realpath "$1")
service_exe=$(realpath "$2")
shots=${3:-}
work=$(mktemp -d)
pids=()

cleanup() {
  stop_started
  # The settings folder made read-only for a part of the run may still be.
  if [ "$(id -u)" -eq 0 ]; then chattr -i "$work/bin" 2>/dev/null || true; fi
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "watcher_e2e: FAIL: $*" >&2
  local log
  for log in kestrel.log service.log recorder.log notifications; do
    [ -f "$work/$log" ] && { echo "--- $log" >&2; tail -n 20 "$work/$log" >&2; }
  done
  exit 1
}

mkdir -p "$work/bin" "$work/runtime" "$work/home"
chmod 0700 "$work/runtime"
cp "$exe" "$work/bin/kestrel"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
# An "&" in the data folder's name reaches a notification's body (the locked history's).
export XDG_DATA_HOME="$work/home/data&more"
unset WAYLAND_DISPLAY

# A session bus of the test's own, and the recorder as its notification service.
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus" \
  >"$work/dbus.log" 2>&1 &
pids+=($!)
wait_for 20 test -s "$work/bus" || fail "no session bus"
DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
export DBUS_SESSION_BUS_ADDRESS
/usr/bin/python3 "$here/notification_recorder.py" "$work/notifications" >"$work/recorder.log" 2>&1 &
recorder=$!
pids+=("$recorder")
wait_for 20 grep -q recording "$work/recorder.log" || fail "the notification recorder did not start"

start_virtual_desktop "$work" || fail "no virtual desktop with a tray"

"$service_exe" --port 0 --seed 1 2>"$work/service.log" &
service=$!
pids+=("$service")
served() { grep -o 'http://127\.0\.0\.1:[0-9]*' "$work/service.log"; }
wait_for 20 served || fail "kestrel-service did not start"
feed_host=$(served)

# The program's visible windows captioned "Kestrel" other than the tray icon: the main window
# first (it was mapped first), then a box when one is open.
kestrel_windows() {
  xdotool search --all --onlyvisible --pid "$kestrel" --name '^Kestrel$' 2>/dev/null | grep -vx "$icon"
}
count() { grep -c "$1" "$2" 2>/dev/null || true; }

printf 'camera\r\n' >"$work/bin/watch.dat"
"$work/bin/kestrel" --feed-host "$feed_host" --check-interval 1 >>"$work/kestrel.log" 2>&1 &
kestrel=$!
pids+=("$kestrel")
wait_for 30 tray_icon "$kestrel" || fail "no tray icon"
icon=$(tray_icon "$kestrel")

# The first background check records the offers; the next one finds the feed unchanged.
wait_for 30 grep -q 'GET /export_feeds.php 304' "$work/service.log" ||
  fail "no background check got a 304"
[ ! -s "$work/notifications" ] || fail "a notification came before any price moved"

# The service lowers prices; the next check notifies, once.
kill -USR1 "$service"
wait_for 10 grep -q 'prices of period 1' "$work/service.log" || fail "the prices did not move"
moved=$SECONDS
wait_for 30 grep -q 'for \\"camera\\"' "$work/notifications" || fail "no notification for the watch"
notified=$((SECONDS - moved))
seen=$(count ' 304' "$work/service.log")
settled() { [ "$(count ' 304' "$work/service.log")" -ge $((seen + 2)) ]; }
wait_for 30 settled || fail "checks stopped after the notification"
[ "$(wc -l <"$work/notifications")" -eq 1 ] || fail "more than one notification"
grep -q '"app_name": "Kestrel"' "$work/notifications" || fail "the notification is not Kestrel's"
grep -q '\$[0-9,.]* \\u2192 \$[0-9,.]*' "$work/notifications" ||
  fail "the notification lacks old and new price"

# A click on the notification shows the window on the watch's offers.
kill -USR1 "$recorder"
wait_for 20 kestrel_windows || fail "clicking the notification did not show the window"
window=$(kestrel_windows | head -n1)

# The deal list's context menu sets the watch's target price, then opens the price chart of
# the second offer (the seed makes it fall from $2,199.95 to $1,891.95), the target across it.
deal_menu() {
  xdotool windowactivate --sync "$window"
  xdotool mousemove --window "$window" 120 62 click 3
  wait_for 10 popup_menu "$kestrel"
}
deal_menu || fail "the deal list's context menu did not open"
xdotool key t  # &Target Price for "camera"...
target_box() { xdotool search --all --onlyvisible --pid "$kestrel" --name '^Target price' 2>/dev/null; }
wait_for 20 target_box || fail "the target price box did not open"
xdotool windowactivate --sync "$(target_box | head -n1)"
xdotool type --delay 20 '$2,000'
xdotool key Return
box_closed() { ! target_box; }
wait_for 10 box_closed || fail "the target price box did not close"
deal_menu || fail "the deal list's context menu did not open again"
xdotool key h  # Price &History...
chart_window() { xdotool search --all --onlyvisible --pid "$kestrel" --name '^Price History ' 2>/dev/null; }
wait_for 20 chart_window || fail "the price chart did not open"
chart=$(chart_window | head -n1)
# Drawn once the picture has more than a few colours (lines, labels, legend).
painted() {
  import -window "$chart" "$work/chart.png" 2>/dev/null &&
    [ "$(convert "$work/chart.png" -format %k info:)" -gt 30 ]
}
wait_for 20 painted ||
  fail "the price chart shows nothing: $(convert "$work/chart.png" -format '%wx%h %k colours' info: 2>&1) $(for w in $(chart_window); do xwininfo -id $w | grep -E 'geometry|Map State|xwininfo'; done)"
if [ -n "$shots" ]; then mkdir -p "$shots" && cp "$work/chart.png" "$shots/price_chart.png"; fi
xdotool windowactivate --sync "$chart" key Escape
gone() { ! chart_window; }
wait_for 10 gone || fail "the price chart did not close"

# With the About box open from the tray menu, SIGTERM ends the program within two seconds.
xdotool mousemove --window "$icon" 11 15 click 3
wait_for 20 popup_menu "$kestrel" || fail "the tray menu did not open"
xdotool key a  # &About Kestrel...
box_open() { [ "$(kestrel_windows | wc -l)" -ge 2 ]; }
wait_for 20 box_open || fail "the About box did not open"
started=$(date +%s%N)
kill -TERM "$kestrel"
ended() { ! kill -0 "$kestrel" 2>/dev/null; }
wait_for 10 ended || fail "SIGTERM with a box open did not end the program"
quit_ms=$((($(date +%s%N) - started) / 1000000))
status=0
wait "$kestrel" || status=$?
[ "$status" -eq 0 ] || fail "kestrel exited with status $status"
[ "$quit_ms" -le 2000 ] || fail "SIGTERM took $quit_ms ms to end the program"

# A clean end folds the history's log into it: no -wal or -shm file stays.
history="$XDG_DATA_HOME/kestrel/history.sqlite"
for left in "$history-wal" "$history-shm"; do
  [ ! -e "$left" ] || fail "$(basename "$left") stayed after a clean end"
done

# The history on disk is whole and holds the offers with their old and new prices.
/usr/bin/python3 - "$history" <<'PY' || fail "the price history is not whole"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
assert db.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
offers = db.execute("SELECT COUNT(*) FROM offers WHERE watch = 'camera'").fetchone()[0]
changes = db.execute("SELECT COUNT(*) FROM price_changes").fetchone()[0]
assert offers > 0 and changes > offers, (offers, changes)
PY
# Another program holds the history's write lock for 25 s from before the start: the program
# waits for it, then goes on with a copy in memory and says so once (in a notification, the
# window being hidden); checks go on meanwhile. The settings folder turns
# read-only before the end: both files fail at the quit and both are reported. The history
# file is left whole where it was, with what it held, never renamed away.
history_counts() {
  /usr/bin/python3 - "$history" <<'PY'
import sqlite3, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
print(db.execute("SELECT COUNT(*) FROM offers").fetchone()[0],
      db.execute("SELECT COUNT(*) FROM watches WHERE target_text IS NOT NULL").fetchone()[0])
PY
}
held_before=$(history_counts)
/usr/bin/python3 - "$history" "$work/lock.state" <<'PY' &
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("BEGIN EXCLUSIVE")
open(sys.argv[2], "w").write("locked\n")
time.sleep(25)
db.execute("ROLLBACK")
PY
locker=$!
pids+=("$locker")
wait_for 10 grep -q locked "$work/lock.state" || fail "the history could not be locked"
locked_at=$SECONDS
printf 'camera\r\nphone\r\n' >"$work/bin/watch.dat"
checks_before=$(count 'GET /export_feeds.php' "$work/service.log")
"$work/bin/kestrel" --feed-host "$feed_host" --check-interval 1 >>"$work/kestrel.log" 2>&1 &
kestrel=$!
pids+=("$kestrel")
wait_for 30 tray_icon "$kestrel" || fail "no tray icon while the history is locked"
icon=$(tray_icon "$kestrel")
locked_note='is locked by another program; the file was left as it is.'
wait_for 20 grep -q "$locked_note" "$work/notifications" || fail "the locked history was not reported"
checked() { [ "$(count 'GET /export_feeds.php' "$work/service.log")" -ge $((checks_before + 4)) ]; }
wait_for 20 checked || fail "no background checks while the history is locked"
[ "$((SECONDS - locked_at))" -lt 25 ] || fail "the lock ended before the checks were seen"
[ "$(count "$locked_note" "$work/notifications")" -eq 1 ] || fail "the locked history was reported more than once"
# The recorder reads markup in bodies, as most notification services do: "&" comes escaped.
grep -qF 'data&amp;more/kestrel/history.sqlite' "$work/notifications" ||
  fail "the body's \"&\" was not escaped for a service that reads markup"
ls "$XDG_DATA_HOME/kestrel" | grep -q 'locked-' && fail "the locked history was renamed away"

# Read-only for root too: an immutable folder refuses new files to every user.
if [ "$(id -u)" -eq 0 ]; then
  chattr +i "$work/bin" || fail "chattr +i does not work here"
else
  chmod 0555 "$work/bin"
fi
kill -TERM "$kestrel"
wait_for 10 ended || fail "SIGTERM did not end the program with a read-only settings folder"
wait "$kestrel" || fail "kestrel exited with status $? with a read-only settings folder"
# The report at the end: on standard error, and in a box shown by a copy started for it.
grep -q "Unable to write to $work/bin/proxy.ini" "$work/kestrel.log" ||
  fail "the unwritten proxy.ini was not reported"
grep -q "Cannot create file \"$work/bin/watch.dat\"" "$work/kestrel.log" ||
  fail "the unwritten watch.dat was not reported"
report_box() { xdotool search --all --onlyvisible --name '^Kestrel$' 2>/dev/null | head -n1; }
wait_for 20 report_box || fail "no box reported the files that could not be written"
box=$(report_box)
box_pid=$(xdotool getwindowpid "$box")
tr '\0' ' ' <"/proc/$box_pid/cmdline" | grep -q -- '--error-box' || fail "the box is not the report's"
pids+=("$box_pid")
xdotool windowactivate --sync "$box" key Return
box_ended() { ! kill -0 "$box_pid" 2>/dev/null; }
wait_for 10 box_ended || fail "the report's box did not close"
if [ "$(id -u)" -eq 0 ]; then chattr -i "$work/bin"; else chmod 0755 "$work/bin"; fi

wait "$locker" || fail "the program holding the history's lock failed"
[ "$(history_counts)" = "$held_before" ] ||
  fail "the history lost what it held: $held_before before, $(history_counts) after"
ls "$XDG_DATA_HOME/kestrel" | grep -q 'locked-' && fail "the locked history was renamed away"

# Through a feed host in front of the service: "monitor" arrives gzip-compressed, "lens" by a
# permanent redirection to the service. Both watches are new, so each first check reads a
# whole feed and records its offers.
/usr/bin/python3 "$here/feed_front.py" "$feed_host" >"$work/front.log" 2>&1 &
pids+=($!)
fronted() { grep -o 'http://127\.0\.0\.1:[0-9]*' "$work/front.log"; }
wait_for 20 fronted || fail "the feed host in front of the service did not start"
printf 'monitor\r\nlens\r\n' >"$work/bin/watch.dat"
"$work/bin/kestrel" --feed-host "$(fronted)" --check-interval 1 >>"$work/kestrel.log" 2>&1 &
kestrel=$!
pids+=("$kestrel")
wait_for 30 grep -q '^200 monitor gzip' "$work/front.log" || fail "no compressed answer was sent"
wait_for 30 grep -q '^301 lens moved' "$work/front.log" || fail "the moved watch was not asked for"
recorded() {
  /usr/bin/python3 - "$XDG_DATA_HOME/kestrel/history.sqlite" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
count = lambda watch: db.execute("SELECT COUNT(*) FROM offers WHERE watch = ?", (watch,)).fetchone()[0]
sys.exit(0 if count("monitor") > 0 and count("lens") > 0 else 1)
PY
}
wait_for 30 recorded || fail "the compressed or the redirected watch was not read: $(cat "$work/front.log")"
kill -TERM "$kestrel"
wait_for 10 ended || fail "SIGTERM did not end the second run"
wait "$kestrel" || fail "the second run exited with status $?"


# A round of six watches: four checks run at once and each watch is due again an interval
# after its own start, so the checks spread; still every round tells its news in one
# notification.
printf 'camera\r\nphone\r\nlaptop\r\nheadphones\r\nkitchen\r\ntv\r\n' >"$work/bin/watch.dat"
start_304=$(count ' 304' "$work/service.log")
"$work/bin/kestrel" --feed-host "$feed_host" --check-interval 4 >>"$work/kestrel.log" 2>&1 &
kestrel=$!
pids+=("$kestrel")
# Each watch's first check reads its feed, the later ones get 304s: two rounds of them.
baseline() { [ "$(count ' 304' "$work/service.log")" -ge $((start_304 + 12)) ]; }
wait_for 60 baseline || fail "the six watches were not checked twice: $(count ' 304' "$work/service.log") 304s"
before=$(wc -l <"$work/notifications")
kill -USR1 "$service"
wait_for 10 grep -q 'prices of period 2' "$work/service.log" || fail "the prices did not move again"
seen=$(count ' 304' "$work/service.log")
two_rounds() { [ "$(count ' 304' "$work/service.log")" -ge $((seen + 12)) ]; }
wait_for 60 two_rounds || fail "the six watches stopped being checked"
round=$(($(wc -l <"$work/notifications") - before))
[ "$round" -eq 1 ] || fail "a round of six watches gave $round notifications: $(tail -n "$round" "$work/notifications")"
kill -TERM "$kestrel"
wait_for 10 ended || fail "SIGTERM did not end the six-watch run"
wait "$kestrel" || fail "the six-watch run exited with status $?"

# A service that accepts and never answers; it logs each request's keyword.
/usr/bin/python3 - "$work/hung.log" >"$work/hung.port" 2>&1 <<'PY' &
import socket, sys, threading, urllib.parse
log = open(sys.argv[1], "a", buffering=1)
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(64)
print(server.getsockname()[1], flush=True)
held = []
def hold(conn):
    data = b""
    while b"\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return
        data += chunk
    query = urllib.parse.urlparse(data.split(b" ")[1].decode()).query
    log.write(urllib.parse.parse_qs(query).get("form_keyword", [""])[0] + "\n")
    held.append(conn)  # never answered, never closed
while True:
    conn, _ = server.accept()
    threading.Thread(target=hold, args=(conn,), daemon=True).start()
PY
pids+=($!)
wait_for 20 test -s "$work/hung.port" || fail "the hung service did not start"
hung_host="http://127.0.0.1:$(head -n1 "$work/hung.port")"

printf 'camera\r\nphone\r\n' >"$work/bin/watch.dat"
"$work/bin/kestrel" --feed-host "$hung_host" --check-interval 1 --request-timeout 3 \
  >>"$work/kestrel.log" 2>&1 &
kestrel=$!
pids+=("$kestrel")
wait_for 30 tray_icon "$kestrel" || fail "no tray icon with the hung service"
icon=$(tray_icon "$kestrel")
# The deal list's request at start ends at its time-out with a box that says so.
asked=$SECONDS
wait_for 20 kestrel_windows || fail "the deal list did not give up on the hung service"
gave_up=$((SECONDS - asked))
[ "$gave_up" -le 10 ] || fail "the deal list gave up only after $gave_up s"
# Background checks of both watches run, and run again, while earlier ones hang and the box
# waits for its OK.
both() {
  [ "$(count '^camera$' "$work/hung.log")" -ge 3 ] && [ "$(count '^phone$' "$work/hung.log")" -ge 2 ]
}
wait_for 30 both || fail "checks stopped behind the hung service: $(sort "$work/hung.log" | uniq -c | tr '\n' ' ')"
started=$(date +%s%N)
kill -TERM "$kestrel"
wait_for 10 ended || fail "SIGTERM with hung checks did not end the program"
hung_quit_ms=$((($(date +%s%N) - started) / 1000000))
status=0
wait "$kestrel" || status=$?
[ "$status" -eq 0 ] || fail "kestrel exited with status $status after the hung service"
[ "$hung_quit_ms" -le 1500 ] || fail "SIGTERM with hung checks took $hung_quit_ms ms"

echo "watcher_e2e: passed (notified ${notified} s after the prices moved; SIGTERM with a box open ended it in ${quit_ms} ms; the hung service: gave up in ${gave_up} s, SIGTERM in ${hung_quit_ms} ms)"
