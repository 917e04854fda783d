#!/usr/bin/env bash
# Builds the libFuzzer targets of the SDK's parsers (clang, address and
# undefined-behaviour sanitizers) into build-fuzz/ (or $FUZZ_BUILD_DIR) and
# runs each for FUZZ_SECONDS seconds (default 5), starting from the byte
# strings of the SDK's tests. Fails when a target crashes, hangs, runs out of
# memory or breaks a round trip; the input that did it is kept in
# <build>/artifacts and the target's output is printed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${FUZZ_BUILD_DIR:-$here/build-fuzz}
jobs=${JOBS:-$(nproc)}
seconds=${FUZZ_SECONDS:-5}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$here

cmake -S "$here" -B "$build_dir" -G Ninja -DLUMORA_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build_dir" -j "$jobs"

seeds=$build_dir/seeds
rm -rf "$seeds" "$build_dir/artifacts"
mkdir -p "$build_dir/artifacts"
python3 "$here/lumora/lumora/fuzz/make_seeds.py" "$here/lumora/lumora/tests" "$seeds"

failed=0
for target in "$build_dir"/lumora/lumora/fuzz/*Fuzzer; do
  name=$(basename "$target")
  corpus=$(mktemp -d)
  log=$build_dir/artifacts/$name.log
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build_dir/artifacts/$name-" "$corpus" "$seeds" >"$log" 2>&1; then
    echo "fuzz $name: $(grep -o 'Done [0-9]* runs' "$log" || echo done) in ${seconds}s"
  else
    echo "fuzz $name FAILED:"; tail -n 60 "$log"; failed=1
  fi
  rm -rf "$corpus"
done
exit $failed
