#!/usr/bin/env bash
# Runs a GUI test program on a virtual X display (the X platform, not the
# offscreen one of the unit tests) and checks the screenshot it writes.
# Fails when the program fails or the picture is missing or blank; exits 77
# (a skip for CTest) when the test program skipped its test.
# Usage: XvfbScreenshot.sh SCREENSHOT PROGRAM [ARGS...]
set -euo pipefail
shot=$1
shift
for tool in xvfb-run identify; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)"; exit 1; }
done
settings=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$settings" "$log"' EXIT
rm -f "$shot"
export QT_QPA_PLATFORM=xcb
export XDG_CONFIG_HOME=$settings
status=0
timeout 100 xvfb-run -a -s "-screen 0 1400x900x24" "$@" 2>&1 | tee "$log" || status=$?
[ "$status" -eq 0 ] || { echo "the test program failed ($status)"; exit 1; }
if grep -q "\[  SKIPPED \]" "$log"; then echo "the test skipped"; exit 77; fi
[ -s "$shot" ] || { echo "no screenshot written to $shot"; exit 1; }
grep -q " on xcb" "$log" || { echo "the page was not drawn on the X display"; exit 1; }
colours=$(identify -format %k "$shot")
echo "screenshot $shot with $colours colours"
[ "$colours" -gt 8 ] || { echo "the screenshot is blank"; exit 1; }
