# The help overlay and the status line as a user sees them: F1 shows the keys of the view over it
# in the overview, in first person and in the 2D viewer, and F1 or Escape hides it again, leaving
# the very picture it covered; F3 shows the status line, which names the first-person view and its
# storey (ride.sh sees that storey change as the character rides an elevator car up); with both
# shown F9 writes the same BMP as with both hidden.
source "$(dirname "$0")/lib.sh"
tl_init "$1"
command -v tesseract >/dev/null || { echo "$0: tesseract is missing (scripts/install-deps)" >&2; exit 2; }

PANEL_X=450  # the panel subwindow's left edge in the 700 x 600 window
VIEW_W=450
VIEW_H=600
MID_X=$((PANEL_X + 125))
Y_EDIT_INPUT=328  # "Edit input layer" (the selected variable is "Connectivity", fed by Noise)
STATUS_H=31  # the status strip at the bottom of the view: two rows, pixels

above() { tl_above "$@"; }
world_shown() { tl_world_shown "$1" "$VIEW_W" "$VIEW_H"; }
# The text in a rectangle of the view (view coordinates), read by OCR on one line per row.
read_text() { # X Y W H
    tl_area "$TL_OUT/ocr.png" "$@" || return 1
    convert "$TL_OUT/ocr.png" -colorspace Gray -negate -resize 300% "$TL_OUT/ocr-big.png"
    tesseract "$TL_OUT/ocr-big.png" - --psm 6 2>/dev/null
}
view_text() { read_text 1 1 $((VIEW_W - 2)) $((VIEW_H - 2)); }
status_text() { read_text 0 $((VIEW_H - STATUS_H)) "$VIEW_W" "$STATUS_H"; }
shows_text() { view_text | grep -q "$1"; }  # TEXT

# F1 over the view that is shown now: the overlay names the view, then HIDE_KEY hides it and the
# view is the very picture it was before.
check_overlay() { # NAME TITLE HIDE_KEY
    local plain="$TL_OUT/$1-plain.png" now="$TL_OUT/$1-now.png"
    tl_wait_area_settled 20 1 1 $((VIEW_W - 2)) $((VIEW_H - 2)) || tl_fail "the $1 view did not stand still"
    tl_area "$plain" 1 1 $((VIEW_W - 2)) $((VIEW_H - 2))
    tl_key "$win" F1
    tl_wait_area_changed 20 "$plain" 1 1 $((VIEW_W - 2)) $((VIEW_H - 2)) || tl_fail "F1 showed nothing over the $1 view"
    tl_poll 20 shows_text "Keys and drags: $2" ||
        tl_fail "the help over the $1 view does not read \"Keys and drags: $2\" (see $(tl_screenshot "$1-help"))"
    shows_text "save a screenshot (BMP) of the view" || tl_fail "the help over the $1 view lacks the global keys (see $(tl_screenshot "$1-help"))"
    tl_screenshot "$1-help" >/dev/null
    tl_key "$win" "$3"
    same_as_plain() { tl_area "$now" 1 1 $((VIEW_W - 2)) $((VIEW_H - 2)) && tl_same "$plain" "$now"; }
    tl_poll 20 same_as_plain || tl_fail "$3 did not hide the help over the $1 view (see $now)"
    tl_pass "F1 shows the keys of the $1 view over it; $3 hides them"
}

tl_start
win=$(tl_wait_window "$TL_TITLE" 30) || tl_fail "no window named \"$TL_TITLE\" within 30 s"
tl_window_geometry "$win"
start=$(tl_wait_picture 30 start world_shown) || tl_fail "the start scene is not shown (see $start)"
tl_key "$win" minus  # pause: the cars stand still, so a picture can be compared with a later one

check_overlay overview "Overview" F1

# ---- F9 with both overlays shown writes the same picture as with both hidden
tl_watch_screenshots
shot_count() { new_shots | wc -l; }
full_shots() { # N: N new files, each of the full size
    local f
    [ "$(shot_count)" -eq "$1" ] || return 1
    for f in $(new_shots); do [ "$(stat -c %s "$folder/$f")" -eq $((54 + 448 * 600 * 3)) ] || return 1; done
}

