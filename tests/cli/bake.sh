#!/usr/bin/env bash
# Region bakes as a user runs them: a region of 3 x 3 pieces and 2 storeys shared out over 9
# GNU Parallel jobs equals the single run byte for byte; the region map of a window's cells is
# the window's map; what one storey's layout cannot hold is refused before any work.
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

# The window-by-window bake is still there, and it differs from the region's where pieces meet.
"$CLI" export "$root/scenes/junction_maze.xml" --region -12,-12,12,12 --storeys 0..1 --size 8 --cars --collision \
    --layout windows --out "$out/windows/t.glb" && [ "$(ls "$out/windows" | wc -l)" -eq 18 ] && pass || fail "--layout windows"
diff -r -q "$out/windows" "$out/junction_maze-whole" >/dev/null && fail "--layout windows gives the region's files" || pass
"$CLI" export "$root/scenes/junction_maze.xml" --region 0,0,8,8 --layout tiles --out "$out/x.glb" 2>/dev/null &&
    fail "--layout tiles accepted" || pass
"$CLI" export "$root/scenes/junction_maze.xml" --layout windows --out "$out/x.glb" 2>/dev/null &&
    fail "--layout without --region accepted" || pass

# ---- the region map of the cells a window map prints is that map ----
for focus in 0,0 7,5 13,13; do
    window=$("$CLI" map "$root/scenes/junction_maze.xml" --storey 2 --focus "$focus")
    cells=$(head -1 <<<"$window" | sed -E 's/.*cells x (-?[0-9]+)\.\.(-?[0-9]+), y (-?[0-9]+)\.\.(-?[0-9]+).*/\1,\3,\2,\4/')
    region=$("$CLI" map "$root/scenes/junction_maze.xml" --storey 2 --region "$cells")
    [ "$window" = "$region" ] && pass || fail "map --region $cells differs from map --focus $focus"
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
msg=$("$CLI" map "$root/scenes/junction_maze.xml" --region 0,0,20000,20000 --png "$out/m.png" 2>&1); code=$?
[ "$code" -eq 1 ] && grep -q "2^26" <<<"$msg" && pass || fail "a huge region map: exit $code, [$msg]"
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
