# Helpers for tests that drive the real program under X (the current DISPLAY; CTest runs each
# script under an Xvfb of its own through scripts/with-xvfb). Source it first thing in a test script:
#
#     source "$(dirname "$0")/lib.sh"
#     tl_init "$1"                      # $1: path of the towerloom executable (CTest passes it)
#     tl_start
#     win=$(tl_wait_window "$TL_TITLE") || tl_fail "no window"
#
# Every wait polls with a time limit; nothing sleeps a fixed time to hope something happened.
# The program is always stopped when the script exits, also on failure. Screenshots and the
# program's output go to $TL_OUT, which is kept (and printed) when the test fails, removed when it
# passes, and always kept when TL_KEEP=1.
#
# Setup and teardown
#   tl_init PROGRAM           checks DISPLAY and the tools, makes TL_OUT, sets the EXIT trap and
#                             TL_PROGRAM: a link to PROGRAM in a folder of its own, with the scenes
#                             beside it (PROGRAM itself when TL_IN_PLACE=1)
#   tl_start [ARGS...]        starts TL_PROGRAM in the background from its own folder; sets TL_PID;
#                             output in $TL_OUT/program.log
#   tl_stop                   stops that program (TERM, then KILL after 5 s); safe to call twice
#   tl_alive                  true while the started program runs
#   tl_fail MESSAGE...        prints the message and the program log's tail, exits 1
#   tl_pass MESSAGE...        prints "PASS: message"
# Waiting
#   tl_poll SECONDS CMD...    runs CMD every 0.1 s until it succeeds (0) or SECONDS pass (1)
#   tl_wait_window TITLE [SECONDS]   prints the id of the visible window named exactly TITLE that
#                             appeared after tl_start (windows of another run are ignored); starts
#                             the program again (5 times at most) when it could not open the display
#   tl_wait_exit [SECONDS]    waits for the started program to end by itself
# Windows
#   tl_window_geometry WIN    sets TL_WIN_X TL_WIN_Y (absolute; -1 with no window manager) TL_WIN_W TL_WIN_H
#   tl_child_geometries WIN   prints one "WxH+X+Y" per child window of WIN (e.g. the panel subwindow)
# Pictures (screen pixels; colours are "R G B" with channels 0..255)
#   tl_screenshot NAME        screenshot of the whole screen (import -window root) into $TL_OUT/NAME.png; prints the path
#   tl_pixel PNG X Y          colour of the pixel at screen X Y
#   tl_window_pixel PNG X Y   colour at X Y of the window last measured by tl_window_geometry
#   tl_window_mean PNG X Y W H    mean colour of a rectangle in that window's coordinates
#   tl_brightness "R G B"     prints (R + G + B) / 3, rounded down
#   tl_close "R G B" "R G B" TOLERANCE   true when no channel differs by more than TOLERANCE
#   tl_window_diff PNG1 PNG2 X Y W H   prints how many pixels of that rectangle differ by more than 8 %
#   tl_wait_picture SECONDS NAME CHECK [ARGS...]   takes screenshots NAME.png until `CHECK ARGS... PNG`
#                             succeeds; prints the last PNG path; 1 on timeout
#   tl_area OUT X Y W H       the rectangle X Y W H of that window, read from the screen, into OUT (a PNG)
#   tl_same PNG1 PNG2         true when the two pictures have no differing pixel
#   tl_world_shown PNG VIEW_W VIEW_H   the start scene's overview fills the view (roofs and background)
#   tl_above A B              true when the decimal A is greater than B
#   tl_wait_area_changed SECONDS BEFORE X Y W H   until the rectangle no longer looks like BEFORE (a PNG)
#   tl_wait_area_settled SECONDS X Y W H   until two looks of the rectangle 0.2 s apart agree
# Input (window coordinates; the pointer is moved over WIN first, so keys go to what is under it)
#   tl_key WIN KEY...         xdotool keys (e.g. minus, g, shift+w, F9), 150 ms apart: typed faster,
#                             freeglut can take a quick second press of a key for auto-repeat and drop it
#   tl_key_at WIN X Y KEY...  the same with the pointer at X Y of WIN (keys go to the window under it)
#   tl_drag WIN BUTTON X1 Y1 X2 Y2 [MODIFIER]   press, move in 10 steps, release; MODIFIER e.g. shift, ctrl
#   tl_click WIN X Y          one left click at X Y of WIN; poll for its effect afterwards
#   tl_close_window WIN       asks WIN to close as a window manager's close button does (a
#                             WM_DELETE_WINDOW message, through python3-xlib); the program decides
# Dialogs (zenity, titled $TL_DIALOG_TITLE)
#   tl_no_window TITLE        true while no window of that title is shown
#   tl_answer_file_dialog PATH   waits for the file chooser, types PATH into it and confirms;
#                             fails the test when the chooser does not close