tl_key "$win" F1 F3
tl_poll 20 shows_text "Keys and drags: Overview" || tl_fail "F1 did not show the help again"
status_shown() { status_text | grep -q 'storey'; }
tl_poll 20 status_shown || tl_fail "F3 showed no status line (see $(tl_screenshot status-overview))"
both=$(tl_screenshot both-shown)
tl_key "$win" F9
tl_poll 20 full_shots 1 || tl_fail "F9 wrote no full BMP into $folder with the overlays shown"
tl_key "$win" F1 F3
plain_again() { tl_area "$TL_OUT/hidden.png" 1 1 $((VIEW_W - 2)) $((VIEW_H - 2)) && tl_same "$TL_OUT/overview-plain.png" "$TL_OUT/hidden.png"; }
tl_poll 20 plain_again || tl_fail "F1 and F3 did not hide the overlays (see $TL_OUT/hidden.png)"
tl_key "$win" F9
tl_poll 20 full_shots 2 || tl_fail "F9 wrote no second BMP with the overlays hidden"
read -r shown hidden <<<"$(new_shots | tr '\n' ' ')"
cmp -s "$folder/$shown" "$folder/$hidden" ||
    tl_fail "the F9 picture with the help and status line shown differs from the one without (see $both)"
tl_pass "F9 writes the same BMP with the help and the status line shown as with both hidden"
# F9 says what it wrote on a message line over the top of the view for a few seconds: the views
# below are compared with pictures of their own, so let it go first (the picture is paused, so
# the top of the view then shows what the file holds).
convert "$folder/$hidden" -crop "$((VIEW_W - 4))x20+1+1" +repage "$TL_OUT/file-top.png"
message_gone() { tl_area "$TL_OUT/screen-top.png" 1 1 $((VIEW_W - 4)) 20 && tl_same "$TL_OUT/file-top.png" "$TL_OUT/screen-top.png"; }
tl_poll 15 message_gone || tl_fail "the message line after F9 did not go (see $(tl_screenshot message))"

# ---- first person: the help, then the status line naming the view and its storey
tl_key "$win" g
check_overlay "first person" "First person" Escape

tl_key "$win" F3
storey_of_status() { status_text | grep -o 'storey -\?[0-9]\+' | head -1; }
storey_read() { [ -n "$(storey_of_status)" ]; }
tl_poll 20 storey_read || tl_fail "the status line shows no storey (see $(tl_screenshot status-first-person))"
status_text | grep -q "First person" || tl_fail "the status line does not name the first-person view: $(status_text)"
# The whole line fits the default view, wrapped between its fields: with the reach shown too
# (F4) it still ends with the current layer's name, which a line cut at the view's edge loses.
tl_key "$win" F4
status_whole() { status_text | tr '\n' ' ' | grep "reach" | grep -q "JunctionBoxes [0-9]"; }
tl_poll 20 status_whole ||
    tl_fail "the first-person status line is cut off at the view's edge: $(status_text | tr '\n' ' ') (see $(tl_screenshot status-cut))"
tl_key "$win" F4
tl_screenshot status-first-person >/dev/null
tl_pass "F3's status line names the first-person view and reads \"$(storey_of_status)\""
tl_key "$win" F3

# ---- the 2D viewer
xdotool mousemove --window "$win" "$MID_X" "$Y_EDIT_INPUT"
sleep 0.3
xdotool mousedown 1
sleep 0.5
xdotool mouseup 1
grey_view() { # PNG: no colour anywhere in the view
    local colour
    convert "$1" -crop "$((VIEW_W - 2))x$((VIEW_H - 2))+$((TL_WIN_X + 1))+$((TL_WIN_Y + 1))" +repage "$TL_OUT/view.png"
    colour=$(convert "$TL_OUT/view.png" -colorspace HSL -channel G -separate -format "%[fx:maxima]" info:)
    above 0.02 "$colour"
}
noise=$(tl_wait_picture 30 noise grey_view) || tl_fail "\"Edit input layer\" did not show the 2D viewer (see $noise)"
check_overlay "2D input layer" "2D input layer" F1
