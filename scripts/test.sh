#!/usr/bin/env bash
# Sets up, builds and runs every test: once in a plain build with warnings as
# errors, once under AddressSanitizer and UndefinedBehaviorSanitizer; checks the formatting;
# and runs the tests of the threaded parts (lanes, workers, runner pool, curl pool, history
# writer, brevix-cli's batches) under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"

bash scripts/build.sh build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVIX_WERROR=ON
cmake --build build-test --target format-check
ctest --test-dir build-test --output-on-failure --parallel "$(nproc)"

bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DBREVIX_WERROR=ON \
    -DBREVIX_SANITIZE=ON -DBREVIX_BUILD_BENCH=OFF
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)"

# Only the programs that test the threaded parts (the history writer, and brevix-cli's lanes,
# reader and signal watcher among them): the rest has no threads of its own.
threaded_tests=(brevix_app_test brevix_pluginhost_test webrequest_tests history_tests
    brevix_cli_tests)
mkdir -p build-tsan
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVIX_WERROR=ON \
    -DBREVIX_SANITIZE_THREAD=ON -DBREVIX_BUILD_BENCH=OFF > build-tsan/configure.log 2>&1 ||
    { cat build-tsan/configure.log; exit 1; }
cmake --build build-tsan --parallel "$(nproc)" --target "${threaded_tests[@]}"
ctest --test-dir build-tsan --output-on-failure --parallel "$(nproc)" \
    -R "^($(IFS='|'; echo "${threaded_tests[*]}"))\\."
