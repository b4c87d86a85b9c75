#!/usr/bin/env bash
# towerloom-cli nav and export --navmesh as a user runs them: reachability figures, a path with
# a ride and an unreachable one, bad points refused in one line, the tile-set file walked as an
# engine reads it, the picture, a region's tiles answering as its window does, and glTF files
# with their navmesh node that the Khronos validator passes.
set -uo pipefail
CLI=${1:?usage: nav.sh PATH_TO_TOWERLOOM_CLI}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
validator="$root/tests/tools/gltf/validate.js"
out=$(mktemp -d /tmp/towerloom-nav-XXXXXX)
trap 'rm -rf "$out"' EXIT
failures=0
passed=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { passed=$((passed + 1)); }
tower=(nav "$root/scenes/shaft_tower.xml" --storeys 0..1 --size 16 --focus 0,0)
maze="$root/scenes/junction_maze.xml"

# ---- reachability figures: both storeys joined by the cars, the per-storey lines add up ----
text=$("$CLI" "${tower[@]}" --from 1.2,0,0.1) || fail "nav shaft_tower"
grep -q '^navmesh: storeys 0..1, cells (-8, -8) to (7, 7), 2 tiles, [0-9]* polygons, [1-9][0-9]* rides$' <<<"$text" &&
    pass || fail "navmesh line: [$text]"
total=$(sed -n 's/^reached: \([0-9]*\) cells.* on 2 storeys$/\1/p' <<<"$text")
sum=$(( $(sed -n 's/^  storey [01]: \([0-9]*\) cells, [0-9.]* m^2$/\1/p' <<<"$text" | paste -sd+) ))
[ -n "$total" ] && [ "$total" -gt 100 ] && [ "$total" = "$sum" ] && pass || fail "reach figures: [$text]"
# Two rooms with an open side and no link between them reach each other, and nothing else.
"$CLI" nav "$maze" --size 20 --focus 0,0 --from -3,3,0.1 | grep -q '^reached: 2 cells' && pass || fail "junction_maze rooms"

# ---- paths: up with a ride; down is unreachable (cars only climb), an answer and exit 0 ----
text=$("$CLI" "${tower[@]}" --from 1.2,0,0.1 --to 1.2,0,2.1) || fail "nav --to up"
grep -q '^path to (1.200, 0.000, 2.100): [0-9.]* m walked, 1 ride, [0-9.]* s$' <<<"$text" && pass || fail "path up: [$text]"
grep -q '^  cells: 0:(1,0) .*1:(1,0)$' <<<"$text" && pass || fail "path cells: [$text]"
# Two storeys up: two rides, one storey each.
"$CLI" nav "$root/scenes/shaft_tower.xml" --storeys 0..2 --size 16 --from 1.2,0,0.1 --to 1.2,0,4.1 |
    grep -q '^path to (1.200, 0.000, 4.100): [0-9.]* m walked, 2 rides, ' && pass || fail "two storeys up"
text=$("$CLI" "${tower[@]}" --from 1.2,0,2.1 --to 1.2,0,0.1); code=$?
[ "$code" -eq 0 ] && grep -q '^path to (1.200, 0.000, 0.100): unreachable$' <<<"$text" && pass ||
    fail "path down: exit $code [$text]"

# ---- bad points: one line on stderr, exit 1, nothing written ----
for args in "--from nan,0,0.1" "--from 1.2,0,1.1" "--to 1.2,inf,0.1" "--to 30,30,0.1" "--from 1,2" "--to a,b,c"; do
    # shellcheck disable=SC2086
    msg=$("$CLI" "${tower[@]}" $args --out "$out/bad.bin" 2>&1 >/dev/null); code=$?
    [ "$code" -eq 1 ] && [ "$(wc -l <<<"$msg")" -eq 1 ] && [ ! -e "$out/bad.bin" ] && pass ||
        fail "$args: exit $code, [$msg]"
done

