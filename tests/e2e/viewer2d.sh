# The 2D layer viewer as a user sees it: "Edit input layer" on the start scene's JunctionBoxes
# shows its Noise input as a greyscale image; a left drag pans the pattern with the pointer and
# a right drag zooms it.
source "$(dirname "$0")/lib.sh"
tl_init "$1"

PANEL_X=450  # the panel subwindow's left edge in the 700-pixel window
VIEW_W=450
VIEW_H=600
MID_X=$((PANEL_X + 125))
Y_EDIT_INPUT=328  # "Edit input layer" (the selected variable is "Connectivity", fed by Noise)

click() { # X Y: a press held long enough for the panel to see it
    xdotool mousemove --window "$win" "$1" "$2"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.5
    xdotool mouseup 1
    sleep 0.3
}
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
crop_view() { # PNG X Y W H OUT: a rectangle of the view, in view coordinates
    convert "$1" -crop "$4x$5+$((TL_WIN_X + $2))+$((TL_WIN_Y + $3))" +repage "$6"
}
# Greyscale with a pattern: no colour anywhere in the view, and a spread of grey levels.
noise_shown() { # PNG
    local spread colour
    crop_view "$1" 1 1 $((VIEW_W - 2)) $((VIEW_H - 2)) "$TL_OUT/view.png"
    colour=$(convert "$TL_OUT/view.png" -colorspace HSL -channel G -separate -format "%[fx:maxima]" info:)
    spread=$(convert "$TL_OUT/view.png" -colorspace Gray -format "%[fx:standard_deviation]" info:)
    above 0.02 "$colour" && above "$spread" 0.05
}
# Pixels differing between two equally sized pictures.
differ() { compare -metric AE -fuzz 3% "$1" "$2" null: 2>&1 | awk '{print int($1)}'; }

tl_start
win=$(tl_wait_window "$TL_TITLE" 30) || tl_fail "no window named \"$TL_TITLE\" within 30 s"
tl_window_geometry "$win"
# The start scene's overview: roofs with the 3D view's background between them.
world_shown() { # PNG
    local f
    f=$(convert "$1" -crop "$((VIEW_W - 2))x$((VIEW_H - 2))+$((TL_WIN_X < 0 ? 0 : TL_WIN_X))+$((TL_WIN_Y < 0 ? 0 : TL_WIN_Y))" +repage \
        -fuzz 3% -fill black +opaque "rgb(89,89,128)" -fill white -opaque "rgb(89,89,128)" -format "%[fx:mean]" info:)
    above "$f" 0.05 && above 0.95 "$f"
}
start=$(tl_wait_picture 30 start world_shown) || tl_fail "the start scene is not shown (see $start)"

click "$MID_X" "$Y_EDIT_INPUT"
noise=$(tl_wait_picture 30 noise noise_shown) || tl_fail "the Noise input layer is not shown as a greyscale image (see $noise)"
tl_pass "\"Edit input layer\": the Noise layer as a greyscale image"

# Drag left by 100 pixels: the pattern follows the pointer, so what was at x + 100 is now at x.
tl_drag "$win" 1 300 300 200 300
panned_follows() { # PNG
    crop_view "$noise" 120 20 200 500 "$TL_OUT/was.png"
    crop_view "$1" 20 20 200 500 "$TL_OUT/now.png"
    crop_view "$1" 120 20 200 500 "$TL_OUT/same-place.png"
    [ "$(differ "$TL_OUT/was.png" "$TL_OUT/now.png")" -lt 2000 ] &&
        [ "$(differ "$TL_OUT/was.png" "$TL_OUT/same-place.png")" -gt 20000 ]
}
panned=$(tl_wait_picture 20 panned panned_follows) || tl_fail "a left drag did not pan the pattern with the pointer (see $panned)"
tl_pass "a left drag panned the pattern 100 pixels with the pointer"

# A right drag downwards enlarges the pattern: the picture changes, and is still greyscale.
tl_drag "$win" 3 200 200 200 300
zoomed_changed() { crop_view "$1" 20 20 400 500 "$TL_OUT/z1.png"; crop_view "$panned" 20 20 400 500 "$TL_OUT/z0.png";
    [ "$(differ "$TL_OUT/z0.png" "$TL_OUT/z1.png")" -gt 20000 ] && noise_shown "$1"; }
zoomed=$(tl_wait_picture 20 zoomed zoomed_changed) || tl_fail "a right drag did not zoom the pattern (see $zoomed)"
tl_pass "a right drag zoomed the pattern"
