# Scenes as a user sees them: "l" opens the desktop's file chooser, typing the path of an
# example scene loads it and the view changes; a cancelled load says so and leaves the scene as
# it was; "Save to XML" writes the scene under the name typed, with ".xml" added.
source "$(dirname "$0")/lib.sh"
tl_init "$1"
command -v zenity >/dev/null || tl_fail "zenity is missing (scripts/install-deps)"

PANEL_WIDTH=250
exe_dir=$(cd "$(dirname "$TL_PROGRAM")" && pwd)
scene="$exe_dir/scenes/shaft_tower.xml"
[ -f "$scene" ] || tl_fail "example scene $scene is missing (the build copies scenes/ beside the program)"
[ -e "$exe_dir/default.xml" ] && tl_fail "a default.xml beside the program would change the start scene"

# Crops the view (the window left of the panel) out of a screenshot.
view_crop() { # PNG OUT
    convert "$1" -crop "$((TL_WIN_W - PANEL_WIDTH))x${TL_WIN_H}+${TL_WIN_X}+${TL_WIN_Y}" +repage "$2"
}

# True when the view shows a structure, not a flat background.
view_drawn() { # PNG
    view_crop "$1" "$TL_OUT/view-check.png"
    local spread
    spread=$(convert "$TL_OUT/view-check.png" -colorspace Gray -format "%[fx:int(1000*standard_deviation)]" info:)
    [ "$spread" -ge 20 ]
}

# Root-mean-square difference of two views, in thousandths of the full range.
view_difference() { # PNG_A PNG_B
    view_crop "$1" "$TL_OUT/diff-a.png"
    view_crop "$2" "$TL_OUT/diff-b.png"
    compare -metric RMSE "$TL_OUT/diff-a.png" "$TL_OUT/diff-b.png" null: 2>&1 |
        sed -E 's/.*\(([0-9.e-]+)\).*/\1/' | awk '{ printf "%d\n", $1 * 1000 }'
}

# True when the view has been redrawn by the program: its corner shows the 3D view's clear
# colour, which a leftover of a closed dialog does not.
BACKGROUND=""
view_redrawn() { # PNG
    tl_close "$(tl_window_pixel "$1" 5 5)" "$BACKGROUND" 12 && view_drawn "$1"
}

# A new scene changes most of the view; the elevator cars of one scene moving change little.
view_changed_from() { # REFERENCE PNG
    view_redrawn "$2" && [ "$(view_difference "$1" "$2")" -ge 80 ]
}

# Centre of the panel's "Save to XML" button: the Tools frame ends the panel with three rows of
# buttons (load; save and export; reload). Buttons are the runs of blue-tinted rows in a column of the panel left of
# their labels.
save_button_y() { # PNG
    local x=$((TL_WIN_X + TL_WIN_W - PANEL_WIDTH + 20))
    convert "$1" -crop "1x${TL_WIN_H}+${x}+${TL_WIN_Y}" +repage -depth 8 txt:- |
        awk -F'[(),: ]+' 'NR > 1 {
            y = $2 + 0; r = $3 + 0; g = $4 + 0; b = $5 + 0
            blue = (b > r + 25 && b > 120)
            if (blue && !inrun) { inrun = 1; start = y }
            if (!blue && inrun) { inrun = 0; if (y - start >= 8) { runs++; s[runs] = start; e[runs] = y - 1 } }
        }
        END { if (runs >= 3) print int((s[runs - 1] + e[runs - 1]) / 2); else exit 1 }'
}

tl_start
win=$(tl_wait_window "$TL_TITLE" 30) || tl_fail "no window named \"$TL_TITLE\""
tl_window_geometry "$win"
start=$(tl_wait_picture 30 start view_drawn) || tl_fail "the start scene is not drawn (see $start)"
BACKGROUND=$(tl_window_pixel "$start" 5 5)
tl_pass "start scene drawn (background $BACKGROUND)"

# ---- load an example scene through the real dialog
tl_key "$win" l
tl_answer_file_dialog "$scene"
loaded=$(tl_wait_picture 30 loaded view_changed_from "$start") || {
    tl_no_window "XML Failure" || tl_fail "loading $scene showed an \"XML Failure\" message"
    tl_fail "the view did not change after loading $scene (see $loaded)"
}
for title in "XML Failure" "Older version" "More recent version available" "Old XML"; do
    tl_no_window "$title" || tl_fail "loading the example scene showed \"$title\""
done
tl_pass "l, a typed path and Return load $(basename "$scene"); the view shows it"

# ---- a cancelled load reports it and keeps the scene
tl_key "$win" l
dialog=$(tl_wait_window "$TL_DIALOG_TITLE" 30) || tl_fail "no file dialog after the second l"
xdotool windowfocus --sync "$dialog"
xdotool key --clearmodifiers Escape
message=$(tl_wait_window "XML Failure" 20) || tl_fail "cancelling the dialog showed no \"XML Failure\" message"
tl_screenshot cancelled-message >/dev/null
xdotool windowfocus --sync "$message"
xdotool key --clearmodifiers Return
tl_poll 20 tl_no_window "XML Failure" || tl_fail "the \"XML Failure\" message did not close on Return"
kept=$(tl_wait_picture 20 kept view_redrawn) || tl_fail "nothing drawn after the cancelled load (see $kept)"
# Still the loaded scene (its cars may have moved), far from the start scene.
[ $((3 * $(view_difference "$loaded" "$kept"))) -lt "$(view_difference "$start" "$kept")" ] ||
    tl_fail "the scene changed after a cancelled load (compare $loaded and $kept)"
tl_pass "a cancelled load shows \"XML Failure\" and keeps the loaded scene"

# ---- save through the real dialog
has_save_button() { save_button_y "$1" >/dev/null; }
panel=$(tl_wait_picture 20 panel has_save_button) ||
    tl_fail "no \"Save to XML\" button found in the panel (see $panel)"
y=$(save_button_y "$panel")
# One click, on the left half of the row ("Export to glTF" shares it): the panel holds a release
# back until a frame has seen its press.
tl_click "$win" $((TL_WIN_W - PANEL_WIDTH * 3 / 4)) "$y"
target="$TL_OUT/saved scene"
tl_answer_file_dialog "$target"
tl_poll 20 test -s "$target.xml" || tl_fail "no file \"$target.xml\" after saving"
head -2 "$target.xml" | tr -d '\r' | diff - <(printf '%s\n' '<?xml version="1.0"?>' \
    '<VezezArevor MajorVersion="1" MinorVersion="88">') >/dev/null ||
    tl_fail "the saved file does not start with the declaration and the 1.88 root: $(head -2 "$target.xml")"
diff <(sed -n '/<LayerManager>/,$p' "$scene") <(sed -n '/<LayerManager>/,$p' "$target.xml") >"$TL_OUT/layers.diff" ||
    tl_fail "the saved layers differ from the loaded scene's (see $TL_OUT/layers.diff)"
diff "$scene" "$target.xml" >"$TL_OUT/scene.diff" ||
    tl_fail "the saved scene differs from the loaded one (see $TL_OUT/scene.diff)"
tl_pass "Save to XML and a typed name write \"saved scene.xml\", the same scene as loaded"

tl_alive || tl_fail "the program ended"
