#!/usr/bin/env bash
# towerloom-cli's standard streams as a user and a script meet them: text into a full disk or a
# pipe whose reader has gone fails the run in one line, one stream never carries two outputs,
# and a report moves to stderr when stdout carries a file.
set -uo pipefail
CLI=${1:?usage: streams.sh PATH_TO_TOWERLOOM_CLI}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
fixture="$here/fixtures/tester.xml"
tower="$root/scenes/shaft_tower.xml"
out=$(mktemp -d /tmp/towerloom-streams-XXXXXX)
trap 'rm -rf "$out"' EXIT
failures=0
passed=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { passed=$((passed + 1)); }
nav=(nav "$tower" --storeys 0..1 --size 16 --focus 0,0 --from 1.2,0,0.1)

# ---- every command's text into a full disk: exit 1 and one line saying so ----
runs=("info $fixture" "map $fixture" "map $fixture --png -" "preview $fixture --layer 3 --out -"
    "export $fixture --out -" "${nav[*]}" "${nav[*]} --to 1.2,0,2.1" "--help" "--version" "export --help" "nav --help")
for args in "${runs[@]}"; do
    # shellcheck disable=SC2086
    err=$("$CLI" $args 2>&1 >/dev/full); code=$?
    [ "$code" -eq 1 ] && [ "$err" = "towerloom-cli: cannot write standard output: no space left on device" ] && pass ||
        fail "$args > /dev/full: exit $code [$err]"
done

# ---- a pipe whose reader has gone, with SIGPIPE ignored (as many launchers leave it) ----
closed_pipe() { # ARGS...: runs the command into a pipe already closed at its reading end
    python3 - "$@" <<'PY'
import os, signal, subprocess, sys
signal.signal(signal.SIGPIPE, signal.SIG_IGN)
r, w = os.pipe()
os.close(r)
p = subprocess.run(sys.argv[1:], stdout=w, stderr=subprocess.PIPE, restore_signals=False)
sys.stderr.write(p.stderr.decode())
sys.exit(p.returncode)
PY
}
for args in "info $fixture" "export $fixture --out -" "--version"; do
    # shellcheck disable=SC2086
    err=$(closed_pipe "$CLI" $args 2>&1); code=$?
    [ "$code" -eq 1 ] && [ "$err" = "towerloom-cli: cannot write standard output: broken pipe" ] && pass ||
        fail "$args into a closed pipe: exit $code [$err]"
done
# With SIGPIPE as it comes, the run ends as every filter does (never exit 0).
"$CLI" export "$tower" --storeys 0..3 --size 28 --out - | head -c 1 >/dev/null; code=${PIPESTATUS[0]}  # megabytes: more than a pipe holds
[ "$code" -ne 0 ] && pass || fail "export --out - | head -c 1 exited 0"

echo "streams: $passed passed, $failures failed"
[ "$failures" -eq 0 ]