TL_TITLE="Towerloom v1.88"
TL_DIALOG_TITLE="RUVAVA"
TL_PID=""
TL_START_ARGS=()
TL_OUT=""
TL_OTHER_WINDOWS=""
TL_FAILED=0

tl_fail() {
    TL_FAILED=1
    echo "FAIL: $*" >&2
    if [ -n "$TL_OUT" ] && [ -f "$TL_OUT/program.log" ]; then
        echo "--- program output (last 20 lines)" >&2
        tail -n 20 "$TL_OUT/program.log" >&2
    fi
    exit 1
}

tl_pass() { echo "PASS: $*"; }

tl_alive() { [ -n "$TL_PID" ] && kill -0 "$TL_PID" 2>/dev/null; }

tl_stop() {
    [ -n "$TL_PID" ] || return 0
    if kill -0 "$TL_PID" 2>/dev/null; then
        kill -TERM "$TL_PID" 2>/dev/null || true
        local i
        for i in $(seq 1 50); do
            kill -0 "$TL_PID" 2>/dev/null || break
            sleep 0.1
        done
        kill -0 "$TL_PID" 2>/dev/null && kill -KILL "$TL_PID" 2>/dev/null
    fi
    wait "$TL_PID" 2>/dev/null || true
    TL_PID=""
}

# Watches screenshots/ beside the program from now on: new_shots lists the files made since, and
# at exit they are removed again (and the folder, when it was not there before).
tl_watch_screenshots() {
    folder="$(cd "$(dirname "$TL_PROGRAM")" && pwd)/screenshots"
    made_folder=0
    [ -d "$folder" ] || made_folder=1
    before=$(ls "$folder" 2>/dev/null | sort)
    trap 'status=$?; cleanup_shots; (exit "$status"); tl_exit_trap' EXIT
}
new_shots() { comm -13 <(echo "$before") <(ls "$folder" 2>/dev/null | sort); }
cleanup_shots() {
    local f
    for f in $(new_shots); do rm -f "$folder/$f"; done
    [ "$made_folder" = 1 ] && rmdir "$folder" 2>/dev/null
    return 0
}

tl_above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }  # A B: true when A > B (decimals)
# PNG VIEW_W VIEW_H: the start scene's overview is shown in the view of the window last measured
# by tl_window_geometry: roofs with the 3D view's background between them.
tl_world_shown() {
    local f
    f=$(convert "$1" -crop "$(($2 - 2))x$(($3 - 2))+$((TL_WIN_X < 0 ? 0 : TL_WIN_X))+$((TL_WIN_Y < 0 ? 0 : TL_WIN_Y))" +repage \
        -fuzz 3% -fill black +opaque "rgb(89,89,128)" -fill white -opaque "rgb(89,89,128)" -format "%[fx:mean]" info:)
    tl_above "$f" 0.05 && tl_above 0.95 "$f"
}

tl_exit_trap() {
    local status=$?
    tl_stop
    [ -n "$TL_PROGRAM_DIR" ] && rm -rf "$TL_PROGRAM_DIR"
    if [ -n "$TL_OUT" ] && [ -d "$TL_OUT" ]; then
        if [ "$status" -ne 0 ] || [ "$TL_FAILED" -ne 0 ] || [ "${TL_KEEP:-0}" = 1 ]; then
            echo "screenshots and program output kept in $TL_OUT" >&2
        else
            rm -rf "$TL_OUT"
        fi
    fi
    exit "$status"
}

tl_init() {
    TL_PROGRAM=${1:-}
    [ -n "$TL_PROGRAM" ] && [ -x "$TL_PROGRAM" ] || { echo "usage: $0 /path/to/towerloom" >&2; exit 2; }
    [ -n "${DISPLAY:-}" ] || { echo "$0: no DISPLAY (run it through ./test, or under Xvfb)" >&2; exit 2; }
    local tool
    for tool in xdotool xwininfo import convert; do
        command -v "$tool" >/dev/null || { echo "$0: $tool is missing (scripts/install-deps)" >&2; exit 2; }
    done
    TL_OUT=$(mktemp -d "${TMPDIR:-/tmp}/towerloom-e2e-$(basename "$0" .sh).XXXXXX")
    trap tl_exit_trap EXIT
    trap 'exit 130' INT TERM
    [ "${TL_IN_PLACE:-0}" = 1 ] || tl_own_program_folder
}

# The program runs from a folder of its own (a link to the executable, or a copy, and the example
# scenes beside it), so the screenshots and files it writes beside itself never meet those of a
# test running at the same time. The folder's path is short, as a build folder's is, so the paths
# the program shows on its message line fit the view; it is removed at exit.
TL_PROGRAM_DIR=""
tl_own_program_folder() {
    local from name
    from=$(cd "$(dirname "$TL_PROGRAM")" && pwd)
    name=$(basename "$TL_PROGRAM")
    TL_PROGRAM_DIR=$(mktemp -d /tmp/tl.XXXXXX) || { echo "$0: could not make a program folder" >&2; exit 2; }
    ln "$from/$name" "$TL_PROGRAM_DIR/$name" 2>/dev/null || cp "$from/$name" "$TL_PROGRAM_DIR/$name" ||
        { echo "$0: could not place $name in $TL_PROGRAM_DIR" >&2; exit 2; }
    if [ -d "$from/scenes" ]; then cp -r "$from/scenes" "$TL_PROGRAM_DIR/scenes" || exit 2; fi
    TL_PROGRAM="$TL_PROGRAM_DIR/$name"
}

tl_start() {
    TL_START_ARGS=("$@")
    # Windows of the same title already on this display (another run) are never taken for ours.
    TL_OTHER_WINDOWS=" $(xdotool search --name "^$TL_TITLE\$" 2>/dev/null | tr '\n' ' ') "
    local dir
    dir=$(cd "$(dirname "$TL_PROGRAM")" && pwd)
    (cd "$dir" && exec "$dir/$(basename "$TL_PROGRAM")" "$@") >"$TL_OUT/program.log" 2>&1 &
    TL_PID=$!
}

tl_poll() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    while :; do
        "$@" && return 0
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}

tl__find_window() {
    local id
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        case "${TL_OTHER_WINDOWS:-}" in *" $id "*) continue ;; esac
        if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

tl_wait_window() {
    local title=$1 seconds=${2:-30} deadline id restarts=0
    deadline=$((SECONDS + seconds))
    while :; do
        id=$(tl__find_window "$title") && { echo "$id"; return 0; }
        if ! tl_alive; then
            # Right after the previous test's program left, the X server has been seen to turn a
            # new client away for a moment (freeglut: "failed to open display"): start again.
            [ "$restarts" -lt 5 ] && grep -q "failed to open display" "$TL_OUT/program.log" 2>/dev/null || return 1
            restarts=$((restarts + 1))
            tl_stop
            sleep 0.2
            tl_start "${TL_START_ARGS[@]}"
        fi
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}

tl_wait_exit() { tl_poll "${1:-10}" bash -c "! kill -0 $TL_PID 2>/dev/null"; }

tl_window_geometry() {
    local info
    info=$(xwininfo -id "$1") || return 1
    TL_WIN_X=$(awk -F: '/Absolute upper-left X/ {gsub(/ /, "", $2); print $2}' <<<"$info")
    TL_WIN_Y=$(awk -F: '/Absolute upper-left Y/ {gsub(/ /, "", $2); print $2}' <<<"$info")
    TL_WIN_W=$(awk -F: '/^ *Width/ {gsub(/ /, "", $2); print $2}' <<<"$info")
    TL_WIN_H=$(awk -F: '/^ *Height/ {gsub(/ /, "", $2); print $2}' <<<"$info")
}

