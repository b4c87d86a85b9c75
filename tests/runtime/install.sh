#!/usr/bin/env bash
# libtowerloom as a game's developer gets it: `cmake --install` of the build into a prefix of its
# own, then the example host examples/stream built from that prefix only (pkg-config, and CMake's
# find_package(Towerloom)), run on an example scene, its output checked.
#     install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
root=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/towerloom-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "PASS: $*"; }

prefix="$work/prefix"
for component in runtime development; do
    cmake --install "$build" --prefix "$prefix" --component "$component" >/dev/null
done
pc=$(find "$prefix" -name towerloom.pc)
[ -n "$pc" ] || fail "the install holds no towerloom.pc"
libdir=$(dirname "$(dirname "$pc")")
for file in include/towerloom/towerloom.h share/man/man3/towerloom.3.gz; do
    [ -f "$prefix/$file" ] || fail "the install lacks $file"
done
[ -L "$libdir/libtowerloom.so" ] && [ -f "$libdir/libtowerloom.so.1" ] || fail "no libtowerloom.so link or .so.1 in $libdir"
[ -f "$libdir/cmake/Towerloom/TowerloomConfig.cmake" ] || fail "no CMake package in $libdir/cmake/Towerloom"
pass "cmake --install: header, libtowerloom.so.1 and its link, towerloom.pc, CMake package, man 3 page"

# Only what the install holds: a copy of the example, outside the source tree.
cp -r "$root/examples/stream" "$work/stream"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
[ "$(pkg-config --modversion towerloom)" = 1.0.0 ] || fail "pkg-config says version $(pkg-config --modversion towerloom)"
case "$(pkg-config --cflags --libs towerloom)" in *"$root"*) fail "pkg-config points into the source tree" ;; esac
(cd "$work/stream" && make -s CFLAGS="-O2 -Wall -Wextra -Werror -std=c99 -pedantic") || fail "the example does not build with pkg-config"
pass "examples/stream builds as C99 with pkg-config alone"

out="$work/stream.out"
LD_LIBRARY_PATH="$libdir" "$work/stream/stream" "$root/scenes/shaft_tower.xml" 240 --settle >"$out" ||
    fail "stream failed: $(tail -n 3 "$out")"
loads=$(grep -c '^load ' "$out" || true)
drops=$(grep -c '^drop ' "$out" || true)
[ "$loads" -gt 20 ] || fail "stream loaded $loads pieces"
[ "$drops" -gt 0 ] || fail "stream dropped no piece while walking 36 cells"
grep -q '^fail ' "$out" && fail "a piece failed: $(grep '^fail ' "$out" | head -n 1)"
# Every drop is of a piece loaded before and not dropped since; no piece is loaded twice at once.
awk '/^load /{k=$3" "$5; if (held[k]) {print "loaded twice: " k; bad=1} held[k]=1}
     /^drop /{k=$3" "$5; if (!held[k]) {print "dropped unloaded: " k; bad=1} held[k]=0}
     END{exit bad}' "$out" || fail "loads and drops do not pair up"
tail -n 1 "$out" | grep -Eq '^walked 240 steps to x [0-9.-]+: built [0-9]+, dropped [0-9]+, held [0-9]+, late 0$' ||
    fail "unexpected last line: $(tail -n 1 "$out")"
# Settled, the run is the same every time.
LD_LIBRARY_PATH="$libdir" "$work/stream/stream" "$root/scenes/shaft_tower.xml" 240 --settle | sort >"$work/again"
sort "$out" | cmp -s - "$work/again" || fail "two settled walks printed different pieces"
pass "stream walked 240 steps: $loads loads, $drops drops, each drop after its load, the same twice"

# A game that walks without waiting sees every piece under the walker in time (two workers).
LD_LIBRARY_PATH="$libdir" "$work/stream/stream" "$root/scenes/junction_maze.xml" 300 >"$out" || fail "stream failed"
tail -n 1 "$out" | grep -q ', late 0$' || fail "the walker reached pieces not built yet: $(tail -n 1 "$out")"
pass "walking at ten times walking speed, the pieces are there before the walker"

# The CMake package.
cmake -S "$work/stream" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null || fail "find_package(Towerloom) failed"
cmake --build "$work/cmake-build" >/dev/null || fail "the example does not build with find_package(Towerloom)"
LD_LIBRARY_PATH="$libdir" "$work/cmake-build/stream" "$root/scenes/junction_maze.xml" 10 --settle | grep -q '^walked 10 steps' ||
    fail "the CMake-built example does not run"
pass "find_package(Towerloom) builds and links the example"
