#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Every test process runs in a network of its own (the test mains see to it),
# so nothing the tests send leaves the machine; scripts/watch-network.sh
# watches the machine's interfaces during the tests and the fuzz run and
# fails the run, naming the datagrams, if a KNXnet/IP datagram or a
# multicast went out all the same.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"
build_dir=${BUILD_DIR:-$here/build}
# The tests mostly wait (for knxd, timers, the gateway simulator, their own
# process's start), so twice as many run at once as there are build jobs.
test_jobs=${TEST_JOBS:-$(( 2 * ${JOBS:-$(nproc)} ))}
export QT_QPA_PLATFORM=offscreen
# The fuzz targets (scripts/fuzz.sh, a few seconds each) are built with clang
# while the tests run: the tests mostly wait, and at the lowest priority the
# fuzz build only takes the processor time they leave. They run after the
# tests, so that nothing competes with a test for the processor.
bash "$here/scripts/watch-network.sh" bash -euc '
  fuzz_log=$1/fuzz-build.log
  nice -n 19 bash "$3/scripts/fuzz.sh" --build-only >"$fuzz_log" 2>&1 &
  fuzz_build=$!
  console=$1/ctest-console.log
  ctest --test-dir "$1" --output-on-failure -j "$2" 2>&1 | tee "$console" || true
  status=${PIPESTATUS[0]}
  if ! wait "$fuzz_build"; then
    echo "the fuzz build failed:"; tail -n 60 "$fuzz_log"; exit 1
  fi
  if [ "$status" -ne 0 ]; then
    # A CI log is often read from its end only: what the failed tests said
    # (a failed expectation, a fault the explorer found) comes last, shortly.
    echo "what the failed tests reported (the last lines):"
    grep -E "FAULT |: Failure$|^\[  FAILED  \] [A-Za-z]|^Expected|^  Actual|^Failed$|^Value of" "$console" \
      | awk "!seen[\$0]++" | tail -n 8 | cut -c1-400 || true
    exit "$status"
  fi
  bash "$3/scripts/fuzz.sh"
' test.sh "$build_dir" "$test_jobs" "$here"
