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
bash "$here/scripts/watch-network.sh" bash -euc '
  ctest --test-dir "$1" --output-on-failure -j "$2"
  # The fuzz targets, a few seconds each (scripts/fuzz.sh).
  bash "$3/scripts/fuzz.sh"
' test.sh "$build_dir" "$test_jobs" "$here"
