# Sourced, not run: a virtual X display with a tray panel and a window manager, for running
# the tray program where there is no desktop (tools/run.sh) and for its end-to-end test.

# wait_for SECONDS COMMAND...: polls until COMMAND succeeds; returns 1 when SECONDS pass first.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# start_virtual_desktop FOLDER [SCREEN]: starts Xvfb (SCREEN as WIDTHxHEIGHTxDEPTH, by default
# 1280x1024x24), then the tray panel once the display answers, then openbox once the panel is
# up (the tray icon needs the panel; only window activation and Alt+F4 need the window
# manager). Appends their process ids to the caller's pids array, so its clean-up stops them;
# exports DISPLAY and QT_QPA_PLATFORM=xcb (so Qt takes the X11 tray). Each writes its output to
# FOLDER/<name>.log. Says what did not start on stderr and returns 1.
start_virtual_desktop() {
  local folder=$1 screen=${2:-1280x1024x24}
  # Emptied here, not only by the redirection below: that runs in the background child, and a
  # display number left from an earlier run could be read before the child gets to it.
  : >"$folder/display"
  # Without -noreset the server resets whenever its last client leaves.
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$screen" 3>"$folder/display" \
    >"$folder/xvfb.log" 2>&1 &
  pids+=($!)
  wait_for 20 test -s "$folder/display" ||
    { echo "virtual desktop: Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -n1 "$folder/display")"
  export QT_QPA_PLATFORM=xcb
  start_tray_panel "$folder" || return 1
  openbox --sm-disable >"$folder/openbox.log" 2>&1 &
  pids+=($!)
}

# stop_started: ends the processes of the caller's pids array, newest first: SIGTERM (and
# SIGCONT for a stopped one), then SIGKILL for one still there after ten seconds; reaps each.
stop_started() {
  local i pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill -TERM "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null || continue
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

# tray_icon PID: the window of process PID that sits inside the tray panel (a box the window
# manager framed has a parent other than the root window too, so the panel's tree is searched).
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

# popup_menu PID: the visible override-redirect window of process PID, its open pop-up menu.
popup_menu() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    xwininfo -id "$w" | grep -q 'Override Redirect State: yes' && { echo "$w"; return 0; }
  done
  return 1
}

# start_tray_panel FOLDER: starts the tray panel (trayer, 32 pixels high at the bottom right,
# its strip kept free of windows as a desktop's panel is) and waits for it; its process id goes
# to tray_panel and to the pids array.
start_tray_panel() {
  trayer --edge bottom --align right --widthtype request --height 32 --transparent false \
    --SetDockType true --SetPartialStrut true >>"$1/trayer.log" 2>&1 &
  tray_panel=$!
  pids+=("$tray_panel")
  wait_for 20 xdotool search --onlyvisible --classname '^panel$' ||
    { echo "virtual desktop: no tray panel" >&2; return 1; }
}
