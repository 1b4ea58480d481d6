#!/usr/bin/env bash
# tests/floors/planted_includes.sh: the floor check catches what it is meant
# to catch. A copy of the sources gets one planted fault at a time (an upward
# include between the app rooms or out of them, a room without a floor, a
# cycle between the upper rooms, a weak symbol, Qt below the program); the
# check must fail on each with its own word, and pass on the clean copy and
# on the allowed downward includes.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
check="$here/scripts/check-floors.sh"
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT

cd "$here"
git ls-files --cached --others --exclude-standard -- engine case app runs editors graphics tables desktop tools bench |
  grep -E '\.(h|cpp)$' | while read -r f; do [ -f "$f" ] && echo "$f"; done | tar -cf - -T - | tar -xf - -C "$copy"
cd "$copy"
git init -q .

failures=0
run_check() { SOLVARION_FLOORS_ROOT="$copy" bash "$check" 2>&1; }

# expect WORD FILE LINE: FILE (new or existing) gets LINE; the check must fail
# and name WORD; FILE is restored afterwards.
expect() {
  local word=$1 file=$2 line=$3 saved=""
  [ -f "$file" ] && saved=$(mktemp) && cp "$file" "$saved"
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$line" >>"$file"
  local out status=0
  out=$(run_check) || status=$?
  if [ "$status" -eq 0 ] || ! grep -q "^$word:" <<<"$out"; then
    echo "NOT CAUGHT ($word): $file <- $line"; echo "$out" | tail -3
    failures=$((failures + 1))
  fi
  if [ -n "$saved" ]; then mv "$saved" "$file"; else rm -f "$file"; fi
}

# allow FILE LINE: the check still passes with LINE added.
allow() {
  local file=$1 line=$2 saved
  saved=$(mktemp); cp "$file" "$saved"
  printf '%s\n' "$line" >>"$file"
  if ! out=$(run_check); then
    echo "WRONGLY REFUSED: $file <- $line"; echo "$out" | tail -3
    failures=$((failures + 1))
  fi
  mv "$saved" "$file"
}

if ! out=$(run_check); then echo "the clean copy fails:"; echo "$out"; exit 1; fi

# Upward includes between the app rooms (shell < viewer < pages < commands).
expect FLOOR app/shell/message_filter.cpp '#include "app/commands/tab_switch.h"'
expect FLOOR app/shell/startup_log.cpp '#include "app/viewer/report_viewer.h"'
expect FLOOR app/shell/shell_state.cpp '#include "app/pages/page_transfer.h"'
expect FLOOR app/viewer/external_editor.cpp '#include "app/commands/dispatcher.h"'
expect FLOOR app/viewer/report_viewer.h '#include "app/pages/page_parts.h"'
expect FLOOR app/pages/show_graphics_tables.cpp '#include "app/commands/tab_switch.h"'
# Out of the app rooms into the rooms above them.
expect FLOOR app/commands/case_commands.cpp '#include "runs/run_command.h"'
expect FLOOR app/commands/dispatcher.cpp '#include "graphics/print_results.h"'
expect FLOOR app/shell/shell_state.cpp '#include "graphics/print_results.h"'
expect FLOOR app/pages/page_hooks.cpp '#include "editors/registration.h"'
# Below the app rooms.
expect FLOOR case/case_edit.cpp '#include "app/shell/services.h"'
expect FLOOR engine/base/messages.cpp '#include "engine/run/run_driver.h"'
# A room nobody gave a floor, and an include of it.
expect FLOOR app/extras/extra.cpp '#include "app/shell/registry.h"'
expect FLOOR app/commands/extra_use.cpp '#include "app/extras/extra.h"'
# A cycle between rooms of one floor.
expect CYCLE editors/planted_cycle.cpp '#include "tables/registration.h"'
# Weak symbols and Qt below the program.
expect WEAK app/shell/planted_weak.cpp '[[gnu::weak]] void PlantedWeak() {}'
expect QT case/planted_qt.cpp '#include <QString>'

# Downward includes stay allowed.
allow app/commands/dispatcher.cpp '#include "app/pages/page_parts.h"'
allow app/pages/page_hooks.cpp '#include "app/viewer/external_editor.h"'
allow app/viewer/report_viewer.cpp '#include "app/shell/shell_state.h"'
allow runs/run_command.cpp '#include "app/commands/tab_switch.h"'

if [ "$failures" -ne 0 ]; then echo "planted faults: $failures not handled"; exit 1; fi
echo "planted faults: all caught"
