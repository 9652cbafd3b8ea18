# Sourced by run.sh --demo and screenshot.sh: start_standins PLUGIN_DIR starts the loopback
# stand-ins for the three services (tools/standins.py), exports the variables that point the
# plug-ins and HTTPS at them, writes a demo key beside each plug-in in PLUGIN_DIR that needs
# one, and stops the stand-ins again when the calling script exits.
start_standins() {
    local plugin_dir=$1
    standins_env=$(mktemp)
    python3 tools/standins.py --env-file "$standins_env" > /dev/null &
    standins_pid=$!
    trap 'kill "$standins_pid" 2>/dev/null; wait "$standins_pid" 2>/dev/null; rm -f "$standins_env"' EXIT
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
    mkdir -p "$plugin_dir"
    local plugin ini
    for plugin in plover gannet; do
        ini="$plugin_dir/$plugin.ini"
        [ -e "$ini" ] || printf '[配置]\nkey=demo-key\n' > "$ini"
    done
    echo "Stand-in services: tern $BREVIX_TERN_HOST, plover $BREVIX_PLOVER_HOST," \
        "gannet $BREVIX_GANNET_HOST"
}
