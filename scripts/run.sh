#!/usr/bin/env bash
# Sets up, builds and starts Brevix.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DBREVIX_BUILD_TESTS=OFF \
    -DBREVIX_BUILD_BENCH=OFF
exec build/bin/brevix "$@"
