# A whole ride as a user takes it: board a car, ride it two storeys up, leave it at a floor and
# walk on. The status line (F3) has to tell the rider what the car does: "riding, car moving"
# while it climbs and "riding, car stopped" while it stands at a floor with the rider in it (the
# moment to walk out); the view from inside a moving car shows the car, not a black screen; and
# once out, the keys walk the character as anywhere else.
#
# The scene is the shaft tower with the character at the axis of the shaft at (0, 0), looking
# along +x at the car in the column around (0.5, 0), whose open side faces +x (as in ride.sh).
# Time is paused while walking in, so the car stands still, and paused again at the stop where
# the rider leaves, so a loaded machine cannot make it miss the car's moment at the floor.
source "$(dirname "$0")/lib.sh"
tl_init "$1"
source "$(dirname "$0")/ride_common.bash"
hold() { # KEY SECONDS
    xdotool mousemove --window "$win" 200 300 keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}
step_towards_middle() { # KEY
    hold "$1" "$(awk -v x="$X" 'BEGIN { d = x - 0.5; h = (d < 0 ? -d : d) * 1.1 / 2; printf "%.3f", h < 0.03 ? 0.03 : h }')"
}

tl_start
win=$(tl_wait_window "$TL_TITLE" 30) || tl_fail "no window named \"$TL_TITLE\" within 30 s"
tl_window_geometry "$win"
tl_key "$win" l
tl_answer_file_dialog "$scene"
tl_poll 30 panel_names_scene || tl_fail "the panel does not name shaft_tower.xml after loading it"
tl_key "$win" g F3
at_start() { read_settled_status && [ "$STOREY" = 0 ] && [ "$X $Y $Z" = "0.0 0.0 0.1" ]; }
tl_poll 30 at_start || tl_fail "first person does not start at the shaft's axis: \"$STATUS_TEXT\""

# ---- board: walk into the car's column with time paused, then let it run
tl_key "$win" minus
paused() { read_status && [ "$RUNNING" = paused ]; }
tl_poll 20 paused || tl_fail "\"-\" did not pause the running time: \"$STATUS_TEXT\""
for step in $(seq 1 30); do
    tl_poll 20 read_settled_status || tl_fail "the status line did not settle while walking: \"$STATUS_TEXT\""
    between "$X" 0.4 100 && break
    [ "$step" -lt 30 ] || tl_fail "30 steps did not bring the character to the car: \"$STATUS_TEXT\""
    step_towards_middle w
done
tl_key "$win" minus
for step in $(seq 1 100); do
    between "$X" 0.4 0.6 && break
    step_towards_middle s
    sleep 0.1
    read_status
done
between "$X" 0.4 0.6 || tl_fail "steps back did not bring the character into the car: \"$STATUS_TEXT\""
tl_pass "walked into the car's column at $X, $Y, $Z"

# ---- ride: the status line says what the car does, storey by storey
moving_up() { read_status && [ "$CAR" = moving ]; }
tl_poll 40 moving_up || tl_fail "the status line never read \"riding, car moving\" in the car: \"$STATUS_TEXT\" (see $(tl_screenshot no-ride))"
# Inside the climbing car, turned round to its back wall (a left drag of 353 pixels turns the
# view by about half a turn), the view shows the car's wall lit by the rider's lamp, not a black
# screen; the same drag back faces the open side again.
tl_drag "$win" 1 50 300 403 300
shot=$(tl_screenshot riding-back-wall)
mean=$(tl_window_mean "$shot" 0 40 "$VIEW_W" $((VIEW_H - STATUS_H - 80)))
tl_drag "$win" 1 403 300 50 300
[ "$(tl_brightness "$mean")" -ge 20 ] ||
    tl_fail "the view from inside the moving car is black (mean colour $mean, see $shot)"
tl_pass "riding: the status line reads \"car moving\" and the car's back wall is lit (mean $mean)"

stopped_at() { read_status && [ "$CAR" = stopped ] && [ "$STOREY" -ge "$1" ] 2>/dev/null; }
tl_poll 40 stopped_at 1 ||
    tl_fail "the status line never read \"riding, car stopped\" at storey 1: \"$STATUS_TEXT\" (see $(tl_screenshot no-stop))"
tl_pass "at storey $STOREY the status line reads \"riding, car stopped\""
# Stay aboard: the car takes the rider on to storey 2. Pause there to step out at leisure; a
# stop missed (the car moved on before the pause) is tried again at the next floor.
left_at=""
for attempt in 1 2 3; do
    tl_poll 40 stopped_at 2 || tl_fail "the car did not stop at storey 2 or above: \"$STATUS_TEXT\""
    tl_key "$win" minus
    tl_poll 20 paused || tl_fail "\"-\" did not pause at the stop: \"$STATUS_TEXT\""
    if [ "$CAR" = stopped ]; then
        left_at=$STOREY
        break
    fi
    tl_key "$win" minus  # missed the stop: run on to the next one
done
[ -n "$left_at" ] || tl_fail "three stops passed without the rider paused at one of them"
tl_screenshot stopped >/dev/null

# ---- leave: walk out of the open side (forward), as F1 says
hold w 0.45
tl_poll 20 read_settled_status || tl_fail "the status line did not settle after walking out"
between "$X" 0.95 1.45 && [ "$CAR" = none ] ||
    tl_fail "walking forward out of the stopped car did not bring the character onto the shaft's ring: \"$STATUS_TEXT\" (see $(tl_screenshot leave))"
[ "$STOREY" = "$left_at" ] || tl_fail "leaving the car changed the storey: \"$STATUS_TEXT\""
out_x=$X
tl_pass "walked out of the car at storey $STOREY onto $X, $Y, $Z"

# ---- walk on, with time running: to the right (-y) until 3 cells from the car
tl_key "$win" minus
for step in $(seq 1 10); do
    hold d 0.6
    tl_poll 20 read_settled_status || tl_fail "the status line did not settle while walking on"
    echo "walk $step: at $X, $Y, $Z (storey $STOREY)"
    awk -v x="$X" -v y="$Y" 'BEGIN { exit !((x - 0.5) ^ 2 + y ^ 2 >= 9) }' && break
done
awk -v x="$X" -v y="$Y" 'BEGIN { exit !((x - 0.5) ^ 2 + y ^ 2 >= 9) }' ||
    tl_fail "the character did not get 3 cells away from the car: \"$STATUS_TEXT\" (see $(tl_screenshot walk-on))"
[ "$STOREY" = "$left_at" ] && [ "$CAR" = none ] || tl_fail "walking on left the storey or the ride changed: \"$STATUS_TEXT\""
tl_pass "walked on to $X, $Y, $Z on storey $STOREY, 3 cells from the car"
tl_alive || tl_fail "the program ended"
