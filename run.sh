#!/usr/bin/env bash
# ./run.sh [CASE]: installs what is missing, builds, and runs Solvarion.
# With a display and no CASE: the desktop program. Otherwise the headless
# runner on CASE (or on the shipped pure-water example).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh"
cmake --build "$here/build" >/dev/null

if [ $# -eq 0 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$here/build/solvarion" ]; then
  exec "$here/build/solvarion"
fi
case_file="${1:-$here/examples/water-gamma-steady.slc}"
status=0
"$here/build/solvarion-run" "$case_file" || status=$?
base="${case_file%.*}"
echo "report:         $base.res"
[ -f "$base.tbl" ] && echo "graphics table: $base.tbl"
[ -f "$base.rej" ] && echo "job results:    $base.rej"
exit $status
