#!/usr/bin/env bash
# Builds every fuzz target with clang and libFuzzer in build-fuzz, then runs each for SECONDS
# (default 60) over its corpus: scripts/fuzz.sh [SECONDS] [TARGET...]
#
# fuzz/corpus/TARGET is read only; what a run finds goes into build-fuzz/found/TARGET, so the
# tree stays as it is. One line per target: runs, coverage and the result. A target that
# breaks leaves its input under build-fuzz/crashes/TARGET/ and prints the command that replays
# it; once fixed, copy that input into fuzz/corpus/TARGET/ so that every test build replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
[[ $seconds =~ ^[0-9]+$ ]] || { echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2; exit 2; }

# clang, and libFuzzer's runtime with it.
bash scripts/setup.sh clang libclang-rt-14-dev

dir=build-fuzz
mkdir -p "$dir"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DBREVIX_FUZZ=ON -DBUILD_TESTING=OFF -DBREVIX_BUILD_BENCH=OFF > "$dir/configure.log" 2>&1 ||
    { cat "$dir/configure.log"; exit 1; }
cmake --build "$dir" --target fuzz_all --parallel "$(nproc)" > "$dir/build.log" 2>&1 ||
    { tail -n 50 "$dir/build.log"; exit 1; }

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for corpus in fuzz/corpus/*/; do
        targets+=("$(basename "$corpus")")
    done
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for target in "${targets[@]}"; do
    program=$dir/fuzz/fuzz_$target
    [ -x "$program" ] || { echo "$target: no such fuzz target" >&2; exit 2; }
    work=$dir/found/$target
    crashes=$dir/crashes/$target
    log=$dir/logs/$target.log
    mkdir -p "$work" "$crashes" "$(dirname "$log")"
    dict=()
    [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
    status=0
    # A single input may take its time under the sanitizers, but never 25 seconds.
    "$program" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
        "${dict[@]}" -artifact_prefix="$crashes/" "$work" "fuzz/corpus/$target" > "$log" 2>&1 || status=$?
    # A figure the log lacks (a target that broke on a seed) is shown as "?".
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1 || true)
    cov=$(grep -ao 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2 || true)
    if [ "$status" -eq 0 ]; then
        printf '%-22s runs %-10s cov %-6s clean\n' "$target" "${runs:-?}" "${cov:-?}"
    else
        failed=1
        input=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1 || true)
        printf '%-22s runs %-10s cov %-6s FAILED (%s); replay: %s %s\n' "$target" "${runs:-?}" \
            "${cov:-?}" "$log" "$program" "${input:-?}"
    fi
done
exit $failed
