#!/usr/bin/env bash
# tests/floors/link_floors.sh BUILD SOURCE: the app rooms call no higher room
# directly. The include check (scripts/check-floors.sh) sees only includes,
# but a routine declared low (app/services/services.h) and defined in a higher
# room would still be a direct call upward. So this reads the compiled
# objects of the desktop program's library: a symbol that an object of an
# app room uses must not be defined by a higher room. The one call upward
# that stays is the registry's start of the rooms' registrations
# (RegisterRooms, desktop/rooms.cpp). One nm over all objects for the
# definitions and one for the uses keep the check to seconds.
set -euo pipefail
build=$1 source=$2
ninja_file="$build/build.ninja"
[ -f "$ninja_file" ] || { echo "no $ninja_file"; exit 1; }

# Floor of a source file of the library into RANK (empty: not looked at).
rank_of() {
  case "$1" in
    app/dialogs/*) rank=1 ;;
    app/services/*) rank=2 ;;
    app/bindings/*) rank=3 ;;
    app/window/*) rank=4 ;;
    app/viewer/*) rank=5 ;;
    app/pages/*) rank=6 ;;
    app/commands/*) rank=7 ;;
    runs/*|editors/*|graphics/*|tables/*) rank=8 ;;
    desktop/*) rank=9 ;;
    *) rank="" ;;
  esac
}

places=$(mktemp) defs=$(mktemp) uses=$(mktemp)
trap 'rm -f "$places" "$defs" "$uses"' EXIT
objects=()
while read -r object src; do
  rel=${src#"$source"/}
  rank_of "$rel"
  [ -n "$rank" ] || continue
  [ -f "$build/$object" ] || { echo "not built: $build/$object"; exit 1; }
  objects+=("$build/$object")
  printf '%s\t%s\t%s\n' "$build/$object" "$rank" "$rel" >>"$places"
done < <(sed -n 's|^build \(app/CMakeFiles/solvarion_gui\.dir/[^ ]*\.o\): CXX_COMPILER[^ ]* \([^ ]*\.cpp\).*|\1 \2|p' "$ninja_file")
[ ${#objects[@]} -gt 0 ] || { echo "no objects of the app rooms found in $ninja_file"; exit 1; }

# "OBJECT:ADDRESS TYPE NAME" (definitions) and "OBJECT:   U NAME" (uses),
# each turned into "RANK<TAB>FILE<TAB>NAME".
nm -A -C --defined-only --extern-only "${objects[@]}" |
  awk -F'\t' -v places="$places" 'BEGIN { while ((getline l < places) > 0) { split(l, p, "\t"); rank[p[1]] = p[2]; file[p[1]] = p[3] } }
    { i = index($0, ".o:"); o = substr($0, 1, i + 1); rest = substr($0, i + 3)
      n = split(rest, w, " "); if (n < 3 || w[2] !~ /^[TDBR]$/) next
      name = rest; sub(/^[^ ]+ [^ ]+ /, "", name); print rank[o] "\t" file[o] "\t" name }' >"$defs"
nm -A -C --undefined-only "${objects[@]}" |
  awk -v places="$places" 'BEGIN { while ((getline l < places) > 0) { split(l, p, "\t"); rank[p[1]] = p[2]; file[p[1]] = p[3] } }
    { i = index($0, ".o:"); o = substr($0, 1, i + 1); rest = substr($0, i + 3)
      sub(/^ *U /, "", rest); print rank[o] "\t" file[o] "\t" rest }' >"$uses"

upward=$(awk -F'\t' 'NR == FNR { rank[$3] = $1; where[$3] = $2; next }
  ($3 in rank) && $1 < 8 && rank[$3] > $1 && $3 != "solvarion::ui::RegisterRooms()" {
    print "UPWARD: " $2 " uses " $3 " of " where[$3] }' "$defs" "$uses" | sort -u)
if [ -n "$upward" ]; then
  echo "$upward"
  echo "link-floors: FAILED (reach a higher room through the registry, app/services/registry.h)"
  exit 1
fi
echo "link-floors: ok (${#objects[@]} objects)"
