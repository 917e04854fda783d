#!/usr/bin/env bash
# Runs the session explorer (src/tests/e2e/SessionExplorerTest.cpp) on fresh
# seeds for a number of minutes, on a virtual X display with a window
# manager (the person's input goes through the X server, and another
# application is there to switch to), and sums up what it found. A sequence that crashes the test
# process ends that process only: the run goes on in a new one, and the
# crash is counted with the seed its log names.
#
#   scripts/explore-sessions.sh [MINUTES] [LOG]    (default 30 minutes, explore.log)
#
# One seed again: SOLVANE_EXPLORER_SEED=N xvfb-run -a -s "-screen 0 1280x800x24"
#   src/tests/e2e/UnderWindowManager.sh build/src/solvane_tests --gtest_filter='SessionExplorerRun.*'
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$here/build}
minutes=${1:-30}
log=${2:-explore.log}
tests=$build_dir/src/solvane_tests
[ -x "$tests" ] || { echo "no $tests: build first (scripts/build.sh)"; exit 1; }
: > "$log"
end=$(( $(date +%s) + minutes * 60 ))
crashes=0
# Bounded: each pass runs at most the minutes left, and the loop ends with them.
while [ "$(date +%s)" -lt "$end" ]; do
  left=$(( (end - $(date +%s) + 59) / 60 ))
  SOLVANE_EXPLORER_MINUTES=$left QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
    "$here/src/tests/e2e/UnderWindowManager.sh" "$tests" --gtest_filter='SessionExplorerRun.*' >> "$log" 2>&1
  status=$?
  if ! tail -n 50 "$log" | grep -q '^\[explorer\] done:'; then
    crashes=$((crashes + 1))
    seed=$(grep -o '^\[explorer [0-9]*\]' "$log" | tail -n 1 | tr -dc '0-9')
    echo "[explorer] CRASH (status $status) in seed $seed" >> "$log"
  fi
done
sequences=$(grep -c '^\[explorer [0-9]*\] t=[0-9.]*s seed ' "$log")
events=$(grep -c '^\[explorer [0-9]*\] t=' "$log")
echo "sequences started: $sequences; lines of steps (events and wind-down): $events; crashes: $crashes"
grep '^\[explorer\] \(done\|CRASH\|[A-Za-z]*: [0-9]* sequences\)' "$log"
