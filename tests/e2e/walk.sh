# Walking as a user: start Towerloom, switch to the first-person view with "g", hold "w" for a
# second and see the picture change as the character walks, turn the view with a left drag, and
# return to the overview with "g".
source "$(dirname "$0")/lib.sh"
tl_init "$1"

VIEW_W=450  # the drawing area beside the 250-pixel panel of the 700 x 600 window
VIEW_H=600
BACKGROUND="89 89 128"  # the 3D view's clear colour

# Fraction (0..1) of the view's pixels within 3 % of the background colour.
background_fraction() { # PNG
    local x=$((TL_WIN_X < 0 ? 0 : TL_WIN_X)) y=$((TL_WIN_Y < 0 ? 0 : TL_WIN_Y))
    convert "$1" -crop "$((VIEW_W - 2))x$((VIEW_H - 2))+$x+$y" +repage -fuzz 3% \
        -fill black +opaque "rgb(89,89,128)" -fill white -opaque "rgb(89,89,128)" -format "%[fx:mean]" info:
}
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
# Pixels of the view that differ between two screenshots.
view_diff() { tl_window_diff "$1" "$2" 1 1 $((VIEW_W - 2)) $((VIEW_H - 2)); }
# True when PNG differs from BEFORE in more than MIN pixels of the view.
differs_from() { # BEFORE MIN PNG
    [ "$(view_diff "$1" "$3")" -gt "$2" ]
}
overview_shown() { # PNG: the storey's roofs with sky between them
    local f
    f=$(background_fraction "$1")
    above "$f" 0.05 && above 0.95 "$f"
}

tl_start
win=$(tl_wait_window "$TL_TITLE" 30) || tl_fail "no window named \"$TL_TITLE\" within 30 s"
tl_window_geometry "$win"

start=$(tl_wait_picture 30 start overview_shown) || tl_fail "the start scene's overview is not shown (see $start)"
tl_pass "overview of the start scene"

# "g": first person, standing at the origin on storey 0 looking along +x.
tl_key "$win" g
first=$(tl_wait_picture 20 first-person differs_from "$start" $((VIEW_W * VIEW_H / 5))) ||
    tl_fail "\"g\" did not change the view to first person (see $first)"
tl_pass "\"g\" switched to the first-person view"

# Hold "w" for a second: about 0.9 units forward.
xdotool mousemove --window "$win" 200 300 keydown w
sleep 1
xdotool keyup w
walked=$(tl_wait_picture 20 walked differs_from "$first" $((VIEW_W * VIEW_H / 10))) ||
    tl_fail "holding \"w\" did not change the first-person picture (see $walked)"
tl_alive || tl_fail "the program ended while walking"
tl_pass "holding \"w\" walked: the picture changed"

# A left drag to the left turns the view to the left. The lamp-lit floor and ceiling look the
# same in every direction, so only the walls move: a turn changes a few percent of the view,
# however far the walk went (that depends on how many ticks a loaded machine ran); a drag that
# does nothing changes none.
tl_drag "$win" 1 300 300 150 300
turned=$(tl_wait_picture 20 turned differs_from "$walked" $((VIEW_W * VIEW_H / 50))) ||
    tl_fail "a left drag did not turn the first-person view (see $turned)"
tl_pass "a left drag turned the view"

# "g" again: back to the overview, which follows the character.
tl_key "$win" g
back=$(tl_wait_picture 20 overview-again overview_shown) || tl_fail "\"g\" did not return to the overview (see $back)"
tl_pass "\"g\" returned to the overview"
