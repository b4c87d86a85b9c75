# The main window as a user first sees it: its title and size, the control panel on the right,
# the view beside it, and both following a resize of the window. Drags and command keys over the
# view leave the program running and drawing.
source "$(dirname "$0")/lib.sh"
tl_init "$1"

PANEL_WIDTH=250

# The panel is light (an ImGui window in the light theme); the view beside it, whatever it
# shows, is clearly darker on average.
panel_drawn() { # WINDOW_WIDTH WINDOW_HEIGHT PNG
    local w=$1 h=$2 png=$3 panel view
    panel=$(tl_brightness "$(tl_window_mean "$png" $((w - PANEL_WIDTH + 4)) 4 $((PANEL_WIDTH - 8)) $((h - 8)))")
    view=$(tl_brightness "$(tl_window_mean "$png" 2 2 $((w - PANEL_WIDTH - 4)) $((h - 4)))")
    [ "$panel" -ge 170 ] && [ "$view" -le $((panel - 50)) ]
}

# Panel and view meet exactly at the panel's left edge, at the top, middle and bottom.
check_boundary() { # WINDOW_WIDTH WINDOW_HEIGHT PNG
    local w=$1 h=$2 png=$3 y inside outside
    for y in 3 $((h / 2)) $((h - 3)); do
        outside=$(tl_window_pixel "$png" $((w - PANEL_WIDTH - 2)) "$y")
        inside=$(tl_window_pixel "$png" $((w - PANEL_WIDTH + 3)) "$y")
        [ "$(tl_brightness "$inside")" -ge 200 ] || tl_fail "panel pixel at ($((w - PANEL_WIDTH + 3)), $y) is $inside, not the panel's light background"
        tl_close "$inside" "$outside" 60 && tl_fail "view pixel at ($((w - PANEL_WIDTH - 2)), $y) is $outside, like the panel ($inside)"
    done
    return 0
}

tl_start
win=$(tl_wait_window "$TL_TITLE" 30) || tl_fail "no visible window named \"$TL_TITLE\" within 30 s"
[ "$(xdotool getwindowname "$win")" = "$TL_TITLE" ] || tl_fail "window title is \"$(xdotool getwindowname "$win")\""
tl_pass "window \"$TL_TITLE\" is shown"

tl_window_geometry "$win"
[ "$TL_WIN_W" = 700 ] && [ "$TL_WIN_H" = 600 ] || tl_fail "window is ${TL_WIN_W}x$TL_WIN_H, not 700x600"
tl_poll 10 bash -c "xwininfo -id $win -children | grep -q '${PANEL_WIDTH}x600+450+0'" ||
    tl_fail "no ${PANEL_WIDTH}x600 panel subwindow at x 450: $(tl_child_geometries "$win" | tr '\n' ' ')"
tl_pass "700x600 window with a ${PANEL_WIDTH}x600 panel subwindow on its right"

png=$(tl_wait_picture 20 start panel_drawn 700 600) || tl_fail "panel or view not drawn as expected (see $png)"
check_boundary 700 600 "$png"
tl_pass "light panel on the right, darker view beside it"

# "g" switches the World between the overview and the walker's eye, and back.
# Compare the 450x600 view area of two screenshots: REFERENCE PNG (the order tl_wait_picture uses).
view_differs() { [ "$(tl_window_diff "$1" "$2" 0 0 450 600)" -gt 20000 ]; }
view_same() { [ "$(tl_window_diff "$1" "$2" 0 0 450 600)" -lt 2000 ]; }
overview=$(tl_screenshot overview)
tl_key "$win" g
png=$(tl_wait_picture 10 character view_differs "$overview") || tl_fail "\"g\" did not change the view (see $png)"
tl_key "$win" g
png=$(tl_wait_picture 10 overview-again view_same "$overview") || tl_fail "a second \"g\" did not bring the overview back (see $png)"
tl_pass "\"g\" toggles the 3D view mode and back"

