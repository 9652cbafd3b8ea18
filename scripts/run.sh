#!/usr/bin/env bash
# Sets up, builds and starts Brevix.
#   scripts/run.sh --demo   also starts loopback stand-ins for the three services and points
#                           the plug-ins at them, so Brevix can be tried without the internet.
set -euo pipefail
cd "$(dirname "$0")/.."

demo=0
if [ "${1:-}" = "--demo" ]; then
    demo=1
    shift
fi

bash scripts/setup.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DBREVIX_BUILD_TESTS=OFF \
    -DBREVIX_BUILD_BENCH=OFF

if [ "$demo" -eq 0 ]; then
    exec build/bin/brevix "$@"
fi

# Demo: stand-ins on 127.0.0.1, stopped again when the program ends.
env_file=$(mktemp)
python3 tools/standins.py --env-file "$env_file" > /dev/null &
standins=$!
trap 'kill "$standins" 2>/dev/null; wait "$standins" 2>/dev/null; rm -f "$env_file"' EXIT
trap 'exit 1' INT TERM HUP
for _ in $(seq 100); do
    [ -s "$env_file" ] && break
    kill -0 "$standins" 2>/dev/null || { echo "The stand-in services did not start." >&2; exit 1; }
    sleep 0.1
done
[ -s "$env_file" ] || { echo "The stand-in services did not answer in time." >&2; exit 1; }
set -a
# shellcheck disable=SC1090
. "$env_file"
set +a
mkdir -p build/bin/DLL
for plugin in plover gannet; do
    ini="build/bin/DLL/$plugin.ini"
    [ -e "$ini" ] || printf '[配置]\nkey=demo-key\n' > "$ini"
done
echo "Stand-in services: tern $BREVIX_TERN_HOST, plover $BREVIX_PLOVER_HOST," \
    "gannet $BREVIX_GANNET_HOST"
build/bin/brevix "$@"
