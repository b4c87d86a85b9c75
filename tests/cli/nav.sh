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

# ---- bounds checked before the work, naming what is too large ----
# Detour finds a point among 32 storeys over one place: 32 are all found, 33 refused at once.
"$CLI" nav "$root/scenes/shaft_tower.xml" --storeys 0..31 --from 1.2,0,0.1 | grep -q '^reached: .* on 32 storeys$' &&
    pass || fail "32 storeys from storey 0"
began=$SECONDS
msg=$("$CLI" nav "$root/scenes/shaft_tower.xml" --storeys 0..32 --from 1.2,0,0.1 --out "$out/tall.bin" 2>&1); code=$?
[ "$code" -eq 1 ] && [ "$msg" = "towerloom-cli: --storeys spans 33 storeys; a navigation mesh answers for at most 32 (Detour finds a point among 32 storeys over one place): give fewer storeys" ] &&
    [ ! -e "$out/tall.bin" ] && pass || fail "33 storeys: exit $code [$msg]"
msg=$("$CLI" nav "$root/scenes/shaft_tower.xml" --region 0,0,1792,1792 2>&1); code=$?
[ "$code" -eq 1 ] && grep -q '^towerloom-cli: --region 0,0,1792,1792 (1792 x 1792 cells) on 1 storey makes 12544 tiles of 16 x 16 cells; one navigation mesh holds about [0-9]* .*: give a smaller region or fewer storeys$' <<<"$msg" &&
    pass || fail "a region too large: exit $code [$msg]"
[ $((SECONDS - began)) -le 3 ] && pass || fail "the bounds took $((SECONDS - began)) s to refuse"
# A run longer than a second shows its progress on a terminal (288 tiles take well over one).
if command -v script >/dev/null; then
    script -qfc "$(printf '%q ' "$CLI" nav "$root/scenes/shaft_tower.xml" --region -48,-48,48,48 --storeys 0..7 --size 16 --from 1.2,0,0.1)" /dev/null > "$out/tty.txt"
    grep -qE $'\rbuilding the navigation mesh: [0-9]+/288 tiles' "$out/tty.txt" && pass || fail "nav progress: $(cat -v "$out/tty.txt" | head -c 300)"
fi

# ---- a character on no floor: the mesh is written, the report says there is no start ----
blocks="$root/scenes/blocks_between_rooms.xml"
text=$("$CLI" nav "$blocks" --out "$out/blocks.bin" --to 0,-4,0.1 2>&1); code=$?
[ "$code" -eq 0 ] && [ "$(u32 "$out/blocks.bin" 0)" = 1297302868 ] &&
    grep -q '^from the character at (2.000, -2.000, 0.100): the point is not on any walkable floor; nothing reached (give --from)$' <<<"$text" &&
    grep -q '^path to .*: no start on a floor$' <<<"$text" && pass || fail "character on no floor: exit $code [$text]"
"$CLI" nav "$blocks" --from 2,-2,0.1 --out "$out/blocks2.bin" 2>/dev/null && fail "a --from on no floor accepted" ||
    { [ ! -e "$out/blocks2.bin" ] && pass || fail "a refused --from wrote its mesh"; }

# ---- standard output carries one file, and then the report goes to stderr ----
"$CLI" "${tower[@]}" --from 1.2,0,0.1 --out - > "$out/stdout.bin" 2> "$out/report.txt" &&
    cmp -s "$out/stdout.bin" "$out/tower.bin" && grep -q '^navmesh: storeys 0..1' "$out/report.txt" && pass ||
    fail "--out -: stdout is not the file alone [$(head -c 200 "$out/report.txt")]"
"$CLI" "${tower[@]}" --from 1.2,0,0.1 --png - 2>/dev/null >"$out/stdout.png" &&
    head -c 8 "$out/stdout.png" | od -An -c | grep -q 'P   N   G' && pass || fail "--png -"
for args in "--png - --out -" "--png - --out /dev/stdout" "--png $out/same --out $out/same"; do
    # shellcheck disable=SC2086
    msg=$("$CLI" "${tower[@]}" $args 2>&1 >/dev/null); code=$?
    [ "$code" -eq 1 ] && grep -q '^towerloom-cli: --png and --out both name .*: one stream or file carries one output$' <<<"$msg" &&
        [ ! -e "$out/same" ] && pass || fail "$args: exit $code [$msg]"
done

# ---- a command's outputs are written all or none ----
echo "old picture" > "$out/old.png"
msg=$("$CLI" "${tower[@]}" --from 1.2,0,0.1 --png "$out/old.png" --out /dev/full 2>&1 >/dev/null); code=$?
[ "$code" -eq 1 ] && [ "$(cat "$out/old.png")" = "old picture" ] && grep -q 'cannot write /dev/full: no space left on device' <<<"$msg" &&
    [ -z "$(ls "$out" | grep tmp-)" ] && pass || fail "a failed mesh left a new picture: exit $code [$msg]"
msg=$("$CLI" "${tower[@]}" --from 1.2,0,0.1 --png "$out/new.png" --out "$out/no/such/folder/m.bin" 2>&1 >/dev/null); code=$?
[ "$code" -eq 1 ] && [ ! -e "$out/new.png" ] && pass || fail "a mesh into a missing folder left a picture: exit $code [$msg]"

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
