#!/usr/bin/env bash
# The README's command-line examples as a new user runs them: every ```sh block of the README
# (but those marked "<!-- readme: not run (why) -->" on the line before) is run in order, in one
# shell, in a scratch copy of the clone's folder whose build-release/ is the build under test,
# each block under a time limit. A block that fails, or a command not found, fails the test.
set -uo pipefail
CLI=${1:?usage: readme.sh PATH_TO_TOWERLOOM_CLI}
CLI=$(cd "$(dirname "$CLI")" && pwd)/$(basename "$CLI")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
readme="$root/README.md"
out=$(mktemp -d /tmp/towerloom-readme-XXXXXX)
trap '[ -n "${KEEP:-}" ] || rm -rf "$out"' EXIT
failures=0
passed=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { passed=$((passed + 1)); }

# ./run builds both programs, so build-release/ holds towerloom-cli after it.
grep -q -- '--target towerloom towerloom-cli' "$root/run" && pass || fail "./run does not build towerloom-cli"

# The clone as ./run leaves it: its scenes, and build-release/ with the programs.
cp -r "$root/scenes" "$out/scenes"
mkdir "$out/build-release"
ln -s "$CLI" "$out/build-release/towerloom-cli"

# Blocks into files: block-N.sh, in the README's order.
awk -v dir="$out" '
    /^<!-- readme: not run/ { skip = 1; next }
    /^```sh$/ { if (!skip) { n++; file = sprintf("%s/block-%02d.sh", dir, n); inside = 1 } else { inside = 2 }; skip = 0; next }
    /^```$/ && inside { inside = 0; next }
    inside == 1 { print > file }
    { if ($0 != "") skip = skip && /^<!--/ }
' "$readme"
blocks=("$out"/block-*.sh)
[ "${#blocks[@]}" -ge 5 ] && pass || fail "only ${#blocks[@]} runnable blocks found in the README"

# One shell for all blocks (the PATH block holds for the ones after it), PATH as a fresh login's.
runner="$out/run-blocks.sh"
{
    echo 'cd "$1"; shift'
    echo 'for block in "$@"; do'
    echo '    echo "== $block" >&2'
    echo '    timeout 300 bash -euo pipefail -c "$(cat "$block"; echo; echo "declare -p PATH > \"$block.env\"")" || { echo "block failed: $block" >&2; exit 1; }'
    echo '    source "$block.env"'
    echo 'done'
} > "$runner"
if env -i HOME="$out" PATH=/usr/local/bin:/usr/bin:/bin bash "$runner" "$out" "${blocks[@]}" > "$out/log" 2>&1; then
    pass
else
    tail -n 20 "$out/log" >&2
    fail "a README block failed"
fi
# What the blocks say they write is there.
for made in maze.png noise.png tower.png tower.glb tower.glb.gz district.png reach.png tower.navmesh; do
    [ -s "$out/$made" ] && pass || fail "the README's commands did not write $made"
done
[ "$(ls "$out/bake" 2>/dev/null | wc -l)" -eq 256 ] && pass || fail "the README's bake wrote $(ls "$out/bake" 2>/dev/null | wc -l) files, not 256"

echo "readme: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
