# The reachability overlay as a user sees it: F4 tints the floors of the start scene (green where
# the top-down camera's look-at point can walk, pink where floor is sealed off from it), a
# second F4 gives back the very picture it covered, and F9 with the overlay shown writes the same
# BMP as with it hidden.
source "$(dirname "$0")/lib.sh"
tl_init "$1"

VIEW_W=450  # the view beside the panel in the 700 x 600 window
VIEW_H=600
AREA=(1 1 $((VIEW_W - 2)) $((VIEW_H - 2)))

above() { tl_above "$@"; }
world_shown() { tl_world_shown "$1" "$VIEW_W" "$VIEW_H"; }
# Fractions of a picture's pixels in the two tints' hues: green well above red and blue, and red
# well above green with some blue (a pink). Printed as "GREEN PINK".
tint_fractions() { # PNG
    convert "$1" -fx "(g > r + 0.12 && g > b + 0.12) ? 1 : 0" -format "%[fx:mean] " info:
    convert "$1" -fx "(r > g + 0.2 && b > g + 0.05) ? 1 : 0" -format "%[fx:mean]\n" info:
}
# The view shows clearly more of both tints than the plain picture does.
tints_shown() {
    tl_area "$TL_OUT/now.png" "${AREA[@]}" || return 1
    read -r green pink <<<"$(tint_fractions "$TL_OUT/now.png")"
    above "$green" "$(awk -v a="$plain_green" 'BEGIN { print a + 0.01 }')" &&
        above "$pink" "$(awk -v a="$plain_pink" 'BEGIN { print a + 0.002 }')"
}
same_as_plain() { tl_area "$TL_OUT/now.png" "${AREA[@]}" && tl_same "$TL_OUT/plain.png" "$TL_OUT/now.png"; }

tl_start
win=$(tl_wait_window "$TL_TITLE" 30) || tl_fail "no window named \"$TL_TITLE\" within 30 s"
tl_window_geometry "$win"
start=$(tl_wait_picture 30 start world_shown) || tl_fail "the start scene is not shown (see $start)"
tl_key "$win" minus  # pause: the cars stand still, so a picture can be compared with a later one
tl_wait_area_settled 20 "${AREA[@]}" || tl_fail "the view did not stand still"
tl_area "$TL_OUT/plain.png" "${AREA[@]}"
read -r plain_green plain_pink <<<"$(tint_fractions "$TL_OUT/plain.png")"

# ---- F4 shows the tints once the mesh is built (off the frame thread), F4 hides them again
tl_key "$win" F4
tl_poll 30 tints_shown || tl_fail "F4 showed no green and pink floor (plain $plain_green $plain_pink; see $(tl_screenshot f4-shown))"
cp "$TL_OUT/now.png" "$TL_OUT/shown.png"
tl_pass "F4 tints the floor (green $green, pink $pink of the view; $plain_green, $plain_pink without)"
tl_key "$win" F4
tl_poll 20 same_as_plain || tl_fail "F4 did not give back the picture it covered (see $TL_OUT/now.png)"
tl_pass "a second F4 hides the overlay, leaving the very picture it covered"

# ---- F9 with the overlay shown writes the same BMP as with it hidden
tl_watch_screenshots
full_shots() { # N: N new files, each of the full size
    local f
    [ "$(new_shots | wc -l)" -eq "$1" ] || return 1
    for f in $(new_shots); do [ "$(stat -c %s "$folder/$f")" -eq $((54 + 448 * 600 * 3)) ] || return 1; done
}

tl_key "$win" F9
tl_poll 20 full_shots 1 || tl_fail "F9 wrote no full BMP into $folder with the overlay hidden"
tl_key "$win" F4
tl_poll 30 tints_shown || tl_fail "F4 did not show the tints again (see $(tl_screenshot f4-again))"
tl_key "$win" F9
tl_poll 20 full_shots 2 || tl_fail "F9 wrote no second BMP with the overlay shown"
read -r hidden shown <<<"$(new_shots | tr '\n' ' ')"
cmp -s "$folder/$hidden" "$folder/$shown" ||
    tl_fail "the F9 picture with the reach shown differs from the one without (see $TL_OUT/shown.png)"
tl_pass "F9 writes the same BMP with the reach shown as with it hidden"