tl_child_geometries() {
    xwininfo -id "$1" -children | awk '/^ +0x[0-9a-f]+ / { for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+$/) print $i }'
}

tl_screenshot() {
    local png="$TL_OUT/$1.png"
    import -window root "$png" 2>/dev/null || return 1
    echo "$png"
}

tl_pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

tl_window_pixel() { tl_pixel "$1" $((TL_WIN_X + $2)) $((TL_WIN_Y + $3)); }

tl_window_mean() {
    convert "$1" -crop "$4x$5+$((TL_WIN_X + $2))+$((TL_WIN_Y + $3))" +repage \
        -format "%[fx:int(255*mean.r+0.5)] %[fx:int(255*mean.g+0.5)] %[fx:int(255*mean.b+0.5)]" info:
}

tl_window_diff() {
    local crop="$5x$6+$((TL_WIN_X + $3))+$((TL_WIN_Y + $4))" a="$TL_OUT/.diff-a.png" b="$TL_OUT/.diff-b.png"
    convert "$1" -crop "$crop" +repage "$a" && convert "$2" -crop "$crop" +repage "$b" || return 1
    # compare prints the count on stderr, without a newline, and exits 1 when the pictures differ
    compare -metric AE -fuzz 8% "$a" "$b" null: 2>&1 | tr -d '\n' | awk '{print int($1)}'
}

tl_brightness() {
    local r g b
    read -r r g b <<<"$1"
    echo $(((r + g + b) / 3))
}

tl_close() {
    local r1 g1 b1 r2 g2 b2 tol=$3
    read -r r1 g1 b1 <<<"$1"
    read -r r2 g2 b2 <<<"$2"
    local d
    for d in $((r1 - r2)) $((g1 - g2)) $((b1 - b2)); do
        [ "${d#-}" -le "$tol" ] || return 1
    done
}

tl_wait_picture() {
    local seconds=$1 name=$2
    shift 2
    local deadline=$((SECONDS + seconds)) png
    while :; do
        png=$(tl_screenshot "$name") && "$@" "$png" && { echo "$png"; return 0; }
        if [ "$SECONDS" -ge "$deadline" ]; then
            [ -n "$png" ] && echo "$png"
            return 1
        fi
        sleep 0.2
    done
}

tl_area() {
    import -window root -crop "$4x$5+$((TL_WIN_X + $2))+$((TL_WIN_Y + $3))" +repage "$1" 2>/dev/null
}

tl_same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }

tl__area_differs() { # BEFORE X Y W H
    tl_area "$TL_OUT/.area-now.png" "$2" "$3" "$4" "$5" && ! tl_same "$1" "$TL_OUT/.area-now.png"
}

tl_wait_area_changed() {
    local seconds=$1
    shift
    tl_poll "$seconds" tl__area_differs "$@"
}

tl_wait_area_settled() {
    local deadline=$((SECONDS + $1)) a="$TL_OUT/.settle-a.png" b="$TL_OUT/.settle-b.png"
    tl_area "$a" "$2" "$3" "$4" "$5" || return 1
    while :; do
        sleep 0.2
        tl_area "$b" "$2" "$3" "$4" "$5" || return 1
        tl_same "$a" "$b" && return 0
        [ "$SECONDS" -ge "$deadline" ] && return 1
        cp "$b" "$a"
    done
}

