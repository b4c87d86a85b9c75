# The Debian package as a user gets it: scripts/package builds it; its files land where a Linux
# program's belong (unpacked with dpkg -x); the desktop entry is valid and lintian finds no error.
# Where the machine allows it (root, with apt: CI), the package is installed for real, the
# installed program is started under the display with HOME in a temporary folder, F9 writes its
# screenshot into ~/.local/share/towerloom/screenshots and the open dialog starts in the installed
# example scenes; then the package is removed again.
# Errors are checked one by one (as in tests/e2e), not with set -e, which lib.sh is not written for.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
source "$root/tests/e2e/lib.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "PASS: $*"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/towerloom-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

# ---- build: the package of the build folder CTest runs in (its programs are built already), or
# of build-package/ when the script is run by hand
build_dir=${1:-$root/build-package}
deb=$(bash "$root/scripts/package" ${1:+"$1"} 2>"$work/package.log" | tail -n 1) || {
    tail -n 30 "$work/package.log" >&2
    fail "scripts/package failed"
}
[ -f "$deb" ] || fail "scripts/package printed no package path (got \"$deb\")"
# towerloom-cli belongs in the package once the build has such a target, wherever it is defined.
cli_built=0
grep -q '/towerloom-cli\.dir$' "$build_dir/CMakeFiles/TargetDirectories.txt" 2>/dev/null && cli_built=1
pass "scripts/package made $(basename "$deb")"

# ---- control fields
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = towerloom ] || fail "Package is \"$(field Package)\""
[ "$(field Version)" = 1.88 ] || fail "Version is \"$(field Version)\""
[ "$(field Section)" = graphics ] || fail "Section is \"$(field Section)\""
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends=$(field Depends)
# The libraries dpkg-shlibdeps found for what the program links, and zenity for the dialogs.
for dependency in zenity libc6 'libstdc\+\+6' libglut libglu1 '(libopengl0|libgl1)' libtinyxml2; do
    grep -Eq "(^|[,|] )$dependency[a-z0-9.-]*( |,|$)" <<<"$depends" || fail "Depends lacks $dependency: $depends"
done
pass "control: towerloom 1.88, section graphics, Depends: $depends"

# ---- layout
unpacked="$work/root"
dpkg -x "$deb" "$unpacked" || fail "dpkg -x could not unpack $deb"
expected=(
    usr/bin/towerloom
    usr/share/man/man1/towerloom.1.gz
    usr/share/applications/towerloom.desktop
    usr/share/icons/hicolor/48x48/apps/towerloom.png
    usr/share/icons/hicolor/128x128/apps/towerloom.png
    usr/share/doc/towerloom/copyright
    usr/share/doc/towerloom/changelog.gz
)
[ "$cli_built" = 1 ] && expected+=(usr/bin/towerloom-cli usr/share/man/man1/towerloom-cli.1.gz)
for file in "${expected[@]}"; do
    [ -f "$unpacked/$file" ] || fail "the package lacks /$file"
