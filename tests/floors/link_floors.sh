#!/usr/bin/env bash
# tests/floors/link_floors.sh BUILD SOURCE: the app rooms call no higher room
# directly. The include check (scripts/check-floors.sh) sees only includes,
# but a routine declared low (app/shell/services.h) and defined in a higher
# room would still be a direct call upward. So this reads the compiled
# objects of the desktop program's library: a symbol that an object of an
# app room uses must not be defined by a higher room. The one call upward
# that stays is the registry's start of the rooms' registrations
# (RegisterRooms, desktop/rooms.cpp).
set -euo pipefail
build=$1 source=$2
ninja_file="$build/build.ninja"
[ -f "$ninja_file" ] || { echo "no $ninja_file"; exit 1; }

# Floor of a source file of the library (empty: not looked at).
rank_of() {
  case "$1" in
    app/shell/*) echo 1 ;;
    app/viewer/*) echo 2 ;;
    app/pages/*) echo 3 ;;
    app/commands/*) echo 4 ;;
    runs/*|editors/*|graphics/*|tables/*) echo 5 ;;
    desktop/*) echo 6 ;;
    *) echo "" ;;
  esac
}

defs=$(mktemp) uses=$(mktemp)
trap 'rm -f "$defs" "$uses"' EXIT
objects=0
while read -r object src; do
  rel=${src#"$source"/}
  rank=$(rank_of "$rel")
  [ -n "$rank" ] || continue
  [ -f "$build/$object" ] || { echo "not built: $build/$object"; exit 1; }
  objects=$((objects + 1))
  nm -C --defined-only --extern-only "$build/$object" |
    awk -v r="$rank" -v f="$rel" '$2 ~ /^[TDBR]$/ { $1 = ""; $2 = ""; sub(/^ +/, ""); print r "\t" f "\t" $0 }' >>"$defs"
  nm -C --undefined-only "$build/$object" |
    awk -v r="$rank" -v f="$rel" '{ $1 = ""; sub(/^ +/, ""); print r "\t" f "\t" $0 }' >>"$uses"
done < <(sed -n 's|^build \(app/CMakeFiles/solvarion_gui\.dir/[^ ]*\.o\): CXX_COMPILER[^ ]* \([^ ]*\.cpp\).*|\1 \2|p' "$ninja_file")
[ "$objects" -gt 0 ] || { echo "no objects of the app rooms found in $ninja_file"; exit 1; }

upward=$(awk -F'\t' 'NR == FNR { rank[$3] = $1; where[$3] = $2; next }
  ($3 in rank) && $1 < 5 && rank[$3] > $1 && $3 != "solvarion::ui::RegisterRooms()" {
    print "UPWARD: " $2 " uses " $3 " of " where[$3] }' "$defs" "$uses" | sort -u)
if [ -n "$upward" ]; then
  echo "$upward"
  echo "link-floors: FAILED (reach a higher room through the registry, app/shell/registry.h)"
  exit 1
fi
echo "link-floors: ok ($objects objects)"
