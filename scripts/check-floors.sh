#!/usr/bin/env bash
# scripts/check-floors.sh: checks that the source tree stands in floors.
# Fails on an include from a lower folder to a higher one, on an include
# cycle between folders, on a Qt include under engine/ or case/, on a weak
# symbol, on a letter case taken from the locale (texts are Latin-1 bytes,
# cased by the engine's CAPS and LOWCASE), and on a dialog handler defined
# but not registered. The floors,
# lowest first (folders on one line share a floor):
#
#   engine/base
#   engine/input
#   engine/kinetics
#   engine/reports
#   engine/run
#   case (with case/jobs, case/tables, case/balance, case/plots: one library)
#   app/dialogs   (the dialog layer: templates, controls, values, checks)
#   app/services  (the program's services: paths, settings, registry, timers)
#   app/bindings  (the binding table of control ids to handlers)
#   app/window    (the main window: start-up, log, layout, tips, filter)
#   app/viewer
#   app/pages
#   app/commands
#   runs  editors  graphics  tables
#   desktop (main.cpp and rooms.cpp: the program, which wires every room)
#   tools  bench
#
# A lower room reaches a higher one only through what that room registered
# (app/services/registry.h). SOLVARION_FLOORS_ROOT checks another tree (the
# script's own by default).
set -euo pipefail
root="${SOLVARION_FLOORS_ROOT:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

# Floor (rank) and folder of a path into RANK and FOLDER; empty rank for
# paths outside the floors, "none" for an app room without a floor.
place() {
  local top=${1%%/*} rest=${1#*/}
  local two="$top/${rest%%/*}"
  case "$1" in
    engine/base/*) rank=1 folder=engine/base ;;
    engine/input/*) rank=2 folder=engine/input ;;
    engine/kinetics/*) rank=3 folder=engine/kinetics ;;
    engine/reports/*) rank=4 folder=engine/reports ;;
    engine/run/*) rank=5 folder=engine/run ;;
    engine/*) rank=0 folder=engine ;;
    case/*) rank=6 folder=case ;;  # the document and its companions: one library
    app/dialogs/*) rank=7 folder=app/dialogs ;;
    app/services/*) rank=8 folder=app/services ;;
    app/bindings/*) rank=9 folder=app/bindings ;;
    app/window/*) rank=10 folder=app/window ;;
    app/viewer/*) rank=11 folder=app/viewer ;;
    app/pages/*) rank=12 folder=app/pages ;;
    app/commands/*) rank=13 folder=app/commands ;;
    app/*/*) rank=none folder=$two ;;  # a new app room: give it its floor here
    runs/*|editors/*|graphics/*|tables/*) rank=14 folder=$top ;;
    desktop/*) rank=15 folder=desktop ;;
    tools/*|bench/*) rank=16 folder=$top ;;
    *) rank="" folder="" ;;
  esac
}

failed=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

sources=$(git ls-files --cached --others --exclude-standard -- engine case app runs editors graphics tables desktop tools bench |
          grep -E '\.(h|cpp)$' || true)

existing=()
for file in $sources; do
  [ -f "$file" ] || continue
  existing+=("$file")
  place "$file"
  if [ "$rank" = none ]; then
    echo "FLOOR:  $file lies in $folder, which has no floor"
    failed=1
  fi
done

# Every include "...", one line "FILE<TAB>HEADER" each, read in one pass.
while IFS=$'\t' read -r file inc; do
  place "$file"
  [ -n "$rank" ] && [ "$rank" != none ] || continue
  frank=$rank ffolder=$folder
  place "$inc"
  irank=$rank ifolder=$folder rank=$frank folder=$ffolder
  [ -n "$irank" ] || continue
  [ "$ifolder" = "$folder" ] && continue
  echo "$folder $ifolder" >>"$edges"
  if [ "$irank" = none ] || [ "$irank" -gt "$rank" ]; then
    echo "FLOOR:  $file includes $inc ($folder is below $ifolder)"
    failed=1
  fi
done < <([ ${#existing[@]} -eq 0 ] || awk '/^[ \t]*#[ \t]*include[ \t]*"[^"]*"/ {
           line = $0; sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", line); sub(/".*/, "", line)
           print FILENAME "\t" line }' "${existing[@]}")

# Cycles between folders of one floor (the upper rooms): tsort names the
# folders of a loop.
if ! loops=$(sort -u "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
  if [ -n "$loops" ]; then
    echo "CYCLE:  include cycle between folders:"; echo "$loops" | sed 's/^/        /'
    failed=1
  fi
fi

# No Qt below the desktop program.
if qt=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' engine case 2>/dev/null); then
  echo "QT:     Qt include under engine/ or case/:"; echo "$qt" | sed 's/^/        /'
  failed=1
fi

# No weak symbols: handlers and services are registered.
weak_pattern='gnu::weak|__attribute__[[:space:]]*\(\(weak|#pragma[[:space:]]+weak'
while IFS= read -r hit; do
  [ -n "$hit" ] || continue
  echo "WEAK:   $hit"
  failed=1
done < <(grep -rnE "$weak_pattern" $sources 2>/dev/null || true)

# Letter case by the engine's own routines, never by the locale's.
locale_case='(^|[^[:alnum:]_.>])(std::)?(toupper|tolower|towupper|towlower)[[:space:]]*\('
while IFS= read -r hit; do
  [ -n "$hit" ] || continue
  echo "CASE:   $hit (use CAPS or LOWCASE)"
  failed=1
done < <(grep -nE "$locale_case" $sources 2>/dev/null || true)

# Every dialog handler that a room defines under a name of the binding
# table is registered (a forgotten registration would leave the
# command answering "Not yet programmed").
bound=$(sed -n 's/^ *{[0-9]*, "\([A-Z_]*\)",.*/\1/p' app/bindings/bindings.cpp 2>/dev/null | sort -u)
registered=$(cat $(git ls-files --cached --others --exclude-standard -- '*registration.cpp' 'app/window/shell.cpp') 2>/dev/null |
             sed -n 's/.*RegisterHandler("\([A-Z_]*\)".*/\1/p' | sort -u)
# The handlers the rooms define, read in one pass.
defined=$(grep -hoE '^void [A-Z_]+\((DialogObject|D)&[^;]*$' $sources 2>/dev/null | sed -E 's/^void ([A-Z_]+)\(.*/\1/' | sort -u)
declare -A is_defined=() is_registered=()
for name in $defined; do is_defined[$name]=1; done
for name in $registered; do is_registered[$name]=1; done
for name in $bound; do
  if [ -n "${is_defined[$name]:-}" ] && [ -z "${is_registered[$name]:-}" ]; then
    echo "UNREG:  $name is defined but no registration routine registers it"
    failed=1
  fi
done

if [ "$failed" -ne 0 ]; then
  echo "check-floors: FAILED"
  exit 1
fi
echo "check-floors: ok"