done
[ -x "$unpacked/usr/bin/towerloom" ] || fail "/usr/bin/towerloom is not executable"
for scene in "$root"/scenes/*.xml; do
    cmp -s "$scene" "$unpacked/usr/share/towerloom/scenes/$(basename "$scene")" ||
        fail "/usr/share/towerloom/scenes/$(basename "$scene") is missing or differs from scenes/"
done
for size in 48 128; do
    [ "$(identify -format %wx%h "$unpacked/usr/share/icons/hicolor/${size}x$size/apps/towerloom.png")" = "${size}x$size" ] ||
        fail "the ${size}x$size icon has another size"
done
stray=$(cd "$unpacked" && find . -type f | grep -Ev '^\./usr/(bin|share/(man/man1|applications|icons/hicolor|doc/towerloom|towerloom/scenes))/' || true)
[ -z "$stray" ] || fail "files outside the expected folders: $stray"
pass "dpkg -x: program, manual page, $(ls "$unpacked/usr/share/towerloom/scenes" | wc -l) scenes, desktop entry, icons, copyright"

desktop-file-validate "$unpacked/usr/share/applications/towerloom.desktop" ||
    fail "desktop-file-validate rejects towerloom.desktop"
pass "desktop-file-validate accepts towerloom.desktop"

# ---- lintian: errors fail; warnings and notes are shown
lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
sed 's/^/    lintian: /' "$work/lintian.log"
grep -q '^E: ' "$work/lintian.log" && fail "lintian reports errors"
pass "lintian: no errors ($(grep -c '^W: ' "$work/lintian.log" || true) warnings)"

# ---- the runtime library's packages, made beside the program's: their files and lintian
deb_dir=$(dirname "$deb")
declare -A runtime_files=(
    [libtowerloom1]="usr/lib/*/libtowerloom.so.1 usr/share/doc/libtowerloom1/copyright"
    [libtowerloom-dev]="usr/include/towerloom/towerloom.h usr/lib/*/libtowerloom.so usr/lib/*/pkgconfig/towerloom.pc
        usr/lib/*/cmake/Towerloom/TowerloomConfig.cmake usr/share/man/man3/towerloom.3.gz"
    [python3-towerloom]="usr/lib/python3/dist-packages/towerloom/__init__.py usr/share/towerloom/blender/towerloom_import.py"
)
for package in libtowerloom1 libtowerloom-dev python3-towerloom; do
    runtime_deb=$(ls "$deb_dir/${package}_1.88_"*.deb 2>/dev/null | head -n 1)
    [ -f "$runtime_deb" ] || fail "scripts/package made no $package package beside $(basename "$deb")"
    [ "$(dpkg-deb -f "$runtime_deb" Package)" = "$package" ] || fail "$runtime_deb is not $package"
    rm -rf "$work/$package" && dpkg -x "$runtime_deb" "$work/$package" || fail "dpkg -x could not unpack $runtime_deb"
    for pattern in ${runtime_files[$package]}; do
        compgen -G "$work/$package/$pattern" >/dev/null || fail "$package lacks /$pattern"
    done
    lintian --tag-display-limit 0 "$runtime_deb" >"$work/lintian-$package.log" 2>&1 || true
    sed "s/^/    lintian: /" "$work/lintian-$package.log"
    grep -q '^E: ' "$work/lintian-$package.log" && fail "lintian reports errors in $package"
done
dpkg-deb -f "$deb_dir"/libtowerloom-dev_1.88_*.deb Depends | grep -qx 'libtowerloom1 (= 1.88)' ||
    fail "libtowerloom-dev does not depend on libtowerloom1 (= 1.88)"
dpkg-deb -I "$deb_dir"/libtowerloom1_1.88_*.deb shlibs >/dev/null 2>&1 || fail "libtowerloom1 has no shlibs file"
# Read whole first: grep -q would stop reading early and, under pipefail, fail the pipe.
headers=$(objdump -p "$work/libtowerloom1"/usr/lib/*/libtowerloom.so.1)
grep -q 'SONAME *libtowerloom.so.1$' <<<"$headers" || fail "libtowerloom.so.1 does not name itself libtowerloom.so.1"
pass "libtowerloom1, libtowerloom-dev and python3-towerloom: their files, shlibs, SONAME; lintian: no errors"

# ---- a real installation, where the machine allows it
if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null; then
    echo "SKIP: the real installation needs root and apt-get"
    exit 0
fi
if dpkg-query -W -f='${Status}' towerloom 2>/dev/null | grep -q 'install ok installed'; then
    echo "SKIP: a towerloom package is installed already; this test leaves it alone"
    exit 0
fi

# One real installation at a time on this machine (other worktrees run this test too).
exec 9>/tmp/towerloom-package-test.lock
flock -w 900 9 || fail "another run kept the installation lock for 15 minutes"

installed=0
finish() {
    local status=$?
    tl_stop
    if [ "$installed" = 1 ]; then
        apt-get remove -y -qq -o DPkg::Lock::Timeout=300 towerloom >"$work/remove.log" 2>&1 ||
            { cat "$work/remove.log" >&2; status=1; }
        [ -e /usr/bin/towerloom ] && { echo "FAIL: /usr/bin/towerloom is still there after the removal" >&2; status=1; }
    fi
    rm -rf "$work"
    (exit "$status")
    tl_exit_trap
}

