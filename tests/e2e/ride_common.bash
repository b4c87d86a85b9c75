# What the riding tests share (ride.sh, ride_leave.sh): the shaft tower with the character at
# its shaft's axis looking along +x, and the status line read by OCR. Source it after tl_init.
command -v zenity >/dev/null || tl_fail "zenity is missing (scripts/install-deps)"
command -v tesseract >/dev/null || { echo "$0: tesseract is missing (scripts/install-deps)" >&2; exit 2; }

PANEL_X=450  # the panel subwindow's left edge in the 700 x 600 window
PANEL_W=250
VIEW_W=450
VIEW_H=600
STATUS_H=31  # the status strip at the bottom of the view: two rows, pixels
exe_dir=$(cd "$(dirname "$TL_PROGRAM")" && pwd)
example="$exe_dir/scenes/shaft_tower.xml"
[ -f "$example" ] || tl_fail "example scene $example is missing (the build copies scenes/ beside the program)"
# The example with the character at the shaft's axis, looking along +x.
scene="$TL_OUT/shaft_tower.xml"
awk '/<Character / { inside = 1; sub(/TurnAngle="[^"]*"/, "TurnAngle=\"0.000000\"") }
     inside && /<Position / { sub(/x="[^"]*" y="[^"]*" z="[^"]*"/, "x=\"0.000000\" y=\"0.000000\" z=\"0.100000\"") }
     inside && /<Lookat / { sub(/x="[^"]*" y="[^"]*" z="[^"]*"/, "x=\"1.000000\" y=\"0.000000\" z=\"0.100000\"") }
     /<\/Character>/ { inside = 0 }
     { print }' "$example" >"$scene"
grep -q '<Position x="0.000000" y="0.000000" z="0.100000"/>' "$scene" || tl_fail "could not place the character at the shaft's axis in $scene"

# Text in a rectangle of the window by OCR, one line per row; NEGATE for light text on dark.
read_text() { # X Y W H [negate]
    tl_area "$TL_OUT/ocr.png" "$1" "$2" "$3" "$4" || return 1
    convert "$TL_OUT/ocr.png" -colorspace Gray ${5:+-negate} -resize 300% "$TL_OUT/ocr-big.png"
    tesseract "$TL_OUT/ocr-big.png" - --psm 6 2>/dev/null
}
status_text() { read_text 0 $((VIEW_H - STATUS_H)) "$VIEW_W" "$STATUS_H" negate; }
panel_names_scene() { read_text "$PANEL_X" 0 "$PANEL_W" "$VIEW_H" | grep -q "shaft_tower"; }

# One look of the status line, parsed into STOREY X Y Z, RUNNING (running / paused) and CAR
# (stopped / moving / none); they keep their last values when the look cannot be read whole. OCR
# reads a zero as "O" now and then; only numbers are read there, so that is mended before parsing.
read_status() {
    local text storey x y z running
    text=$(status_text | tr -d '\n') || return 1
    STATUS_TEXT=$text
    storey=$(grep -o 'storey *-\?[0-9Oo]\+' <<<"$text" | head -1 | sed 's/storey *//' | tr 'Oo' '00')
    read -r x y z <<<"$(sed -n 's/.*at *\(-\?[0-9Oo.]*\), *\(-\?[0-9Oo.]*\), *\(-\?[0-9Oo.]*\).*/\1 \2 \3/p' <<<"$text" | tr 'Oo' '00')"
    running=$(grep -o 'running\|paused' <<<"$text" | head -1)
    [ -n "$storey" ] && [ -n "$x" ] && [ -n "$y" ] && [ -n "$z" ] && [ -n "$running" ] || return 1
    STOREY=$storey X=$x Y=$y Z=$z RUNNING=$running
    CAR=none
    grep -q 'car stopped' <<<"$text" && CAR=stopped
    grep -q 'car moving' <<<"$text" && CAR=moving
    return 0
}
# Two looks 0.2 s apart that give the same storey and position: the program has caught up with
# the keys sent before.
read_settled_status() {
    local before
    read_status || return 1
    before="$STOREY $X $Y $Z"
    sleep 0.2
    read_status && [ "$STOREY $X $Y $Z" = "$before" ]
}
between() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }
