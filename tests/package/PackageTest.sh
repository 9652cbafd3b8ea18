#!/usr/bin/env bash
# Builds the .deb from a build folder, unpacks it into a temporary root with dpkg -x, checks
# its layout and dependencies, and starts the installed brevix offscreen.
#   PackageTest.sh CPACK CPackConfig.cmake APP_ID
set -euo pipefail
cpack=$1
config=$2
app_id=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$cpack" -G DEB --config "$config" -B "$work/out" > "$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack did not build the package"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, got: ${debs[*]}"
deb=${debs[0]}

# Depends: the Debian run-time packages of the program and the plug-ins.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libqt6widgets6 libqt6gui6 libqt6core6 libcurl4 libc6 libstdc++6; do
    [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
        fail "Depends lacks $package"
done

root=$work/root
dpkg -x "$deb" "$root"
lib=$root/usr/lib/brevix
[ -x "$lib/brevix" ] || fail "no program in usr/lib/brevix"
for plugin in tern plover gannet; do
    [ -f "$lib/DLL/$plugin.dll" ] || fail "no plug-in $plugin.dll in usr/lib/brevix/DLL"
done
[ "$(readlink "$root/usr/bin/brevix")" = ../lib/brevix/brevix ] ||
    fail "usr/bin/brevix is no relative link to the program"
for file in "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml" \
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg" usr/share/doc/brevix/copyright; do
    [ -f "$root/$file" ] || fail "no $file"
done
# Everything in its place, and nothing from the tests, the benchmarks or the tools.
misplaced=$(cd "$root" && find . ! -type d |
    grep -vE '^\./usr/(bin|lib/brevix|share/(applications|metainfo|icons|doc))/' || true)
[ -z "$misplaced" ] || fail "files outside the layout: $misplaced"
stray=$(cd "$root" && find . ! -type d | grep -E '_tests?$|bench|screenshot|fixture' || true)
[ -z "$stray" ] || fail "files that are no part of the program: $stray"

# The installed program, started by its name in bin/, runs until it is stopped. Its settings
# and caches go to a home of its own.
home=$work/home
mkdir -p "$home"
set +e
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
    QT_QPA_PLATFORM=offscreen timeout 3 "$root/usr/bin/brevix" > "$work/run.log" 2>&1
status=$?
set -e
[ "$status" -eq 124 ] || { cat "$work/run.log"; fail "brevix ended by itself with status $status"; }
echo "PASS: $(basename "$deb") installs and starts"
