#!/usr/bin/env bash
# towerloom-cli as a user runs it: every command on the fixture and example scenes, every kind
# of bad input (one line on stderr, exit 1, no output file), exports checked by real readers
# (the glTF validator and assimp), and a bake shared out with GNU Parallel that adds up to the
# single-run bake file for file.
set -uo pipefail
CLI=${1:?usage: cli.sh PATH_TO_TOWERLOOM_CLI}
CLI=$(cd "$(dirname "$CLI")" && pwd)/$(basename "$CLI")  # the tests run in their scratch folder
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
fixture="$here/fixtures/tester.xml"
validator="$root/tests/tools/gltf/validate.js"
out=$(mktemp -d /tmp/towerloom-cli-XXXXXX)
trap 'rm -rf "$out"' EXIT
cd "$out"  # whatever a run might leave beside it (an .mtl of an empty --out) lands here and is seen
failures=0
passed=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { passed=$((passed + 1)); }

# ---- info: the fixture's tree as a person reads it ----
expected_info="scene $fixture
version 1.88
3D window size 8 x 8 (generated as 8 x 8)
character at 0, 0, 0.1 (storey 0)
view top-down, solid
layers (2):
  JunctionTester 1
  JunctionBoxes 2
    Connectivity = 1
    Node exists: fed by Squares 3, 0.5 when unfed
      Squares 3, inverse off, scale 6 x 6, translate 0.5, 0.5
        Width = 0.6
    Node height = 1
    Bevel info = 0"
got=$("$CLI" info "$fixture") && [ "$got" = "$expected_info" ] && pass || fail "info of the fixture: $got"

# ---- map: text and picture ----
"$CLI" map "$fixture" --png "$out/map.png" && [ "$(identify -format %wx%h "$out/map.png")" = "64x64" ] && pass ||
    fail "map --png"
"$CLI" map "$fixture" --storey 3 --focus 8,8 | head -1 | grep -qx "storey 3, cells x 4..12, y 4..12 (north up)" && pass ||
    fail "map --storey --focus header"

# ---- preview: a PNG of the asked size, the same bytes every run ----
"$CLI" preview "$fixture" --layer 3 --size 120x80 --out "$out/p1.png" &&
    "$CLI" preview "$fixture" --layer 3 --size 120x80 --out "$out/p2.png" && cmp -s "$out/p1.png" "$out/p2.png" &&
    [ "$(identify -format %wx%h "$out/p1.png")" = "120x80" ] && pass || fail "preview"

# ---- threads: the same bytes for any count, under a narrow affinity mask too ----
tower="$root/scenes/shaft_tower.xml"
"$CLI" preview "$tower" --layer 2 --size 300x200 --threads 1 --out "$out/t1.png" && threads_same=1 || threads_same=0
for run in "--threads 3" "--threads 16" ""; do
    # shellcheck disable=SC2086
    taskset -c 0,1 "$CLI" preview "$tower" --layer 2 --size 300x200 $run --out "$out/tn.png" &&
        cmp -s "$out/t1.png" "$out/tn.png" || threads_same=0
done
TOWERLOOM_THREADS=5 "$CLI" preview "$tower" --layer 2 --size 300x200 --out "$out/tn.png" &&
    cmp -s "$out/t1.png" "$out/tn.png" || threads_same=0
# The option wins over a variable the command would refuse.
TOWERLOOM_THREADS=many "$CLI" preview "$tower" --layer 2 --size 300x200 --threads 2 --out "$out/tn.png" &&
    cmp -s "$out/t1.png" "$out/tn.png" || threads_same=0
[ "$threads_same" = 1 ] && pass || fail "preview bytes with --threads and TOWERLOOM_THREADS"

# ---- render: offscreen, no display needed ----
env -u DISPLAY "$CLI" render "$fixture" --size 96x64 --view first --time 2500 --out "$out/r.png" &&
    [ "$(identify -format %wx%h "$out/r.png")" = "96x64" ] && pass || fail "render"

