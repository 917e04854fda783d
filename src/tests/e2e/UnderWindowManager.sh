#!/bin/sh
# Runs a command on the X display $DISPLAY (xvfb-run gives one) with the
# openbox window manager, as a person's desktop has one: it gives the
# activation to windows and takes it back when they close, and it closes
# the active window on Alt+F4. SOLVANE_WINDOW_MANAGER tells the command that
# a window manager runs, SOLVANE_WINDOW_MANAGER_PID its process (a test that
# ends it as a crash would). openbox is ended afterwards (where it still
# runs); the command's exit status is the script's.
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# Ready once it has claimed the display (at most 10 s).
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ] || ! kill -0 "$wm" 2>/dev/null; then
    echo "openbox did not start" >&2
    kill "$wm" 2>/dev/null
    exit 1
  fi
  sleep 0.1
done
SOLVANE_WINDOW_MANAGER=openbox SOLVANE_WINDOW_MANAGER_PID=$wm "$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit "$status"
