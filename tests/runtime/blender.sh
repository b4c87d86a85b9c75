#!/usr/bin/env bash
# The Blender add-on headless in Debian's Blender: imports a region of an example scene through
# File > Import's operator and counts objects and triangles against the library's own counts.
#     blender.sh LIBTOWERLOOM SOURCE_DIR
set -euo pipefail
library=$1
root=$2
command -v blender >/dev/null || { echo "SKIP: no blender"; exit 0; }
export TOWERLOOM_LIBRARY="$library" PYTHONPATH="$root/python" PYTHONDONTWRITEBYTECODE=1
# Blender's own Python finds Debian's numpy through the dist-packages folder it is given.
export PYTHONPATH="$PYTHONPATH:/usr/lib/python3/dist-packages"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
blender -b --factory-startup --python-exit-code 1 --python "$root/tests/runtime/blender_import.py" -- \
    "$root/scenes/junction_maze.xml" "$root/blender" >"$out" 2>&1 || { cat "$out" >&2; exit 1; }
grep 'blender import:' "$out" || { cat "$out" >&2; echo "FAIL: the import printed no result" >&2; exit 1; }