TL_IN_PLACE=1 tl_init /bin/true  # only for the display checks and TL_OUT; the program is set below
trap finish EXIT
installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=300 "$deb" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "apt-get install $deb failed"; }
[ -x /usr/bin/towerloom ] || fail "apt-get install left no /usr/bin/towerloom"
pass "apt-get install ./$(basename "$deb")"

if [ "$cli_built" = 1 ]; then
    /usr/bin/towerloom-cli info /usr/share/towerloom/scenes/shaft_tower.xml >"$work/cli.log" 2>&1 ||
        { cat "$work/cli.log" >&2; fail "the installed towerloom-cli info failed on an installed scene"; }
    pass "the installed towerloom-cli reads an installed example scene"
fi

# The installed program, with a home of its own and a stand-in zenity that records its arguments
# and cancels (the load dialog, then the message that says nothing was loaded).
home="$work/home"
mkdir -p "$home" "$work/bin" || fail "could not make $home"
cat >"$work/bin/zenity" <<'SCRIPT'
#!/bin/sh
printf '%s\n' "$@" >> "$(dirname "$0")/zenity.args"
case "$1" in --file-selection) exit 1 ;; esac
exit 0
SCRIPT
chmod +x "$work/bin/zenity"

TL_PROGRAM=/usr/bin/towerloom
export HOME="$home" PATH="$work/bin:$PATH"
unset XDG_DATA_HOME
tl_start
win=$(tl_wait_window "$TL_TITLE" 30) || tl_fail "the installed towerloom showed no window named \"$TL_TITLE\""

shots="$home/.local/share/towerloom/screenshots"
screenshot_taken() { compgen -G "$shots/screenshot-*.bmp" >/dev/null; }
tl_key "$win" F9
tl_poll 10 screenshot_taken || tl_fail "F9 wrote no screenshot into $shots"
[ -e /usr/bin/screenshots ] && tl_fail "the installed program wrote screenshots beside itself"
pass "F9 in the installed program writes $(basename "$(ls "$shots"/*.bmp | head -n 1)") into ~/.local/share/towerloom/screenshots"

dialog_asked() { grep -q -- '--file-selection' "$work/bin/zenity.args" 2>/dev/null; }
tl_key "$win" l
tl_poll 10 dialog_asked || tl_fail "\"l\" ran no file dialog"
grep -qx -- '--filename=/usr/share/towerloom/scenes/' "$work/bin/zenity.args" ||
    tl_fail "the open dialog does not start in /usr/share/towerloom/scenes/: $(tr '\n' ' ' <"$work/bin/zenity.args")"
pass "the open dialog of the installed program starts in /usr/share/towerloom/scenes/"
tl_stop

# default.xml in the data folder is the start scene: a screenshot of an example scene started
# that way differs from the built-in scene's in most of its pixels.
cp /usr/share/towerloom/scenes/junction_maze.xml "$home/.local/share/towerloom/default.xml" ||
    tl_fail "could not copy an example scene into the data folder"
first=$(ls "$shots"/*.bmp | head -n 1)
two_screenshots() { [ "$(ls "$shots"/*.bmp | wc -l)" -ge 2 ]; }
tl_start
win=$(tl_wait_window "$TL_TITLE" 30) || tl_fail "the installed towerloom showed no window the second time"
tl_key "$win" F9
tl_poll 10 two_screenshots || tl_fail "the second F9 wrote no second screenshot into $shots"
second=$(ls "$shots"/*.bmp | grep -vxF "$first" | head -n 1)
differing=$(compare -metric AE -fuzz 8% "$first" "$second" null: 2>&1 | awk '{print int($1)}')
total=$(identify -format '%[fx:w*h]' "$first")
[ "$differing" -ge $((total / 5)) ] ||
    tl_fail "with default.xml in the data folder the view looks like the built-in scene ($differing of $total pixels differ)"
pass "the installed program starts with default.xml from ~/.local/share/towerloom ($differing of $total pixels differ)"
tl_stop
