#!/usr/bin/env bash
# scripts/check-floors.sh: checks that the source tree stands in floors.
# Fails on an include from a lower folder to a higher one, on an include
# cycle between folders, on a Qt include under engine/ or case/, on a weak
# symbol, and on a dialog handler defined but not registered. The floors, lowest first (folders on one line share a floor):
#
#   engine/base
#   engine/input
#   engine/kinetics
#   engine/reports
#   engine/run
#   case (with case/jobs, case/tables, case/balance, case/plots: one library)
#   app/shell  app/commands  app/viewer  app/pages
#   runs  editors  graphics  tables
#   app (main.cpp: the program, which wires every room)
#   tools  bench
#
# Lines of scripts/floors-exceptions.txt ("FILE INCLUDED-HEADER") are known
# arrows still to be turned round; they are reported but do not fail.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# Floor (rank) and folder of a path; empty rank for paths outside the floors.
folder_of() {
  case "$1" in
    engine/base/*) echo "1 engine/base" ;;
    engine/input/*) echo "2 engine/input" ;;
    engine/kinetics/*) echo "3 engine/kinetics" ;;
    engine/reports/*) echo "4 engine/reports" ;;
    engine/run/*) echo "5 engine/run" ;;
    engine/*) echo "0 engine" ;;
    case/*) echo "6 case" ;;  # the document and its companions: one library
    app/shell/*|app/commands/*|app/viewer/*|app/pages/*) echo "7 $(echo "$1" | cut -d/ -f1-2)" ;;
    runs/*|editors/*|graphics/*|tables/*) echo "8 $(echo "$1" | cut -d/ -f1)" ;;
    app/*) echo "9 app" ;;
    tools/*|bench/*) echo "10 $(echo "$1" | cut -d/ -f1)" ;;
    *) echo "" ;;
  esac
}

exceptions="$root/scripts/floors-exceptions.txt"
failed=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

sources=$(git ls-files --cached --others --exclude-standard -- engine case app runs editors graphics tables tools bench |
          grep -E '\.(h|cpp)$' || true)

for file in $sources; do
  [ -f "$file" ] || continue
  read -r rank folder <<<"$(folder_of "$file")"
  [ -n "${rank:-}" ] || continue
  while IFS= read -r inc; do
    read -r irank ifolder <<<"$(folder_of "$inc")"
    [ -n "${irank:-}" ] || continue
    [ "$ifolder" = "$folder" ] && continue
    echo "$folder $ifolder" >>"$edges"
    if [ "$irank" -gt "$rank" ]; then
      if [ -f "$exceptions" ] && grep -qxF "$file $inc" "$exceptions"; then
        echo "known:  $file includes $inc ($folder -> $ifolder)"
      else
        echo "FLOOR:  $file includes $inc ($folder is below $ifolder)"
        failed=1
      fi
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done

# Cycles between folders of one floor (the app rooms, the upper rooms):
# tsort names the folders of a loop.
if ! loops=$(sort -u "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loops" ]; then
  if [ -n "$loops" ]; then
    if [ -f "$exceptions" ] && grep -qx 'allow-room-cycles' "$exceptions"; then
      echo "known:  include cycle between folders:"; echo "$loops" | sed 's/^/        /'
    else
      echo "CYCLE:  include cycle between folders:"; echo "$loops" | sed 's/^/        /'
      failed=1
    fi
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
  file=${hit%%:*}
  if [ -f "$exceptions" ] && grep -qxF "weak $file" "$exceptions"; then
    continue
  fi
  echo "WEAK:   $hit"
  failed=1
done < <(grep -rnE "$weak_pattern" $sources 2>/dev/null || true)
if [ -f "$exceptions" ]; then
  { grep -E '^weak ' "$exceptions" || true; } | while read -r _ file; do echo "known:  weak symbols in $file"; done
fi

# Every dialog handler that a room defines under a name of the shell's
# binding table is registered (a forgotten registration would leave the
# command answering "Not yet programmed").
bound=$(sed -n 's/^ *{[0-9]*, "\([A-Z_]*\)",.*/\1/p' app/shell/shell.cpp 2>/dev/null | sort -u)
registered=$(cat $(git ls-files --cached --others --exclude-standard -- '*registration.cpp' 'app/shell/registry.cpp') 2>/dev/null |
             sed -n 's/.*RegisterHandler("\([A-Z_]*\)".*/\1/p' | sort -u)
for name in $bound; do
  if grep -qE "^void $name\((DialogObject|D)&[^;]*$" $sources 2>/dev/null && ! grep -qx "$name" <<<"$registered"; then
    echo "UNREG:  $name is defined but no registration routine registers it"
    failed=1
  fi
done

if [ "$failed" -ne 0 ]; then
  echo "check-floors: FAILED"
  exit 1
fi
echo "check-floors: ok"
