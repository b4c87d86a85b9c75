# The control panel used as a user uses it: add an elevator shaft layer and see the shafts in the
# 3D view, feed a variable with a Circles layer and see the circles in the 2D viewer, Shift+drag
# the variable and see the value field and the circles change, type a value, go back to the base
# layer, switch to wireframe, then F9 and check the BMP against the window's pixels.
source "$(dirname "$0")/lib.sh"
tl_init "$1"

PANEL_X=450  # the panel subwindow's left edge in the window (700-pixel window, 250-pixel panel)
VIEW_W=450
VIEW_H=600

# Panel widgets in window coordinates: x in the middle of the panel, y of each row as the panel
# lays them out (top to bottom in the panel's order). Popup rows are those of an opened combo box.
MID_X=$((PANEL_X + 125))
Y_BASE_TYPES=50
Y_BASE_TYPES_ITEM_ELEVATOR=125   # 4th row of the "Base layer types: " popup
Y_ADD_LAYER=110
Y_VALUE=228
VALUE_X=$((PANEL_X + 160))
Y_INPUT_TYPES=266
Y_INPUT_TYPES_ITEM_CIRCLES=323   # 3rd row of the "Layer Types: " popup
Y_ASSIGN=287
Y_GO_TO_PARENT=362
WIREFRAME_X=$((PANEL_X + 160))
Y_RENDER=454

BACKGROUND="89 89 128"  # the 3D view's clear colour
SHAFT_ROOF="103 58 37"  # lit top of the blocks around an elevator shaft

# The panel reads the mouse once per frame; it keeps a release that arrives before a frame saw
# its press until one has, so a single click always reaches it. Every step below clicks once
# and then polls, with a time limit, for what the click must show.
area() { # X Y W H PNG: a rectangle of the window, from the screen
    tl_area "$5" "$1" "$2" "$3" "$4"
}
# Clicks X Y and waits until the rectangle X0 Y0 W H looks different (a list opened or closed,
# a text field took the click).
click_and_see() { # X Y X0 Y0 W H
    local before="$TL_OUT/before-click.png"
    area "$3" "$4" "$5" "$6" "$before" || return 1
    tl_click "$win" "$1" "$2"
    tl_wait_area_changed 15 "$before" "$3" "$4" "$5" "$6"
}
# The popup rows of an open list, right of their texts: nothing of the panel behind shows through.
popup_opaque() { # ROW_Y: a row of the open popup below its first (highlighted) one
    area $((PANEL_X + 130)) "$1" 85 30 "$TL_OUT/popup.png"
    [ "$(convert "$TL_OUT/popup.png" -format %k info:)" = 1 ]
}
# Opens a combo box at row Y, checks its popup, and picks the popup row at ROW_Y; the combo's
# shown text must change.
choose() { # Y ROW_Y WHAT
    click_and_see "$MID_X" "$1" $((PANEL_X + 8)) $(($2 - 6)) 200 12 || tl_fail "the list for $3 did not open"
    tl_wait_area_settled 10 $((PANEL_X + 8)) $(($1 + 10)) 230 80 || tl_fail "the list for $3 did not settle"
    popup_opaque $(($1 + 34)) || tl_fail "the widgets behind the open list for $3 show through it (see $TL_OUT/popup.png)"
    click_and_see "$MID_X" "$2" $((PANEL_X + 8)) $(($1 - 6)) 200 12 || tl_fail "could not choose $3"
}
# A key held until CHECK succeeds (the panel has seen it down), then released.
hold_key_until() { # KEY SECONDS NAME CHECK [ARGS...]
    local key=$1 seconds=$2 name=$3 status=0
    shift 3
    xdotool keydown "$key"
    tl_wait_picture "$seconds" "$name" "$@" || status=1
    xdotool keyup "$key"
    return "$status"
}

# Fraction (0..1, as text) of the view's pixels within FUZZ percent of colour "R G B".
view_fraction() { # PNG "R G B" FUZZ
    local r g b
    read -r r g b <<<"$2"
    local x=$((TL_WIN_X < 0 ? 0 : TL_WIN_X)) y=$((TL_WIN_Y < 0 ? 0 : TL_WIN_Y))
    convert "$1" -crop "$((VIEW_W - 2))x$((VIEW_H - 2))+$x+$y" +repage -fuzz "$3%" \
        -fill black +opaque "rgb($r,$g,$b)" -fill white -opaque "rgb($r,$g,$b)" -format "%[fx:mean]" info:
}
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