# ---- bad input: one clear line on stderr, exit 1, nothing written ----
truncated="$out/truncated.xml"; head -c 300 "$fixture" > "$truncated"
binary="$out/binary.xml"; head -c 2000 "$CLI" > "$binary"
too_old="$out/old.xml"; sed 's/MajorVersion="1"/MajorVersion="-1"/' "$fixture" > "$too_old"
mkdir -p "$out/locked" && chmod 500 "$out/locked"
bad() { # EXPECTED_TEXT OUTPUT_FILE ARGS...
    local expected=$1 target=$2; shift 2
    local err rc
    err=$(timeout 60 "$CLI" "$@" 2>&1 >/dev/null); rc=$?  # a hang (a scene that is a pipe) fails too
    if [ "$rc" -ne 1 ]; then fail "exit $rc, not 1, for: $*"; return; fi
    if [ "$(printf '%s\n' "$err" | wc -l)" -ne 1 ]; then fail "not one line for: $* -> $err"; return; fi
    if ! grep -qF -- "$expected" <<<"$err"; then fail "message for: $* -> $err (wanted: $expected)"; return; fi
    if [ -n "$target" ] && compgen -G "$target*" >/dev/null; then fail "left an output file for: $*"; return; fi
    pass
}
bad "towerloom-cli: XML reading failed: Cannot open $out/missing.xml: no such file or directory." "" info "$out/missing.xml"
# The window's texts, with the cause: a scene in a folder one may not enter, an empty scene.
chmod 755 "$out"; mkdir -p "$out/shut"; cp "$fixture" "$out/shut/s.xml"; chmod 000 "$out/shut"
as_user=(); [ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
err=$("${as_user[@]}" "$CLI" info "$out/shut/s.xml" 2>&1 >/dev/null); code=$?
[ "$code" -eq 1 ] && [ "$err" = "towerloom-cli: XML reading failed: Cannot open $out/shut/s.xml: permission denied." ] &&
    pass || fail "scene in a shut folder: exit $code [$err]"
chmod 700 "$out/shut"
: > "$out/empty.xml"
bad "$out/empty.xml: XML reading failed: File is malformed. The file is empty." "" info "$out/empty.xml"
bad "File is malformed." "" info "$truncated"
bad "File is malformed." "$out/bin.glb" export "$binary" --out "$out/bin.glb"
bad "very old version of Towerloom" "$out/old.png" map "$too_old" --png "$out/old.png"
bad "no input layer has id 42" "$out/p42.png" preview "$fixture" --layer 42 --out "$out/p42.png"
bad "is a base layer" "$out/p1b.png" preview "$fixture" --layer 1 --out "$out/p1b.png"
bad "--size must be WxH" "$out/z.png" preview "$fixture" --layer 3 --size 0x10 --out "$out/z.png"
bad "--size must be WxH" "$out/h.png" preview "$fixture" --layer 3 --size 99999x99999 --out "$out/h.png"
bad "--threads must be a whole number of threads from 1 to 1024, not \"0\"" "$out/t0.png" \
    preview "$fixture" --layer 3 --threads 0 --out "$out/t0.png"
bad "--threads must be a whole number" "$out/tx.glb" export "$fixture" --threads 2x --out "$out/tx.glb"
TOWERLOOM_THREADS=-1 bad "TOWERLOOM_THREADS must be a whole number of threads from 1 to 1024, not \"-1\"" \
    "$out/tv.png" map "$fixture" --png "$out/tv.png"
bad "--size must be a 3D window size" "$out/s0.glb" export "$fixture" --size 0 --out "$out/s0.glb"
bad "--size must be a 3D window size" "$out/s9.glb" export "$fixture" --size 9999 --out "$out/s9.glb"
bad "runs downwards" "$out/down.glb" export "$fixture" --storeys 5..2 --out "$out/down.glb"
bad "--format must be" "$out/f.x" export "$fixture" --format fbx --out "$out/f.x"
bad "--tile needs --region" "$out/t.glb" export "$fixture" --tile 1/2 --out "$out/t.glb"
bad "--tile must be I/N" "$out/t.glb" export "$fixture" --region 0,0,16,16 --tile 3/2 --out "$out/t.glb"
echo x > "$out/afile"
bad "cannot make the folder $out/afile: not a directory" "" export "$fixture" --out "$out/afile/x.glb"
if [ "$(id -u)" -ne 0 ]; then
    bad "cannot write" "$out/locked/x.glb" export "$fixture" --out "$out/locked/x.glb"
fi
bad "--view must be top or first" "$out/v.png" render "$fixture" --view side --out "$out/v.png"
bad "--size must be WxH" "$out/rs.png" render "$fixture" --size 0x0 --out "$out/rs.png"
bad "--size must be WxH" "$out/rh.png" render "$fixture" --size 20000x20000 --out "$out/rh.png"
bad "--time must be" "$out/rt.png" render "$fixture" --time -5 --out "$out/rt.png"
bad "Cannot open $out/missing.xml: no such file or directory." "$out/rm.png" render "$out/missing.xml" --out "$out/rm.png"
bad "SCENE is required" "" map
bad "(see --help)" "" export "$fixture" --no-such-option
# Scenes that are not files: a named pipe would wait for a writer forever, a device never ends.
mkfifo "$out/pipe.xml"
bad "Not a regular file (a folder, a named pipe or a device): $out/pipe.xml" "" info "$out/pipe.xml"
bad "Not a regular file (a folder, a named pipe or a device): /dev/zero" "" export /dev/zero --out "$out/zero.glb"
bad "Not a regular file (a folder, a named pipe or a device): $out" "" map "$out"
# Outputs that cannot be: one line each, and nothing written.
bad "--out is empty" "" export "$fixture" --out ''
bad "--out is empty" "$out/.mtl" export "$fixture" --out '' --format obj
bad "--out - cannot take obj" "" export "$fixture" --out - --format obj
bad "--out - cannot take a --region bake" "" export "$fixture" --out - --region 0,0,16,16
bad "cannot write /dev/full: no space left on device" "" export "$fixture" --out /dev/full
# A bake's files are named after --out: never beside a stream or a device, in /dev.
for stem in /dev/full /dev/stdout; do
    bad "--out $stem is a stream or a device; a --region bake writes one file per piece" "" export "$fixture" --region 0,0,8,8 --out "$stem"
    if compgen -G "${stem}_cells_*" >/dev/null; then fail "a bake wrote files beside $stem"; rm -f "${stem}"_cells_*; fi
done
[ -c /dev/full ] && pass || fail "/dev/full was replaced"
mkdir "$out/x.obj"; echo "old mtl" > "$out/x.mtl"
bad "cannot write $out/x.obj: is a directory" "" export "$fixture" --out "$out/x.obj"
[ "$(cat "$out/x.mtl")" = "old mtl" ] && pass || fail "a failed obj export overwrote its .mtl"
bad "puts 3000 storeys in one file; one file holds at most 100 storeys of 20 x 20 cells: bake it in pieces with --region and --tile" \
    "$out/big.glb" export "$root/scenes/junction_maze.xml" --storeys 0..2999 --out "$out/big.glb"
# Control characters in arguments are escaped; an older file's warning does not join a failure.
bad 'not "o\nbj\x1b"' "" export "$fixture" --format $'o\nbj\e' --out "$out/e.glb"
older="$out/older.xml"; sed 's/MinorVersion="88"/MinorVersion="80"/' "$fixture" > "$older"
bad "cannot write /dev/full" "" export "$older" --out /dev/full
err=$("$CLI" info "$older" 2>&1 >/dev/null) && [ "$err" = "towerloom-cli: warning: $older: This XML file was saved by an older version of Towerloom. Compatibility not guaranteed." ] &&
    pass || fail "older-version warning of a run that succeeds: $err"
"$CLI" export --help | grep -q -- "--tile" && pass || fail "export --help"

# ---- exports read back by real readers ----
if [ -f "$validator" ] && [ -d "$root/tests/tools/gltf/node_modules/gltf-validator" ]; then
    for scene in "$root"/scenes/*.xml "$fixture"; do
        name=$(basename "$scene" .xml)
        "$CLI" export "$scene" --storeys 0..1 --cars --collision --out "$out/$name.glb" &&
            "$CLI" export "$scene" --storeys 0..1 --cars --collision --out "$out/$name.gltf" &&
            "$CLI" export "$scene" --storeys 0..1 --cars --compress --out "$out/$name.compressed.glb" &&
            "$CLI" export "$scene" --storeys 0..1 --cars --collision --navmesh --names godot --out "$out/$name.godot.glb" ||
            fail "export $name"
    done
    if node "$validator" "$out"/*.glb "$out"/*.gltf > "$out/validator.txt"; then pass; else
        cat "$out/validator.txt" >&2; fail "glTF validator found errors"; fi
else
    fail "the glTF validator is not installed (scripts/install-deps installs it)"
fi
# Engine names on the collision and navmesh nodes; OBJ has no place for them.
grep -aq '"collision-colonly"' "$out/shaft_tower.godot.glb" && grep -aq '"navmesh-navmesh"' "$out/shaft_tower.godot.glb" &&
    pass || fail "--names godot"
bad "--names needs a glTF file" "$out/n.obj" export "$fixture" --names unity --out "$out/n.obj"
bad "--names" "$out/n.glb" export "$fixture" --names blender --out "$out/n.glb"
# Real readers of every new feature: Blender's importer (names, extras, the ride, every triangle),
# assimp (nodes and the animation), gltfpack decoding the compressed files.
if command -v blender >/dev/null; then
    for file in "$out"/*.godot.glb "$out/shaft_tower.glb"; do
        said=$(timeout 300 blender -b --python-exit-code 1 --python "$here/blender_check.py" -- "$file" 2>&1 | grep '^blender:')
        [ "${said#blender: ok}" != "$said" ] && pass || fail "Blender read $(basename "$file"): $said"
    done
else
    fail "blender is missing (scripts/install-deps installs it)"
fi
info=$(assimp info "$out/shaft_tower.glb" 2>/dev/null)
[ "$(awk '/^Animations:/ {print $2}' <<<"$info")" = 1 ] && [ "$(awk '/^Nodes:/ {print $2}' <<<"$info")" -gt 10 ] && pass ||
    fail "assimp read shaft_tower.glb as: $(grep -E '^(Nodes|Animations|Meshes):' <<<"$info" | tr '\n' ' ')"
gltfpack="$root/tests/tools/gltf/node_modules/.bin/gltfpack"
if [ -x "$gltfpack" ]; then
    for file in "$out"/*.compressed.glb; do
        "$gltfpack" -i "$file" -o "${file%.glb}.decoded.glb" -noq >/dev/null 2>&1 &&
            node "$validator" "${file%.glb}.decoded.glb" >/dev/null && pass || fail "gltfpack could not decode $(basename "$file")"
    done
else
    fail "gltfpack is not installed (scripts/install-deps installs it)"
fi
for scene in "$root"/scenes/*.xml; do
    name=$(basename "$scene" .xml)
    "$CLI" export "$scene" --storeys 0..1 --cars --collision --out "$out/$name.obj" || { fail "obj export $name"; continue; }
    faces=$(grep -c '^f ' "$out/$name.obj")
    verts=$(grep -c '^v ' "$out/$name.obj")
    info=$(assimp info "$out/$name.obj" --raw 2>/dev/null)
    a_faces=$(awk '/^Faces:/ {print $2}' <<<"$info")
    a_verts=$(awk '/^Vertices:/ {print $2}' <<<"$info")
    # A raw import gives every face its own three corners.
    [ "$a_faces" = "$faces" ] && [ "$a_verts" -eq $((3 * faces)) ] && [ "$verts" -gt 0 ] && pass ||
        fail "assimp read $name.obj as $a_verts vertices / $a_faces faces, written $verts / $faces"
done

# ---- outputs that are not files in a folder ----
"$CLI" export "$fixture" --out "$out/plain.glb" || fail "export plain.glb"
# Standard output, piped on; /dev/stdout into a pipe and into a file; a named pipe stays a pipe.
"$CLI" export "$fixture" --out - | gzip > "$out/piped.glb.gz" && gunzip -c "$out/piped.glb.gz" | cmp -s - "$out/plain.glb" &&
    pass || fail "--out - | gzip"
"$CLI" export "$fixture" --out /dev/stdout | cmp -s - "$out/plain.glb" && pass || fail "--out /dev/stdout into a pipe"
"$CLI" export "$fixture" --out /dev/stdout > "$out/redirected.glb" && cmp -s "$out/redirected.glb" "$out/plain.glb" &&
    pass || fail "--out /dev/stdout into a file"
mkfifo "$out/out.pipe"
timeout 60 cat "$out/out.pipe" > "$out/from-pipe.glb" & reader=$!
timeout 60 "$CLI" export "$fixture" --out "$out/out.pipe" || fail "export into a named pipe"
wait $reader
[ -p "$out/out.pipe" ] && cmp -s "$out/from-pipe.glb" "$out/plain.glb" && pass || fail "a named pipe as --out"
# A missing output folder is made, for an export and for a bake.
"$CLI" export "$fixture" --out "$out/made/for/it/t.obj" && [ -s "$out/made/for/it/t.obj" ] && [ -s "$out/made/for/it/t.mtl" ] &&
    pass || fail "export into a missing folder"
"$CLI" export "$fixture" --region 0,0,16,16 --out "$out/made/bake/t.glb" && [ "$(ls "$out/made/bake" | wc -l)" -gt 0 ] &&
    pass || fail "bake into a missing folder"

# ---- progress: one line redrawn in place on a terminal, nothing when stderr is not one ----
long_bake=(export "$root/scenes/shaft_tower.xml" --region -48,-48,48,48 --storeys 0..23 --size 16)  # a few seconds
"$CLI" "${long_bake[@]}" --out "$out/quiet/t.glb" 2> "$out/quiet.err" && [ ! -s "$out/quiet.err" ] && pass ||
    fail "a bake with stderr not a terminal printed: $(head -c 200 "$out/quiet.err")"
if command -v script >/dev/null; then
    script -qfc "$(printf '%q ' "$CLI" "${long_bake[@]}" --out "$out/loud/t.glb")" /dev/null > "$out/tty.txt"
    # Lines redrawn with a carriage return, taken away at the end, then one summary line (script
    # turns its newline into CR LF).
    if grep -qE $'\rbaking tile 1/1: [0-9]+/864 pieces, [0-9.]+ files/s' "$out/tty.txt" && [ "$(tr -cd '\n' < "$out/tty.txt" | wc -c)" -eq 1 ] &&
        tail -c 300 "$out/tty.txt" | grep -qE $'\rExported [0-9,]+ triangles, storeys 0-23, 864 files, [0-9,]+ bytes, to .*/loud/t_\\*\\.glb\r$'; then
        pass; else fail "progress on a terminal: $(cat -v "$out/tty.txt" | tail -c 300)"; fi
    # A single export says what it wrote too.
    script -qfc "$(printf '%q ' "$CLI" export "$fixture" --out "$out/said.glb")" /dev/null > "$out/said.txt"
    grep -qE "^Exported [0-9,]+ triangles, storey 0, 1 file, $(stat -c %s "$out/said.glb" | sed -E ':a;s/([0-9])([0-9]{3})($|,)/\1,\2\3/;ta') bytes, to $out/said.glb"$'\r$' "$out/said.txt" &&
        pass || fail "the summary line of an export: $(cat -v "$out/said.txt")"
fi

# ---- the same export twice gives the same bytes ----
"$CLI" export "$root/scenes/shaft_tower.xml" --storeys 0..2 --cars --out "$out/again1.glb" &&
    "$CLI" export "$root/scenes/shaft_tower.xml" --storeys 0..2 --cars --out "$out/again2.glb" &&
    cmp -s "$out/again1.glb" "$out/again2.glb" && pass || fail "export is not deterministic"

# ---- a bake shared out with GNU Parallel equals the single run, file for file ----
if command -v parallel >/dev/null; then
    mkdir -p "$out/whole" "$out/shared"
    bake=(export "$root/scenes/junction_maze.xml" --region -16,-16,16,16 --storeys 0..2 --size 16)
    "$CLI" "${bake[@]}" --out "$out/whole/maze.glb" || fail "single-run bake"
    parallel --will-cite --halt now,fail=1 "$CLI" "${bake[@]}" --out "$out/shared/maze.glb" --tile {}/4 ::: 1 2 3 4 ||
        fail "parallel bake"
    whole=$(cd "$out/whole" && ls | sort); shared=$(cd "$out/shared" && ls | sort)
    if [ "$whole" = "$shared" ] && [ "$(wc -l <<<"$whole")" -eq 12 ] && diff -r "$out/whole" "$out/shared" >/dev/null; then
        pass
    else
        fail "the four shares do not add up to the single run: whole=[$whole] shared=[$shared]"
    fi
else
    fail "GNU Parallel is missing (scripts/install-deps installs it)"
fi

echo "cli: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
