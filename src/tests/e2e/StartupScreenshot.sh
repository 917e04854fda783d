#!/usr/bin/env bash
# Starts the built program on a virtual X display, waits until its main window
# shows, grabs the screen into the build folder and closes the program again.
# Fails when the program dies before the grab or the grab shows a blank screen.
# Usage: StartupScreenshot.sh PROGRAM SCREENSHOT
set -euo pipefail
program=$1
shot=$2
for tool in xvfb-run xdotool import identify unshare; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)"; exit 1; }
done
settings=$(mktemp -d)
trap 'rm -rf "$settings"' EXIT
rm -f "$shot"
# The test run sets the offscreen platform for the unit tests; the program
# must draw on the virtual display instead.
export QT_QPA_PLATFORM=xcb
# The program searches the network for KNX interfaces once its window is up:
# it runs in a network namespace of its own (loopback only), so that no search
# leaves the machine. It reaches the display through its socket file.
# The program is ended by a signal, so it cannot remove its working files:
# they go into the temporary folder that the trap removes.
export XDG_CONFIG_HOME=$settings HOME=$settings TMPDIR=$settings PROGRAM=$program SHOT=$shot
timeout 90 xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  unshare --net "$PROGRAM" & pid=$!
  # The splash screen shows first, then the main window, and the splash closes
  # once the main window is up. Window ids grow in the order the program makes
  # its windows: wait (bounded) until the one visible window with the program
  # name is the newest of them, the main window.
  named() { xdotool search $1 --pid "$pid" --name "^Solvane Tool$" 2>/dev/null | sort -n; }
  up=false
  for attempt in $(seq 1 240); do
    kill -0 "$pid" || { echo "the program ended before the screenshot"; exit 1; }
    visible=$(named --onlyvisible)
    if [ "$(echo "$visible" | grep -c .)" -eq 1 ] && [ "$visible" = "$(named "" | tail -1)" ]; then up=true; break; fi
    sleep 0.25
  done
  $up || { kill "$pid"; wait "$pid" || true; echo "the main window did not show"; exit 1; }
  # It may be mapped before it is drawn: grab again until the picture is not
  # blank (bounded); the check below judges the last grab.
  for attempt in $(seq 1 40); do
    kill -0 "$pid" || { echo "the program ended before the screenshot"; exit 1; }
    import -window root "$SHOT"
    [ "$(identify -format %k "$SHOT")" -gt 8 ] && break
    sleep 0.25
  done
  kill "$pid"; wait "$pid" || true
'
[ -s "$shot" ] || { echo "no screenshot written"; exit 1; }
colours=$(identify -format %k "$shot")
echo "screenshot $shot with $colours colours"
[ "$colours" -gt 8 ] || { echo "the screenshot is blank"; exit 1; }
