# Every output says what it did, over the view and never in a picture; the character's place is
# marked over the roofs of the top-down view. As a user: Ctrl+S on the unsaved start scene asks
# for a file through the real chooser, writes it and says "Saved PATH" on a line over the view,
# which goes again after a few seconds; F9 says "Screenshot PATH", and the BMP holds neither that
# line nor the character's mark, both of which the window shows.
source "$(dirname "$0")/lib.sh"
tl_init "$1"
command -v zenity >/dev/null || tl_fail "zenity is missing (scripts/install-deps)"
command -v tesseract >/dev/null || { echo "$0: tesseract is missing (scripts/install-deps)" >&2; exit 2; }

VIEW_W=450
VIEW_H=600
LINE_H=20  # the message line's strip at the top of the view, pixels
exe_dir=$(cd "$(dirname "$TL_PROGRAM")" && pwd)
[ -e "$exe_dir/default.xml" ] && tl_fail "a default.xml beside the program would change the start scene"

# Text in a rectangle of the window by OCR (light text on dark).
read_text() { # X Y W H
    tl_area "$TL_OUT/ocr.png" "$1" "$2" "$3" "$4" || return 1
    convert "$TL_OUT/ocr.png" -colorspace Gray -negate -resize 300% "$TL_OUT/ocr-big.png"
    tesseract "$TL_OUT/ocr-big.png" - --psm 7 2>/dev/null
}
message_text() { read_text 0 0 "$VIEW_W" "$LINE_H" | tr -d '\n'; }
# OCR takes "/" and "_" well, but not every character of a long path: the line must name the file.
message_says() { MESSAGE=$(message_text); grep -q "$1" <<<"$MESSAGE"; }
# The top strip of the view is darkened by the message line, against its look with no line.
top_brightness() { tl_brightness "$(tl_window_mean "$(tl_screenshot top)" 0 0 "$VIEW_W" "$LINE_H")"; }
TOP_PLAIN=""
top_dark() { [ $(($(top_brightness) * 4)) -lt $((TOP_PLAIN * 3)) ]; }
top_plain() { [ $(($(top_brightness) * 10)) -ge $((TOP_PLAIN * 9)) ]; }

# Pixels of the character's mark (bright yellow) in a picture of the view.
mark_pixels() { # PNG
    convert "$1" -fill black -fuzz 12% +opaque "rgb(255,217,26)" -fill white -opaque "rgb(255,217,26)" \
        -format "%[fx:int(mean*w*h+0.5)]" info:
}
view_crop() { # PNG OUT
    convert "$1" -crop "${VIEW_W}x${VIEW_H}+${TL_WIN_X}+${TL_WIN_Y}" +repage "$2"
}

tl_start
win=$(tl_wait_window "$TL_TITLE" 30) || tl_fail "no window named \"$TL_TITLE\""
tl_window_geometry "$win"
tl_wait_area_settled 20 2 2 $((VIEW_W - 4)) $((VIEW_H - 4)) || tl_fail "the start scene did not settle"

# ---- the character's mark over the top-down view
view_crop "$(tl_screenshot start)" "$TL_OUT/start-view.png"
marked=$(mark_pixels "$TL_OUT/start-view.png")
[ "$marked" -ge 60 ] || tl_fail "the top-down view shows no mark of the character's place ($marked pixels; see $TL_OUT/start-view.png)"
tl_pass "the top-down view marks the character's place over the roofs ($marked pixels)"

# ---- Ctrl+S on an unsaved scene: the chooser, the file, the message line
TOP_PLAIN=$(top_brightness)
target="$TL_OUT/saved-scene"
tl_key "$win" ctrl+s
tl_answer_file_dialog "$target"
tl_poll 20 test -s "$target.xml" || tl_fail "Ctrl+S and the chooser wrote no $target.xml"
tl_poll 10 message_says "Saved" || tl_fail "no \"Saved\" line over the view after Ctrl+S: \"$MESSAGE\" (see $(tl_screenshot saved))"
grep -q "saved-scene.xml" <<<"$MESSAGE" || tl_fail "the message line does not name the file: \"$MESSAGE\""
tl_pass "Ctrl+S says over the view where it saved: \"$MESSAGE\""
tl_poll 12 top_plain || tl_fail "the message line is still shown after 12 s (see $(tl_screenshot still))"
tl_pass "the message line goes again by itself"

# ---- F9: the message line on screen, neither it nor the mark in the picture
tl_watch_screenshots
tl_key "$win" F9
tl_poll 20 bash -c "[ -n \"\$(comm -13 <(echo '$before') <(ls '$folder' 2>/dev/null | sort))\" ]" || tl_fail "F9 wrote no file into $folder"
bmp="$folder/$(new_shots | head -1)"
tl_poll 10 bash -c "[ \$(stat -c %s '$bmp') -eq $((54 + 448 * 600 * 3)) ]" || tl_fail "$(basename "$bmp") is not a whole 448 x 600 BMP"
tl_poll 10 message_says "Screenshot" || tl_fail "no \"Screenshot\" line after F9: \"$MESSAGE\" (see $(tl_screenshot shot))"
grep -q "screenshot-" <<<"$MESSAGE" || tl_fail "the message line does not name the screenshot: \"$MESSAGE\""
convert "$bmp" "$TL_OUT/shot.png"
in_file=$(mark_pixels "$TL_OUT/shot.png")
[ "$in_file" -le 5 ] || tl_fail "the F9 picture holds the character's mark ($in_file pixels; see $TL_OUT/shot.png)"
top=$(tl_brightness "$(convert "$TL_OUT/shot.png" -crop "${VIEW_W}x${LINE_H}+0+0" +repage \
    -format "%[fx:int(255*mean.r+0.5)] %[fx:int(255*mean.g+0.5)] %[fx:int(255*mean.b+0.5)]" info:)")
[ $((top * 10)) -ge $((TOP_PLAIN * 9)) ] || tl_fail "the F9 picture's top strip is dark: the message line is in it (see $TL_OUT/shot.png)"
tl_pass "F9 says \"$MESSAGE\"; the picture holds neither the message line nor the mark"
