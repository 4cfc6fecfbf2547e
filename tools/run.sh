#!/usr/bin/env bash
# Installs what is missing, builds Kestrel (release, everything but the tests) and runs it
# against its stand-in price-comparison service, started in the background unless one already
# answers on port 8642 and stopped when the program ends. Without a display it runs under a
# virtual one (Xvfb) with a tray and a window manager, and says how to look at it. A first run
# (no watch.dat beside the program yet) starts with one sample watch, "mirrorless camera", so
# the tray menu and the window have offers to show; remove it in the window like any other.
# It says what it started and how to add a watch. Ctrl+C ends Kestrel cleanly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/bootstrap.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build"

pids=()
stop_all() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do  # newest first
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
}
trap stop_all EXIT
trap 'exit 130' INT TERM
source tools/virtual_desktop.sh

service="kestrel-service (already running) on http://127.0.0.1:8642"
if ! (exec 3<>/dev/tcp/127.0.0.1/8642) 2>/dev/null; then
  "$build/service/kestrel-service" &
  pids+=($!)
  service="kestrel-service on http://127.0.0.1:8642 (process $!)"
  wait_for 10 bash -c 'exec 3<>/dev/tcp/127.0.0.1/8642' ||
    { echo "run: kestrel-service did not start on port 8642" >&2; exit 1; }
fi

# The program keeps its files beside itself in a build tree.
watches="$build/app/watch.dat"
sample=""
if [ ! -e "$watches" ]; then
  printf 'mirrorless camera\r\n' >"$watches"
  sample=" with the sample watch \"mirrorless camera\" (in $watches)"
fi
add_watch='Add a watch:           right-click the tray icon and pick "Add Watch…" (or Ctrl+A in
                         the window), then type what to look for, such as: tripod'

if [ -z "${DISPLAY:-}" ]; then
  start_virtual_desktop "$build" || exit 1
  "$build/app/kestrel" &
  kestrel=$!
  pids+=("$kestrel")
  shot="$PWD/$build/kestrel-screen.png"
  # The screenshot waits for the program's first window, its tray icon.
  wait_for 30 xdotool search --pid "$kestrel" || true
  import -display "$DISPLAY" -window root "$shot" 2>/dev/null || true
  cat <<MSG
Started: $service
         Kestrel (process $kestrel)$sample
Kestrel runs on the virtual display $DISPLAY, its icon in the tray at the bottom right.
  $add_watch
  A screenshot:          DISPLAY=$DISPLAY import -window root shot.png   (one is in $shot)
  Show the window:       DISPLAY=$DISPLAY xdotool search --pid $kestrel   (then double-click the
                         icon window with: xdotool mousemove --window ID 11 15 click --repeat 2 1)
  Watch it live:         apt-get install x11vnc && x11vnc -display $DISPLAY, then a VNC viewer
Ctrl+C ends Kestrel.
MSG
  wait "$kestrel"
else
  "$build/app/kestrel" &
  kestrel=$!
  pids+=("$kestrel")
  cat <<MSG
Started: $service
         Kestrel (process $kestrel)$sample, its icon in the tray of your desktop.
  $add_watch
Ctrl+C ends Kestrel.
MSG
  wait "$kestrel"
fi
