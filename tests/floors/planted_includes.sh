#!/usr/bin/env bash
# tests/floors/planted_includes.sh: the floor check catches what it is meant
# to catch. A small copy of the sources (every file named below, one file of
# every folder so each floor is present, the binding table and the
# registrations) gets planted faults (upward includes between the app rooms
# or out of them, a room without a floor, a cycle between the upper rooms, a
# weak symbol, Qt below the program, letter case from the locale); the check must fail and name each with
# its own word, and pass on the allowed downward includes. The check runs
# three times in all (every fault but the cycle, the cycle alone, the
# allowed includes), so the test takes seconds; the whole tree is the floors
# test's own.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
check="$here/scripts/check-floors.sh"
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
clean=$top/clean copy=$top/copy
mkdir "$clean"

cd "$here"
{
  grep -oE '^(expect [A-Z]+|allow) [^ ]+' "$0" | awk '{ print $NF }'
  echo tables/registration.cpp; echo graphics/balance_print.cpp
  # The binding table and every registration, for the check of registrations.
  echo app/bindings/bindings.cpp; git ls-files -- '*registration.cpp'
  git ls-files --cached --others --exclude-standard -- engine case app runs editors graphics tables desktop tools bench |
    grep -E '\.(h|cpp)$' | awk -F/ '{ dir = $0; sub(/\/[^\/]*$/, "", dir); if (!(dir in seen)) { seen[dir] = 1; print } }'
} | sort -u | while read -r f; do [ -f "$f" ] && echo "$f"; done | tar -cf - -T - | tar -xf - -C "$clean"
git init -q "$clean"

failures=0
run_check() { SOLVARION_FLOORS_ROOT="$copy" bash "$check" 2>&1; }

# Faults are planted together and the check runs once on them (a run costs
# a few processes); each must be named on a line of its own: "WORD:  FILE"
# (FLOOR, WEAK) or, for QT, FILE on an indented line below "QT:". A cycle
# is planted alone, so that no planted upward include can close it.
planted_words=() planted_files=() planted_lines=()

# expect WORD FILE LINE: FILE (new or existing) gets LINE; the check must fail
# and name FILE under WORD.
expect() {
  planted_words+=("$1") planted_files+=("$2") planted_lines+=("$3")
}

# allow FILE LINE: the check still passes with LINE added.
allowed_files=() allowed_lines=()
allow() { allowed_files+=("$1") allowed_lines+=("$2"); }

# A fresh copy of the clean sources to plant into (the working folder).
fresh() { cd "$top"; rm -rf "$copy"; cp -a "$clean" "$copy"; cd "$copy"; }
# Appends LINE to FILE (made when new).
plant() {
  local file=$1 line=$2
  [ -d "${file%/*}" ] || mkdir -p "${file%/*}"
  printf '%s\n' "$line" >>"$file"
}
# Named: is FILE (which got LINE) named under WORD in the check's output OUT?
named() {
  local word=$1 file=$2 line=$3 out=$4
  case "$word" in
    FLOOR)
      local inc=${line#*\"}; inc=${inc%%\"*}
      [[ $out == *$'FLOOR:  '"$file includes $inc ("* || $out == *$'FLOOR:  '"$file lies in "* ]] ;;
    WEAK) [[ $out == *$'WEAK:   '"$file:"* ]] ;;
    CASE) [[ $out == *$'CASE:   '"$file:"* ]] ;;
    QT) [[ $out == *$'QT:'* && $out == *$'\n        '"$file:"* ]] ;;
    CYCLE) [[ $out == *$'CYCLE:'* ]] ;;
    *) return 1 ;;
  esac
}


