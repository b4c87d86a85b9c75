# The window program's --help and --version answer in the terminal: they print, exit 0 and open
# no window; an unknown option is refused with one line on stderr.
source "$(dirname "$0")/lib.sh"
tl_init "$1"

for option in --help --version; do
    tl_start "$option"
    tl_wait_exit 15 || tl_fail "towerloom $option did not end by itself"
    wait "$TL_PID" 2>/dev/null
    status=$?
    TL_PID=""
    [ "$status" = 0 ] || tl_fail "towerloom $option exited $status"
    tl_no_window "$TL_TITLE" || tl_fail "towerloom $option opened a window"
    case $option in
        --help) grep -q "^Usage: towerloom" "$TL_OUT/program.log" || tl_fail "--help printed no usage: $(cat "$TL_OUT/program.log")" ;;
        --version) [ "$(cat "$TL_OUT/program.log")" = "towerloom 1.88" ] || tl_fail "--version printed: $(cat "$TL_OUT/program.log")" ;;
    esac
    tl_pass "towerloom $option answers in the terminal: $(head -1 "$TL_OUT/program.log")"
done

tl_start --bogus
tl_wait_exit 15 || tl_fail "towerloom --bogus did not end by itself"
wait "$TL_PID" 2>/dev/null
status=$?
TL_PID=""
[ "$status" = 2 ] || tl_fail "towerloom --bogus exited $status"
grep -q "unknown option --bogus" "$TL_OUT/program.log" || tl_fail "--bogus was not refused: $(cat "$TL_OUT/program.log")"
tl_pass "an unknown option is refused: $(cat "$TL_OUT/program.log")"
