#!/usr/bin/env bash
# Sets up, builds and starts Brevix.
#   scripts/run.sh --demo   also starts loopback stand-ins for the services and gives Brevix a
#                           plug-in folder of its own pointed at them (BREVIX_PLUGIN_DIR): links
#                           to the built libraries, copies of the shipped description files
#                           whose RequestURL names a stand-in, and demo keys. Brevix can be
#                           tried without the internet.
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

# Demo: stand-ins on 127.0.0.1 and a plug-in folder of the demo's own, both gone again when
# the program ends. The build's own folder stays as it is.
demo_dir=$(mktemp -d)
env_file="$demo_dir/standins.env"
plugins="$demo_dir/DLL"
mkdir -p "$plugins"
python3 tools/standins.py --env-file "$env_file" --descriptions-from build/bin/DLL \
    --descriptions-to "$plugins" > /dev/null &
standins=$!
trap 'kill "$standins" 2>/dev/null; wait "$standins" 2>/dev/null; rm -rf "$demo_dir"' EXIT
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
for library in build/bin/DLL/*.dll; do
    ln -s "$PWD/$library" "$plugins/"
done
for plugin in plover gannet; do
    printf '[配置]\nkey=demo-key\n' > "$plugins/$plugin.ini"
done
export BREVIX_PLUGIN_DIR="$plugins"
# Settings of the demo's own: a folder chosen on the page "设定" would hide the demo's, and the
# demo leaves the user's settings as they are.
export XDG_CONFIG_HOME="$demo_dir/config"
echo "Stand-in services: tern $BREVIX_TERN_HOST, plover $BREVIX_PLOVER_HOST," \
    "gannet $BREVIX_GANNET_HOST; description files:" \
    "$(cd "$plugins" && ls -- *.sxcu 2>/dev/null | tr '\n' ' ')"
build/bin/brevix "$@"
