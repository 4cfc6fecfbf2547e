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
