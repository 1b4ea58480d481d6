#!/usr/bin/env bash
# ./run.sh [CASE]: installs what is missing, builds what the run needs, and
# runs Solvarion. With a display and no CASE: the desktop program (built
# alone). Otherwise the headless runner on CASE (or on the shipped
# pure-water example), built alone: the tests and the desktop program wait
# for ./test.sh. The build shows its progress and its errors.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/setup.sh"
build="$here/build"

if [ $# -eq 0 ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && grep -q '^build solvarion:' "$build/build.ninja"; then
  echo "run.sh: building the desktop program (build/solvarion)" >&2
  cmake --build "$build" --target solvarion
  exec "$build/solvarion"
fi

echo "run.sh: building the headless runner (build/solvarion-run)" >&2
cmake --build "$build" --target solvarion-run
case_file="${1:-$here/examples/water-gamma-steady.slc}"
status=0
# Only the files this run wrote are named, not those of an earlier run.
started="$(mktemp)"
trap 'rm -f "$started"' EXIT
"$build/solvarion-run" "$case_file" || status=$?
base="${case_file%.*}"
written() { [ -f "$1" ] && [ -n "$(find "$1" -newer "$started")" ]; }
if written "$base.res"; then echo "report:         $base.res"; fi
if written "$base.tbl"; then echo "graphics table: $base.tbl"; fi
if written "$base.sav"; then echo "restart file:   $base.sav"; fi
if written "$base.rej"; then echo "job results:    $base.rej"; fi
exit $status
