#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
# The program needs a display; without one it says how to run it headless.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"
build_dir=${BUILD_DIR:-$here/build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (DISPLAY/WAYLAND_DISPLAY unset): run it as 'xvfb-run -a bash scripts/run.sh' or from a desktop session."
  exit 1
fi
exec "$build_dir/src/SolvaneTool_R7x" "$@"
