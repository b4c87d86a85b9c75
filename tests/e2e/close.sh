# Closing the window as a window manager does (its close button: a WM_DELETE_WINDOW message).
# An unchanged scene closes at once, asking nothing. With changes not saved the program asks
# "save the changes?" (zenity's question, titled "Unsaved changes", buttons Discard, Cancel and
# Save): Cancel keeps the window and the changes, Save asks for a file (the scene has none) and
# closes once it is written, Discard closes and writes nothing.
source "$(dirname "$0")/lib.sh"
tl_init "$1"
command -v zenity >/dev/null || tl_fail "zenity is missing (scripts/install-deps)"
/usr/bin/python3 -c "import Xlib" 2>/dev/null || { echo "$0: python3-xlib is missing (scripts/install-deps)" >&2; exit 2; }

QUESTION="Unsaved changes"
saved="$TL_OUT/closed.xml"

start_window() {
    tl_start
    win=$(tl_wait_window "$TL_TITLE" 30) || tl_fail "no window named \"$TL_TITLE\" within 30 s"
    tl_window_geometry "$win"
}
# "Add new layer" in the panel (of the 700 x 600 window) adds a Boxes layer: the scene now has
# changes, and the Tools line's "*" says so (its strip changes, below the Visual box).
ADD_LAYER_X=573
ADD_LAYER_Y=108
tools_line_changed() { tl_wait_area_changed 10 "$TL_OUT/tools-before.png" 465 496 220 16; }
change_scene() {
    tl_poll 20 tl_world_shown_now || tl_fail "the start scene is not shown"
    tl_area "$TL_OUT/tools-before.png" 465 496 220 16
    tl_click "$win" "$ADD_LAYER_X" "$ADD_LAYER_Y"
    tools_line_changed || tl_fail "\"Add new layer\" did not mark the scene changed (see $(tl_screenshot no-change))"
}
tl_world_shown_now() { local png; png=$(tl_screenshot start) && tl_world_shown "$png" 450 600; }
# Clicks a button of the question by its place from the dialog's right edge (Save, Cancel,
# Discard from the right, as zenity lays them out).
answer_question() { # Save | Cancel | Discard
    local dialog from_right
    dialog=$(tl_wait_window "$QUESTION" 20) || tl_fail "no question titled \"$QUESTION\" appeared"
    case $1 in Save) from_right=53 ;; Cancel) from_right=148 ;; Discard) from_right=243 ;; esac
    tl_window_geometry "$dialog"
    xdotool mousemove --window "$dialog" $((TL_WIN_W - from_right)) $((TL_WIN_H - 25)) click 1
    tl_poll 10 tl_no_window "$QUESTION" || tl_fail "the question stayed after clicking $1"
}

# ---- an unchanged scene closes at once
start_window
tl_close_window "$win"
tl_wait_exit 15 || tl_fail "closing the window of an unchanged scene did not end the program"
tl_no_window "$QUESTION" || tl_fail "closing an unchanged scene asked a question"
tl_pass "an unchanged scene closes at once, asking nothing"

# ---- changes: Cancel keeps the window, Save writes the file and closes
start_window
change_scene
tl_close_window "$win"
tl_wait_window "$QUESTION" 15 >/dev/null || {
    tl_alive || tl_fail "closing the window with unsaved changes ended the program at once: the changes are lost"
    tl_fail "closing the window with unsaved changes asked nothing (see $(tl_screenshot no-question))"
}
tl_alive || tl_fail "the program ended while its question was open"
tl_screenshot question >/dev/null
answer_question Cancel
sleep 1
tl_alive || tl_fail "Cancel ended the program"
tl_pass "changes not saved: closing asks, and Cancel keeps the window"

tl_close_window "$win"
answer_question Save
tl_answer_file_dialog "$saved"
tl_wait_exit 15 || tl_fail "the program did not end after Save wrote the scene"
[ -s "$saved" ] && grep -q "<LayerManager>" "$saved" || tl_fail "Save did not write the scene to $saved"
tl_pass "Save asked for a file, wrote the scene there and closed"

# ---- changes: Discard closes and writes nothing
before=$(md5sum <"$saved")
start_window
change_scene
tl_close_window "$win"
answer_question Discard
tl_wait_exit 15 || tl_fail "the program did not end after Discard"
[ "$(md5sum <"$saved")" = "$before" ] || tl_fail "Discard changed $saved"
tl_no_window "$TL_DIALOG_TITLE" || tl_fail "Discard opened a file dialog"
tl_pass "Discard closed without writing anything"
