#!/usr/bin/env bash
# The ABI of libtowerloom against the baseline stored with the source (packaging/runtime/
# libtowerloom.so.1.abi): abidiff fails on any incompatible change (a function or type changed or
# removed, a SONAME changed); additions are compatible and only shown. A deliberate break renews
# the baseline with scripts/abi-baseline after raising TOWERLOOM_RUNTIME_SOVERSION (README).
#     abi.sh LIBTOWERLOOM SOURCE_DIR
set -uo pipefail
library=$1
root=$2
baseline="$root/packaging/runtime/$(basename "$library").abi"
command -v abidiff >/dev/null || { echo "FAIL: abidiff is missing (Debian's abigail-tools)" >&2; exit 1; }
[ -f "$baseline" ] || { echo "FAIL: no baseline $baseline (scripts/abi-baseline makes it)" >&2; exit 1; }
current=$(mktemp)
trap 'rm -f "$current"' EXIT
abidw --no-corpus-path --drop-private-types --headers-dir "$root/include/towerloom" --out-file "$current" "$library" ||
    { echo "FAIL: abidw could not read $library" >&2; exit 1; }
abidiff --no-added-syms "$baseline" "$current"
status=$?
# Any status but 0 fails: 1 error, 2 usage, 4 a change of a type or function, 8 an incompatible
# change (a removal). Added functions are compatible: --no-added-syms leaves them out.
if [ "$status" -ne 0 ]; then
    echo "FAIL: libtowerloom's ABI breaks the baseline (abidiff status $status); see README, \"ABI\"" >&2
    exit 1
fi
echo "PASS: the ABI of $(basename "$library") keeps the baseline ($(grep -c '<elf-symbol ' "$current") symbols)"
