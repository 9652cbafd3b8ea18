#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a plain build with warnings as
# errors, once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

bash scripts/build.sh build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVIX_WERROR=ON
ctest --test-dir build-test --output-on-failure --parallel "$(nproc)"

bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DBREVIX_WERROR=ON \
    -DBREVIX_SANITIZE=ON -DBREVIX_BUILD_BENCH=OFF
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)"
