#!/usr/bin/env bash
# Region bakes as a user runs them: a region of 3 x 3 pieces and 2 storeys shared out over 9
# GNU Parallel jobs equals the single run byte for byte; two neighbouring regions baked apart are
# the bake of both together; a region's map is those cells of a larger one's; a share of a huge
# region costs its own pieces.
set -uo pipefail
CLI=${1:?usage: bake.sh PATH_TO_TOWERLOOM_CLI}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=$(mktemp -d /tmp/towerloom-bake-XXXXXX)
trap 'rm -rf "$out"' EXIT
failures=0
passed=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { passed=$((passed + 1)); }

# ---- 9 shares through GNU Parallel equal one run, file for file and byte for byte ----
for scene in junction_maze shaft_tower; do
    bake=(export "$root/scenes/$scene.xml" --region -12,-12,12,12 --storeys 0..1 --size 8 --cars --collision)
    "$CLI" "${bake[@]}" --out "$out/$scene-whole/t.glb" 2>"$out/err" || fail "$scene single-run bake: $(cat "$out/err")"
    parallel --will-cite --halt now,fail=1 "$CLI" "${bake[@]}" --out "$out/$scene-shared/t.glb" --tile {}/9 ::: $(seq 1 9) ||
        fail "$scene parallel bake"
    whole=$(cd "$out/$scene-whole" && ls | sort); shared=$(cd "$out/$scene-shared" && ls | sort)
    if [ "$(wc -l <<<"$whole")" -eq 18 ] && [ "$whole" = "$shared" ] && diff -r "$out/$scene-whole" "$out/$scene-shared" >/dev/null; then
        pass
    else
        fail "$scene: 9 shares do not add up to the single run: whole=[$whole] shared=[$shared]"
    fi
    # Running a share again rewrites the same bytes.
    before=$(md5sum "$out/$scene-shared"/* | md5sum)
    "$CLI" "${bake[@]}" --out "$out/$scene-shared/t.glb" --tile 5/9 && [ "$(md5sum "$out/$scene-shared"/* | md5sum)" = "$before" ] &&
        pass || fail "$scene: a share run again changed its files"
done

# ---- two neighbouring regions baked apart are the bake of both together, byte for byte ----
for scene in junction_maze shaft_tower blocks_between_rooms; do
    bake=(export "$root/scenes/$scene.xml" --storeys 0..1 --size 12 --cars --collision --navmesh)
    "$CLI" "${bake[@]}" --region -24,-12,0,12 --out "$out/$scene-west/t.glb" 2>"$out/err" &&
        "$CLI" "${bake[@]}" --region 0,-12,36,12 --out "$out/$scene-east/t.glb" 2>>"$out/err" &&
        "$CLI" "${bake[@]}" --region -24,-12,36,12 --out "$out/$scene-both/t.glb" 2>>"$out/err" ||
        fail "$scene: neighbouring bakes: $(cat "$out/err")"
    apart=$( (cd "$out/$scene-west" && ls; cd "$out/$scene-east" && ls) | sort); both=$(cd "$out/$scene-both" && ls | sort)
    same=1
    for name in $apart; do
        cmp -s "$out/$scene-west/$name" "$out/$scene-both/$name" 2>/dev/null ||
            cmp -s "$out/$scene-east/$name" "$out/$scene-both/$name" || same=0
    done
    [ "$(wc -l <<<"$both")" -eq 20 ] && [ "$apart" = "$both" ] && [ "$same" -eq 1 ] && pass ||
        fail "$scene: the bakes of -24,-12,0,12 and 0,-12,36,12 are not the bake of -24,-12,36,12"
done

# The window-by-window bake is still there, and it differs from the region's where pieces meet.
"$CLI" export "$root/scenes/junction_maze.xml" --region -12,-12,12,12 --storeys 0..1 --size 8 --cars --collision \
    --layout windows --out "$out/windows/t.glb" && [ "$(ls "$out/windows" | wc -l)" -eq 18 ] && pass || fail "--layout windows"
diff -r -q "$out/windows" "$out/junction_maze-whole" >/dev/null && fail "--layout windows gives the region's files" || pass
"$CLI" export "$root/scenes/junction_maze.xml" --region 0,0,8,8 --layout tiles --out "$out/x.glb" 2>/dev/null &&
    fail "--layout tiles accepted" || pass
"$CLI" export "$root/scenes/junction_maze.xml" --layout windows --out "$out/x.glb" 2>/dev/null &&
    fail "--layout without --region accepted" || pass

# ---- a region's map is the same cells and links as those cells of a larger region's map ----
# Cell (x, y) of a map of x0..x1, y0..y1 is at column 2 (x - x0) and line 2 (y1 - 1 - y) after the
# first; the lines are compared without the spaces the maps trim at their ends.
cut_map() {  # map_text x_offset y_offset width height
    tail -n +2 <<<"$1" | sed -n "$(($3 * 2 + 1)),$((($3 + $5) * 2 - 1))p" |
        awk -v from="$(($2 * 2 + 1))" -v len="$(($4 * 2 - 1))" '{ s = substr($0, from, len); sub(/ +$/, "", s); print s }'
}
for scene in junction_maze shaft_tower blocks_between_rooms; do
    large=$("$CLI" map "$root/scenes/$scene.xml" --storey 2 --region -40,-40,40,40)
    for small in -10,-10,10,10 -33,5,-20,39 17,-40,40,-7; do
        IFS=, read -r x0 y0 x1 y1 <<<"$small"
        region=$("$CLI" map "$root/scenes/$scene.xml" --storey 2 --region "$small")
        [ "$(cut_map "$region" 0 0 $((x1 - x0)) $((y1 - y0)))" = \
            "$(cut_map "$large" $((x0 + 40)) $((40 - y1)) $((x1 - x0)) $((y1 - y0)))" ] &&
            pass || fail "$scene: map --region $small differs from those cells of -40,-40,40,40"
    done
done
"$CLI" map "$root/scenes/shaft_tower.xml" --region -256,-128,256,128 --png "$out/district.png" &&
    [ "$(identify -format %wx%h "$out/district.png")" = "4096x2048" ] && pass || fail "map --region --png"

# ---- a share of a huge region costs its own pieces, laid out anchored or as windows ----
for layout in region windows; do
    rm -rf "$out/huge"
    timeout 60 "$CLI" export "$root/scenes/junction_maze.xml" --region -100000,-100000,100000,100000 --size 28 \
        --tile 1/1000000 --layout $layout --out "$out/huge/t.glb" && [ "$(ls "$out/huge" | wc -l)" -ge 1 ] && pass ||
        fail "a share of a huge bake, --layout $layout"
done
# A map wider than any picture of eight pixels a cell is drawn a pixel a cell, row by row, and the
# same to standard output; a region beyond the cells positions tell apart is refused.
"$CLI" map "$root/scenes/junction_maze.xml" --region -10000,0,10000,16 --png "$out/wide.png" &&
    [ "$(file -b "$out/wide.png")" = "PNG image data, 20000 x 16, 8-bit/color RGB, non-interlaced" ] && pass ||
    fail "a map 20000 cells wide"
"$CLI" map "$root/scenes/junction_maze.xml" --region -10000,0,10000,16 --png - | cmp -s - "$out/wide.png" && pass ||
    fail "the wide map to standard output differs from the file"
msg=$("$CLI" map "$root/scenes/junction_maze.xml" --region 0,0,20000000,10 --png "$out/m.png" 2>&1); code=$?
[ "$code" -eq 1 ] && grep -q "must lie within cells -16777216 .. 16777216" <<<"$msg" && [ ! -e "$out/m.png" ] && pass ||
    fail "a region past the exact cells: exit $code, [$msg]"
msg=$("$CLI" map "$root/scenes/junction_maze.xml" --region 0,0,300,10 2>&1); code=$?
[ "$code" -eq 1 ] && grep -q -- "--png" <<<"$msg" && pass || fail "a wide text map: exit $code, [$msg]"

# ---- a bake that fails part way keeps the pieces it wrote and says how many in its one line ----
mkdir -p "$out/part/t_cells_8_-8_16_0_storey_0.glb"  # the third piece's name is taken by a folder
msg=$("$CLI" export "$root/scenes/junction_maze.xml" --region -8,-8,24,0 --size 8 --out "$out/part/t.glb" 2>&1); code=$?
[ "$code" -eq 1 ] &&
    [ "$msg" = "towerloom-cli: cannot write $out/part/t_cells_8_-8_16_0_storey_0.glb: is a directory; 2 of 4 pieces written" ] &&
    [ -s "$out/part/t_cells_-8_-8_0_0_storey_0.glb" ] && [ -s "$out/part/t_cells_0_-8_8_0_storey_0.glb" ] &&
    [ ! -e "$out/part/t_cells_16_-8_24_0_storey_0.glb" ] && pass || fail "a bake failing part way: exit $code [$msg]"

echo "bake: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
