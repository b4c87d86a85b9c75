# The command line's offscreen render against the window: each example scene opened in the real
# program (as its default.xml, beside the program in its own folder) and saved with F9 is compared with
# `towerloom-cli render` of the same scene at the same view size. Tolerance: in scenes without
# cars every pixel within 3 % (8 of 255 levels) of the window's; with cars (shaft_tower, which the
# window shows at a running time of its own, and whose poles are drawn from the command line's
# own triangles) at most 2 % of the pixels beyond that.
source "$(dirname "$0")/lib.sh"
program="$1"
cli="$(cd "$(dirname "$program")" && pwd)/towerloom-cli"
[ -x "$cli" ] || { echo "render.sh: $cli is missing" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
scenes="$here/../../scenes"
tl_init "$program"
copy=$TL_PROGRAM_DIR  # the program's own folder, where it reads default.xml and writes screenshots

for scene in junction_maze blocks_between_rooms shaft_tower; do
    cp "$scenes/$scene.xml" "$copy/default.xml"
    rm -rf "$copy/screenshots"
    tl_start
    win=$(tl_wait_window "$TL_TITLE" 30) || tl_fail "no window for $scene"
    tl_window_geometry "$win"
    tl_wait_area_settled 5 10 10 200 200 || true  # storeys built; in shaft_tower the cars keep moving
    tl_key_at "$win" 100 100 F9
    tl_poll 20 bash -c "ls '$copy'/screenshots/*.bmp >/dev/null 2>&1" || tl_fail "F9 wrote no screenshot for $scene"
    tl_stop
    convert "$copy"/screenshots/*.bmp "$TL_OUT/$scene-window.png"
    read -r shot_w shot_h < <(identify -format "%w %h\n" "$TL_OUT/$scene-window.png")
    # The screenshot holds the view's first columns (a multiple of 4); the view itself is the
    # window less the 250-pixel panel.
    view_w=$((TL_WIN_W - 250))
    env -u DISPLAY "$cli" render "$scenes/$scene.xml" --size "${view_w}x${shot_h}" --out "$TL_OUT/$scene-cli-full.png" ||
        tl_fail "towerloom-cli render failed for $scene"
    convert "$TL_OUT/$scene-cli-full.png" -crop "${shot_w}x${shot_h}+0+0" +repage "$TL_OUT/$scene-cli.png"
    beyond=$(compare -fuzz 3% -metric AE "$TL_OUT/$scene-window.png" "$TL_OUT/$scene-cli.png" null: 2>&1)
    allowed=0
    [ "$scene" = shaft_tower ] && allowed=$((shot_w * shot_h / 50))
    [ "$beyond" -le "$allowed" ] ||
        tl_fail "$scene: $beyond pixels of the offscreen render differ from the window by more than 3 % (allowed $allowed)"
    tl_pass "$scene: the offscreen render matches the window ($beyond pixels beyond 3 %, allowed $allowed)"
done
