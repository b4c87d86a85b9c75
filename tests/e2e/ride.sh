# Riding an elevator car as a user: load the example scene with the shaft tower, switch to first
# person, show the status line (F3) and read the storey; walk from the shaft's axis into the car on
# its rail ahead and wait there, never pressing space or "c": the car comes by within one cycle
# of ten seconds, takes the character aboard and sets it down on the storey above, and the status
# line's storey reads higher than before.
#
# The example scene starts the character outside a shaft, looking at it; this test loads a copy
# that starts it at the axis of a 3 x 3 shaft (0, 0, 0.1) looking along +x instead. The car on that side runs in the column around (0.5, 0), 0.3 units square, its open side facing +x.
# Nothing stops a walker from the axis, so the walk is steered by the position the status line
# prints, with time paused so that the cars stand still: short steps of "w" until the eye is in
# the column, whatever the machine's load made of a key press. Once time runs again, whichever
# moment of its cycle the car is at, it passes the eye: the character boards a departing or
# moving car that holds it, rides it through the floor above and is set down there.
source "$(dirname "$0")/lib.sh"
tl_init "$1"
source "$(dirname "$0")/ride_common.bash"

tl_start
win=$(tl_wait_window "$TL_TITLE" 30) || tl_fail "no window named \"$TL_TITLE\" within 30 s"
tl_window_geometry "$win"

# ---- load the shaft tower through the file chooser
tl_key "$win" l
tl_answer_file_dialog "$scene"
tl_poll 30 panel_names_scene || {
    tl_no_window "XML Failure" || tl_fail "loading $scene showed an \"XML Failure\" message"
    tl_fail "the panel does not name shaft_tower.xml after loading it (see $(tl_screenshot loaded))"
}
tl_pass "l and a typed path load $(basename "$scene")"

# ---- first person, the status line, and the storey before the ride
tl_key "$win" g F3
at_start() { read_settled_status && [ "$STOREY" = 0 ] && [ "$X $Y $Z" = "0.0 0.0 0.1" ]; }
tl_poll 30 at_start ||
    tl_fail "the status line does not read storey 0 at 0.0, 0.0, 0.1 in first person: \"$STATUS_TEXT\" (see $(tl_screenshot status-start))"
grep -q "First person" <<<"$STATUS_TEXT" || tl_fail "the status line does not name the first-person view: $STATUS_TEXT"
first_storey=$STOREY
tl_screenshot status-start >/dev/null
tl_pass "F3 in first person reads storey $first_storey at the shaft's axis"

# ---- pause, walk into the car's column, run again
tl_key "$win" minus
paused() { read_status && [ "$RUNNING" = paused ]; }
tl_poll 20 paused || tl_fail "\"-\" did not pause the running time: \"$STATUS_TEXT\" (see $(tl_screenshot pause))"

# A step of KEY held long enough for about half the way left to the column's middle.
step_towards_middle() { # KEY
    local hold
    hold=$(awk -v x="$X" 'BEGIN { d = x - 0.5; h = (d < 0 ? -d : d) * 1.1 / 2; printf "%.3f", h < 0.03 ? 0.03 : h }')
    xdotool mousemove --window "$win" 200 300 keydown "$1"
    sleep "$hold"
    xdotool keyup "$1"
}
# Steps along the heading (+x) with "w" until the printed x is 0.4 or more; the printed 0.4 .. 0.6
# is inside the column (0.35 .. 0.65).
for step in $(seq 1 30); do
    tl_poll 20 read_settled_status || tl_fail "the status line did not settle while walking: \"$STATUS_TEXT\""
    echo "step $step: at $X, $Y, $Z (storey $STOREY)"
    between "$X" 0.4 100 && break
    [ "$step" -lt 30 ] || tl_fail "30 steps did not bring the character to the car: \"$STATUS_TEXT\" (see $(tl_screenshot walk))"
    step_towards_middle w
done
tl_key "$win" minus  # time runs again
# A step too far (the car stood away from the character's height, so nothing stopped it) leaves
# the character beyond the car's open side. While the car is away the shaft closes that side
# with a door at this floor; when the car rests here the door opens, and short steps back with
# "s" walk in (its back wall would stop a longer one inside). Short, because a car that leaves
# takes the character along, and a key held on through the ride could walk it out of the car.
for step in $(seq 1 100); do
    between "$X" 0.4 0.6 && break
    step_towards_middle s
    sleep 0.1
    read_status && echo "back $step: at $X, $Y, $Z (storey $STOREY)"
done
between "$X" 0.4 0.6 ||
    tl_fail "steps back did not bring the character into the car: \"$STATUS_TEXT\" (see $(tl_screenshot walk-back))"
between "$Y" -0.1 0.1 || tl_fail "walking along +x left the line y = 0: \"$STATUS_TEXT\""
tl_screenshot in-car >/dev/null
tl_pass "walked into the car's column: at $X, $Y, $Z (storey $STOREY)"

# The floor above, reached by the ride: a higher storey, the eye at least that storey's floor
# high (OCR must agree with itself), and still in the car's column.
ridden_up() {
    read_status && [ "$STOREY" -gt "$first_storey" ] 2>/dev/null &&
        awk -v z="$Z" -v s="$STOREY" 'BEGIN { exit !(z >= 2 * s) }' && between "$X" 0.3 0.7 && between "$Y" -0.2 0.2
}
# The car passes within one cycle of running time and climbs a storey in the next: 20 s, and
# some more for a loaded machine.
tl_poll 90 ridden_up ||
    tl_fail "the status line still reads \"$STATUS_TEXT\" after waiting in the car (see $(tl_screenshot not-ridden))"
tl_screenshot ridden >/dev/null
tl_pass "F3's status line went from storey $first_storey to storey $STOREY riding the car up (at $X, $Y, $Z)"
tl_alive || tl_fail "the program ended"