# Upward includes between the app rooms (dialogs < services < bindings < window < viewer < pages < commands).
expect FLOOR app/window/message_filter.cpp '#include "app/commands/tab_switch.h"'
expect FLOOR app/window/startup_log.cpp '#include "app/viewer/report_viewer.h"'
expect FLOOR app/services/shell_state.cpp '#include "app/pages/page_transfer.h"'
expect FLOOR app/viewer/external_editor.cpp '#include "app/commands/dispatcher.h"'
expect FLOOR app/viewer/report_viewer.h '#include "app/pages/page_parts.h"'
expect FLOOR app/pages/show_graphics_tables.cpp '#include "app/commands/tab_switch.h"'
expect FLOOR app/dialogs/dialog_values.cpp '#include "app/services/settings_file.h"'
expect FLOOR app/services/settings_file.cpp '#include "app/window/shell.h"'
expect FLOOR app/services/registry.cpp '#include "app/bindings/bindings.h"'
expect FLOOR app/bindings/bindings.cpp '#include "app/window/shell.h"'
# Out of the app rooms into the rooms above them, and into the program's entry.
expect FLOOR app/commands/case_commands.cpp '#include "runs/run_command.h"'
expect FLOOR app/commands/dispatcher.cpp '#include "graphics/print_results.h"'
expect FLOOR app/services/shell_state.cpp '#include "graphics/print_results.h"'
expect FLOOR app/pages/page_hooks.cpp '#include "editors/registration.h"'
expect FLOOR runs/run_command.cpp '#include "desktop/rooms.h"'
expect FLOOR app/window/shell.cpp '#include "desktop/rooms.h"'
# Below the app rooms.
expect FLOOR case/case_edit.cpp '#include "app/services/services.h"'
expect FLOOR engine/base/messages.cpp '#include "engine/run/run_driver.h"'
# A room nobody gave a floor, and an include of it.
expect FLOOR app/extras/extra.cpp '#include "app/services/registry.h"'
expect FLOOR app/commands/extra_use.cpp '#include "app/extras/extra.h"'
# A cycle between rooms of one floor (tables -> graphics -> editors stand in
# tables/registration.cpp and graphics/balance_print.cpp).
expect CYCLE editors/planted_cycle.cpp '#include "tables/registration.h"'
# Weak symbols and Qt below the program.
expect WEAK app/window/planted_weak.cpp '[[gnu::weak]] void PlantedWeak() {}'
expect QT case/planted_qt.cpp '#include <QString>'
# Letter case from the locale instead of the engine's routines.
expect CASE graphics/planted_case.cpp 'char Up(char c) { return static_cast<char>(std::toupper(c)); }'
expect CASE case/planted_lower.cpp 'void Low(std::string& s) { for (char& c : s) c = tolower(c); }'

# Downward includes stay allowed.
allow app/commands/dispatcher.cpp '#include "app/pages/page_parts.h"'
allow app/pages/page_hooks.cpp '#include "app/viewer/external_editor.h"'
allow app/viewer/report_viewer.cpp '#include "app/services/shell_state.h"'
allow runs/run_command.cpp '#include "app/commands/tab_switch.h"'
allow app/bindings/bindings.cpp '#include "app/services/registry.h"'
allow app/window/shell.cpp '#include "app/bindings/bindings.h"'
allow desktop/rooms.cpp '#include "tables/registration.h"'
allow graphics/planted_cased.cpp 'void Low(std::string& s) { LOWCASE(s); s = CAPS_COPY(s); }  // not toupper here'

# Every fault but the cycle, in one run.
fresh
status=0
for i in "${!planted_words[@]}"; do
  [ "${planted_words[$i]}" = CYCLE ] || plant "${planted_files[$i]}" "${planted_lines[$i]}"
done
out=$(run_check) || status=$?
for i in "${!planted_words[@]}"; do
  word=${planted_words[$i]}
  [ "$word" = CYCLE ] && continue
  if [ "$status" -eq 0 ] || ! named "$word" "${planted_files[$i]}" "${planted_lines[$i]}" "$out"; then
    echo "NOT CAUGHT ($word): ${planted_files[$i]} <- ${planted_lines[$i]}"
    failures=$((failures + 1))
  fi
done
# Each cycle alone.
for i in "${!planted_words[@]}"; do
  [ "${planted_words[$i]}" = CYCLE ] || continue
  fresh
  plant "${planted_files[$i]}" "${planted_lines[$i]}"
  status=0
  out=$(run_check) || status=$?
  if [ "$status" -eq 0 ] || ! named CYCLE "${planted_files[$i]}" "${planted_lines[$i]}" "$out"; then
    echo "NOT CAUGHT (CYCLE): ${planted_files[$i]} <- ${planted_lines[$i]}"; echo "$out" | tail -3
    failures=$((failures + 1))
  fi
done
# The allowed includes, together (so the clean copy passes too).
fresh
for i in "${!allowed_files[@]}"; do plant "${allowed_files[$i]}" "${allowed_lines[$i]}"; done
if ! out=$(run_check); then
  echo "WRONGLY REFUSED: ${allowed_files[*]}"; echo "$out" | tail -5
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then echo "planted faults: $failures not handled"; exit 1; fi
echo "planted faults: all caught"