shafts_shown() { above "$(view_fraction "$1" "$SHAFT_ROOF" 5)" 0.03; }
circles_shown() { # PNG: a black and white picture, nothing of the 3D view's background
    local white black
    white=$(view_fraction "$1" "255 255 255" 1)
    black=$(view_fraction "$1" "0 0 0" 1)
    above "$white" 0.03 && above "$black" 0.03 && above 0.001 "$(view_fraction "$1" "$BACKGROUND" 3)"
}
whiter_than() { above "$(view_fraction "$2" "255 255 255" 1)" "$1"; }
world_shown() { above "$(view_fraction "$1" "$BACKGROUND" 3)" 0.05; }
mostly_background() { above "$(view_fraction "$2" "$BACKGROUND" 3)" "$1"; }

# The value field's pixels, to see whether its text changed.
value_field() { # PNG OUT
    convert "$1" -crop "150x14+$((TL_WIN_X + VALUE_X - 60))+$((TL_WIN_Y + Y_VALUE - 7))" +repage "$2"
}
value_changed_from() { # BEFORE_PNG PNG
    value_field "$2" "$TL_OUT/value-now.png"
    [ "$(compare -metric AE "$1" "$TL_OUT/value-now.png" null: 2>&1)" != 0 ]
}

exe_dir=$(cd "$(dirname "$TL_PROGRAM")" && pwd)
[ -e "$exe_dir/default.xml" ] && tl_fail "a default.xml beside the program would change the start scene this test expects"

tl_start
win=$(tl_wait_window "$TL_TITLE" 30) || tl_fail "no window named \"$TL_TITLE\" within 30 s"
tl_window_geometry "$win"
[ "$TL_WIN_W" = 700 ] && [ "$TL_WIN_H" = 600 ] || tl_fail "window is ${TL_WIN_W}x$TL_WIN_H, not 700x600"

# The start scene (no default.xml beside the program: built-in) in the 3D view, and a panel
# with widgets on it: the dark combo arrow of "Base layer types: " stands out of the light panel.
panel_has_widgets() {
    local darkest
    darkest=$(convert "$1" -crop "24x12+$((TL_WIN_X + PANEL_X + 215))+$((TL_WIN_Y + Y_BASE_TYPES - 6))" +repage \
        -colorspace Gray -format "%[fx:int(255*minima.r)]" info:)
    [ "$darkest" -lt 60 ]
}
png=$(tl_wait_picture 30 start panel_has_widgets) ||
    tl_fail "the control panel shows no widgets: is it installed into the program? (see $png)"
world_shown "$png" || tl_fail "the start scene is not shown in the 3D view (see $png)"
shafts_shown "$png" && tl_fail "shafts before any ElevatorShaft layer was added (see $png)"
tl_pass "panel drawn beside the start scene"

# "Layer Variables" sits inside "Layer controls": on the row of "Value: " the right edges of the
# two boxes are two separate dark lines, not one.
edge_columns=$(convert "$png" -crop "50x1+$((TL_WIN_X + PANEL_X + 200))+$((TL_WIN_Y + Y_VALUE))" +repage -depth 8 txt:- |
    grep -c '#828282')
[ "$edge_columns" -ge 2 ] || tl_fail "the Layer Variables box's right edge lies on the Layer controls box's (see $png)"
tl_pass "the Layer Variables box is nested inside Layer controls"

# "Base layer types: " -> ElevatorShaft, then "Add new layer".
choose "$Y_BASE_TYPES" "$Y_BASE_TYPES_ITEM_ELEVATOR" ElevatorShaft
tl_click "$win" "$MID_X" "$Y_ADD_LAYER"
png=$(tl_wait_picture 30 shafts shafts_shown) || tl_fail "no elevator shafts in the 3D view after adding the layer (see $png)"
tl_pass "ElevatorShaft layer added: shafts in the 3D view"

# Its variable "Distribution" is selected; "Layer Types: " -> Circles, "Assign input layer".
choose "$Y_INPUT_TYPES" "$Y_INPUT_TYPES_ITEM_CIRCLES" Circles
tl_click "$win" "$MID_X" "$Y_ASSIGN"
png=$(tl_wait_picture 30 circles circles_shown) || tl_fail "the 2D viewer does not show the Circles layer (see $png)"
white_before=$(view_fraction "$png" "255 255 255" 1)
value_field "$png" "$TL_OUT/value-before.png"
tl_pass "Circles assigned: black and white circles in the 2D viewer"
# The variables' box names the layer being edited, as towerloom-cli info names layers (the
# panel's window is drawn on a frame of its own, so it is read until it has caught up).
read_title() {
    tl_area "$TL_OUT/title-area.png" $((PANEL_X + 15)) 162 220 16 || return 1
    convert "$TL_OUT/title-area.png" -colorspace Gray -resize 300% "$TL_OUT/title.png"
    title=$(tesseract "$TL_OUT/title.png" - --psm 7 2>/dev/null | tr -d '\n')
    grep -q "Variables of Circles [0-9]" <<<"$title"
}
tl_poll 10 read_title || tl_fail "the variables' box does not name the Circles layer edited: \"$title\""
tl_pass "the panel names the layer edited: \"$title\""