# Typed over an empty part of the panel, "g" still reaches the views.
tl_key_at "$win" 600 590 g
png=$(tl_wait_picture 10 g-over-panel view_differs "$overview") || tl_fail "\"g\" typed over the panel did not reach the view (see $png)"
tl_key "$win" g
png=$(tl_wait_picture 10 overview-third view_same "$overview") || tl_fail "no overview after the fourth \"g\" (see $png)"
tl_pass "keys typed over the panel reach the views"

# A left drag pans the overview camera.
tl_drag "$win" 1 100 300 160 250
png=$(tl_wait_picture 10 panned view_differs "$overview") || tl_fail "a left drag did not move the view (see $png)"
tl_pass "a left drag over the view moves the camera"

# Pause and two view toggles leave the overview where it was; the first toggle is seen before
# the second is typed, so the overview coming back is not just the keys not read yet.
panned=$png
tl_key "$win" minus g
png=$(tl_wait_picture 10 paused-character view_differs "$panned") || tl_fail "\"- g\" did not change the view (see $png)"
tl_key "$win" g minus
png=$(tl_wait_picture 10 keys view_same "$panned") || tl_fail "\"- g g -\" did not come back to the same overview (see $png)"
tl_pass "\"- g g -\" ends in the same overview"

# A right drag and a Ctrl+left drag change the overview camera's distance.
view_moved() { [ "$(tl_window_diff "$1" "$2" 0 0 450 600)" -gt 5000 ]; }
tl_drag "$win" 3 100 300 100 350
zoomed=$(tl_wait_picture 10 zoomed view_moved "$png") || tl_fail "a right drag did not change the view (see $zoomed)"
tl_drag "$win" 1 200 200 180 260 ctrl
png=$(tl_wait_picture 10 ctrl-zoomed view_moved "$zoomed") || tl_fail "a Ctrl+left drag did not change the view (see $png)"
tl_pass "right and Ctrl+left drags change the camera distance"

# A Shift+left drag upwards raises the selected variable: the panel's "Value: " field changes.
# The default scene's first variables are fed by input layers (a drag leaves those alone), so
# "Node height", a constant, is chosen in "Select variable" first.
tl_area "$TL_OUT/select-before.png" 470 198 190 14
tl_area "$TL_OUT/below-select.png" 470 220 190 14
tl_click "$win" 565 205
tl_wait_area_changed 10 "$TL_OUT/below-select.png" 470 220 190 14 || tl_fail "the \"Select variable\" list did not open"
tl_click "$win" 565 262
tl_wait_area_changed 10 "$TL_OUT/select-before.png" 470 198 190 14 || tl_fail "could not choose \"Node height\""
tl_wait_area_settled 10 470 198 190 40 || tl_fail "the panel did not settle after choosing \"Node height\""
tl_area "$TL_OUT/value-before.png" 530 222 90 12
tl_drag "$win" 1 200 200 200 150 shift
tl_wait_area_changed 10 "$TL_OUT/value-before.png" 530 222 90 12 ||
    tl_fail "a Shift+left drag did not change the value shown in the panel"
tl_alive || tl_fail "the program ended after keys and drags over the view"
png=$(tl_wait_picture 10 after-input panel_drawn 700 600) || tl_fail "not drawn after keys and drags (see $png)"
tl_pass "a Shift+left drag adjusts the selected variable; the program keeps drawing"

# A wider, lower window: the panel keeps its width on the right, the view takes the rest.
xdotool windowsize "$win" 900 500
tl_poll 10 bash -c "xwininfo -id $win -children | grep -q '${PANEL_WIDTH}x500+650+0'" ||
    tl_fail "panel not moved to x 650 with height 500: $(tl_child_geometries "$win" | tr '\n' ' ')"
tl_window_geometry "$win"
png=$(tl_wait_picture 20 resized panel_drawn 900 500) || tl_fail "not redrawn after the resize (see $png)"
check_boundary 900 500 "$png"
tl_pass "after a resize to 900x500 the panel is still ${PANEL_WIDTH} px wide on the right"

tl_alive || tl_fail "the program ended"
