#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour
# sanitizers) into build-fuzz/ (or $FUZZ_BUILD_DIR) and runs each for
# FUZZ_SECONDS seconds (default 5), starting from seeds taken from the tests:
# the SDK's parsers and the bus monitor's telegram texts from the byte
# strings of the SDK's tests, the gateway's report decoder from those and the
# gateway services' tests, the filter language from the expressions of the
# filter tests, the link file from the link-file tests and their data. A
# target with a <Name>.dict beside its source gets that dictionary. Fails
# when a target crashes, hangs, runs out of memory or breaks a round trip;
# the input that did it is kept in <build>/artifacts and the target's output
# is printed. With --build-only it builds the targets and runs none.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${FUZZ_BUILD_DIR:-$here/build-fuzz}
jobs=${JOBS:-$(nproc)}
seconds=${FUZZ_SECONDS:-5}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$here

# Batches for a build from nothing without a compiler cache, as in
# scripts/build.sh.
unity=()
if [ ! -f "$build_dir/CMakeCache.txt" ] && { [ -n "${CCACHE_DISABLE:-}" ] || ! command -v ccache >/dev/null; }; then
  unity=(-DSOLVANE_UNITY_BUILD=ON)
fi
cmake -S "$here" -B "$build_dir" -G Ninja -DLUMORA_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++ "${unity[@]}" >/dev/null
cmake --build "$build_dir" -j "$jobs"
[ "${1:-}" != --build-only ] || exit 0

seeds=$build_dir/seeds
rm -rf "$seeds" "$build_dir/artifacts"
mkdir -p "$build_dir/artifacts"
make_seeds="python3 $here/lumora/lumora/fuzz/make_seeds.py"
$make_seeds "$here/lumora/lumora/tests" "$seeds/sdk"
$make_seeds --prefix 00 "$here/lumora/lumora/tests" "$seeds/knx"
$make_seeds --prefix 00 "$here/lumora/lumora/tests" "$seeds/report"
$make_seeds --prefix 01 "$here/gateway-services/tests" "$seeds/report"
$make_seeds --texts "$seeds/filter" "$here/lumora/mek/tests/filter" \
  "$here/lumora/mek/tests/lumora/access/busmonitor/FilterSqlTest.cpp"
$make_seeds --texts "$seeds/link" "$here/src/tests/link/LinkFileTest.cpp" "$here/src/tests/data/link"

# The seeds and the source folder of a target, by its build folder and name.
seeds_of() {
  case $1 in
    FilterExpressionFuzzer) echo "$seeds/filter" ;;
    TelegramInterpreterFuzzer) echo "$seeds/knx" ;;
    BusMonitorReportFuzzer) echo "$seeds/report" ;;
    LinkFileFuzzer) echo "$seeds/link" ;;
    *) echo "$seeds/sdk" ;;
  esac
}

failed=0
for folder in lumora/lumora/fuzz lumora/mek/fuzz gateway-services/fuzz src/fuzz; do
  for target in "$build_dir/$folder"/*Fuzzer; do
    name=$(basename "$target")
    corpus=$(mktemp -d)
    log=$build_dir/artifacts/$name.log
    dict=()
    if [ -f "$here/$folder/$name.dict" ]; then
      dict=(-dict="$here/$folder/$name.dict")
    fi
    if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${dict[@]}" \
        -artifact_prefix="$build_dir/artifacts/$name-" "$corpus" "$(seeds_of "$name")" >"$log" 2>&1; then
      echo "fuzz $name: $(grep -o 'Done [0-9]* runs' "$log" || echo done) in ${seconds}s"
    else
      echo "fuzz $name FAILED:"; tail -n 60 "$log"; failed=1
    fi
    rm -rf "$corpus"
  done
done
exit $failed
