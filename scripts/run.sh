#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
# The desktop program is not built yet: until it is, this runs the SDK's
# smoke check (the test suite's quick self-test) so that the set-up can be
# verified end to end.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"
build_dir=${BUILD_DIR:-$here/build}
exec "$build_dir/lumora/lumora/tests/lumora_tests" --gtest_brief=1 "$@"
