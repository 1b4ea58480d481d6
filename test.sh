#!/usr/bin/env bash
# ./test.sh: installs what is missing, builds everything and runs all tests.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh"
jobs=$(nproc 2>/dev/null || echo 2)
cmake --build "$here/build" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
cd "$here/build"
ctest --output-on-failure -j "$jobs" --timeout 600
