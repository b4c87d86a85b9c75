# Undo, redo and save as a user: add an ElevatorShaft layer and see the shafts, Ctrl+Z over the
# view takes them away, Ctrl+Y over the panel brings them back; a Shift+drag of a value is taken
# back whole by one Ctrl+Z (the value field and the picture as before); after a load, Ctrl+S
# writes the scene back to that file without asking.
source "$(dirname "$0")/lib.sh"
tl_init "$1"
command -v zenity >/dev/null || tl_fail "zenity is missing (scripts/install-deps)"

PANEL_X=450  # the panel subwindow's left edge in the window (700-pixel window, 250-pixel panel)
VIEW_W=450
VIEW_H=600
MID_X=$((PANEL_X + 125))
Y_BASE_TYPES=50
Y_BASE_TYPES_ITEM_ELEVATOR=125   # 4th row of the "Base layer types: " popup
Y_BASE_LAYERS=88
Y_BASE_LAYERS_ITEM_SECOND=125    # 2nd row of the "Base Layers: " popup
Y_ADD_LAYER=110
Y_VALUE=228
VALUE_X=$((PANEL_X + 160))
Y_INPUT_TYPES=266
Y_INPUT_TYPES_ITEM_CIRCLES=323   # 3rd row of the "Layer Types: " popup
Y_ASSIGN=287
PANEL_EMPTY_X=$((PANEL_X + 246))  # the panel's right margin: keys typed there go to the panel, no widget takes them
PANEL_EMPTY_Y=20

BACKGROUND="89 89 128"  # the 3D view's clear colour
SHAFT_ROOF="103 58 37"  # lit top of the blocks around an elevator shaft

area() { tl_area "$5" "$1" "$2" "$3" "$4"; }  # X Y W H PNG
click_and_see() { # X Y X0 Y0 W H: clicks, then waits until that rectangle looks different
    local before="$TL_OUT/before-click.png"
    area "$3" "$4" "$5" "$6" "$before" || return 1
    tl_click "$win" "$1" "$2"
    tl_wait_area_changed 15 "$before" "$3" "$4" "$5" "$6"
}
choose() { # Y ROW_Y WHAT: opens the list at Y and picks its popup row at ROW_Y
    click_and_see "$MID_X" "$1" $((PANEL_X + 8)) $(($2 - 6)) 200 12 || tl_fail "the list for $3 did not open"
    tl_wait_area_settled 10 $((PANEL_X + 8)) $(($1 + 10)) 230 80 || tl_fail "the list for $3 did not settle"
    click_and_see "$MID_X" "$2" $((PANEL_X + 8)) $(($1 - 6)) 200 12 || tl_fail "could not choose $3"
}

view_fraction() { # PNG "R G B" FUZZ: fraction of the view's pixels near that colour
    local r g b
    read -r r g b <<<"$2"
    local x=$((TL_WIN_X < 0 ? 0 : TL_WIN_X)) y=$((TL_WIN_Y < 0 ? 0 : TL_WIN_Y))
    convert "$1" -crop "$((VIEW_W - 2))x$((VIEW_H - 2))+$x+$y" +repage -fuzz "$3%" \
        -fill black +opaque "rgb($r,$g,$b)" -fill white -opaque "rgb($r,$g,$b)" -format "%[fx:mean]" info:
}
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
shafts_shown() { above "$(view_fraction "$1" "$SHAFT_ROOF" 5)" 0.03; }
no_shafts() { ! shafts_shown "$1" && above "$(view_fraction "$1" "$BACKGROUND" 3)" 0.05; }
circles_shown() {
    above "$(view_fraction "$1" "255 255 255" 1)" 0.03 && above "$(view_fraction "$1" "0 0 0" 1)" 0.03
}

# The view and the value field cut out of a screenshot, to compare them with earlier looks.
view_crop() { # PNG OUT
    local x=$((TL_WIN_X < 0 ? 0 : TL_WIN_X)) y=$((TL_WIN_Y < 0 ? 0 : TL_WIN_Y))
    convert "$1" -crop "$((VIEW_W - 2))x$((VIEW_H - 2))+$x+$y" +repage "$2"
}
value_field() { # PNG OUT
    convert "$1" -crop "150x14+$((TL_WIN_X + VALUE_X - 60))+$((TL_WIN_Y + Y_VALUE - 7))" +repage "$2"
}
value_differs_from() { # BEFORE PNG
    value_field "$2" "$TL_OUT/value-now.png" && ! tl_same "$1" "$TL_OUT/value-now.png"
}
# The value field and the whole 2D picture exactly as in the looks taken before the drag.
as_before_drag() { # PNG
    value_field "$1" "$TL_OUT/value-now.png" && tl_same "$TL_OUT/value-before.png" "$TL_OUT/value-now.png" &&
        view_crop "$1" "$TL_OUT/view-now.png" && tl_same "$TL_OUT/view-before.png" "$TL_OUT/view-now.png"
}

exe_dir=$(cd "$(dirname "$TL_PROGRAM")" && pwd)
[ -e "$exe_dir/default.xml" ] && tl_fail "a default.xml beside the program would change the start scene this test expects"
example="$exe_dir/scenes/shaft_tower.xml"
[ -f "$example" ] || tl_fail "example scene $example is missing (the build copies scenes/ beside the program)"