# Shift+drag upwards over the view raises the selected variable (the circles' radius).
tl_drag "$win" 1 200 400 200 370 shift
png=$(tl_wait_picture 20 adjusted value_changed_from "$TL_OUT/value-before.png") ||
    tl_fail "the value field did not change after a Shift+drag (see $png)"
whiter_than "$white_before" "$png" || tl_fail "the circles did not grow after a Shift+drag (see $png)"
tl_pass "Shift+drag: the value field and the circles changed"

# Enter in "Value: " sets the variable: a small radius gives less white than before.
value_field "$png" "$TL_OUT/value-before.png"
white_dragged=$(view_fraction "$png" "255 255 255" 1)
# A click selects the whole text (the selection shows over the text's start). Typed characters
# queue up until the panel's next frame; Enter is a key state, held until the panel applied it.
click_and_see "$VALUE_X" "$Y_VALUE" $((PANEL_X + 75)) $((Y_VALUE - 6)) 60 12 || tl_fail "the value field did not take the click"
xdotool type --delay 150 "0.1"
less_white() { above "$white_dragged" "$(view_fraction "$1" "255 255 255" 1)" && value_changed_from "$TL_OUT/value-before.png" "$1"; }
png=$(hold_key_until Return 20 typed less_white) || tl_fail "typing 0.1 and Enter in the value field changed nothing (see $png)"
tl_pass "a value typed into the field is applied"

# Text that is no number, and a number beyond the range, are not dropped silently: the message
# line over the view says what the variable takes and what it kept.
message_line() { # PNG: the message line's text by OCR (light on dark)
    convert "$1" -crop "450x20+$TL_WIN_X+$TL_WIN_Y" +repage -colorspace Gray -negate -resize 300% "$TL_OUT/message.png"
    tesseract "$TL_OUT/message.png" - --psm 7 2>/dev/null | tr -d '\n'
}
says() { MESSAGE=$(message_line "$2"); grep -q "$1" <<<"$MESSAGE"; }
says_clamped() { MESSAGE=$(message_line "$1"); grep -q "kept" <<<"$MESSAGE" && ! grep -q "number" <<<"$MESSAGE"; }
for typed in abc -5; do
    value_field "$(tl_screenshot before-$typed)" "$TL_OUT/value-before.png"
    click_and_see "$VALUE_X" "$Y_VALUE" $((PANEL_X + 75)) $((Y_VALUE - 6)) 60 12 || tl_fail "the value field did not take the click"
    xdotool type --delay 150 -- "$typed"
    check=(says_clamped)
    [ "$typed" = abc ] && check=(says "not a number")
    png=$(hold_key_until Return 20 "typed$typed" "${check[@]}") ||
        tl_fail "typing \"$typed\" and Enter said nothing on the message line (see $png)"
    MESSAGE=$(message_line "$png")
    grep -q "takes.*to.*kept" <<<"$MESSAGE" || tl_fail "the message for \"$typed\" does not say the range and the value kept: \"$MESSAGE\""
    tl_pass "\"$typed\" in the value field: \"$MESSAGE\""
done

# "Go to parent": the ElevatorShaft layer is current again and the 3D view comes back.
tl_click "$win" "$MID_X" "$Y_GO_TO_PARENT"
png=$(tl_wait_picture 30 parent world_shown) || tl_fail "the 3D view did not come back after \"Go to parent\" (see $png)"
solid=$(view_fraction "$png" "$BACKGROUND" 3)

# "Wireframe": the solid surfaces give way to lines over the background.
tl_click "$win" "$WIREFRAME_X" "$Y_RENDER"
more_background() { mostly_background "$(awk -v s="$solid" 'BEGIN { print s + 0.15 }')" "$1"; }
png=$(tl_wait_picture 20 wireframe more_background) || tl_fail "no wireframe picture after choosing \"Wireframe\" (was $solid background; see $png)"
tl_pass "wireframe rendering"

# A button under the pointer is highlighted, and loses the highlight when the pointer leaves
# the panel for the view.
area $((MID_X - 20)) $((Y_ADD_LAYER - 6)) 40 12 "$TL_OUT/button-plain.png"
xdotool mousemove --window "$win" "$MID_X" "$Y_ADD_LAYER"
tl_wait_area_changed 15 "$TL_OUT/button-plain.png" $((MID_X - 20)) $((Y_ADD_LAYER - 6)) 40 12 ||
    tl_fail "\"Add new layer\" shows no highlight under the pointer"
