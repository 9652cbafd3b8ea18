#!/usr/bin/env bash
# Sets up, builds and starts Brevix.
#   scripts/run.sh --demo   also starts loopback stand-ins for the services and gives Brevix a
#                           plug-in folder of its own pointed at them (scripts/demo.sh), so
#                           Brevix can be tried without the internet.
set -euo pipefail
cd "$(dirname "$0")/.."

demo=0
if [ "${1:-}" = "--demo" ]; then
    demo=1
    shift
fi

bash scripts/setup.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DBREVIX_BUILD_BENCH=OFF

if [ "$demo" -eq 0 ]; then
    exec build/bin/brevix "$@"
fi

# Demo: stand-ins on 127.0.0.1 and the demo's plug-in folder, gone again when the program ends.
. scripts/demo.sh
start_standins build/bin/DLL
build/bin/brevix "$@"