# ---- the tile-set file: MSET header, then tiles of Detour data, as many as printed ----
u32() { od -An -t u4 -j "$2" -N 4 "$1" | tr -d ' '; }
"$CLI" "${tower[@]}" --from 1.2,0,0.1 --out "$out/tower.bin" >/dev/null || fail "nav --out"
size=$(stat -c %s "$out/tower.bin")
if [ "$(u32 "$out/tower.bin" 0)" = 1297302868 ] && [ "$(u32 "$out/tower.bin" 4)" = 1 ] && [ "$(u32 "$out/tower.bin" 8)" = 2 ]; then
    at=40; tiles=0; ok=1
    while [ "$at" -lt "$size" ]; do
        bytes=$(u32 "$out/tower.bin" $((at + 4)))
        [ "$(od -An -c -j $((at + 8)) -N 4 "$out/tower.bin" | tr -d ' ')" = VAND ] || ok=0  # Detour's 'DNAV'
        at=$((at + 8 + bytes)); tiles=$((tiles + 1))
    done
    [ "$ok" = 1 ] && [ "$at" -eq "$size" ] && [ "$tiles" -eq 2 ] && pass || fail "tile-set tiles: $tiles, ends at $at of $size"
else
    fail "tile-set header"
fi

# ---- the picture: each storey's map side by side ----
"$CLI" "${tower[@]}" --from 1.2,0,0.1 --png "$out/reach.png" >/dev/null &&
    [ "$(identify -format %wx%h "$out/reach.png")" = "264x128" ] && pass || fail "nav --png"

# ---- a region's tiles (pieces of 8) reach what its window's one tile reaches; same bytes twice ----
window=$("$CLI" nav "$maze" --size 24 --focus 0,0 --from -8,4,0.1 | grep '^reached')
region=$("$CLI" nav "$maze" --size 8 --region -12,-12,12,12 --from -8,4,0.1 --out "$out/r1.bin" | grep '^reached')
[ -n "$window" ] && [ "${window%%,*}" = "${region%%,*}" ] && pass || fail "region reach [$region] vs window [$window]"
"$CLI" nav "$maze" --size 8 --region -12,-12,12,12 --from -8,4,0.1 --out "$out/r2.bin" >/dev/null &&
    cmp -s "$out/r1.bin" "$out/r2.bin" && [ "$(u32 "$out/r1.bin" 8)" -eq 9 ] && pass || fail "region tile set"
"$CLI" nav "$maze" --size 8 --region -12,-12,12,12 --focus 0,0 2>/dev/null && fail "--region with --focus accepted" || pass
msg=$("$CLI" nav "$maze" --size 4 --region -200,-200,200,200 --storeys 0..3 2>&1); code=$?
[ "$code" -eq 1 ] && [ "$(wc -l <<<"$msg")" -eq 1 ] && pass || fail "too many tiles: exit $code [$msg]"

# ---- export --navmesh: a "navmesh" node the validator passes, for a window and each bake piece ----
"$CLI" export "$root/scenes/shaft_tower.xml" --storeys 0..1 --size 16 --cars --navmesh --out "$out/tower.glb" || fail "export --navmesh"
mkdir -p "$out/bake"
"$CLI" export "$maze" --region -8,-8,8,8 --size 8 --storeys 0..1 --navmesh --out "$out/bake/t.gltf" || fail "bake --navmesh"
grep -q '"name": *"navmesh"' "$out"/bake/t_cells_-8_-8_0_0_storey_0.gltf && pass || fail "no navmesh node in a bake piece"
[ "$(ls "$out/bake" | wc -l)" -eq 8 ] && pass || fail "bake pieces: $(ls "$out/bake")"
if [ -f "$validator" ] && [ -d "$root/tests/tools/gltf/node_modules/gltf-validator" ]; then
    if node "$validator" "$out/tower.glb" "$out"/bake/*.gltf > "$out/validator.txt"; then pass; else
        cat "$out/validator.txt" >&2; fail "glTF validator found errors"; fi
else
    fail "the glTF validator is not installed (scripts/install-deps installs it)"
fi

echo "nav: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