xdotool mousemove --window "$win" 200 300
button_plain_again() {
    area $((MID_X - 20)) $((Y_ADD_LAYER - 6)) 40 12 "$TL_OUT/button-now.png" && tl_same "$TL_OUT/button-plain.png" "$TL_OUT/button-now.png"
}
tl_poll 15 button_plain_again || tl_fail "\"Add new layer\" stays highlighted after the pointer left the panel (see $TL_OUT/button-now.png)"
tl_pass "the hover highlight follows the pointer out of the panel"

# F9 writes the picture of the view area into screenshots/ beside the program. Pause first so
# that the cars stand still: every frame drawn after the pause, the file's included, is the same.
tl_watch_screenshots

tl_key "$win" minus F9
new_file() { [ -n "$(comm -13 <(echo "$before") <(ls "$folder" 2>/dev/null | sort))" ]; }
tl_poll 20 new_file || tl_fail "F9 wrote no file into $folder"
# The window says "Screenshot ..." on a line over the view for a few seconds: compare once it has gone.
# The file's top strip (it never holds the line) is the reference: the line darkens the strip.
bmp_top=$(tl_brightness "$(convert "$folder/$(comm -13 <(echo "$before") <(ls "$folder" | sort) | head -1)" \
    -crop "${VIEW_W}x20+0+0" +repage -format "%[fx:int(255*mean.r+0.5)] %[fx:int(255*mean.g+0.5)] %[fx:int(255*mean.b+0.5)]" info:)")
top_brightness() { tl_brightness "$(tl_window_mean "$(tl_screenshot top)" 0 0 "$VIEW_W" 20)"; }
message_shown() { [ $(($(top_brightness) * 4)) -lt $((bmp_top * 3)) ]; }
message_gone() { [ $(($(top_brightness) * 10)) -ge $((bmp_top * 9)) ]; }
tl_poll 10 message_shown || tl_fail "F9 showed no message line over the view (see $(tl_screenshot no-message))"
tl_poll 15 message_gone || tl_fail "the message line over the view did not go (see $(tl_screenshot message))"
tl_wait_area_settled 20 2 2 $((VIEW_W - 4)) $((VIEW_H - 4)) || tl_fail "the view did not stand still after \"-\""
png=$(tl_screenshot after-f9)
bmp="$folder/$(comm -13 <(echo "$before") <(ls "$folder" | sort) | head -1)"
[[ "$(basename "$bmp")" =~ ^screenshot-$(date +%y-%m-%d)_[0-9]+\.bmp$ ]] || tl_fail "unexpected file name $(basename "$bmp")"
tl_poll 10 bash -c "[ \$(stat -c %s '$bmp') -eq $((54 + 448 * 600 * 3)) ]" ||
    tl_fail "$(basename "$bmp") has $(stat -c %s "$bmp") bytes, not 54 + 448 x 600 x 3"
[ "$(head -c 2 "$bmp")" = BM ] || tl_fail "no BM signature"

# The file's pixels against the window's: the view's top-left pixel is at the window's origin,
# which may lie off the screen (-1, -1 without a window manager).
ox=$((TL_WIN_X < 0 ? -TL_WIN_X : 0))
oy=$((TL_WIN_Y < 0 ? -TL_WIN_Y : 0))
w=$((448 - ox))
h=$((600 - oy))
convert "$bmp" -crop "${w}x$h+$ox+$oy" +repage "$TL_OUT/bmp.png"
convert "$png" -crop "${w}x$h+$((TL_WIN_X + ox))+$((TL_WIN_Y + oy))" +repage "$TL_OUT/window.png"
# The window marks the character's place over the top-down view (never in the file): leave the
# mark's box out of both pictures.
mark_box=$(convert "$TL_OUT/window.png" -fill black -fuzz 12% +opaque "rgb(255,217,26)" -fill white \
    -opaque "rgb(255,217,26)" -format "%@" info:)
if [[ "$mark_box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] && [ "${BASH_REMATCH[1]}" -lt 60 ]; then
    box="rectangle $((BASH_REMATCH[3] - 4)),$((BASH_REMATCH[4] - 4)) $((BASH_REMATCH[3] + BASH_REMATCH[1] + 4)),$((BASH_REMATCH[4] + BASH_REMATCH[2] + 4))"
    convert "$TL_OUT/window.png" -fill black -draw "$box" "$TL_OUT/window.png"
    convert "$TL_OUT/bmp.png" -fill black -draw "$box" "$TL_OUT/bmp.png"
fi
differing=$(compare -metric AE -fuzz 2% "$TL_OUT/bmp.png" "$TL_OUT/window.png" null: 2>&1)
[ "$differing" -le $((w * h / 1000)) ] 2>/dev/null ||
    tl_fail "$differing of $((w * h)) pixels of $(basename "$bmp") differ from the window"
tl_pass "F9 wrote $(basename "$bmp"): 448 x 600, the pixels on screen ($differing differ)"
tl_alive || tl_fail "the program ended"
