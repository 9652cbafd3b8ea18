# Sourced by run.sh --demo and screenshot.sh: start_standins PLUGIN_DIR starts the loopback
# stand-ins (tools/standins.py), exports the variables that point the plug-ins and HTTPS at
# them, and makes a plug-in folder of the demo's own, exported as BREVIX_PLUGIN_DIR: links to
# the libraries of PLUGIN_DIR, copies of its description files with RequestURL pointed at the
# stand-ins, and a demo key for each plug-in that needs one. The demo keeps settings and a
# history of its own (XDG_CONFIG_HOME, XDG_DATA_HOME), so a folder chosen on the page "设定"
# cannot hide its folder and the user's settings and history stay as they are. Everything stops and goes when the calling script exits;
# PLUGIN_DIR itself is left as it is.
start_standins() {
    local source_dir=$1
    demo_dir=$(mktemp -d)
    local standins_env="$demo_dir/standins.env"
    local plugins="$demo_dir/DLL"
    mkdir -p "$plugins"
    python3 tools/standins.py --env-file "$standins_env" --descriptions-from "$source_dir" \
        --descriptions-to "$plugins" > /dev/null &
    standins_pid=$!
    trap 'kill "$standins_pid" 2>/dev/null; wait "$standins_pid" 2>/dev/null; rm -rf "$demo_dir"' EXIT
    trap 'exit 1' INT TERM HUP
    for _ in $(seq 100); do
        [ -s "$standins_env" ] && break
        kill -0 "$standins_pid" 2>/dev/null || { echo "The stand-in services did not start." >&2; exit 1; }
        sleep 0.1
    done
    [ -s "$standins_env" ] || { echo "The stand-in services did not answer in time." >&2; exit 1; }
    set -a
    # shellcheck disable=SC1090
    . "$standins_env"
    set +a
    local library plugin
    for library in "$source_dir"/*.dll; do
        if [ -e "$library" ]; then
            ln -s "$(readlink -f "$library")" "$plugins/"
        fi
    done
    for plugin in plover gannet; do
        printf '[配置]\nkey=demo-key\n' > "$plugins/$plugin.ini"
    done
    export BREVIX_PLUGIN_DIR="$plugins"
    export XDG_CONFIG_HOME="$demo_dir/config"
    export XDG_DATA_HOME="$demo_dir/data"
    # The demo proves its links: the stand-ins' short addresses redirect to their long ones,
    # and one with "standin-cut=1" in its query is kept cut at its first "&", a wrong link.
    mkdir -p "$XDG_CONFIG_HOME/brevix"
    printf '[links]\nverify=true\n' > "$XDG_CONFIG_HOME/brevix/brevix.ini"
    echo "Stand-in services: tern $BREVIX_TERN_HOST, plover $BREVIX_PLOVER_HOST," \
        "gannet $BREVIX_GANNET_HOST; description files:" \
        "$(cd "$plugins" && ls -- *.sxcu 2>/dev/null | tr '\n' ' ')"
}
