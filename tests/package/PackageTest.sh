#!/usr/bin/env bash
# Builds the .deb from a build folder, unpacks it into a temporary root with dpkg -x, checks
# its layout and dependencies, starts the installed brevix offscreen and shortens one address
# with the installed brevix-cli against the stand-in services. The installed desktop entry and
# AppStream metadata go through their validators, offline.
#   PackageTest.sh CPACK CPackConfig.cmake APP_ID SOURCE_DIR DESKTOP_FILE_VALIDATE APPSTREAMCLI
set -euo pipefail
cpack=$1
config=$2
app_id=$3
source_dir=$4
desktop_file_validate=$5
appstreamcli=$6

work=$(mktemp -d)
standins=""
cleanup() {
    [ -z "$standins" ] || { kill "$standins" 2>/dev/null; wait "$standins" 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT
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
for package in libqt6widgets6 libqt6gui6 libqt6core6 libcurl4 libc6 libstdc++6 qt6-translations-l10n; do
    [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
        fail "Depends lacks $package"
done

# The long description: every line after the summary starts with a blank, and no line is the
# joint of a CMake list.
description=$(dpkg-deb -f "$deb" Description)
echo "Description: $description"
[[ "$description" != *";"* ]] || fail "the description holds a stray ';'"
long_description=$(sed 1d <<< "$description")
[ -n "$long_description" ] || fail "the description has no long text"
! grep -qv '^ ' <<< "$long_description" || fail "a line of the long description starts without a blank"

root=$work/root
dpkg -x "$deb" "$root"
lib=$root/usr/lib/brevix
for program in brevix brevix-runner brevix-cli; do
    [ -x "$lib/$program" ] || fail "no program $program in usr/lib/brevix"
done
# The runner loads its description module from its own folder.
[ -f "$lib/brevix-runner-sxcu.so" ] || fail "no brevix-runner-sxcu.so beside brevix-runner"
for plugin in tern plover gannet; do
    [ -f "$lib/DLL/$plugin.dll" ] || fail "no plug-in $plugin.dll in usr/lib/brevix/DLL"
    # Its configuration file, with the host= line to fill in.
    cmp -s "$source_dir/plugins/$plugin/$plugin.ini" "$lib/DLL/$plugin.ini" ||
        fail "no configuration file $plugin.ini in usr/lib/brevix/DLL"
done
for link in brevix brevix-cli; do
    [ "$(readlink "$root/usr/bin/$link")" = "../lib/brevix/$link" ] ||
        fail "usr/bin/$link is no relative link to the program"
done
# The shipped descriptions in the plug-in folder, the templates with the documentation.
for description in "$source_dir"/services/*.sxcu; do
    cmp -s "$description" "$lib/DLL/$(basename "$description")" ||
        fail "no description $(basename "$description") in usr/lib/brevix/DLL"
done
for template in "$source_dir"/services/templates/*.sxcu; do
    cmp -s "$template" "$root/usr/share/doc/brevix/service-templates/$(basename "$template")" ||
        fail "no template $(basename "$template") in usr/share/doc/brevix/service-templates"
done
for file in "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml" \
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg" usr/share/doc/brevix/copyright; do
    [ -f "$root/$file" ] || fail "no $file"
done
# The installed desktop entry and metadata pass their validators without a word; the metadata
# names every program in bin/ and releases the package's own version.
desktop=$root/usr/share/applications/$app_id.desktop
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
said=$("$desktop_file_validate" "$desktop" 2>&1) && [ -z "$said" ] ||
    fail "desktop-file-validate on the installed desktop entry: $said"
said=$("$appstreamcli" validate --no-net --pedantic "$metainfo" 2>&1) &&
    ! grep -qE '^[EWIP]: ' <<< "$said" || fail "appstreamcli validate on the installed metadata: $said"
for link in "$root"/usr/bin/*; do
    grep -qF "<binary>$(basename "$link")</binary>" "$metainfo" ||
        fail "the metadata does not provide the program $(basename "$link")"
done
grep -qF "<release version=\"$(dpkg-deb -f "$deb" Version)\"" "$metainfo" ||
    fail "the metadata's release is not the package's version $(dpkg-deb -f "$deb" Version)"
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

# The installed brevix-cli, by its name in bin/, shortens through the installed tern and its
# runner, against the stand-in.
python3 "$source_dir/tools/standins.py" --env-file "$work/standins.env" > /dev/null &
standins=$!
for _ in $(seq 600); do
    [ -f "$work/standins.env" ] && break
    kill -0 "$standins" 2>/dev/null || fail "the stand-ins did not start"
    sleep 0.1
done
[ -f "$work/standins.env" ] || fail "the stand-ins did not start"
set -a
# shellcheck disable=SC1091
. "$work/standins.env"
set +a
set +e
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
    "$root/usr/bin/brevix-cli" --service tern http://example.com/installed > "$work/cli.out" \
    2> "$work/cli.err"
status=$?
set -e
IFS=$'\t' read -r service long short < "$work/cli.out" || true
[ "$status" -eq 0 ] && [ "$service" = Tern ] && [ "$long" = http://example.com/installed ] &&
    [[ "$short" == http://* ]] ||
    { cat "$work/cli.out" "$work/cli.err"; fail "the installed brevix-cli did not shorten (status $status)"; }
echo "PASS: $(basename "$deb") installs, starts and shortens"
