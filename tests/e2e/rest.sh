# A window at rest costs nothing, and it keeps drawing while a dialog is open. As a user: the
# start scene (no cars) with time paused and no input uses under 2 % of a core over 5 s (from
# /proc/PID/stat), yet F1 still shows the help at once; the shaft tower loaded through the chooser
# keeps moving frame after frame with time running; "l" again: while the chooser is open, the
# cars behind it keep moving, and the file chosen then loads.
source "$(dirname "$0")/lib.sh"
tl_init "$1"
command -v zenity >/dev/null || tl_fail "zenity is missing (scripts/install-deps)"

VIEW_W=450
VIEW_H=600
REST_LIMIT=2.0  # percent of one core
exe_dir=$(cd "$(dirname "$TL_PROGRAM")" && pwd)
tower="$exe_dir/scenes/shaft_tower.xml"
maze="$exe_dir/scenes/junction_maze.xml"
[ -f "$tower" ] && [ -f "$maze" ] || tl_fail "the example scenes are missing beside the program"
[ -e "$exe_dir/default.xml" ] && tl_fail "a default.xml beside the program would change the start scene"

# Percent of one core the program used over SECONDS (user + system time of the process).
cpu_percent() { # SECONDS
    local t0 t1 hz
    hz=$(getconf CLK_TCK)
    t0=$(awk '{print $14 + $15}' "/proc/$TL_PID/stat") || return 1
    sleep "$1"
    t1=$(awk '{print $14 + $15}' "/proc/$TL_PID/stat") || return 1
    awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$1" 'BEGIN { printf "%.2f\n", (b - a) * 100 / (hz * s) }'
}
below() { awk -v v="$1" -v lim="$2" 'BEGIN { exit !(v < lim) }'; }

# How many of N looks of the view area, taken one after the other, differ from the look before.
changing_looks() { # N
    local k changed=0
    tl_area "$TL_OUT/look-0.png" 40 40 $((VIEW_W - 80)) $((VIEW_H - 80)) || return 1
    for k in $(seq 1 "$1"); do
        sleep 0.1
        tl_area "$TL_OUT/look-$k.png" 40 40 $((VIEW_W - 80)) $((VIEW_H - 80)) || return 1
        tl_same "$TL_OUT/look-$((k - 1)).png" "$TL_OUT/look-$k.png" || changed=$((changed + 1))
    done
    echo "$changed"
}
view_spread() { # PNG: grey spread of the view, thousandths
    convert "$1" -crop "${VIEW_W}x${VIEW_H}+${TL_WIN_X}+${TL_WIN_Y}" +repage -colorspace Gray \
        -format "%[fx:int(1000*standard_deviation)]" info:
}

tl_start
win=$(tl_wait_window "$TL_TITLE" 30) || tl_fail "no window named \"$TL_TITLE\""
tl_window_geometry "$win"
tl_wait_area_settled 20 2 2 $((VIEW_W - 4)) $((VIEW_H - 4)) || tl_fail "the start scene did not settle"

# ---- at rest: time paused, no input (the panel's last quiet frames after the key are let pass)
tl_key "$win" minus
sleep 6
rest=$(cpu_percent 5) || tl_fail "could not read /proc/$TL_PID/stat"
below "$rest" "$REST_LIMIT" || tl_fail "at rest the program used $rest % of a core over 5 s (limit $REST_LIMIT %)"
tl_pass "at rest (time paused, no input) the program uses $rest % of a core over 5 s"
tl_area "$TL_OUT/rest.png" 2 2 $((VIEW_W - 4)) $((VIEW_H - 4))
tl_key "$win" F1
tl_wait_area_changed 5 "$TL_OUT/rest.png" 2 2 $((VIEW_W - 4)) $((VIEW_H - 4)) || tl_fail "F1 showed nothing on a window at rest"
tl_key "$win" F1
tl_pass "a key wakes the window at rest at once (F1 shows the help)"

# ---- the shaft tower with time running: frames keep coming
tl_key "$win" minus l
tl_answer_file_dialog "$tower"
tl_no_window "$TL_DIALOG_TITLE" || tl_fail "the chooser is still open after answering it"
tower_shown() { [ "$(view_spread "$1")" -ge 20 ]; }
tl_wait_picture 30 tower tower_shown >/dev/null || tl_fail "the shaft tower is not shown after loading it"
tl_wait_area_changed 20 "$TL_OUT/rest.png" 2 2 $((VIEW_W - 4)) $((VIEW_H - 4)) || tl_fail "the view did not change after loading the shaft tower"
# The cars stand still at each floor for about a second of their ten: over 20 looks (two seconds
# or more) at least half see them move, wherever the looks fall in the cycle.
changed=$(changing_looks 20)
[ "$changed" -ge 10 ] || tl_fail "with cars running only $changed of 20 looks 0.1 s apart differ from the one before"
running=$(cpu_percent 3)
tl_pass "cars running: $changed of 20 looks differ from the one before; the program draws ($running % of a core)"

# ---- "l" again: the cars keep moving behind the open chooser, then the chosen file loads
tl_key "$win" l
dialog=$(tl_wait_window "$TL_DIALOG_TITLE" 30) || tl_fail "no file chooser appeared"
# The chooser opens over the view (there is no window manager): move it aside, as a user would.
xdotool windowmove "$dialog" $((TL_WIN_X + TL_WIN_W + 20)) 0
tl_poll 10 bash -c "xwininfo -id $dialog | grep -q 'Absolute upper-left X: *$((TL_WIN_X + TL_WIN_W + 20))'" ||
    tl_fail "could not move the chooser aside"
moved_away() { tower_shown "$(tl_screenshot moved)"; }
tl_poll 10 moved_away || tl_fail "the view was not drawn again where the chooser was (see $(tl_screenshot moved))"
changed=$(changing_looks 20)
[ "$changed" -ge 8 ] || tl_fail "while the chooser is open only $changed of 20 looks of the view differ: the window stopped drawing"
tl_pass "while the chooser is open the view is drawn again where it was and keeps moving ($changed of 20 looks differ)"
cp "$TL_OUT/look-20.png" "$TL_OUT/before-maze.png"  # the tower, as last seen behind the chooser
tl_answer_file_dialog "$maze"
maze_loaded() { # the maze has no cars: the view stands still once it is shown
    tl_wait_area_settled 2 40 40 $((VIEW_W - 80)) $((VIEW_H - 80)) &&
        tl_area "$TL_OUT/maze.png" 40 40 $((VIEW_W - 80)) $((VIEW_H - 80)) &&
        [ "$(compare -metric AE -fuzz 8% "$TL_OUT/before-maze.png" "$TL_OUT/maze.png" null: 2>&1 | awk '{print int($1)}')" -gt 20000 ]
}
tl_poll 30 maze_loaded || tl_fail "the junction maze chosen after the wait did not load (see $(tl_screenshot maze))"
tl_no_window "XML Failure" || tl_fail "loading the maze showed \"XML Failure\""
tl_pass "the file chosen in the chooser that stayed open loads"