tl_click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# Debian's python3 (python3-xlib is installed for it), whichever python3 comes first on PATH.
tl_close_window() {
    /usr/bin/python3 - "$1" <<'PY'
import sys
from Xlib import X, display, protocol
d = display.Display()
window = d.create_resource_object("window", int(sys.argv[1], 0))
message = protocol.event.ClientMessage(window=window, client_type=d.intern_atom("WM_PROTOCOLS"),
                                       data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
window.send_event(message, event_mask=X.NoEventMask)
# A round trip: the server has taken the message before this client goes (and its connection with it).
d.sync()
PY
}

tl_key() {
    local win=$1
    shift
    tl_key_at "$win" 10 10 "$@"
}

tl_key_at() {
    local win=$1 x=$2 y=$3
    shift 3
    xdotool mousemove --window "$win" "$x" "$y" key --clearmodifiers --delay 150 "$@"
}

tl_drag() {
    local win=$1 button=$2 x1=$3 y1=$4 x2=$5 y2=$6 modifier=${7:-} i
    xdotool mousemove --window "$win" "$x1" "$y1"
    [ -n "$modifier" ] && xdotool keydown "$modifier"
    xdotool mousedown "$button"
    for i in $(seq 1 10); do
        xdotool mousemove --window "$win" $((x1 + (x2 - x1) * i / 10)) $((y1 + (y2 - y1) * i / 10))
        sleep 0.02
    done
    xdotool mouseup "$button"
    [ -n "$modifier" ] && xdotool keyup "$modifier"
    return 0
}

tl_no_window() { ! tl__find_window "$1" >/dev/null; }

# A look of a whole window of another program (the dialog) into OUT.
tl__window_look() { import -window "$1" "$2" 2>/dev/null; }
tl__dialog_changed_from() { # DIALOG BEFORE
    tl__window_look "$1" "$TL_OUT/dialog-now.png" && ! tl_same "$2" "$TL_OUT/dialog-now.png"
}
# Two looks of the dialog 0.2 s apart agree: its entry has appeared, completions are shown.
tl__dialog_settled() { # DIALOG
    tl__window_look "$1" "$TL_OUT/dialog-a.png" || return 1
    sleep 0.2
    tl__window_look "$1" "$TL_OUT/dialog-b.png" && tl_same "$TL_OUT/dialog-a.png" "$TL_OUT/dialog-b.png"
}

# Answers the file chooser: ctrl+L opens its path entry (or selects the text already in it), the
# path is typed over it once the entry is drawn, and Return confirms once the chooser has caught
# up with the typing. Letters typed before the entry takes them would be lost, and an early
# Return may be swallowed by the completion: the whole answer is repeated while the dialog stays.
tl_answer_file_dialog() { # PATH
    local dialog attempt
    dialog=$(tl_wait_window "$TL_DIALOG_TITLE" 30) || tl_fail "no file dialog titled \"$TL_DIALOG_TITLE\" appeared"
    for attempt in 1 2 3 4 5; do
        # A chooser just shown may not take the focus yet: try again unless it has gone.
        if ! xdotool windowfocus --sync "$dialog" 2>/dev/null || ! tl__window_look "$dialog" "$TL_OUT/dialog-before.png"; then
            tl_no_window "$TL_DIALOG_TITLE" && return 0
            sleep 0.5
            continue
        fi
        xdotool key --clearmodifiers ctrl+l
        # Ctrl+L shows the location field, or selects its text; a save dialog may show that
        # field with its text selected already, and then nothing changes. Either way the typed
        # path replaces what the field holds, once the chooser stands still.
        tl_poll 2 tl__dialog_changed_from "$dialog" "$TL_OUT/dialog-before.png" || true
        tl_poll 10 tl__dialog_settled "$dialog" || continue
        xdotool type --delay 25 "$1"
        tl_poll 10 tl__dialog_settled "$dialog"
        xdotool key --clearmodifiers Return
        tl_poll 10 tl_no_window "$TL_DIALOG_TITLE" && return 0
    done
    tl_fail "the file dialog did not close after typing the path and Return"
}

# CTest runs every script in this folder, this one too: run directly, the library checks itself
# against the program (it finds the window, reads the screen, and stops what it started).
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    tl_init "$1"
    tl_start
    win=$(tl_wait_window "$TL_TITLE" 30) || tl_fail "no window named \"$TL_TITLE\" within 30 s"
    tl_window_geometry "$win"
    [ "$TL_WIN_W" -gt 0 ] && [ "$TL_WIN_H" -gt 0 ] || tl_fail "no geometry for window $win"
    tl_area "$TL_OUT/corner.png" 2 2 8 8 && [ "$(identify -format %wx%h "$TL_OUT/corner.png")" = 8x8 ] ||
        tl_fail "could not read an 8x8 area of the window from the screen"
    started=$TL_PID
    tl_stop
    kill -0 "$started" 2>/dev/null && tl_fail "tl_stop left the program running"
    tl_pass "lib.sh finds the window, reads the screen and stops the program"
fi
