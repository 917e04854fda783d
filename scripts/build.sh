#!/usr/bin/env bash
# Configures and builds the whole project into build/ (or $BUILD_DIR).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$here/build}
jobs=${JOBS:-$(nproc)}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$here
# Lets ccache cache the translation units that use the precompiled headers.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
# A new build folder without a compiler cache (CCACHE_DISABLE set, or no
# ccache) is a build from nothing, as in CI: it compiles in batches
# (SOLVANE_UNITY_BUILD in CMakeLists.txt), which halves its time. With a
# cache, or in a folder configured before, every file compiles on its own, so
# that an incremental build recompiles only what changed.
unity=()
if [ ! -f "$build_dir/CMakeCache.txt" ] && { [ -n "${CCACHE_DISABLE:-}" ] || ! command -v ccache >/dev/null; }; then
  unity=(-DSOLVANE_UNITY_BUILD=ON)
fi
cmake -S "$here" -B "$build_dir" -G Ninja "${unity[@]}" "$@"
cmake --build "$build_dir" -j "$jobs"