tl_start
win=$(tl_wait_window "$TL_TITLE" 30) || tl_fail "no window named \"$TL_TITLE\" within 30 s"
tl_window_geometry "$win"
[ "$TL_WIN_W" = 700 ] && [ "$TL_WIN_H" = 600 ] || tl_fail "window is ${TL_WIN_W}x$TL_WIN_H, not 700x600"
png=$(tl_wait_picture 30 start no_shafts) || tl_fail "the start scene is not drawn, or shows shafts (see $png)"
tl_wait_area_settled 20 "$PANEL_X" 0 250 600 || tl_fail "the panel did not settle"

# ---- add a layer, Ctrl+Z over the view, Ctrl+Y over the panel
choose "$Y_BASE_TYPES" "$Y_BASE_TYPES_ITEM_ELEVATOR" ElevatorShaft
tl_click "$win" "$MID_X" "$Y_ADD_LAYER"
png=$(tl_wait_picture 30 shafts shafts_shown) || tl_fail "no elevator shafts after adding the layer (see $png)"
tl_pass "ElevatorShaft layer added: shafts in the 3D view"

tl_key "$win" ctrl+z
png=$(tl_wait_picture 30 undone no_shafts) || tl_fail "Ctrl+Z over the view left the shafts (see $png)"
tl_pass "Ctrl+Z over the view: the shafts are gone"

tl_key_at "$win" "$PANEL_EMPTY_X" "$PANEL_EMPTY_Y" ctrl+y
png=$(tl_wait_picture 30 redone shafts_shown) || tl_fail "Ctrl+Y over the panel did not bring the shafts back (see $png)"
tl_pass "Ctrl+Y over the panel: the shafts are back"

# ---- a Shift+drag of a value is one step. The redo kept the first layer current (it still
# exists); the shafts' variable "Distribution" is fed a Circles layer, whose 2D picture stands
# still (no cars moving), so "as before" can be exact.
choose "$Y_BASE_LAYERS" "$Y_BASE_LAYERS_ITEM_SECOND" "the ElevatorShaft layer"
choose "$Y_INPUT_TYPES" "$Y_INPUT_TYPES_ITEM_CIRCLES" Circles
tl_click "$win" "$MID_X" "$Y_ASSIGN"
png=$(tl_wait_picture 30 circles circles_shown) || tl_fail "the 2D viewer does not show the Circles layer (see $png)"
tl_wait_area_settled 20 0 0 700 600 || tl_fail "the window did not settle"
png=$(tl_screenshot before-drag)
value_field "$png" "$TL_OUT/value-before.png"
view_crop "$png" "$TL_OUT/view-before.png"

tl_drag "$win" 1 200 400 200 370 shift
png=$(tl_wait_picture 20 dragged value_differs_from "$TL_OUT/value-before.png") ||
    tl_fail "the value field did not change after a Shift+drag (see $png)"
view_crop "$png" "$TL_OUT/view-dragged.png"
tl_same "$TL_OUT/view-before.png" "$TL_OUT/view-dragged.png" && tl_fail "the circles did not change after a Shift+drag (see $png)"

tl_key "$win" ctrl+z
png=$(tl_wait_picture 20 drag-undone as_before_drag) ||
    tl_fail "one Ctrl+Z did not restore the value field and the picture from before the drag (see $png and $TL_OUT/before-drag.png)"
tl_pass "Shift+drag, then one Ctrl+Z: the old value in the field and the old picture"

# ---- after a load, Ctrl+S writes to that file, without a dialog
mine="$TL_OUT/my scene.xml"
cp "$example" "$mine"
tl_key "$win" l
tl_answer_file_dialog "$mine"
png=$(tl_wait_picture 30 loaded shafts_shown) || tl_fail "the loaded scene's shafts are not shown (see $png)"
for title in "XML Failure" "Older version" "More recent version available"; do
    tl_no_window "$title" || tl_fail "loading the copy of the example showed \"$title\""
done

tl_drag "$win" 1 200 380 200 400 shift  # down: its first variable is at the top of its range
differs_from_example() { ! cmp -s "$example" "$mine"; }
tl_key "$win" ctrl+s
tl_poll 20 differs_from_example || tl_fail "Ctrl+S did not write the edited scene to \"$mine\""
tl_no_window "$TL_DIALOG_TITLE" || tl_fail "Ctrl+S asked for a file although the scene was loaded from one"
[ -f "$mine" ] && [ ! -L "$mine" ] || tl_fail "\"$mine\" is no longer a plain file"
# The whole scene is there and only the dragged value changed.
changed=$(diff "$example" "$mine" | grep -c '^>')
[ "$changed" = 1 ] && diff "$example" "$mine" | grep -q '^>.*OverrideValue=' ||
    tl_fail "the saved file differs from the loaded one by more than the dragged value: $(diff "$example" "$mine")"
leftovers=$(find "$TL_OUT" -maxdepth 1 -name '*.xml*' ! -name 'my scene.xml' | wc -l)
[ "$leftovers" = 0 ] || tl_fail "files left beside the saved scene: $(ls "$TL_OUT")"
tl_pass "Ctrl+S after a load writes the edit to the loaded file"

tl_alive || tl_fail "the program ended"
